#include "engine/platform/linux/GLViewImpl.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventKeyboard.h"
#include "engine/platform/Application.h"
#include "engine/platform/linux/SdlTextInput.h"

namespace dk {

namespace {

std::string& openError() {
    static std::string error;
    return error;
}

bool fail(const std::string& why) {
    openError() = why;
    log("GLView: %s", why.c_str());
    return false;
}

bool startVideo() {
    // Mesa answers a request for ES 2.0 with a newer context unless told otherwise.
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    // Mouse and fingers are told apart here; SDL must not fake one from the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("SDL video cannot start: ") + SDL_GetError());
    // With no display to reach, SDL falls back on drivers that show nothing: a game without a
    // window would run unseen for ever. Those draw only when a driver was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool unseen = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (unseen && !(asked && *asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(
            "no display to open a window on (DISPLAY or WAYLAND_DISPLAY must name a running server; "
            "SDL_VIDEODRIVER=offscreen draws without one)");
    }
    return true;
}

}  // namespace

const std::string& GLViewImpl::getOpenError() { return openError(); }

GLViewImpl* GLViewImpl::create(const std::string& viewName) {
    openError().clear();
    auto* view = new (std::nothrow) GLViewImpl();
    if (view && view->initWithFullScreen(viewName)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, const Rect& rect) {
    openError().clear();
    auto* view = new (std::nothrow) GLViewImpl();
    if (view && view->initWithRect(viewName, rect)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

void GLViewImpl::applyGLContextAttrs() {
    const GLContextAttrs attrs = getGLContextAttrs();
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

bool GLViewImpl::initWithFullScreen(const std::string& viewName) {
    if (!startVideo()) return false;
    SDL_Rect bounds{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) bounds = {0, 0, 1500, 750};
    const bool ok = initWithRect(viewName, Rect(0, 0, float(bounds.w), float(bounds.h)));
    // initWithRect holds its own start of the video part.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

bool GLViewImpl::initWithRect(const std::string& viewName, const Rect& rect) {
    if (!startVideo()) return false;
    _videoStarted = true;

    applyGLContextAttrs();
    const int w = rect.size.width >= 1 ? int(rect.size.width) : 1;
    const int h = rect.size.height >= 1 ? int(rect.size.height) : 1;
    _window = SDL_CreateWindow(viewName.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!_window) return fail(std::string("no window: ") + SDL_GetError());
    _context = SDL_GL_CreateContext(_window);
    if (!_context) return fail(std::string("no GL context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context));
    // Paced by the display where the driver can; the frame loop keeps its own timer as well.
    SDL_GL_SetSwapInterval(1);
    const char* driver = SDL_GetCurrentVideoDriver();
    _presents = !(driver && std::strcmp(driver, "offscreen") == 0);

    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(_window, &pw, &ph);
    _screenSize = Size(float(pw), float(ph));
    _designResolutionSize = _screenSize;
    return true;
}

GLViewImpl::~GLViewImpl() {
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(_window);
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GLViewImpl::end() {
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    _context = nullptr;
    if (_window) SDL_DestroyWindow(_window);
    _window = nullptr;
    release();
}

void GLViewImpl::makeCurrent() {
    if (_window && _context && SDL_GL_GetCurrentContext() != _context)
        SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context));
}

void GLViewImpl::swapBuffers() {
    if (!_window) return;
    SDL_GL_SwapWindow(_window);
    // An offscreen surface's swap shows nothing and waits for nothing: a loop that draws faster
    // than the driver renders would queue frames in the driver without end. Each frame is
    // finished before the next begins.
    if (!_presents) glFinish();
}

void GLViewImpl::setKeyboardVisible(bool open) {
    if (open)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

bool GLViewImpl::setContentScaleFactor(float scaleFactor) {
    _scaleX = _scaleY = scaleFactor;
    return true;
}

float GLViewImpl::getContentScaleFactor() const { return pixelsPerPointX(); }

float GLViewImpl::pixelsPerPointX() const {
    int w = 0, h = 0;
    if (_window) SDL_GetWindowSize(_window, &w, &h);
    return w > 0 ? _screenSize.width / float(w) : 1.0f;
}

float GLViewImpl::pixelsPerPointY() const {
    int w = 0, h = 0;
    if (_window) SDL_GetWindowSize(_window, &w, &h);
    return h > 0 ? _screenSize.height / float(h) : 1.0f;
}

void GLViewImpl::surfaceResized() {
    if (!_window) return;
    // The event's size is in window coordinates; the surface's pixels may be more.
    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(_window, &pw, &ph);
    if (pw <= 0 || ph <= 0 || (float(pw) == _screenSize.width && float(ph) == _screenSize.height)) return;
    frameSizeChanged(float(pw), float(ph));
}

void GLViewImpl::pollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
}

void GLViewImpl::enterBackground() {
    if (!_active) return;
    _active = false;
    if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
}

void GLViewImpl::enterForeground() {
    if (_active) return;
    _active = true;
    if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
}

bool GLViewImpl::admitsTouch(intptr_t id) {
    if (_multipleTouchEnabled) return true;
    if (_soleTouchDown) return false;
    _soleTouchDown = true;
    _soleTouchId = id;
    return true;
}

void GLViewImpl::touchLifted(intptr_t id) {
    if (_soleTouchDown && _soleTouchId == id) _soleTouchDown = false;
}

bool GLViewImpl::handleEvent(const SDL_Event& event) {
    const Uint32 windowId = _window ? SDL_GetWindowID(_window) : 0;
    switch (event.type) {
        case SDL_QUIT:
            _shouldClose = true;
            return true;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != windowId) return false;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    _shouldClose = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    surfaceResized();
                    break;
                // On the desktop a window without focus is still on screen and still playing: only
                // a minimised one goes to the background.
                case SDL_WINDOWEVENT_MINIMIZED:
                    enterBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    enterForeground();
                    break;
                default:
                    break;
            }
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                event.button.windowID != windowId)
                return false;
            const intptr_t id = MOUSE_TOUCH_ID;
            const float x = float(event.button.x) * pixelsPerPointX();
            const float y = float(event.button.y) * pixelsPerPointY();
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                _mouseDown = true;
                if (admitsTouch(id)) handleTouchesBegin(1, &id, &x, &y);
            } else {
                _mouseDown = false;
                handleTouchesEnd(1, &id, &x, &y);
                touchLifted(id);
            }
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (!_mouseDown || event.motion.which == SDL_TOUCH_MOUSEID || event.motion.windowID != windowId)
                return false;
            const intptr_t id = MOUSE_TOUCH_ID;
            const float x = float(event.motion.x) * pixelsPerPointX();
            const float y = float(event.motion.y) * pixelsPerPointY();
            handleTouchesMove(1, &id, &x, &y);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID || event.wheel.windowID != windowId) return false;
            // As the desktop reports it: a desktop set to natural scrolling has already turned the
            // values round, and that is the direction its user expects.
            const float x = float(event.wheel.mouseX) * pixelsPerPointX();
            const float y = float(event.wheel.mouseY) * pixelsPerPointY();
            handleMouseScroll(x, y, event.wheel.preciseX, event.wheel.preciseY);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions come normalised to the window; never negative ids, so never the mouse's.
            const intptr_t id = intptr_t(event.tfinger.fingerId) & INTPTR_MAX;
            const float x = event.tfinger.x * _screenSize.width;
            const float y = event.tfinger.y * _screenSize.height;
            if (event.type == SDL_FINGERDOWN) {
                if (admitsTouch(id)) handleTouchesBegin(1, &id, &x, &y);
            } else if (event.type == SDL_FINGERMOTION) {
                // SDL's pressure runs from 0 to 1.
                const float maxForce = 1.0f;
                handleTouchesMove(1, &id, &x, &y, &event.tfinger.pressure, &maxForce);
            } else {
                handleTouchesEnd(1, &id, &x, &y);
                touchLifted(id);
            }
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Escape is the desktop's back key; the other keys go to text input.
            if (event.key.keysym.sym != SDLK_ESCAPE) return handleSdlTextInputEvent(event);
            if (event.key.windowID != windowId) return false;
            // A held key repeats its press; the press and the release are each told once.
            if (event.key.repeat != 0) return true;
            EventKeyboard key(EventKeyboard::KeyCode::KEY_ESCAPE, event.type == SDL_KEYDOWN);
            if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher())
                dispatcher->dispatchEvent(&key);
            return true;
        }
        default:
            return handleSdlTextInputEvent(event);
    }
}

}  // namespace dk
