// A real click on a real window: under Xvfb with SDL's x11 driver, an input event faked at the X
// server reaches a touch listener. Skipped unless run that way (CTest does, when xvfb-run exists).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/core/events/Touch.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "tests/support/TestAppDelegate.h"

// Last: Xlib's macros (None, Bool, Status...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

// Both conditions must hold: SDL_VIDEODRIVER must be exactly "x11" and DISPLAY must be set and
// non-empty. Otherwise the test skips instead of failing.
bool underX11() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const char* display = std::getenv("DISPLAY");
    return driver && std::strcmp(driver, "x11") == 0 && display && *display;
}

TEST(X11Click, AClickAtTheServerReachesATouchListener) {
    if (!underX11()) GTEST_SKIP() << "needs SDL_VIDEODRIVER=x11 and a display (xvfb-run)";

    auto app = std::make_unique<dk::test::TestAppDelegate>();
    app->initGLContextAttrs();
    dk::GLViewImpl* view = dk::GLViewImpl::createWithRect("dk-x11-test", dk::Rect(0, 0, 400, 300));
    ASSERT_NE(view, nullptr) << SDL_GetError();
    // Holds a reference of the test's own, so the view stays alive through the event polling. It
    // is released near the end, just before the pool is cleared.
    auto keepView = dk::retained(view);
    dk::Director* director = dk::Director::getInstance();
    director->setGLView(view);

    std::vector<dk::Vec2> began;
    int ended = 0;
    auto* listener = dk::EventListenerTouchOneByOne::create();
    // Returning true claims the touch, which is what lets this one-by-one listener also hear the
    // touch end.
    listener->onTouchBegan = [&](dk::Touch* t, dk::Event*) {
        began.push_back(t->getLocationInView());
        return true;
    };
    listener->onTouchEnded = [&](dk::Touch*, dk::Event*) { ++ended; };
    director->getEventDispatcher()->addListenerWithPriority(listener, 1);

    // Under this driver the view's native handle is the SDL window, as the cast shows.
    auto* window = static_cast<SDL_Window*>(view->getEAGLView());
    // Let the window be mapped and placed before clicking into it.
    for (int i = 0; i < 50; ++i) {
        view->pollEvents();
        SDL_Delay(10);
    }
    int wx = 0, wy = 0;
    // XTest motion is absolute in screen coordinates, so the window's position is added to aim at
    // the window-relative point (120, 80).
    SDL_GetWindowPosition(window, &wx, &wy);

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor));
    // Screen -1 tells XTest to use the screen the pointer is on. XSync then waits until the server
    // has processed the request, so the motion is in place before polling.
    XTestFakeMotionEvent(display, -1, wx + 120, wy + 80, CurrentTime);
    XSync(display, False);
    for (int i = 0; i < 10; ++i) {
        view->pollEvents();
        SDL_Delay(10);
    }
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    // Waits at most 200 × 10 ms, about 2 s, for the release, and stops as soon as the end has been
    // seen.
    for (int i = 0; i < 200 && ended == 0; ++i) {
        view->pollEvents();
        SDL_Delay(10);
    }
    XCloseDisplay(display);

    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(ended, 1);
    const float scale = view->getContentScaleFactor();
    // The expected location is the window-relative click scaled by the content scale factor. At
    // scale 1 this is (120, 80), with a tolerance of 1.
    EXPECT_NEAR(began[0].x, 120 * scale, 1.0);
    EXPECT_NEAR(began[0].y, 80 * scale, 1.0);

    // Ending the director and running one loop pass lets it carry out the end request before the
    // view reference and the pool go away.
    director->end();
    director->mainLoop();
    keepView = nullptr;
    dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace
