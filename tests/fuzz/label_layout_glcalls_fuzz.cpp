// Arbitrary text in a TrueType label (Noto CJK: Latin and CJK glyphs), in a box, alignment and
// overflow mode the input picks: laying it out, handing out letters and changing the text must
// stay inside the label's arrays and keep its counts consistent. GL calls go to the recorder.
#include <cstdlib>
#include <iterator>
#include <string>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/scene/sprites/SpriteBatchNode.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontAtlasPool.h"
#include "engine/text/Label.h"
#include "engine/text/LabelLetter.h"
#include "tests/support/glcalls/GLCallRecorder.h"

namespace {

using Recorder = dk::test::GLCallRecorder;

// Debian's fonts-noto-cjk, which the build installs for the game's CJK font.
constexpr const char* kFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
constexpr float kSizes[] = {10.0f, 20.0f, 30.0f};
dk::FontAtlas* s_held[std::size(kSizes)] = {};

dk::TrueTypeConfig configOf(float size) {
    dk::TrueTypeConfig config;
    config.fontFilePath = kFont;
    config.fontSize = size;
    return config;
}

bool setUp() {
    dk::Configuration::getInstance()->gatherGPUInfo(Recorder::gpuSource(false, false));
    dk::GLStateCache::invalidate();
    dk::Director::getInstance()->setContentScaleFactor(1.0f);
    // One atlas per size lives for the whole run, so the font is read once.
    for (std::size_t i = 0; i < std::size(kSizes); ++i) {
        s_held[i] = dk::FontAtlasPool::getTrueTypeAtlas(configOf(kSizes[i]));
        if (!s_held[i]) return false;
    }
    // The run's own references go back at exit, before the pool goes, so the leak check sees none.
    std::atexit([] {
        for (dk::FontAtlas* atlas : s_held) dk::FontAtlasPool::releaseAtlas(atlas);
    });
    return true;
}

void check(dk::Label* label) {
    label->getContentSize();
    const int letters = label->getStringLength();
    if (letters < 0 || std::size_t(letters) > label->getLettersInfo().size()) std::abort();
    if (label->getStringLength() > 0 && std::size_t(label->getStringNumLines()) != label->getLinesWidth().size())
        std::abort();
    std::int64_t quads = 0;
    for (dk::SpriteBatchNode* batch : label->getBatchNodes()) quads += batch->getTextureAtlas()->getTotalQuads();
    if (quads > letters) std::abort();
    for (int index : {0, letters / 2, letters - 1, letters}) {
        dk::LabelLetter* letter = label->getLetter(index);
        if (letter && (index < 0 || index >= letters)) std::abort();
        if (letter) letter->setOpacity(128);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = setUp();
    if (!ready || size < 6) return 0;
    Recorder::clearCalls();

    const float width = float(data[0] % 64) * 10.0f;  // 0 (no box) to 630
    const float height = float(data[1] % 32) * 10.0f;
    const auto hAlignment = dk::TextHAlignment(data[2] % 3);
    const auto vAlignment = dk::TextVAlignment((data[2] / 3) % 3);
    const auto overflow = dk::LabelOverflow(data[3] % 4);
    const float fontSize = kSizes[data[4] % 3];
    const std::string rest(reinterpret_cast<const char*>(data) + 5, size - 5);
    const std::size_t split = data[4] / 3 % (rest.size() + 1);

    dk::Label* label =
        dk::Label::createWithFontConfig(configOf(fontSize), rest.substr(0, split), hAlignment, int(width));
    if (label) {
        label->setAlignment(hAlignment, vAlignment);
        label->setOverflowMode(overflow);
        label->setDimensions(width, height);
        check(label);
        label->setString(rest);
        check(label);
        label->setString(rest.substr(split));
        check(label);
    }
    dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
