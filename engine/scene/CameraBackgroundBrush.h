#pragma once
// What a camera clears before its scene is drawn. The base clears nothing.

#include "engine/core/base/Ref.h"
#include "engine/core/base/RefPtr.h"

namespace dk {

class Camera;
class CameraBackgroundDepthBrush;
class GLProgramState;

class CameraBackgroundBrush : public Ref {
public:
    enum class BrushType { NONE = 0, DEPTH = 1 };

    // A brush that resets the depth buffer to `depth` over the viewport; autoreleased, null on failure.
    static CameraBackgroundDepthBrush* createDepthBrush(float depth);

    ~CameraBackgroundBrush() override;

    virtual BrushType getBrushType() const { return BrushType::NONE; }
    virtual void drawBackground(Camera* camera) {}
    virtual bool init() { return true; }

    GLProgramState* getGLProgramState() const { return _glProgramState; }

protected:
    CameraBackgroundBrush() = default;

    RefPtr<GLProgramState> _glProgramState;
};

}  // namespace dk
