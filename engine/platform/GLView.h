#pragma once
// The engine's window: frame size, design resolution and its policy, the scale and viewport they
// give, and scene rendering. Placeholder for the director: touches, scissor and the SDL window
// arrive with the platform layer.

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/core/math/Rect.h"
#include "engine/core/math/Size.h"
#include "engine/core/math/Vec2.h"

namespace dk {

class Renderer;
class Scene;

enum class ResolutionPolicy { EXACT_FIT = 0, NO_BORDER = 1, SHOW_ALL = 2, FIXED_HEIGHT = 3, FIXED_WIDTH = 4, UNSET = 5 };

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
    static GLContextAttrs getGLContextAttrs();

    ~GLView() override = default;

    // Ends the view: the platform shell lets go of it and it releases itself.
    virtual void end() = 0;
    virtual bool isReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setKeyboardVisible(bool open) = 0;
    virtual void pollEvents() {}

    virtual const Size& getFrameSize() const { return _screenSize; }
    virtual void setFrameSize(float width, float height);
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    // Until cameras take the default viewport, the last one set is kept here.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    const Rect& getDefaultViewport() const { return _defaultViewport; }

    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    const Rect& getViewPortRect() const { return _viewPortRect; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }

    // Draws the scene with the renderer, no eye transform.
    void renderScene(Scene* scene, Renderer* renderer);

protected:
    GLView() = default;
    void updateDesignResolutionSize();

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    Rect _defaultViewport;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNSET;
};

}  // namespace dk
