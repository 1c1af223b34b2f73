// Every generated particle list loads into a quad particle system with its texture, emits, and
// changes what the offscreen window shows; each one's frame is written as particles_<list>.png.
#include "engine/renderer/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "game/gui/XJScreenResourceNames.h"
#include "game/match/model/XJMatchResourceNames.h"
#include "tests/assets/ResourceScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace dk::test {
// The match's particle lists and the screens' ones.
inline std::vector<std::string_view> allParticleLists() {
    std::vector<std::string_view> all(XJMatchResourceNames::kParticleLists.begin(),
                                      XJMatchResourceNames::kParticleLists.end());
    all.insert(all.end(), XJScreenResourceNames::kParticleLists.begin(), XJScreenResourceNames::kParticleLists.end());
    return all;
}

namespace {

class ParticleListDrawTest : public ResourceSceneTest, public ::testing::WithParamInterface<std::string_view> {};

TEST_P(ParticleListDrawTest, EmitsAndChangesPixels) {
    const std::string file(GetParam());
    // Grey, so that both additive and darkening particles show against it.
    const Color4B background(90, 90, 90, 255);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(background));
    _director->runWithScene(scene);
    tick();
    const Frame before = _view->lastFrame();
    ASSERT_FALSE(before.empty());

    ParticleSystemQuad* system = ParticleSystemQuad::create(file);
    ASSERT_NE(system, nullptr) << file;
    EXPECT_NE(system->getTexture(), nullptr) << "no texture";
    EXPECT_GT(system->getTotalParticles(), 0);
    system->setPosition(Vec2(750.0f, 375.0f));
    scene->addChild(system);
    // A burst is gone after a second, a slow drizzle has barely started after a fraction of one:
    // whatever shows at any of the sampled frames counts.
    std::vector<bool> marked(static_cast<size_t>(before.width * before.height), false);
    int changed = 0;
    int mostParticles = 0;
    const std::string name = std::filesystem::path(file).stem().string();
    for (int frame = 1; frame <= 90; ++frame) {
        _view->setCaptureFrames(frame % 10 == 0);  // reading a frame back is the slow part
        tick();
        if (frame % 10 != 0) continue;
        mostParticles = std::max(mostParticles, int(system->getParticleCount()));
        const Frame& after = _view->lastFrame();
        ASSERT_FALSE(after.empty());
        if (frame == 30) {
            EXPECT_TRUE(after.writePng("particles_" + name + ".png"));
        }
        for (int y = 0; y < after.height; y += 2) {
            for (int x = 0; x < after.width; x += 2) {
                const size_t at = static_cast<size_t>(y * after.width + x);
                if (!marked[at] && !near(before.at(x, y), after.at(x, y), 8)) {
                    marked[at] = true;
                    ++changed;
                }
            }
        }
    }
    EXPECT_GT(mostParticles, 0) << "nothing emitted";
    EXPECT_GT(changed, 40) << "the particles left no visible mark";
}

INSTANTIATE_TEST_SUITE_P(AllLists, ParticleListDrawTest, ::testing::ValuesIn(allParticleLists()),
                         [](const auto& info) { return std::filesystem::path(info.param).stem().string(); });

}  // namespace
}  // namespace dk::test
