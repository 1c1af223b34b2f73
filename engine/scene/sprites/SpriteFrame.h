#pragma once
// One picture inside a texture: its rectangle, whether it is stored turned by a quarter turn, how
// much transparent border was trimmed (offset and untrimmed size), and optionally a polygon outlining
// the opaque part and the anchor a sprite showing it should use. Values are kept in texture pixels
// and, derived once at initialisation, in points (pixels / the director's content scale factor).
#include "engine/core/base/Ref.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Rect.h"
#include "engine/core/math/Size.h"
#include "engine/core/math/Vec2.h"
#include "engine/scene/Clonable.h"
#include "engine/scene/sprites/PolygonInfo.h"

namespace dk {

class Texture2D;

class SpriteFrame : public Ref, public Clonable {
public:
    // Null only when allocation fails. The texture may be null.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& originalSizeInPixels);
    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                         const Size& originalSizeInPixels);

    ~SpriteFrame() override;

    // Same texture, pixel values and polygon; the anchor point is not carried over.
    SpriteFrame* clone() const override;

    // Retained by the frame; borrowed by the caller.
    Texture2D* getTexture() const { return _texture; }

    // getRect, getOffset and getOriginalSize are in points; the ...InPixels forms in texture pixels.
    const Rect& getRect() const { return _rect; }
    const Rect& getRectInPixels() const { return _rectInPixels; }
    bool isRotated() const { return _rotated; }
    const Vec2& getOffset() const { return _offset; }
    const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
    const Size& getOriginalSize() const { return _originalSize; }
    const Size& getOriginalSizeInPixels() const { return _originalSizeInPixels; }

    // Unset (both components NaN) until given.
    void setAnchorPoint(const Vec2& anchor) { _anchorPoint = anchor; }
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    bool hasAnchorPoint() const;

    // Keeps a deep copy.
    void setPolygonInfo(const PolygonInfo& polygon) { _polygonInfo = polygon; }
    const PolygonInfo& getPolygonInfo() const { return _polygonInfo; }
    bool hasPolygonInfo() const { return _polygonInfo.triangles.vertCount > 0; }

protected:
    SpriteFrame();

private:
    Vec2 _offset;
    Vec2 _anchorPoint;
    Size _originalSize;
    Rect _rectInPixels;
    bool _rotated = false;
    Rect _rect;
    Vec2 _offsetInPixels;
    Size _originalSizeInPixels;
    RefPtr<Texture2D> _texture;
    PolygonInfo _polygonInfo;
};

}  // namespace dk
