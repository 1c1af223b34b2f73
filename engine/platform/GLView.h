#pragma once
// The engine's window: frame size, design resolution and its policy, the scale and viewport they
// give, viewport and scissor in design points, scene rendering, and the platform's touches turned
// into touch events with stable slots 0 to 14.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/math/Rect.h"
#include "engine/core/math/Size.h"
#include "engine/core/math/Vec2.h"

namespace dk {

enum class ResolutionPolicy {
    EXACT_FIT = 0,
    NO_BORDER = 1,
    SHOW_ALL = 2,
    FIXED_HEIGHT = 3,
    FIXED_WIDTH = 4,
    UNSET = 5
};

struct GLContextAttrs {
    int redBits;
    int greenBits;
    int blueBits;
    int alphaBits;
    int depthBits;
    int stencilBits;
};

class GLView : public Ref {
public:
    // Attributes the GL surface is created with; set by the application before the view exists.
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    // Main (engine) thread only, like every member of the view.
    static GLContextAttrs getGLContextAttrs();

    ~GLView() override = default;

    // Ends the view: the platform shell lets go of it and it releases itself.
    virtual void end() = 0;
    virtual bool isReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setKeyboardVisible(bool open) = 0;
    virtual bool windowShouldClose() { return false; }
    virtual void pollInputEvents() { pollEvents(); }
    virtual void pollEvents() {}

    // In pixels of the window surface.
    virtual const Size& getFrameSize() const { return _screenSize; }
    // The design size follows the frame while it is still zero; nothing is recomputed.
    virtual void setFrameSize(float width, float height);
    // Nothing calls these; they answer resting values.
    virtual void frameHookA() {}
    virtual float frameHookB() { return 1.0f; }
    virtual void frameHookC() {}
    virtual int frameHookD() { return 1; }
    // Pixels per point of the surface.
    virtual bool setContentScaleFactor(float /*scaleFactor*/) { return false; }
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return false; }
    // The platform surface under the view (null when there is none).
    virtual void* getEAGLView() const { return nullptr; }

    // In design points: the part of the design resolution on screen, and its origin.
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;
    // Ignored when width or height is 0.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The surface took a new size (the window was resized). The scenes were laid out for the visible
    // area, so that area stays and is scaled whole, the same on both axes, into the middle of the new
    // frame, with bars where the shapes differ; EXACT_FIT stretches it instead, as its policy says.
    // Touches go through the same transform. Ignored for an empty size.
    void frameSizeChanged(float width, float height);
    // In points.
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    // Until cameras take the default viewport, the last one set is kept here.
    // Design points, converted to surface pixels through the scale and viewport.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    virtual Rect getScissorRect() const;
    virtual void setViewName(const std::string& name) { _viewName = name; }
    const std::string& getViewName() const { return _viewName; }

    // Platform touches: ids are the platform's, positions are surface pixels with the origin at the
    // top left. Each call dispatches at most one touch event.
    virtual void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[], const float fs[],
                                   const float ms[]);
    virtual void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]);
    // The mouse wheel turned by (scrollX, scrollY) steps with the pointer at (x, y), surface pixels
    // with the origin at the top left: dispatches one mouse event (EventMouse).
    void handleMouseScroll(float x, float y, float scrollX, float scrollY);

    // In surface pixels, like the viewport rectangle.
    const Rect& getDefaultViewport() const { return _defaultViewport; }
    // Surface pixels per design point, per axis.
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    const Rect& getViewPortRect() const { return _viewPortRect; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }

    // Runs what the director hands it to draw the frame's scene (no eye transform of its own).
    void renderScene(const std::function<void()>& draw);

protected:
    GLView() = default;
    void updateDesignResolutionSize();
    // code: 2 ended, 3 cancelled.
    void handleTouchesOfEndOrCancel(int code, int num, const intptr_t ids[], const float xs[], const float ys[]);

    Size _screenSize;
    Size _designResolutionSize;
    // Set by a frame size change: the visible area kept from before it, in design points.
    bool _keepsVisibleRect = false;
    Rect _keptVisibleRect;
    Rect _viewPortRect;
    std::string _viewName;
    Rect _defaultViewport;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNSET;
};

}  // namespace dk
