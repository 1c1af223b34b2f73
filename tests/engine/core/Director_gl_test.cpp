/*
 * Drives the engine's Director through its main loop against a real GL context and a fixture view,
 * with time supplied by an injected clock so each frame's delta is exact. DirectorTest installs
 * the clock, the view and listeners that record the director's custom events, and tick advances
 * the clock and runs one mainLoop. Tests then compare deltas, event orders, scene lifecycle logs
 * kept by Recording scenes, matrices and the pixels of the swapped frame. TearDown ends the
 * director and runs one more loop so the purge happens before the GL fixture goes away. The
 * DirectorStats tests check the text formatters and the frame-rate filter without GL.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/StandInTrace.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventCustom.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "tests/support/FixtureGLView.h"
#include "tests/support/GLFixture.h"
#include "tests/support/TestAppDelegate.h"

using dk::Director;
using dk::Mat4;
using dk::MatrixStackType;
using dk::Scene;
using dk::Size;
using dk::StandInTrace;
using dk::Vec2;

namespace {

// Scenes that write their lifecycle calls, prefixed with their name, into one shared log.
template <class Base>
class Recording : public Base {
public:
    // Builds an autoreleased scene, so the caller holds no reference and must hand it to the
    // director or retain it before the current pool is cleared. Name and log are set after init,
    // so nothing done during init is logged.
    static Recording* make(const std::string& name, std::vector<std::string>* log) {
        auto* scene = new Recording();
        scene->init();
        scene->autorelease();
        scene->_name = name;
        scene->_log = log;
        return scene;
    }
    void onEnter() override {
        note("onEnter");
        Base::onEnter();
    }
    void onEnterTransitionEnd() override {
        note("onEnterTransitionEnd");
        Base::onEnterTransitionEnd();
    }
    void onExitTransitionBegin() override {
        note("onExitTransitionBegin");
        Base::onExitTransitionBegin();
    }
    void onExit() override {
        note("onExit");
        Base::onExit();
    }
    void cleanup() override {
        note("cleanup");
        Base::cleanup();
    }

private:
    void note(const char* what) {
        // A null log, as the end-then-tick test passes, records nothing.
        if (_log) _log->push_back(_name + "." + what);
    }
    std::string _name;
    // Not owned: it points at a log that must outlive the scene, normally the fixture's _log.
    std::vector<std::string>* _log = nullptr;
};
using RecordingScene = Recording<Scene>;
using RecordingTransition = Recording<dk::TransitionScene>;

class DirectorTest : public dk::test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // If the GL fixture failed, stop before touching the director, so TearDown sees a null
        // _director and skips ending it.
        if (HasFatalFailure()) return;
        // Empties the trace so records from earlier tests cannot leak into this test's
        // expectations.
        StandInTrace::take();
        // From here on the director sees time move only when tick advances _now.
        Director::setClockSource([this] { return _now; });
        _app = std::make_unique<dk::test::TestAppDelegate>();
        _director = Director::getInstance();
        ASSERT_NE(_director, nullptr);
        // retained gives the fixture its own reference, so the view can still be read for swap and
        // reference counts after the director lets go of it.
        _view = dk::retained(dk::test::FixtureGLView::create(gl()));
        _director->setGLView(_view);
        for (const char* name :
             {Director::EVENT_BEFORE_UPDATE, Director::EVENT_AFTER_UPDATE, Director::EVENT_AFTER_VISIT,
              Director::EVENT_AFTER_DRAW, Director::EVENT_PROJECTION_CHANGED}) {
            // Each listener appends the event's name, so tests can compare the exact order of
            // update, visit, draw and projection events.
            _director->getEventDispatcher()->addCustomListener(
                name, [this, name](dk::EventCustom*) { _events.push_back(name); });
        }
    }

    void TearDown() override {
        if (_director) {
            // end only marks the director for purging; the following mainLoop performs the purge
            // and destroys it, as the end-then-tick test shows.
            _director->end();
            _director->mainLoop();
            _director = nullptr;
        }
        _view = nullptr;
        // Releases objects the test autoreleased, such as scenes made but never run, while the GL
        // context is still alive.
        dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        // Dropping the clock source keeps the lambda that captures this fixture from outliving it.
        Director::setClockSource(nullptr);
        _app.reset();
        StandInTrace::take();
        GLTest::TearDown();
    }

    // One display-link tick, `seconds` after the previous one.
    void tick(double seconds) {
        // Rounded to whole microseconds, so 1/60 s becomes 16667 µs; that is why deltas are
        // compared with a tolerance.
        _now += std::chrono::microseconds(std::llround(seconds * 1e6));
        _director->mainLoop();
    }

    // Returns the events seen so far and leaves the list empty, so each check covers only what
    // happened since the previous call.
    std::vector<std::string> takeEvents() { return std::exchange(_events, {}); }

    Director::Clock::time_point _now{std::chrono::seconds(1000)};
    std::unique_ptr<dk::test::TestAppDelegate> _app;
    Director* _director = nullptr;
    dk::RefPtr<dk::test::FixtureGLView> _view;
    std::vector<std::string> _events;
    std::vector<std::string> _log;
};

TEST_F(DirectorTest, DefaultsFromTheConfiguration) {
    EXPECT_FLOAT_EQ(_director->getAnimationInterval(), 1.0f / 60);
    EXPECT_EQ(dk::Texture2D::getDefaultAlphaPixelFormat(), dk::Texture2D::PixelFormat::RGBA8888);
    EXPECT_EQ(int(dk::Texture2D::getDefaultAlphaPixelFormat()), 2);
    EXPECT_EQ(_director->getProjection(), Director::Projection::_3D);
    EXPECT_FALSE(_director->isDisplayStats());
    // 1500 by 750 is the fixture view's size; the projection and pixel tests below depend on it.
    EXPECT_EQ(_director->getWinSize(), Size(1500, 750));
    EXPECT_EQ(_director->getProjectionMatrixStackSize(), 1u);
}

TEST_F(DirectorTest, GatheringHappensOncePerView) {
    dk::Configuration* conf = dk::Configuration::getInstance();
    // Installing the view in SetUp already gathered the GL description into the configuration
    // registry.
    EXPECT_NE(conf->getValue("gl.renderer").asString(), "");
    EXPECT_GT(conf->getValue("gl.max_texture_size").asInt(), 0);
    EXPECT_TRUE(conf->getValue("gl.supports_vertex_array_object").asBool());
    EXPECT_TRUE(conf->getValue("gl.supports_OES_map_buffer").asBool());
    EXPECT_TRUE(conf->supportsShareableVAO());
    EXPECT_TRUE(conf->supportsMapBuffer());

    // A fresh registry stays empty when the same view is installed again...
    dk::Configuration::destroyInstance();
    // The same pointer as the current view, so the director does not gather again.
    _director->setGLView(_view);
    EXPECT_EQ(dk::Configuration::getInstance()->getValue("gl.renderer").getType(), dk::Value::Type::NONE);

    // ...and is described again by a different view.
    auto* other = dk::test::FixtureGLView::create(gl());
    _director->setGLView(other);
    // A different view triggers gathering, which fills the fresh registry.
    EXPECT_NE(dk::Configuration::getInstance()->getValue("gl.renderer").asString(), "");
    // Puts the fixture's view back so TearDown ends the view the fixture holds.
    _director->setGLView(_view);
}

// Delta times with the injected clock: each row advances the clock and ticks once.
TEST_F(DirectorTest, DeltaTime) {
    struct Step {
        const char* action;
        double advance;
        float expectedDt;
    };
    const Step steps[] = {
        {"run", 0.5, 0.0f},  // first frame after startAnimation
        {"", 1.0 / 60, 1.0f / 60}, {"", 2.0, 2.0f},  // a stall: one frame with the whole gap, no clamp
        {"", 0.25, 0.25f},         {"pause", 0.25, 0.0f},  // pausing restarts the animation at the new interval
        {"resume", 3.0, 0.0f},  // first frame after resume
        {"", 0.1, 0.1f},           {"start", 5.0, 0.0f},  // first frame after startAnimation
    };
    for (const Step& s : steps) {
        // Names the row so a failure shows which action and advance it came from.
        SCOPED_TRACE(std::string(s.action) + " +" + std::to_string(s.advance));
        const std::string action = s.action;
        if (action == "run") _director->runWithScene(Scene::create());
        if (action == "pause") _director->pause();
        if (action == "resume") _director->resume();
        if (action == "start") _director->startAnimation();
        // The action runs before the tick, so each row's expected delta is for the first frame
        // after that action.
        tick(s.advance);
        EXPECT_NEAR(_director->getDeltaTime(), s.expectedDt, 1e-6);
    }
}

// A scaled clock multiplies the wall clock's gaps, the first frame still advances nothing, and a scale
// outside 1..16 is the wall clock.
TEST_F(DirectorTest, AScaledClockRunsGameTimeFasterThanTheWallClock) {
    _director->runWithScene(Scene::create());
    tick(0.5);
    // Set after the first frame, so that frame's zero delta is untouched; the next 1/60 s wall gap
    // becomes 3/60 = 0.05 s of game time and 0.5 s becomes 1.5 s.
    _director->setClockScale(3.0f);
    tick(1.0 / 60);
    EXPECT_NEAR(_director->getDeltaTime(), 3.0f / 60, 1e-6);
    tick(0.5);
    EXPECT_NEAR(_director->getDeltaTime(), 1.5f, 1e-6);
    // Restarting the animation makes the next frame a first frame again, zero delta despite the
    // scale.
    _director->startAnimation();
    tick(0.5);
    EXPECT_EQ(_director->getDeltaTime(), 0.0f);
    // Zero, a fraction, a negative, a value above sixteen and NaN all fall back to a scale of 1,
    // so a 0.25 s wall gap stays 0.25 s.
    for (float wrong : {0.0f, 0.5f, -2.0f, 17.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(wrong);
        _director->setClockScale(wrong);
        EXPECT_EQ(_director->getClockScale(), 1.0f);
        tick(0.25);
        EXPECT_NEAR(_director->getDeltaTime(), 0.25f, 1e-6);
    }
}

// A stepped clock runs a frame's game time as updates of the step, each between its own update
// events: a slow frame runs several, a fast one may run none and owes its time to the next, a frame past the most steps drops the excess, and
// a paused director owes nothing.
TEST_F(DirectorTest, ASteppedClockRunsAFramesGameTimeAsEqualUpdates) {
    std::vector<float> updates;
    // A per-frame callback keyed on the fixture records every dt the scheduler passes, so the test
    // can count how many updates each frame runs.
    _director->getScheduler()->schedulePerFrame([&](float dt) { updates.push_back(dt); }, this, 0, false);
    _director->runWithScene(Scene::create());
    tick(0.5);
    _director->setClockScale(3.0f);
    // With scale 3 and a 1/60 s step, each wall second is 3 s of game time, 180 steps.
    _director->setClockStep(1.0f / 60);
    struct Frame {
        double wall;
        int steps;
    };
    const Frame frames[] = {
        {0.04, 7},  // 0.12 s of game time: seven steps, 0.00333 s owed
        {1.0 / 180, 1},  // 0.01667 + 0.00333 owed: one step, 0.00333 still owed
        {0.002, 0},  // 0.006 + 0.00333 owed: not a step yet
        {0.003, 1},  // 0.009 + 0.00933 owed: one step
        {1.0, Director::kMaxClockSteps},  // a stall: the most a frame runs, the rest dropped
        {1.0 / 180, 1},
    };
    // The 1 s row is 3 s of game time, 180 steps, cut to kMaxClockSteps; the next row's 1/180 s
    // gap is exactly one step and runs only one, so the cut excess was not carried over.
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.wall);
        updates.clear();
        takeEvents();
        tick(f.wall);
        ASSERT_EQ(int(updates.size()), f.steps);
        // Each update has its own events around it.
        const auto events = takeEvents();
        EXPECT_EQ(std::count(events.begin(), events.end(), "director_before_update"), f.steps);
        EXPECT_EQ(std::count(events.begin(), events.end(), "director_after_update"), f.steps);
        for (float dt : updates) EXPECT_FLOAT_EQ(dt, 1.0f / 60);
        // The delta reports the game time actually run, steps times 1/60 s, not the wall gap times
        // the scale.
        EXPECT_NEAR(_director->getDeltaTime(), f.steps / 60.0f, 1e-5);
    }
    _director->pause();
    tick(0.25);
    _director->resume();
    updates.clear();
    tick(0.5);  // the first frame after resuming advances nothing
    // Instead of steps for the 1.5 s of game time the gap would give, the first frame after resume
    // runs one update with zero dt.
    EXPECT_EQ(updates, std::vector<float>{0.0f});
    updates.clear();
    tick(1.0 / 180);
    // 1/180 s at scale 3 is exactly one step, so nothing from the paused time was owed.
    EXPECT_EQ(int(updates.size()), 1);
    // Restores the plain clock and removes the callback, whose reference to the local vector would
    // dangle once the test returns.
    _director->setClockStep(0.0f);
    _director->setClockScale(1.0f);
    _director->getScheduler()->unscheduleUpdate(this);
}

TEST_F(DirectorTest, PausedFramesDrawWithoutUpdates) {
    int updates = 0;
    // The counter is a local captured by reference, hence the unschedule at the end of the test.
    _director->getScheduler()->schedulePerFrame([&](float) { ++updates; }, this, 0, false);
    _director->runWithScene(Scene::create());
    tick(0.1);
    const std::vector<std::string> running = {"director_before_update", "director_after_update", "director_after_visit",
                                              "director_after_draw"};
    EXPECT_EQ(takeEvents(), running);
    const int updatesBefore = updates;
    // One frame ran, so exactly one update.
    EXPECT_EQ(updatesBefore, 1);

    _director->pause();
    EXPECT_TRUE(_director->isPaused());
    // Pausing drops the rate to four frames a second and passes the same interval to the
    // application delegate.
    EXPECT_FLOAT_EQ(_director->getAnimationInterval(), 0.25f);
    EXPECT_FLOAT_EQ(_app->getAnimationInterval(), 0.25f);
    const int swaps = _view->swapCount();
    tick(0.25);
    tick(0.25);
    const std::vector<std::string> paused = {"director_after_visit", "director_after_draw", "director_after_visit",
                                             "director_after_draw"};
    EXPECT_EQ(takeEvents(), paused);
    EXPECT_EQ(updates, updatesBefore);
    // Paused ticks still visit, draw and swap; only the update events and the scheduler's
    // callbacks are skipped.
    EXPECT_EQ(_view->swapCount(), swaps + 2);

    _director->resume();
    tick(1.0 / 60);
    EXPECT_EQ(takeEvents(), running);
    EXPECT_GT(updates, updatesBefore);
    _director->getScheduler()->unscheduleUpdate(this);
}

TEST_F(DirectorTest, PauseTwiceResumeOnceRestoresTheInterval) {
    // Two changes before pausing check that pause saves the latest interval, 1/60 s.
    _director->setAnimationInterval(1.0f / 30);
    _director->setAnimationInterval(1.0f / 60);
    _director->pause();
    // The second pause must keep the saved 1/60 s rather than save 0.25; otherwise resume would
    // leave the director at four frames a second.
    _director->pause();
    EXPECT_FLOAT_EQ(_director->getAnimationInterval(), 0.25f);
    _director->resume();
    EXPECT_FALSE(_director->isPaused());
    EXPECT_FLOAT_EQ(_director->getAnimationInterval(), 1.0f / 60);
    EXPECT_FLOAT_EQ(_app->getAnimationInterval(), 1.0f / 60);
    // Resuming again changes nothing.
    _director->resume();
    EXPECT_FLOAT_EQ(_director->getAnimationInterval(), 1.0f / 60);
}

TEST_F(DirectorTest, ReplaceSceneBeforeAnySceneRunsIt) {
    auto* a = RecordingScene::make("A", &_log);
    // With nothing running, replaceScene behaves like runWithScene, but the scene becomes the
    // running one only at the next frame.
    _director->replaceScene(a);
    EXPECT_EQ(_director->getRunningScene(), nullptr);
    tick(0.1);
    EXPECT_EQ(_director->getRunningScene(), a);
    EXPECT_EQ(_log, (std::vector<std::string>{"A.onEnter", "A.onEnterTransitionEnd"}));
    EXPECT_NEAR(_director->getDeltaTime(), 0.0f, 1e-6) << "started like runWithScene";
}

TEST_F(DirectorTest, ReplaceWithThePendingSceneDoesNothing) {
    _director->runWithScene(RecordingScene::make("A", &_log));
    tick(0.1);
    _log.clear();
    // Made after the tick: a tick empties the autorelease pool.
    auto* b = RecordingScene::make("B", &_log);
    _director->replaceScene(b);
    // Replacing again with the scene that is already pending sends no lifecycle calls.
    _director->replaceScene(b);
    EXPECT_TRUE(_log.empty()) << "the pending scene is not cleaned up";
    tick(0.1);
    EXPECT_EQ(_director->getRunningScene(), b);
    EXPECT_EQ(_log,
              (std::vector<std::string>{"A.onExitTransitionBegin", "A.onExit", "A.cleanup", "B.onEnter",
                                        "B.onEnterTransitionEnd"}));
}

TEST_F(DirectorTest, ReplaceTwiceInOneFrameCleansTheFirst) {
    _director->runWithScene(RecordingScene::make("A", &_log));
    tick(0.1);
    _log.clear();
    auto* b = RecordingScene::make("B", &_log);
    auto* c = RecordingScene::make("C", &_log);
    // Keeps B alive after the director drops it, so its reference count can be read.
    const auto keepB = dk::retained(b);
    _director->replaceScene(b);
    // C replaces B while B is still pending, so B leaves the stack having never entered, and only
    // gets cleanup.
    _director->replaceScene(c);
    // B never ran: it is cleaned up, not exited.
    EXPECT_EQ(_log, (std::vector<std::string>{"B.cleanup"}));
    EXPECT_EQ(b->getReferenceCount(), 2u) << "the scene stack let go of B (ours and the pool's remain)";
    _log.clear();
    tick(0.1);
    EXPECT_EQ(_director->getRunningScene(), c);
    EXPECT_EQ(_log,
              (std::vector<std::string>{"A.onExitTransitionBegin", "A.onExit", "A.cleanup", "C.onEnter",
                                        "C.onEnterTransitionEnd"}));
}

TEST_F(DirectorTest, TransitionScenesSkipExitAndEnter) {
    auto* a = RecordingScene::make("A", &_log);
    _director->runWithScene(a);
    tick(0.1);
    // The transition takes the outgoing scene over; keep it alive to look at it afterwards.
    const auto keepA = dk::retained(a);
    _log.clear();
    auto* t = RecordingTransition::make("T", &_log);
    // A transition scene takes A over, so A stays running underneath it.
    _director->replaceScene(t);
    tick(0.1);
    EXPECT_EQ(_director->getRunningScene(), t);
    EXPECT_EQ(_log, (std::vector<std::string>{"T.onEnter", "T.onEnterTransitionEnd"})) << "A was not exited";
    EXPECT_TRUE(a->isRunning());

    _log.clear();
    auto* b = RecordingScene::make("B", &_log);
    _director->replaceScene(b);
    tick(0.1);
    EXPECT_EQ(_director->getRunningScene(), b);
    EXPECT_EQ(_log, (std::vector<std::string>{"T.onExitTransitionBegin", "T.onExit", "T.cleanup"}))
        << "coming out of a transition, B is not entered by the director";
    EXPECT_FALSE(b->isRunning());

    // The director never exited A, so the test does it by hand before keepA releases it.
    a->onExit();
    a->cleanup();
}

TEST_F(DirectorTest, Projection3DOnTheGameWindow) {
    takeEvents();
    // The fixture already starts in 3D, yet setting it again recomputes the matrices and sends the
    // event.
    _director->setProjection(Director::Projection::_3D);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"director_projection_changed"}));
    // getZEye is the eye's distance from the z = 0 plane; the centre check and the look-at inverse
    // below both use it.
    EXPECT_NEAR(_director->getZEye(), 648.4523f, 1e-3);

    const Mat4& p = _director->getMatrix(MatrixStackType::Projection);
    // The window centre on the z = 0 plane sits at the middle of the clip space, zEye away from the eye.
    dk::Vec4 centre;
    // The look-at puts the eye at (750, 375, zEye) looking down -z, so the window centre lands at
    // (0, 0, -zEye) in eye space and the perspective gives it w = zEye.
    p.transformVector(dk::Vec4(750, 375, 0, 1), &centre);
    EXPECT_NEAR(centre.x / centre.w, 0.0f, 1e-5);
    EXPECT_NEAR(centre.y / centre.w, 0.0f, 1e-5);
    EXPECT_NEAR(centre.w, 648.4523f, 1e-2);

    // Undo the look-at (a pure translation here) to read the perspective's parameters back.
    Mat4 lookAtInverse;
    Mat4::createTranslation(750, 375, 648.4523f, &lookAtInverse);
    const Mat4 perspective = p * lookAtInverse;
    // A GL perspective has m[10] = (f + n) / (n - f) and m[14] = 2fn / (n - f), so m[14] / (m[10]
    // - 1) = n and m[14] / (m[10] + 1) = f.
    const float nearPlane = perspective.m[14] / (perspective.m[10] - 1.0f);
    const float farPlane = perspective.m[14] / (perspective.m[10] + 1.0f);
    // m[5] is 1 / tan(fov / 2), so this turns it back into the full vertical angle in degrees.
    const float fovDegrees = 2.0f * std::atan(1.0f / perspective.m[5]) * 180.0f / float(M_PI);
    EXPECT_NEAR(nearPlane, 10.0f, 1e-2);
    // The far plane lies 375 beyond zEye, half the window height: 648.4523 + 375 = 1023.4523.
    EXPECT_NEAR(farPlane, 1023.4523f, 0.5);
    EXPECT_NEAR(fovDegrees, 60.0f, 1e-3);
    // m[0] is m[5] divided by the aspect, so the ratio gives width over height, 1500 / 750 = 2.
    EXPECT_NEAR(perspective.m[5] / perspective.m[0], 2.0f, 1e-4) << "aspect 1500 / 750";
    // The look-at lives in the projection matrix, so the model-view top has no x translation.
    EXPECT_EQ(_director->getMatrix(MatrixStackType::ModelView).m[12], 0.0f);

    // The view's viewport covers the whole design area.
    EXPECT_EQ(_view->getDefaultViewport().size, Size(1500, 750));
}

TEST_F(DirectorTest, ZeroWindowHeightSkipsTheProjection) {
    _director->setProjection(Director::Projection::_2D);
    // A copy of the 2D projection, so a skipped 3D setup can be checked element by element.
    const Mat4 before = _director->getMatrix(MatrixStackType::Projection);
    // Loads a non-identity matrix into the model-view top, so a reset of it to identity would show
    // up at the end.
    _director->loadMatrix(MatrixStackType::ModelView, before);
    takeEvents();

    // A zero height would make the aspect ratio width / height divide by zero, so the projection
    // call below must leave everything as it was.
    _director->setWinSize(Size(1500, 0));
    _director->setProjection(Director::Projection::_3D);
    // No projection-changed event, and the mode stays 2D.
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(_director->getProjection(), Director::Projection::_2D);
    const Mat4& after = _director->getMatrix(MatrixStackType::Projection);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after.m[i], before.m[i]) << i;
    EXPECT_EQ(_director->getMatrix(MatrixStackType::ModelView).m[0], before.m[0]);
}

TEST_F(DirectorTest, ConvertToGLIn2D) {
    _director->setProjection(Director::Projection::_2D);
    // EXACT_FIT stretches the 480 by 320 design size over the view, so the window size becomes the
    // design size.
    _view->setDesignResolutionSize(480, 320, dk::ResolutionPolicy::EXACT_FIT);
    EXPECT_EQ(_director->getWinSize(), Size(480, 320));
    struct Case {
        Vec2 view;
        Vec2 gl;
    };
    // View coordinates grow downward and GL ones upward, so y becomes 320 - y: (240, 80) maps to
    // (240, 240), and the corners swap rows.
    const Case cases[] = {{{0, 0}, {0, 320}}, {{480, 320}, {480, 0}}, {{240, 80}, {240, 240}}};
    for (const Case& c : cases) {
        const Vec2 p = _director->convertToGL(c.view);
        EXPECT_NEAR(p.x, c.gl.x, 1e-3) << c.view.x << "," << c.view.y;
        EXPECT_NEAR(p.y, c.gl.y, 1e-3) << c.view.x << "," << c.view.y;
    }
}

TEST_F(DirectorTest, MatrixStacks) {
    Mat4 m;
    Mat4::createTranslation(1, 2, 3, &m);
    // Push duplicates the identity top, so the pop below brings back a matrix without translation.
    _director->pushMatrix(MatrixStackType::ModelView);
    _director->loadMatrix(MatrixStackType::ModelView, m);
    // m[13] is the y translation of the column-major matrix, 2 here.
    EXPECT_EQ(_director->getMatrix(MatrixStackType::ModelView).m[13], 2.0f);
    _director->popMatrix(MatrixStackType::ModelView);
    EXPECT_EQ(_director->getMatrix(MatrixStackType::ModelView).m[13], 0.0f);
    // Any other type answers the model-view top and changes nothing.
    _director->loadMatrix(MatrixStackType(7), m);
    EXPECT_EQ(_director->getMatrix(MatrixStackType(7)).m[13], 0.0f);
    // A pop past the bottom is refused rather than leaving no matrix to read.
    _director->popMatrix(MatrixStackType::Texture);
    _director->popMatrix(MatrixStackType::Texture);
    // The Texture stack keeps its one identity matrix after both refused pops.
    EXPECT_EQ(_director->getMatrix(MatrixStackType::Texture).m[0], 1.0f);

    Mat4 clip;
    _director->glToClipTransform(&clip);
    // A null output is accepted and has no effect the test can see.
    _director->glToClipTransform(nullptr);
    // The clip transform is the projection times the model-view, in that order.
    const Mat4 expected = _director->getProjectionMatrix(0) * _director->getMatrix(MatrixStackType::ModelView);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(clip.m[i], expected.m[i]);
}

TEST_F(DirectorTest, TickAfterEndResetsAndDrawsNothing) {
    // No log: in this test only the trace records calls.
    auto* a = RecordingScene::make("A", nullptr);
    _director->runWithScene(a);
    tick(0.1);
    // onExitCallback records from inside onExit, which places the scene's exit relative to the
    // other purge records.
    a->onExitCallback = [] { StandInTrace::record("scene.onExit"); };
    _director->getEventDispatcher()->addCustomListener(
        Director::EVENT_RESET, [](dk::EventCustom*) { StandInTrace::record("director_reset"); });
    takeEvents();
    // Empties the trace so only the purge's records remain.
    StandInTrace::take();
    const int swaps = _view->swapCount();

    _director->end();
    // The tick after end purges instead of running a frame.
    tick(0.1);
    _director = nullptr;  // destroyed by the purge

    EXPECT_EQ(_view->swapCount(), swaps) << "nothing drawn on the purging tick";
    EXPECT_TRUE(takeEvents().empty());
    // The purge exits the running scene, sends EVENT_RESET, frees the primitive drawing and ends
    // the view, in that order.
    const std::vector<std::string> expected = {
        "scene.onExit",
        "director_reset",
        "DrawPrimitives::free",
        "GLView::end",
    };
    EXPECT_EQ(StandInTrace::take(), expected);
    EXPECT_EQ(_view->getReferenceCount(), 1u) << "the ended view gave up the director's reference";
}

TEST(DirectorStats, Texts) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // The frame rate has one decimal and seconds per frame three; counts are right-aligned in six
    // columns after the colon, and a seven-digit count simply takes more room.
    const Case cases[] = {
        {dk::formatFrameRateText(59.94f, 0.01666f), "59.9 / 0.017"},
        {dk::formatFrameRateText(0.0f, 1.0f), "0.0 / 1.000"},
        {dk::formatDrawCallsText(12), "GL calls:    12"},
        {dk::formatDrawCallsText(1234567), "GL calls:1234567"},
        {dk::formatVerticesText(0), "GL verts:     0"},
        {dk::formatVerticesText(98304), "GL verts: 98304"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(DirectorStats, FrameRateFilterStartsAt16Milliseconds) {
    dk::FrameRateFilter filter;
    // Before any sample the filter assumes a 16 ms frame.
    EXPECT_FLOAT_EQ(filter.filteredDelta(), 0.016f);
    // add returns a rate from the filtered delta: 1 / 0.016 = 62.5.
    EXPECT_NEAR(filter.add(0.016f), 62.5f, 1e-3);
    // 0.1 of a 26 ms frame and 0.9 of the 16 ms history.
    EXPECT_NEAR(filter.add(0.026f), 1.0f / 0.017f, 1e-2);
    EXPECT_NEAR(filter.filteredDelta(), 0.017f, 1e-6);
}

// The statistics make their labels from the built-in digits image, turned into a texture in the
// smaller 16-bit format (the default format is given back afterwards), and only once statistics are
// on.
TEST_F(DirectorTest, StatisticsMakeTheirLabelsFromTheDigitsImage) {
    // Each frame's own work takes 10 ms of the injected clock.
    _director->getScheduler()->schedulePerFrame([this](float) { _now += std::chrono::milliseconds(10); }, this, 0,
                                                false);
    // The callback above runs inside each frame, so the director measures 10 ms of work per frame
    // even though ticks are 0.1 s apart.
    _director->runWithScene(Scene::create());
    dk::TextureCache* textures = _director->getTextureCache();
    ASSERT_NE(textures, nullptr);
    tick(0.1);
    // With statistics off, no digits texture is loaded.
    EXPECT_EQ(textures->getTextureForKey("/dk_fps_images"), nullptr) << "no labels while statistics are off";

    _director->setDisplayStats(true);
    tick(0.1);
    const dk::Texture2D* digits = textures->getTextureForKey("/dk_fps_images");
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->getPixelsWide(), 999);
    EXPECT_EQ(digits->getPixelsHigh(), 54);
    // The digits texture is made in RGBA4444, and the default format is switched back to RGBA8888
    // afterwards.
    EXPECT_EQ(digits->getPixelFormat(), dk::Texture2D::PixelFormat::RGBA4444);
    EXPECT_EQ(dk::Texture2D::getDefaultAlphaPixelFormat(), dk::Texture2D::PixelFormat::RGBA8888);

    // Seconds per frame are measured only while statistics are shown: 0.1 of this 10 ms frame and
    // 0.9 of the history.
    EXPECT_NEAR(_director->getSecondsPerFrame(), 0.1f * 0.01f, 1e-6);
    tick(0.1);
    // The measurement starts from zero, so the first shown frame gives 0.1 × 0.01 = 0.001 s and
    // the second 0.001 + 0.9 × 0.001 = 0.0019 s.
    EXPECT_NEAR(_director->getSecondsPerFrame(), 0.1f * 0.01f + 0.9f * 0.001f, 1e-6);
    EXPECT_EQ(textures->getTextureForKey("/dk_fps_images"), digits) << "made once";
    // The callback captures the fixture, so it is removed before the fixture goes away.
    _director->getScheduler()->unscheduleUpdate(this);
}

// A node whose draw queues one custom command: it clears to a chosen colour and draws a quad with
// its own GL program.
class QuadNode : public dk::Node {
public:
    // Autoreleased like Recording::make; addChild on the scene keeps it.
    static QuadNode* make() {
        auto* node = new QuadNode();
        node->init();
        node->autorelease();
        return node;
    }
    void draw(dk::Renderer* renderer, const Mat4& transform, std::uint32_t flags) override {
        // The same member command is reinitialised on every draw, so the node must outlive the
        // renderer's run of the frame's queue.
        _command.init(0.0f, transform, flags);
        // The captured node and renderer are used when the renderer runs the command, after draw
        // has returned.
        _command.func = [this, renderer] { drawQuad(renderer); };
        renderer->addCommand(&_command);
    }
    ~QuadNode() override {
        // Deletes only a program that drawQuad built.
        if (_program) glDeleteProgram(_program);
    }

private:
    void drawQuad(dk::Renderer* renderer) {
        // 0.2, 0.4 and 0.6 become 51, 102 and 153 in 8-bit channels, the test's clear colour.
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Built on the first run of the command and reused for later frames.
        if (!_program) _program = buildProgram();
        ASSERT_NE(_program, 0u);
        // Clip space: x from -0.5 to 0.5, y from -0.5 to 0.5, i.e. pixels 375..1125 by 187.5..562.5.
        static const GLfloat vertices[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        glUseProgram(_program);
        // With no array buffer bound, the pointer below addresses the client-side vertices rather
        // than an offset into a buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, vertices);
        // Blending off, so the quad is written exactly in the shader's colour.
        glDisable(GL_BLEND);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(0);
        // Reports one batch of four vertices to the renderer's statistics, which the frame test
        // reads back.
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }
    // A failed compile is reported through EXPECT_TRUE, and the shader handle is returned either
    // way.
    static GLuint compile(GLenum type, const char* source) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        EXPECT_TRUE(ok);
        return shader;
    }
    static GLuint buildProgram() {
        GLuint vs = compile(GL_VERTEX_SHADER,
                            "attribute vec2 a_position;\n"
                            "void main() { gl_Position = vec4(a_position, 0.0, 1.0); }\n");
        // The fragment colour 1.0, 0.8, 0.0 becomes 255, 204, 0, the test's quad colour.
        GLuint fs = compile(GL_FRAGMENT_SHADER,
                            "precision mediump float;\n"
                            "void main() { gl_FragColor = vec4(1.0, 0.8, 0.0, 1.0); }\n");
        GLuint program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        // Binding a_position to 0 before linking matches the attribute index 0 that drawQuad
        // feeds.
        glBindAttribLocation(program, 0, "a_position");
        glLinkProgram(program);
        // Attached shaders are only flagged for deletion here; they stay alive with the program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        EXPECT_TRUE(ok);
        return program;
    }

    dk::CustomCommand _command;
    GLuint _program = 0;
};

TEST_F(DirectorTest, MainLoopFrameDrawsACustomCommand) {
    Scene* scene = Scene::create();
    // The scene keeps the autoreleased node.
    scene->addChild(QuadNode::make());
    _director->runWithScene(scene);
    tick(1.0 / 60);

    // One tick, one frame swapped.
    ASSERT_EQ(_view->swapCount(), 1);
    const dk::test::Frame& frame = _view->lastFrame();
    ASSERT_FALSE(frame.empty());
    const dk::test::RGBA clearColour{51, 102, 153, 255};
    const dk::test::RGBA quadColour{255, 204, 0, 255};
    struct Probe {
        int x, y;
        dk::test::RGBA expected;
    };
    // The quad spans x 375..1125 and y 187.5..562.5, so 380 and 1120 sit 5 px inside while 370,
    // 1130 and y 180 and 570 sit outside; 0, 0 and 1499, 749 are the window's far corners.
    const Probe probes[] = {
        {750, 375, quadColour},  {380, 192, quadColour},   {1120, 558, quadColour},
        {370, 375, clearColour}, {1130, 375, clearColour}, {750, 180, clearColour},
        {750, 570, clearColour}, {0, 0, clearColour},      {1499, 749, clearColour},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(dk::test::near(frame.at(p.x, p.y), p.expected, 1))
            << "(" << p.x << ", " << p.y << ") is " << frame.at(p.x, p.y) << ", expected " << p.expected;
    // Saves the frame as an image file for looking at after a failure.
    EXPECT_TRUE(frame.writePng("director_frame.png"));

    // Only QuadNode's reported batch and vertices were drawn in this frame.
    EXPECT_EQ(_director->getRenderer()->getDrawnBatches(), 1);
    EXPECT_EQ(_director->getRenderer()->getDrawnVertices(), 4);
    // The first frame run makes the total one.
    EXPECT_EQ(_director->getTotalFrames(), 1u);
}

}  // namespace
