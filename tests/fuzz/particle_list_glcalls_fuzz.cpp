// Arbitrary bytes as a particle list file: refused, or a system whose particles stay inside their
// arrays while it runs for a few frames. GL calls go to the recorder.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "tests/support/glcalls/GLCallRecorder.h"

namespace {

using Recorder = dk::test::GLCallRecorder;

std::string s_list;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/particle-list-fuzz-XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    s_list = std::string(folder) + "/list.plist";
    dk::Configuration::getInstance()->gatherGPUInfo(Recorder::gpuSource(false, false));
    dk::GLStateCache::invalidate();
    dk::Director::getInstance()->setContentScaleFactor(1.0f);
    // Log lines about unreadable embedded pictures would flood the fuzzer's own report.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(s_list, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Recorder::clearCalls();
    if (dk::ParticleSystemQuad* made = dk::ParticleSystemQuad::create(s_list)) {
        dk::RefPtr<dk::ParticleSystemQuad> system(made);
        const int total = system->getTotalParticles();
        if (total < 0) std::abort();
        system->onEnter();
        for (int frame = 0; frame < 4; ++frame) {
            system->update(1.0f / 30.0f);
            if (system->getParticleCount() < 0 || system->getParticleCount() > total) std::abort();
        }
        system->onExit();
    }
    dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    dk::Director::getInstance()->getTextureCache()->removeAllTextures();
    return 0;
}
