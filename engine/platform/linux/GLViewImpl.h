#pragma once
// The GL view on the desktop: an SDL2 window with an OpenGL ES 2.0 context made from the process's
// GL context attributes. Its event pump turns the mouse (one touch of its own id) and SDL's finger
// events into touches (all of them, or with multiple touches off only the first one down until it
// lifts), Escape into the back key's keyboard events, and focus or minimising into the
// application's background and foreground.
#include <cstdint>
#include <string>

#include "engine/platform/GLView.h"

union SDL_Event;
struct SDL_Window;

namespace dk {

class GLViewImpl : public GLView {
public:
    // The touch id of the mouse; finger ids are never negative.
    static constexpr intptr_t MOUSE_TOUCH_ID = -1;

    // A window over the display's usable area. Autoreleased; null when no window or context can be
    // made, and when there is no display: SDL's offscreen and dummy drivers, which show nothing,
    // are taken only when SDL_VIDEODRIVER names a driver. The name becomes the window title.
    static GLViewImpl* create(const std::string& viewName);
    // A window of rect's size (pixels of the surface). Autoreleased; null on failure, as above.
    static GLViewImpl* createWithRect(const std::string& viewName, const Rect& rect);
    // Why the last create or createWithRect gave null, in a sentence; empty after one that did not.
    // Main thread only.
    static const std::string& getOpenError();

    // Puts the process's GL context attributes into SDL's attributes for the next context (ES 2.0,
    // double buffered).
    static void applyGLContextAttrs();

    ~GLViewImpl() override;

    // Destroys the context and the window and gives up the view's own reference.
    void end() override;
    bool isReady() override { return _window != nullptr; }
    void swapBuffers() override;
    // The desktop keyboard is always there: this starts or stops SDL's text input.
    void setKeyboardVisible(bool open) override;
    bool windowShouldClose() override { return _shouldClose; }
    void pollEvents() override;

    bool setContentScaleFactor(float scaleFactor) override;
    float getContentScaleFactor() const override;
    bool isRetinaDisplay() const override { return getContentScaleFactor() == 2.0f; }
    // The SDL_Window, owned by the view; borrowed.
    void* getEAGLView() const override { return _window; }

    // On by default. Off, a touch that begins while another is down is not delivered at all: the
    // mouse and each finger count as one touch.
    void setMultipleTouchEnabled(bool enabled) { _multipleTouchEnabled = enabled; }
    bool isMultipleTouchEnabled() const { return _multipleTouchEnabled; }

    // Handles one SDL event as the event pump does; false when it is not the view's.
    bool handleEvent(const SDL_Event& event);
    // False between losing focus (or being minimised) and getting it back.
    bool isActive() const { return _active; }
    // Main thread only, like every member of the view.
    void makeCurrent();
    // False on SDL's offscreen driver, whose swap shows nothing; there each swap waits until the
    // frame is rendered.
    bool presents() const { return _presents; }

protected:
    GLViewImpl() = default;
    bool initWithRect(const std::string& viewName, const Rect& rect);
    bool initWithFullScreen(const std::string& viewName);

private:
    void enterBackground();
    void enterForeground();
    // A resized window (the window manager may resize it) gives the view its new frame size; the
    // picture is scaled whole into it (GLView::frameSizeChanged).
    void surfaceResized();
    // Window coordinates to surface pixels.
    float pixelsPerPointX() const;
    float pixelsPerPointY() const;
    // With multiple touches off: whether the touch beginning with this id may go through, and the
    // end of the one touch that is down.
    bool admitsTouch(intptr_t id);
    void touchLifted(intptr_t id);

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _videoStarted = false;
    bool _shouldClose = false;
    bool _active = true;
    bool _mouseDown = false;
    bool _presents = true;
    bool _multipleTouchEnabled = true;
    // The touch that is down while multiple touches are off.
    bool _soleTouchDown = false;
    intptr_t _soleTouchId = 0;
};

}  // namespace dk
