// The classic basket and the Jupiter rocket hoop drawn from the generated sprite sheets on the
// offscreen context, moved by their hoop controllers, at the start of the motion and further on:
// written side by side as moving_hoop.png.
#include "game/match/world/XJMovBasketStruct.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Camera.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/particles/ParticleSystem.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/match/effects/XJParticleManager.h"
#include "tests/game/match/MatchTestResources.h"
#include "tests/game/match/MovingHoopRig.h"
#include "tests/support/RendererFixture.h"

namespace dk {
namespace {

using hooptest::BasketWorld;
using hooptest::Motion;

class MovingHoopDrawing : public test::RendererTest {
protected:
    void TearDown() override {
        if (auto* exhaust = XJParticleManager::getInstance()->getParticleSystem("ps_bEngine"))
            exhaust->removeFromParent();
        SpriteFrameCache::destroyInstance();
        RendererTest::TearDown();
    }

    void loadSheet(const std::string& sheet) {
        const std::string base = matchtest::resDir() + "/sd/" + sheet;
        Texture2D* texture = _director->getTextureCache()->addImage(base + ".webp");
        ASSERT_NE(texture, nullptr) << base;
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(base + ".plist", texture);
    }

    // One frame of the scene through its default camera, read back.
    test::Frame draw(Scene* scene) {
        renderThroughCamera(scene, scene->getDefaultCamera());
        return readFrame();
    }
};

// A sky behind the baskets, so their shadows show.
const test::RGBA kSky{150, 190, 225, 255};

bool drawn(const test::RGBA& c) { return !test::near(c, kSky, 12); }

// The share of the pixels within `r` of the point that show something over the sky.
float coverage(const test::Frame& f, const Vec2& at, int r) {
    int hit = 0, all = 0;
    for (int y = int(at.y) - r; y <= int(at.y) + r; y += 2) {
        for (int x = int(at.x) - r; x <= int(at.x) + r; x += 2) {
            ++all;
            hit += drawn(f.at(x, y));
        }
    }
    return float(hit) / float(all);
}

TEST_F(MovingHoopDrawing, ClassicAndJupiterBasketsAtTwoPhasesOfTheMotion) {
    matchtest::ScopedSearchPaths paths({matchtest::resDir() + "/sd", matchtest::resDir()});
    loadSheet("classic_f");
    loadSheet("jupiter_f");
    if (HasFatalFailure()) return;

    Scene* scene = Scene::create();
    ASSERT_NE(scene, nullptr);
    scene->addChild(LayerColor::create(Color4B(kSky.r, kSky.g, kSky.b, 255), 1500, 750), 0);
    Node* background = Node::create();
    Node* foreground = Node::create();
    scene->addChild(background, 1);
    scene->addChild(foreground, 6);
    scene->onEnter();

    // Both fields move by the Jupiter catalogue's motion; the rims stand where the layouts put them.
    const Motion motion{8.0f, 5.0f, 1.5f, 100.0f, 90.0f};
    struct Basket {
        int type;
        Vec2 rim;
        std::unique_ptr<BasketWorld> world;
        XJMovBasketStruct* structure = nullptr;
    };
    std::vector<Basket> baskets;
    baskets.push_back({0, Vec2(560, 420), nullptr});
    baskets.push_back({2, Vec2(1290, 420), nullptr});
    for (auto& b : baskets) {
        b.world = std::make_unique<BasketWorld>(b.rim, foreground);
        b.structure = XJMovBasketStruct::create();
        Vec2 position = b.rim;
        b.structure->initBasket(position, foreground, b.type, 28.0f);
        background->addChild(b.structure);
        b.world->start(motion, b.structure->getParts());
        ASSERT_FALSE(b.structure->getParts().empty());
        b.world->hoop->initMotion();
    }
    baskets[0].world->frame();
    const test::Frame start = draw(scene);
    ASSERT_FALSE(start.empty());

    // 3.2 s on: both baskets well up and to the right; the Jupiter engine fires on the way up.
    baskets[1].structure->engineOnCallback();
    for (int i = 0; i < 160; ++i) {
        baskets[0].world->frame();
        for (std::size_t k = 1; k < baskets.size(); ++k) {
            baskets[k].world->world.Step(hooptest::kDt, 10, 10);
            baskets[k].world->hoop->update();
        }
    }
    const test::Frame later = draw(scene);
    ASSERT_FALSE(later.empty());

    // The two frames side by side.
    test::Frame both;
    both.width = start.width * 2;
    both.height = start.height;
    both.pixels.resize(std::size_t(both.width) * both.height * 4);
    for (int y = 0; y < both.height; ++y) {
        for (int half = 0; half < 2; ++half) {
            const test::Frame& f = half == 0 ? start : later;
            std::copy_n(f.pixels.begin() + std::ptrdiff_t(y) * f.width * 4, f.width * 4,
                        both.pixels.begin() + (std::ptrdiff_t(y) * both.width + half * f.width) * 4);
        }
    }
    EXPECT_TRUE(both.writePng("moving_hoop.png"));

    for (auto& b : baskets) {
        SCOPED_TRACE(b.type);
        const Vec2 d = b.world->displacement();
        EXPECT_GT(d.x, 30.0f);
        EXPECT_GT(d.y, 30.0f);
        // The backboard (glass with a frame and a target square): drawn where it stood at first,
        // then where the motion took it; above its first place there was only sky.
        const Vec2 board0 = b.rim + Vec2(b.type == 0 ? -150 : -126, 58);
        EXPECT_GT(coverage(start, board0, 40), 0.1f);
        EXPECT_GT(coverage(later, board0 + d, 40), 0.1f);
        EXPECT_EQ(coverage(start, board0 + Vec2(0, 140), 20), 0.0f);
        EXPECT_GT(coverage(later, board0 + Vec2(0, 140), 20), 0.0f) << "the raised board reaches up there";
    }
    // The classic stand slides along the ground: its post, left of the stand's middle, is at the
    // same height in both frames.
    const float postX = baskets[0].rim.x - 38 - 112 - 120 - 45;
    EXPECT_TRUE(drawn(start.at(int(postX), 150)));
    EXPECT_TRUE(drawn(later.at(int(postX + baskets[0].world->displacement().x), 150)));
    EXPECT_FALSE(drawn(later.at(int(postX + baskets[0].world->displacement().x), 560))) << "the post keeps its height";

    for (auto& b : baskets) b.world.reset();
    scene->onExit();
    scene->cleanup();
}

}  // namespace
}  // namespace dk
