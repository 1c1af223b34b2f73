#pragma once
// Resets the depth buffer over the viewport by drawing a full-viewport quad at a fixed depth with
// colour and stencil writes off; the GL depth state is left as it was found.

#include "engine/renderer/V3F_C4B_T2F.h"
#include "engine/scene/CameraBackgroundBrush.h"

namespace dk {

class CameraBackgroundDepthBrush : public CameraBackgroundBrush {
public:
    BrushType getBrushType() const override { return BrushType::DEPTH; }
    void drawBackground(Camera* camera) override;
    bool init() override;

    float getDepth() const { return _depth; }
    void setDepth(float depth) { _depth = depth; }
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }

protected:
    friend class CameraBackgroundBrush;
    CameraBackgroundDepthBrush() = default;

    float _depth = 0.0f;
    bool _clearColor = false;  // passed to the colour mask while the quad is drawn
    V3F_C4B_T2F_Quad _quad;
};

}  // namespace dk
