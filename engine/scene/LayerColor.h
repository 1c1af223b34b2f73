#pragma once
// A layer that fills its content rectangle with one colour and opacity, drawn as one strip of four
// vertices whose corners are transformed on the CPU.
#include <cstdint>
#include <string>

#include "engine/core/math/BlendFunc.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vec2.h"
#include "engine/core/math/Vec3.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/scene/Layer.h"

namespace dk {

class LayerColor : public Layer, public BlendProtocol {
public:
    // Transparent black over the window; null when allocation or init fails.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color, float width, float height);
    // Over the director's window.
    static LayerColor* create(const Color4B& color);

    ~LayerColor() override;
    std::string getDescription() const override;
    bool init() override;
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;
    void updateColor() override;

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Corners in node space and their colours, in strip order (0,0), (w,0), (0,h), (w,h).
    const Vec2* getSquareVertices() const { return _squareVertices; }
    const Color4F* getSquareColors() const { return _squareColors; }
    // The corners after the last draw's model-view transform.
    const Vec3* getTransformedVertices() const { return _noMVPVertices; }

protected:
    LayerColor() = default;
    void onDraw(const Mat4& transform, std::uint32_t flags);

    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Vec2 _squareVertices[4];
    Color4F _squareColors[4];
    CustomCommand _customCommand;
    // The model-view and flags of the last draw, for the command's callback.
    Mat4 _drawTransform;
    std::uint32_t _drawFlags = 0;
    Vec3 _noMVPVertices[4];
};

}  // namespace dk
