// A bomb going off and a portal's glow drawn for real from the build's sprite sheet and particle
// list; the frame is written as obstacles.png to look at.
#include "game/match/world/XJObstacle.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/particles/ParticleSystem.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/world/XJGameContext.h"
#include "tests/game/match/MatchTestResources.h"
#include "tests/support/RecordingAudioPlayer.h"
#include "tests/support/RendererFixture.h"

namespace {

using dk::test::Frame;
using dk::test::RGBA;

// Points-per-metre scale written into the context's model in SetUp, before add() makes any
// obstacle, so each obstacle's body is built with it.
constexpr float kPtm = 113.0f;
// The two obstacles sit far enough apart that the counted boxes never overlap: the bomb's box
// spans x 360 to 540 and the portal's spans x 1010 to 1090.
const dk::Vec2 kBombAt(450.0f, 375.0f);
const dk::Vec2 kPortalAt(1050.0f, 300.0f);

// Runs a real renderer with the build's sprite sheet, a hand-driven clock and a recording audio
// player, so each frame is reproducible and no sound device is needed.
class ObstacleGL : public dk::test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // A fatal failure in the base set-up means there is no usable director, so the rest of
        // SetUp is skipped.
        if (HasFatalFailure()) return;
        // The director reads its time from `now`, so time moves only when tick() advances it, and
        // each test run sees the same animation progress.
        dk::Director::setClockSource([this] { return now; });
        const std::string res = matchtest::resDir();
        // The "/sd" folder comes first, so files found there win over the resource root; resetting
        // the scoped object in TearDown ends these paths.
        paths = std::make_unique<matchtest::ScopedSearchPaths>(std::vector<std::string>{res + "/sd", res});
        dk::Texture2D* sheet = _director->getTextureCache()->addImage("gameplay.webp");
        ASSERT_NE(sheet, nullptr);
        dk::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gameplay.plist", sheet);
        // The glow frame is checked here so that a sprite sheet without it fails at set-up rather
        // than as an unlit glow later.
        ASSERT_NE(dk::SpriteFrameCache::getInstance()->getSpriteFrameByName("teleportGlow.png"), nullptr);

        // The recorder stands in for the device, and every sound name is mapped under "/res/".
        audio = std::make_unique<dkaudio::SimpleAudioEngine>(std::make_unique<dk::test::RecordingAudioPlayer>(),
                                                             [](const std::string& n) { return "/res/" + n; });
        sound = std::make_unique<XJSoundManager>(audio.get(), [] { return 0.5; });
        context->model.ptm = kPtm;
        scene = dk::Scene::create();
        _director->runWithScene(scene);
        // One tick enters the scene and draws a first frame before any obstacle is added.
        tick();
    }

    void TearDown() override {
        // The test's references are dropped before the renderer goes, then the sprite frames,
        // search paths and clock are undone.
        obstacles.clear();
        RendererTest::TearDown();
        dk::SpriteFrameCache::destroyInstance();
        paths.reset();
        dk::Director::setClockSource(nullptr);
    }

    // Builds an obstacle whose key and image are both the given file and whose radius is 30
    // points, gives it the shared sound manager, makes its body in the local world, adds it to the
    // scene and keeps a reference for the rest of the test; EXPECT is used instead of ASSERT
    // because the helper returns a value.
    dk::RefPtr<XJObstacle> add(int kind, const std::string& image, const dk::Vec2& at) {
        XJObstacleModel m;
        m.key = image;
        m.image = image;
        m.kind = kind;
        m.x = at.x;
        m.y = at.y;
        m.shape.radius = 30.0f;
        auto o = XJObstacle::create();
        EXPECT_TRUE(o->init(context, m));
        o->setSoundManager(sound.get());
        EXPECT_NE(o->createBody(&world), nullptr);
        scene->addChild(o.get());
        obstacles.push_back(o);
        return o;
    }

    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // 16667 microseconds is about 1/60 s, so tick(15) moves about 0.25 s and tick(90)
            // about 1.5 s.
            now += std::chrono::microseconds(16667);
            _director->mainLoop();
        }
    }

    // Pixels of the box around `c` that pass the test.
    template <class Test>
    static int count(const Frame& f, const dk::Vec2& c, int halfW, int y0, int y1, Test test) {
        // The box is inclusive on every side: halfW 90 with y0 -90 and y1 90 tests 181 by 181 =
        // 32761 pixels.
        int n = 0;
        for (int y = static_cast<int>(c.y) + y0; y <= static_cast<int>(c.y) + y1; ++y)
            for (int x = static_cast<int>(c.x) - halfW; x <= static_cast<int>(c.x) + halfW; ++x)
                if (test(f.at(x, y))) ++n;
        return n;
    }
    // A pixel is fiery when red is above 150 and exceeds blue by more than 60: (200, 90, 130)
    // passes, and (200, 90, 150) fails because 200 is not above 210.
    static bool fiery(const RGBA& c) { return c.r > 150 && c.r > c.b + 60; }
    // Any channel above 40 counts, so only near-black pixels are left out.
    static bool lit(const RGBA& c) { return c.r > 40 || c.g > 40 || c.b > 40; }

    // The fake clock starts at a fixed non-zero point and moves only in tick().
    dk::Director::Clock::time_point now{std::chrono::seconds(3000)};
    std::unique_ptr<matchtest::ScopedSearchPaths> paths;
    std::unique_ptr<dkaudio::SimpleAudioEngine> audio;
    std::unique_ptr<XJSoundManager> sound;
    // The world only holds the bodies that add() creates.
    b2World world{b2Vec2(0.0f, -9.8f)};
    std::shared_ptr<XJGameContext> context = std::make_shared<XJGameContext>();
    std::vector<dk::RefPtr<XJObstacle>> obstacles;
    dk::Scene* scene = nullptr;
};

TEST_F(ObstacleGL, ExplosionAndPortalGlowAreDrawn) {
    auto bomb = add(XJObstacle::kindBomb, "obs_bomb.png", kBombAt);
    auto portal = add(XJObstacle::kindPortal, "obs_portal.png", kPortalAt);
    tick(2);
    // The baselines are taken after two ticks, so the bomb sprite's own red pixels and anything
    // already above the portal are not credited to the effects.
    const Frame before = _view->lastFrame();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(before.writePng("obstacles-before.png"));
    const int bombBefore = count(before, kBombAt, 90, -90, 90, fiery);
    // The glow stands on the portal's centre and reaches upwards.
    const int glowBefore = count(before, kPortalAt, 40, 40, 120, lit);

    // processHit acts only on an obstacle marked as hit, so the mark comes first.
    bomb->setHit(true);
    bomb->processHit();
    // A delay of zero starts the flash at once; tick(15) lands at about 0.25 s, inside the flash,
    // where opacity is checked to be above 200.
    portal->showGlowAnimation(0.0f);
    tick(15);
    const Frame after = _view->lastFrame();
    ASSERT_TRUE(after.writePng("obstacles.png"));

    // The bomb's sprite is hidden, but its particles keep drawing the burst.
    EXPECT_FALSE(bomb->getMainSprite()->isVisible());
    EXPECT_GT(bomb->getParticles()->getParticleCount(), 0);
    // The burst must add over 500 fiery pixels to the 32761-pixel box, beyond what the bomb sprite
    // showed before.
    EXPECT_GT(count(after, kBombAt, 90, -90, 90, fiery), bombBefore + 500) << "the explosion's fire";
    EXPECT_GT(portal->getGlowSprite()->getOpacity(), 200);
    EXPECT_GT(count(after, kPortalAt, 40, 40, 120, lit), glowBefore + 300) << "the glow above the portal";

    // Both effects end: the burst dies out and the glow is hidden again.
    tick(90);
    const Frame later = _view->lastFrame();
    // About 1.5 s after the hit, the glow's animation has hidden the sprite and fewer than 50
    // fiery pixels remain.
    EXPECT_FALSE(portal->getGlowSprite()->isVisible());
    EXPECT_LT(count(later, kBombAt, 90, -90, 90, fiery), 50);
}

}  // namespace
