#pragma once
// A sprite that stretches its picture in nine slices: corners keep their size, edges stretch along
// one axis and the centre along both, so one small frame can back a button or panel of any size.
// The slicing is the sprite's own nine-slice mode; this class turns cap insets, given in the
// untrimmed picture's points with y from the top, into the sprite's centre rectangle. Zero insets
// mean a third of the picture on each side; nine-patch pictures bring their own insets.
#include <cstdint>
#include <string>

#include "engine/core/math/Rect.h"
#include "engine/core/math/Size.h"
#include "engine/core/math/Vec2.h"
#include "engine/scene/sprites/Sprite.h"

namespace dk {
class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
}

namespace dk::ui {

class Scale9Sprite : public Sprite {
public:
    enum class RenderingType : std::int32_t { SIMPLE = 0, SLICE = 1 };

    // Null when allocation or init fails.
    static Scale9Sprite* create();
    // Null for a name the frame cache does not know.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    // The same with default insets; a failure is also logged.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name);

    // The sprite's forms, then slicing with default insets.
    bool init() override;
    bool initWithSpriteFrameName(const std::string& name) override;
    bool initWithFile(const std::string& file) override;
    bool initWithFile(const std::string& file, const Rect& rect) override;

    // Each runs the sprite's init of its kind and then sets up slicing, whether that init succeeded
    // or not; the answer is the sprite's. A zero rect means the whole file.
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    // A rectangle (in points) of the given sprite's texture; a zero rect means the whole texture.
    // Without a sprite the picture is empty.
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                      const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);
    // Shows a rectangle of the given sprite's texture; rect, offset and size in points. Always true.
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize, const Rect& capInsets);
    virtual void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    using Sprite::initWithSpriteFrame;
    using Sprite::setSpriteFrame;

    // Out-of-range values are corrected, not refused: an origin outside the picture becomes 0 and
    // a size larger than it becomes 1.
    void setCapInsets(const Rect& capInsets);
    // Stored always; applied only while slicing.
    void setInsetLeft(float value);
    void setInsetTop(float value);
    void setInsetRight(float value);
    void setInsetBottom(float value);
    // Simple draws the picture unsliced. A sprite drawn as a polygon keeps its type.
    void setRenderingType(RenderingType type);

protected:
    Scale9Sprite() = default;

private:
    // After every init: the texture's nine-patch insets when it has some, else the given ones.
    void setupSlicing(Texture2D* texture, const Rect& capInsets);
    // Before every init: the sprite leaves nine-slice mode, so the new picture starts unsliced.
    void dropSlicing();
    // The stored insets as cap insets.
    void applyStoredInsets();

    bool _isNinePatch = false;
    float _insetLeft = 0.0f;
    float _insetRight = 0.0f;
    float _insetTop = 0.0f;
    float _insetBottom = 0.0f;
    RenderingType _renderingType = RenderingType::SLICE;
};

}  // namespace dk::ui
