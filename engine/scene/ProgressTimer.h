#pragma once
// Shows part of a sprite, growing with a percentage from 0 to 100: a sector swept clockwise from
// twelve o'clock around a midpoint (radial), or a rectangle that grows out of a midpoint along one
// or both axes (bar). The sprite is not a child: the timer reads its texture, quad, colour and blend
// function and draws vertices of its own with one custom command.
//
// Geometry is worked out in "alpha points", the sprite's unit square with (0, 0) at its bottom-left
// and (1, 1) at its top-right corner, then mapped onto the sprite's quad.
#include <cstdint>
#include <memory>

#include "engine/core/math/Vec2.h"
#include "engine/renderer/V2F_C4B_T2F.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/scene/Node.h"

namespace dk {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type : std::int32_t { RADIAL = 0, BAR = 1 };

    // Null (with a log line) for a null sprite.
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;

    bool initWithSprite(Sprite* sprite);

    Type getType() const { return _type; }
    // Drops the geometry: the timer shows nothing until the percentage changes or the sprite is replaced.
    void setType(Type type);

    float getPercentage() const { return _percentage; }
    // Clamped to [0, 100]; the same value again rebuilds nothing.
    void setPercentage(float percentage);

    // Retained by the timer; borrowed by the caller.
    Sprite* getSprite() const { return _sprite; }
    void setSprite(Sprite* sprite);

    const Vec2& getMidpoint() const { return _midpoint; }
    // Each coordinate clamped to [0, 1]. Nothing is rebuilt: a radial timer's centre moves at its
    // next rebuild from scratch.
    void setMidpoint(const Vec2& midpoint);

    // Per axis: 1 lets the bar grow with the percentage, 0 keeps it at full extent. Nothing is rebuilt.
    const Vec2& getBarChangeRate() const { return _barChangeRate; }
    void setBarChangeRate(const Vec2& rate) { _barChangeRate = rate; }

    // The built vertices: a triangle fan (radial) or strip (bar); null and 0 before the first rebuild.
    const V2F_C4B_T2F* getVertexData() const { return _vertexData.get(); }
    int getVertexCount() const { return _vertexCount; }

    void setAnchorPoint(const Vec2& anchor) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;
    // Colour and opacity are the sprite's: a cascading parent does not tint or fade the timer.
    std::uint8_t getOpacity() const override;
    void setOpacity(std::uint8_t opacity) override;
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void updateColor() override;

protected:
    ProgressTimer() = default;

    void updateProgress();
    void updateRadial();
    void updateBar();
    Tex2F textureCoordFromAlphaPoint(Vec2 alpha) const;
    Vec2 vertexFromAlphaPoint(const Vec2& alpha) const;
    // Corner i of the unit square, clockwise from the top right; (0, 0) past the fourth.
    static Vec2 boundaryTexCoord(int index);
    void setVertex(int index, const Vec2& alpha);
    void freeVertexData();
    void onDraw(const Mat4& transform, std::uint32_t flags);

private:
    Type _type = Type::RADIAL;
    Vec2 _midpoint;
    Vec2 _barChangeRate;
    float _percentage = 0.0f;
    RefPtr<Sprite> _sprite;
    int _vertexCount = 0;
    std::unique_ptr<V2F_C4B_T2F[]> _vertexData;
    CustomCommand _customCommand;
    // The model-view and flags of the last draw, for the command's callback.
    Mat4 _drawTransform;
    std::uint32_t _drawFlags = 0;
};

}  // namespace dk
