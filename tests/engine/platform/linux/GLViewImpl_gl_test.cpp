// The SDL window under the offscreen driver: its context, and SDL's mouse, finger and window events
// turned into touches and the application's background and foreground, and Escape into the back key.
#include "engine/platform/linux/GLViewImpl.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventKeyboard.h"
#include "engine/core/events/EventListenerKeyboard.h"
#include "engine/core/events/EventListenerMouse.h"
#include "engine/core/events/EventListenerTouchAllAtOnce.h"
#include "engine/core/events/EventMouse.h"
#include "engine/core/events/EventTouch.h"
#include "engine/core/events/Touch.h"
#include "engine/platform/Application.h"

namespace {

using dk::Director;
using dk::GLViewImpl;
using Code = dk::EventTouch::EventCode;

// Counts the background and foreground callbacks, so the window-event test can check that each
// fires exactly once.
class RecordingApp : public dk::Application {
public:
    void initGLContextAttrs() override { dk::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8}); }
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { ++background; }
    void applicationWillEnterForeground() override { ++foreground; }
    int background = 0;
    int foreground = 0;
};

// One listener call: its phase, and for each touch, in the order passed, its id and its location
// in view space.
struct Delivery {
    Code code;
    std::vector<int> slots;
    std::vector<dk::Vec2> points;
};

class GLViewImplTest : public ::testing::Test {
protected:
    // The context attributes are set before createWithRect, which creates the window and its
    // context.
    void SetUp() override {
        _app = std::make_unique<RecordingApp>();
        _app->initGLContextAttrs();
        _view = dk::retained(GLViewImpl::createWithRect("dk-test", dk::Rect(0, 0, 1000, 400)));
        ASSERT_NE(_view, nullptr) << SDL_GetError();
        _director = Director::getInstance();
        _director->setGLView(_view);
        auto* listener = dk::EventListenerTouchAllAtOnce::create();
        // Builds one recorder per phase code, so all four callbacks append to the same _deliveries
        // in arrival order.
        auto record = [this](Code code) {
            return [this, code](const std::vector<dk::Touch*>& touches, dk::Event*) {
                Delivery d{code, {}, {}};
                for (dk::Touch* t : touches) {
                    d.slots.push_back(t->getId());
                    d.points.push_back(t->getLocationInView());
                }
                _deliveries.push_back(d);
            };
        };
        listener->onTouchesBegan = record(Code::BEGAN);
        listener->onTouchesMoved = record(Code::MOVED);
        listener->onTouchesEnded = record(Code::ENDED);
        listener->onTouchesCancelled = record(Code::CANCELLED);
        _director->getEventDispatcher()->addListenerWithPriority(listener, 1);
        _view->pollEvents();  // whatever the window itself reported on opening
        _deliveries.clear();
    }
    // The guard covers a SetUp that stopped at its ASSERT before _director was set. The director
    // is ended while the view is still held. Only then is the view reference dropped and the pool
    // cleared, and the application goes last.
    void TearDown() override {
        if (_director) {
            _director->end();
            _director->mainLoop();
        }
        _view = nullptr;
        dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        _app.reset();
    }

    // Pushed window, mouse and key events carry this id so the view takes them as its own; the
    // wheel test shows that a different id is ignored.
    Uint32 windowId() const { return SDL_GetWindowID(static_cast<SDL_Window*>(_view->getEAGLView())); }

    // Motion events carry the left-button mask in their state. Button events carry the left
    // button, pressed or released according to the type.
    void pushMouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = windowId();
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.windowID = windowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Finger coordinates are fractions of the window. On the 1000 × 400 frame, (0.25, 0.5) becomes
    // (250, 200), as FingersGetSlotsAndTheirOwnIds expects. The events carry no window id.
    void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.pressure = 0.5f;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // A repeat of 1 marks an auto-repeat of a key that is already held.
    void pushKey(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = windowId();
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void pushWindow(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId();
        e.window.event = Uint8(id);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    std::unique_ptr<RecordingApp> _app;
    dk::RefPtr<GLViewImpl> _view;
    Director* _director = nullptr;
    std::vector<Delivery> _deliveries;
};

// The frame and design sizes both equal the rect the view was created with. rfind with position 0
// is a prefix test on the version string.
TEST_F(GLViewImplTest, AnEs2ContextOfTheRequestedSize) {
    EXPECT_TRUE(_view->isReady());
    EXPECT_EQ(_view->getFrameSize(), dk::Size(1000, 400));
    EXPECT_EQ(_view->getDesignResolutionSize(), dk::Size(1000, 400));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::string(version).rfind("OpenGL ES 2.0", 0), 0u) << version;
    GLint stencil = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(stencil, 8);
    EXPECT_EQ(_view->getContentScaleFactor(), 1.0f);
    EXPECT_FALSE(_view->windowShouldClose());
    // The offscreen driver's swap shows nothing: the view finishes each frame itself.
    EXPECT_FALSE(_view->presents());
}

TEST_F(GLViewImplTest, TheMouseIsOneTouchOfItsOwn) {
    // Under SHOW_ALL the smaller scale is used: min(1000/1500, 400/750) ≈ 0.533. The content is
    // then 800 × 400, centred at x origin 100 and y origin 0.
    _view->setDesignResolutionSize(1500, 750, dk::ResolutionPolicy::SHOW_ALL);
    const dk::Rect vp = _view->getViewPortRect();
    ASSERT_GT(vp.origin.x, 0);  // a 1000 x 400 frame shows 1500 x 750 pillar-boxed
    const int x0 = int(std::lround(vp.origin.x));
    const int y0 = int(std::lround(vp.origin.y));
    // The press lands exactly on the viewport origin, which is design (0, 0).
    pushMouse(SDL_MOUSEBUTTONDOWN, x0, y0);
    pushMouse(SDL_MOUSEMOTION, x0 + 40, y0 + 20);
    pushMouse(SDL_MOUSEBUTTONUP, x0 + 40, y0 + 20);
    // A motion without the button down is no touch.
    pushMouse(SDL_MOUSEMOTION, 5, 5);
    _view->pollEvents();

    // Began, moved and ended. The stray motion with no button down adds nothing.
    ASSERT_EQ(_deliveries.size(), 3u);
    EXPECT_EQ(_deliveries[0].code, Code::BEGAN);
    EXPECT_EQ(_deliveries[1].code, Code::MOVED);
    EXPECT_EQ(_deliveries[2].code, Code::ENDED);
    // With no fingers down, the mouse takes slot 0.
    EXPECT_EQ(_deliveries[0].slots, std::vector<int>{0});
    // The viewport's origin is the design point (0, 0).
    EXPECT_NEAR(_deliveries[0].points[0].x, 0, 0.5);
    EXPECT_NEAR(_deliveries[0].points[0].y, 0, 0.5);
    const float scale = _view->getScaleX();
    // 40 window pixels divided by the scale of about 0.533 is roughly 75 design units.
    EXPECT_NEAR(_deliveries[2].points[0].x, 40 / scale, 0.5);
    EXPECT_NEAR(_deliveries[2].points[0].y, 20 / scale, 0.5);
}

TEST_F(GLViewImplTest, TheWheelIsAMouseEventAtThePointerInDesignSpace) {
    _view->setDesignResolutionSize(1500, 750, dk::ResolutionPolicy::SHOW_ALL);
    struct Scroll {
        dk::Vec2 at;
        float x, y;
    };
    std::vector<Scroll> heard;
    auto* listener = dk::EventListenerMouse::create();
    listener->onMouseScroll = [&heard](dk::EventMouse* e) {
        heard.push_back({e->getLocationInView(), e->getScrollX(), e->getScrollY()});
    };
    _director->getEventDispatcher()->addListenerWithPriority(listener, 1);

    const dk::Rect vp = _view->getViewPortRect();
    const float scale = _view->getScaleX();
    // Both the integer and the precise amounts are set. Which marks the source device, and
    // SDL_TOUCH_MOUSEID is SDL's id for mouse events it synthesises from touches.
    auto pushWheel = [this](int x, int y, float dx, float dy, Uint32 window, Uint32 which) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = window;
        e.wheel.which = which;
        e.wheel.x = int(dx);
        e.wheel.y = int(dy);
        e.wheel.preciseX = dx;
        e.wheel.preciseY = dy;
        e.wheel.mouseX = x;
        e.wheel.mouseY = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    // The pointer sits 40 by 20 window pixels inside the viewport, so it should read as about (75,
    // 37.5) in design space.
    const int x0 = int(std::lround(vp.origin.x)) + 40;
    const int y0 = int(std::lround(vp.origin.y)) + 20;
    pushWheel(x0, y0, 0, -1, windowId(), 0);
    pushWheel(x0, y0, 0.25f, 2.5f, windowId(), 0);
    // Another window's wheel, and one SDL made up from a touch, are not this window's.
    pushWheel(x0, y0, 0, 1, windowId() + 100, 0);
    pushWheel(x0, y0, 0, 1, windowId(), SDL_TOUCH_MOUSEID);
    _view->pollEvents();

    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NEAR(heard[0].at.x, 40 / scale, 0.5);
    EXPECT_NEAR(heard[0].at.y, 20 / scale, 0.5);
    EXPECT_EQ(heard[0].y, -1.0f) << "as the desktop reports it: towards the user is negative";
    EXPECT_EQ(heard[1].x, 0.25f);
    EXPECT_EQ(heard[1].y, 2.5f);
    EXPECT_TRUE(_deliveries.empty()) << "the wheel is no touch";
    // The callback captures the local vector heard, so the listener is removed before that vector
    // goes out of scope.
    _director->getEventDispatcher()->removeEventListener(listener);
}

// Slots follow the order in which touches go down: finger 11 gets 0, finger 12 gets 1 and the
// mouse gets 2. The design size equals the frame here, so (0.5, 0.25) maps to (500, 100).
TEST_F(GLViewImplTest, FingersGetSlotsAndTheirOwnIds) {
    pushFinger(SDL_FINGERDOWN, 11, 0.25f, 0.5f);
    pushFinger(SDL_FINGERDOWN, 12, 0.75f, 0.5f);
    pushMouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    pushFinger(SDL_FINGERMOTION, 12, 0.5f, 0.25f);
    pushFinger(SDL_FINGERUP, 11, 0.25f, 0.5f);
    pushFinger(SDL_FINGERUP, 12, 0.5f, 0.25f);
    pushMouse(SDL_MOUSEBUTTONUP, 10, 10);
    _view->pollEvents();

    // Three begins, one move and three ends, one delivery per event.
    ASSERT_EQ(_deliveries.size(), 7u);
    EXPECT_EQ(_deliveries[0].slots, std::vector<int>{0});
    EXPECT_EQ(_deliveries[0].points[0], dk::Vec2(250, 200));
    EXPECT_EQ(_deliveries[1].slots, std::vector<int>{1});
    EXPECT_EQ(_deliveries[2].slots, std::vector<int>{2}) << "the mouse is a touch apart from the fingers";
    EXPECT_EQ(_deliveries[3].code, Code::MOVED);
    EXPECT_EQ(_deliveries[3].slots, std::vector<int>{1});
    EXPECT_EQ(_deliveries[3].points[0], dk::Vec2(500, 100));
    EXPECT_EQ(_deliveries[4].code, Code::ENDED);
    EXPECT_EQ(_deliveries[4].slots, std::vector<int>{0});
    EXPECT_EQ(_deliveries[6].slots, std::vector<int>{2});
}

// Only the first touch down is tracked; every other down, move and up is dropped until that touch
// lifts. Trace: 11 begins at (250, 200), 11 moves to (300, 200), 11 ends, the mouse begins at
// (100, 100), the mouse ends. That makes five deliveries, all in slot 0.
TEST_F(GLViewImplTest, WithMultipleTouchesOffOnlyTheFirstTouchDownIsDelivered) {
    EXPECT_TRUE(_view->isMultipleTouchEnabled());
    _view->setMultipleTouchEnabled(false);
    pushFinger(SDL_FINGERDOWN, 11, 0.25f, 0.5f);
    pushFinger(SDL_FINGERDOWN, 12, 0.75f, 0.5f);  // a second finger while the first is down
    pushMouse(SDL_MOUSEBUTTONDOWN, 10, 10);  // and the mouse
    pushFinger(SDL_FINGERMOTION, 12, 0.5f, 0.25f);
    pushMouse(SDL_MOUSEMOTION, 20, 20);
    pushFinger(SDL_FINGERMOTION, 11, 0.3f, 0.5f);
    pushFinger(SDL_FINGERUP, 12, 0.5f, 0.25f);
    pushMouse(SDL_MOUSEBUTTONUP, 20, 20);
    pushFinger(SDL_FINGERUP, 11, 0.3f, 0.5f);
    // Once the first is up, the next touch down is delivered: here the mouse.
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    pushFinger(SDL_FINGERDOWN, 13, 0.5f, 0.5f);
    pushMouse(SDL_MOUSEBUTTONUP, 100, 100);
    _view->pollEvents();

    ASSERT_EQ(_deliveries.size(), 5u);
    const Code codes[] = {Code::BEGAN, Code::MOVED, Code::ENDED, Code::BEGAN, Code::ENDED};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(_deliveries[i].code, codes[i]) << i;
    EXPECT_EQ(_deliveries[0].points[0], dk::Vec2(250, 200));
    EXPECT_EQ(_deliveries[1].points[0], dk::Vec2(300, 200)) << "the first finger's own move";
    EXPECT_EQ(_deliveries[3].points[0], dk::Vec2(100, 100)) << "the mouse, after the finger lifted";
    for (const Delivery& d : _deliveries) EXPECT_EQ(d.slots, std::vector<int>{0});

    // Finger 13 never began: lifting it later reports nothing.
    pushFinger(SDL_FINGERUP, 13, 0.5f, 0.5f);
    _view->pollEvents();
    // Still five deliveries, because a finger that never began produces no end.
    EXPECT_EQ(_deliveries.size(), 5u);
}

// The auto-repeat and the 'a' key are not reported; only Escape's press and release reach the
// listener.
TEST_F(GLViewImplTest, EscapeIsTheBackKeyPressedAndReleasedOnce) {
    struct Key {
        dk::EventKeyboard::KeyCode code;
        bool pressed;
    };
    std::vector<Key> keys;
    auto* listener = dk::EventListenerKeyboard::create();
    listener->onKeyPressed = [&](dk::EventKeyboard::KeyCode code, dk::Event*) { keys.push_back({code, true}); };
    listener->onKeyReleased = [&](dk::EventKeyboard::KeyCode code, dk::Event*) { keys.push_back({code, false}); };
    _director->getEventDispatcher()->addListenerWithPriority(listener, 1);

    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE, true);  // held: the repeat is no new press
    pushKey(SDL_KEYDOWN, SDLK_a);
    pushKey(SDL_KEYUP, SDLK_a);
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    _view->pollEvents();

    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].code, dk::EventKeyboard::KeyCode::KEY_ESCAPE);
    EXPECT_EQ(int(keys[0].code), 6);
    EXPECT_TRUE(keys[0].pressed);
    EXPECT_EQ(keys[1].code, dk::EventKeyboard::KeyCode::KEY_ESCAPE);
    EXPECT_FALSE(keys[1].pressed);
    EXPECT_TRUE(_deliveries.empty()) << "no touches";
    // Removed before the captured local vector keys goes out of scope.
    _director->getEventDispatcher()->removeEventListener(listener);
}

// Two minimise events give one background callback. Focus gained alone leaves the view inactive.
// Restored followed by maximised gives one foreground callback and no second background.
TEST_F(GLViewImplTest, OnlyMinimisingGoesToTheBackgroundAndOnce) {
    // A window without focus is still on screen and still plays.
    pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    _view->pollEvents();
    EXPECT_TRUE(_view->isActive());
    EXPECT_EQ(_app->background, 0);
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    _view->pollEvents();
    EXPECT_FALSE(_view->isActive());
    EXPECT_EQ(_app->background, 1);
    pushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    _view->pollEvents();
    EXPECT_FALSE(_view->isActive()) << "focus alone does not bring a minimised window back";
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    pushWindow(SDL_WINDOWEVENT_MAXIMIZED);
    _view->pollEvents();
    EXPECT_TRUE(_view->isActive());
    EXPECT_EQ(_app->foreground, 1);
    EXPECT_EQ(_app->background, 1);
}

TEST_F(GLViewImplTest, ClosingTheWindowAsksToClose) {
    // A close event only sets windowShouldClose; the window itself stays open.
    pushWindow(SDL_WINDOWEVENT_CLOSE);
    _view->pollEvents();
    EXPECT_TRUE(_view->windowShouldClose());
}

}  // namespace
