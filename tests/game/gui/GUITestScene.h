#pragma once
// A director on the offscreen context with the game's generated resources: the menu sheets in the
// sprite-frame cache, the label font through the search paths, frames of a fixed time step, and
// touches and keys sent the way the platform sends them.
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventKeyboard.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/flow/XJMatchViewFactory.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/support/GUIUtilities.h"
#include "tests/engine/scene/SceneFrameTest.h"
#include "tests/game/match/MatchTestResources.h"

namespace guitest {

class GUISceneTest : public dk::test::SceneFrameTest {
protected:
    static constexpr double kStep = 1.0 / 64.0;  // exact in binary

    // The scene is laid out on the default window's size; a fixture whose checks read no pixel at a
    // fixed place may draw it into a window this many times as large, which the software rasteriser
    // fills in a fraction of the time (whole matches draw thousands of frames).
    virtual float drawScale() const { return 1.0f; }
    int contextWidth() const override { return int(dk::test::GLContext::kDefaultWidth * drawScale()); }
    int contextHeight() const override { return int(dk::test::GLContext::kDefaultHeight * drawScale()); }

    void SetUp() override {
        dk::Director::setClockSource([this] { return now_; });
        XJMatchViewFactory::install();
        SceneFrameTest::SetUp();
        if (HasFatalFailure()) return;
        if (drawScale() != 1.0f)
            _view->setDesignResolutionSize(float(dk::test::GLContext::kDefaultWidth),
                                           float(dk::test::GLContext::kDefaultHeight), dk::ResolutionPolicy::EXACT_FIT);
        _director->setContentScaleFactor(1.0f);
        const std::string res = matchtest::resDir();
        paths_ = std::make_unique<matchtest::ScopedSearchPaths>(std::vector<std::string>{res + "/sd", res});
        loadSheets({"menu", "menu_items", "menu_challenges"});
        if (HasFatalFailure()) return;
        GUIUtilities::initFontSizes();
    }
    void TearDown() override {
        // The registered effects outlive any match, but not the director they were made under.
        XJParticleManager::getInstance()->clear();
        dk::SpriteFrameCache::destroyInstance();
        SceneFrameTest::TearDown();
        paths_.reset();
        dk::Director::setClockSource(nullptr);
    }

    // Sprite sheets of the generated resources ("gameplay" is gameplay.webp with gameplay.plist)
    // into the sprite-frame cache.
    void loadSheets(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            dk::Texture2D* texture = _director->getTextureCache()->addImage(std::string(name) + ".webp");
            ASSERT_NE(texture, nullptr) << name;
            dk::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(std::string(name) + ".plist", texture);
        }
    }

    // One frame `seconds` after the last; what was on screen at its swap (read when used).
    dk::test::SwappedFrame tick(double seconds = kStep) {
        now_ += std::chrono::microseconds(static_cast<long long>(seconds * 1e6 + 0.5));
        _director->mainLoop();
        return dk::test::SwappedFrame(*_view);
    }
    // Frames of the fixed step until `seconds` have passed since the clock was last read.
    void run(double seconds) {
        for (double t = 0.0; t + 1e-9 < seconds; t += kStep) tick();
    }

    // Scene point p (y up) in the view's pixels (y down), as the platform reports a touch there.
    dk::Vec2 viewPoint(dk::Vec2 p) const {
        const dk::Rect& port = _view->getViewPortRect();
        return {p.x * _view->getScaleX() + port.origin.x,
                (_view->getDesignResolutionSize().height - p.y) * _view->getScaleY() + port.origin.y};
    }
    // The pixel of a frame under scene point p.
    dk::test::RGBA pixelAt(const dk::test::Frame& frame, dk::Vec2 p) const {
        const dk::Vec2 v = viewPoint(p);
        return frame.at(int(v.x), int(float(frame.height) - v.y));
    }

    // A touch at scene point p (y up).
    void touch(int phase, dk::Vec2 p, intptr_t id = 7) {
        const dk::Vec2 v = viewPoint(p);
        const float x = v.x;
        const float y = v.y;
        if (phase == 0) _view->handleTouchesBegin(1, &id, &x, &y);
        if (phase == 1) _view->handleTouchesMove(1, &id, &x, &y);
        if (phase == 2) _view->handleTouchesEnd(1, &id, &x, &y);
    }
    void press(dk::Vec2 p) { touch(0, p); }
    void drag(dk::Vec2 p) { touch(1, p); }
    void lift(dk::Vec2 p) { touch(2, p); }
    void tap(dk::Vec2 p) {
        press(p);
        lift(p);
    }

    void key(dk::EventKeyboard::KeyCode code, bool pressed) {
        dk::EventKeyboard event(code, pressed);
        _director->getEventDispatcher()->dispatchEvent(&event);
    }
    void backKey() {
        key(dk::EventKeyboard::KeyCode::KEY_ESCAPE, true);
        key(dk::EventKeyboard::KeyCode::KEY_ESCAPE, false);
    }

    dk::Director::Clock::time_point now_{std::chrono::seconds(2000)};
    std::unique_ptr<matchtest::ScopedSearchPaths> paths_;
};

}  // namespace guitest
