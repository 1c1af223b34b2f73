// The whole start-up through the application object on an offscreen frame: the launch steps in
// their order, the loading scene, the main menu made once at the end, and the window going to the
// background and coming back.
#include "game/app/AppDelegate.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventCustom.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerCustom.h"
#include "engine/core/files/UserDefault.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/renderer/GLProgramCache.h"
#include "game/app/XJLoader.h"
#include "game/app/XJLoaderScene.h"
#include "game/gui/GUILabel.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/menus/XJMainMenuScene.h"
#include "game/services/ExternalService.h"
#include "tests/game/app/StartupTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedEnv.h"

namespace {

using RecordingAnalytics = dk::test::RecordingAnalyticsClient;

// A 1500 by 750 frame; the first test expects it to give scale 2 and a design size of 1500 by 750.
class WideLaunch : public startuptest::Launch {
protected:
    WideLaunch() : Launch(1500, 750) {}
};

// A 1000 by 500 frame, which the narrow test expects to run at scale 1 and count as a
// low-resolution device.
class NarrowLaunch : public startuptest::Launch {
protected:
    NarrowLaunch() : Launch(1000, 500) {}
};

// What was true when "resolution_device" went out.
struct AtTheEvent {
    // Starts false and anyResource starts true, so if the event never fires, both of the test's
    // checks on them fail.
    bool servicesUp = false;
    bool anyResource = true;
};

// Hooks the analytics client so that, the moment resolution_device is logged, it records whether
// the services' settings exist. It also records whether any loader work, shader, particle system
// or running scene is there yet.
void watchResolutionEvent(RecordingAnalytics& analytics, AtTheEvent* at) {
    analytics.onEvent = [at](const std::string& name) {
        if (name != "resolution_device") return;
        at->servicesUp = ExternalService::getInstance()->settings != nullptr;
        at->anyResource = XJLoader::getInstance()->getTotal() != 0 ||
            dk::GLProgramCache::getInstance()->getGLProgram("greyScale") != nullptr ||
            XJParticleManager::getInstance()->getParticleSystem("ps_fire") != nullptr ||
            dk::Director::getInstance()->getRunningScene() != nullptr;
    };
}

// Picks out the logged events with this name, in logging order.
std::vector<RecordingAnalytics::Event> eventsNamed(const RecordingAnalytics& analytics, const std::string& name) {
    std::vector<RecordingAnalytics::Event> found;
    for (const auto& event : analytics.logged)
        if (event.name == name) found.push_back(event);
    return found;
}

TEST_F(WideLaunch, TheResolutionEventGoesOutOnceAfterTheServicesAndBeforeAnyResource) {
    AtTheEvent at;
    watchResolutionEvent(*analytics_, &at);
    ASSERT_TRUE(application_->applicationDidFinishLaunching());

    const auto events = eventsNamed(*analytics_, "resolution_device");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].parameters, (RecordingAnalytics::Parameters{{"isLRD", "no"}}));
    EXPECT_TRUE(at.servicesUp);
    EXPECT_FALSE(at.anyResource);
    const auto& calls = analytics_->calls;
    // The call log holds plain strings, so the order of the two calls is the order of their
    // iterators.
    const auto config = std::find(calls.begin(), calls.end(), "initRemoteConfig");
    const auto event = std::find(calls.begin(), calls.end(), "event resolution_device isLRD=no");
    ASSERT_NE(config, calls.end());
    EXPECT_LT(config, event) << "the analytics client starts inside the services' start";

    EXPECT_FALSE(_director->isDisplayStats());
    EXPECT_FLOAT_EQ(_director->getAnimationInterval(), 1.0f / 60.0f);
    EXPECT_EQ(_view->getDesignResolutionSize(), dk::Size(1500, 750));
    EXPECT_EQ(_view->getResolutionPolicy(), dk::ResolutionPolicy::NO_BORDER);
    EXPECT_EQ(_director->getContentScaleFactor(), 2.0f);
    // The loader has 12 resources queued by the end of the launch; the loading test waits for all
    // 12.
    EXPECT_EQ(XJLoader::getInstance()->getTotal(), 12);
}

// The low-resolution answer is kept for the whole process: the launch runs in a process of its own.
TEST_F(NarrowLaunch, ANarrowFrameAtScaleOneIsALowResolutionDevice) {
    // Without the variable, the test runs itself again in a child process filtered to this one
    // case, with the variable set. It then checks the child's exit status and its gtest pass line,
    // so the low-resolution answer never reaches this process.
    if (!std::getenv("DK_NARROW_LAUNCH_CHILD")) {
        dk::test::ScopedEnv child("DK_NARROW_LAUNCH_CHILD", "1");
        const auto run = dk::test::runProcess(
            "/proc/self/exe", {"--gtest_filter=NarrowLaunch.ANarrowFrameAtScaleOneIsALowResolutionDevice"},
            std::chrono::seconds(120));
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
        return;
    }
    ASSERT_TRUE(application_->applicationDidFinishLaunching());
    const auto events = eventsNamed(*analytics_, "resolution_device");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].parameters, (RecordingAnalytics::Parameters{{"isLRD", "yes"}}));
    EXPECT_EQ(_director->getContentScaleFactor(), 1.0f);
}

TEST_F(WideLaunch, TheLoadingSceneComesFirstAndTheMainMenuIsMadeOnceAtTheEnd) {
    ASSERT_TRUE(application_->applicationDidFinishLaunching());
    tick();
    auto* loading = dynamic_cast<XJLoaderScene*>(_director->getRunningScene());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getTextLabel()->getString(), "LOADING...");

    // Counts every run of the loader's end.
    XJLoader* loader = XJLoader::getInstance();
    int menusMade = 0;
    // Wraps the loader's end callback: it counts each call and then runs the original, which is
    // copied into the lambda.
    loader->finished = [original = loader->finished, &menusMade] {
        ++menusMade;
        original();
    };
    // Drives frames for at most 60 seconds until all 12 resources are in; the short sleep leaves
    // the loading work time between frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (loader->getLoaded() < 12 && std::chrono::steady_clock::now() < deadline) {
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(loader->getLoaded(), 12);
    EXPECT_EQ(loading->getPercentLabel()->getString(), "100%");
    EXPECT_NE(dk::GLProgramCache::getInstance()->getGLProgram("greyScale"), nullptr);
    EXPECT_NE(dk::GLProgramCache::getInstance()->getGLProgram("pwbgra"), nullptr);
    EXPECT_NE(XJParticleManager::getInstance()->getParticleSystem("ps_fire"), nullptr);

    // The bar's last half second, then the fade to the menu.
    run(0.6);
    // Made once by now, and still once two seconds after the menu shows, so the loader's end does
    // not run again.
    EXPECT_EQ(menusMade, 1);
    run(0.4);
    auto* menu = dynamic_cast<XJMainMenuScene*>(_director->getRunningScene());
    ASSERT_NE(menu, nullptr);
    run(2.0);
    EXPECT_EQ(menusMade, 1);
    EXPECT_EQ(_director->getRunningScene(), menu);
}

// The real window under the offscreen driver, minimised and restored through its own events.
class WindowLifecycle : public ::testing::Test {
protected:
    // The context attributes are set before the window is made. Both listeners check that the
    // director's animation has already changed state when the event arrives.
    void SetUp() override {
        application_ = std::make_unique<AppDelegate>();
        application_->initGLContextAttrs();
        view_ = dk::retained(dk::GLViewImpl::createWithRect("dunkora-test", dk::Rect(0, 0, 800, 400)));
        ASSERT_NE(view_, nullptr) << SDL_GetError();
        director_ = dk::Director::getInstance();
        director_->setGLView(view_);
        paths_ = std::make_unique<matchtest::ScopedSearchPaths>(
            std::vector<std::string>{matchtest::resDir() + "/sd", matchtest::resDir()});
        auto* dispatcher = director_->getEventDispatcher();
        listeners_.push_back(dispatcher->addCustomListener("APP_ENTER_BACKGROUND", [this](dk::EventCustom* e) {
            ++backgrounds_;
            EXPECT_EQ(e->getUserData(), nullptr);
            EXPECT_TRUE(director_->isInvalid()) << "the animation stops first";
        }));
        listeners_.push_back(dispatcher->addCustomListener("APP_ENTER_FOREGROUND", [this](dk::EventCustom* e) {
            ++foregrounds_;
            EXPECT_EQ(e->getUserData(), nullptr);
            EXPECT_FALSE(director_->isInvalid()) << "the animation starts first";
        }));
        view_->pollEvents();  // whatever the window itself reported on opening
    }
    // Listeners go first, while the dispatcher still exists. One main-loop pass after end() lets
    // the director finish ending before the view is released. The application goes last.
    void TearDown() override {
        for (auto* listener : listeners_) director_->getEventDispatcher()->removeEventListener(listener);
        if (director_) {
            director_->end();
            director_->mainLoop();
        }
        view_ = nullptr;
        paths_.reset();
        dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        application_.reset();
    }

    // Builds an SDL window event aimed at this view's window and polls at once, so the listeners
    // have run before the caller's checks.
    void windowEvent(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(view_->getEAGLView()));
        e.window.event = Uint8(id);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        view_->pollEvents();
    }

    std::unique_ptr<AppDelegate> application_;
    dk::RefPtr<dk::GLViewImpl> view_;
    dk::Director* director_ = nullptr;
    std::unique_ptr<matchtest::ScopedSearchPaths> paths_;
    std::vector<dk::EventListenerCustom*> listeners_;
    int backgrounds_ = 0;
    int foregrounds_ = 0;
};

TEST_F(WindowLifecycle, MinimisedTwiceAndRestoredTwiceTheGameStopsAndGoesOnEachTime) {
    auto* audio = dkaudio::SimpleAudioEngine::getInstance();
    XJSoundManager::getInstance()->playThemeMusic(true);
    ASSERT_TRUE(audio->isBackgroundMusicPlaying()) << "needs the dummy audio driver";

    // Two rounds show that a restore brings the game back to where a second minimise stops it
    // again, with each counter moving by exactly one per event.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        windowEvent(SDL_WINDOWEVENT_MINIMIZED);
        EXPECT_EQ(backgrounds_, round);
        EXPECT_EQ(foregrounds_, round - 1);
        EXPECT_TRUE(director_->isInvalid());
        EXPECT_FALSE(audio->isBackgroundMusicPlaying());

        windowEvent(SDL_WINDOWEVENT_RESTORED);
        EXPECT_EQ(backgrounds_, round);
        EXPECT_EQ(foregrounds_, round);
        EXPECT_FALSE(director_->isInvalid());
        EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    }
}

}  // namespace
