#pragma once
// The textured node: a picture taken from a texture (a whole image, a rectangle of it or a named
// sheet frame) drawn at the node's place. Stand-alone it hands one triangles command per frame to
// the renderer, drawn as its quad, a frame's polygon or a nine-slice mesh; inside a batch node its
// quad lives in the batch node's texture atlas instead and the batch node draws it.
#include <cstdint>
#include <string>

#include "engine/core/math/BlendFunc.h"
#include "engine/core/math/Mat4.h"
#include "engine/core/math/Rect.h"
#include "engine/renderer/V3F_C4B_T2F.h"
#include "engine/renderer/commands/TrianglesCommand.h"
#include "engine/scene/Node.h"
#include "engine/scene/TextureProtocol.h"
#include "engine/scene/sprites/PolygonInfo.h"

namespace dk {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

class Sprite : public Node, public TextureProtocol {
public:
    enum class RenderMode { QUAD = 0, POLYGON = 1, SLICE9 = 2, QUAD_BATCHNODE = 3 };

    // Key of the 2x2 white texture shown when a sprite is given no texture.
    static constexpr const char* WHITE_TEXTURE_KEY = "/dk_2x2_white_image";

    // Autoreleased, as every create below; null when the texture or frame cannot be had.
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // Null, silently, for a name the frame cache does not know.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    ~Sprite() override;

    std::string getDescription() const override;

    void setScaleX(float s) override;
    void setScaleY(float s) override;
    void setScale(float s) override;
    void setScale(float sx, float sy) override;
    void setPosition(const Vec2& p) override;
    void setPosition(float x, float y) override;
    void setPositionZ(float z) override;
    void setSkewX(float degrees) override;
    void setSkewY(float degrees) override;
    void setAnchorPoint(const Vec2& anchor) override;
    void setContentSize(const Size& size) override;
    void setVisible(bool visible) override;
    void setRotation(float degrees) override;
    void setAxisRotationX(float degrees) override;
    void setAxisRotationY(float degrees) override;
    void setPositionIgnoresAnchor(bool ignore) override;

    using Node::removeAllChildren;
    // The short forms go through the name form, so a batched sprite's children always reach the batch.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortChildren() override;

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;
    // The batched quad: recomputed when dirty, then the children's.
    void updateTransform() override;

    void setColorPremultipliedByOpacity(bool value) override;
    bool isColorPremultipliedByOpacity() const override { return _opacityModifyRGB; }
    bool init() override;
    void updateColor() override;

    // Not retained: the batch node is the sprite's parent. Null when drawn alone.
    virtual SpriteBatchNode* getBatchNode() const { return _batchNode; }
    virtual void setBatchNode(SpriteBatchNode* batchNode);

    // Texture from the texture cache; the whole texture is shown.
    virtual void setTexture(const std::string& filename);
    // Null means the shared 2x2 white texture.
    void setTexture(Texture2D* texture) override;
    // Retained by the sprite; borrowed by the caller.
    Texture2D* getTexture() const override { return _texture; }

    // In points of the texture.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect) { _rect = rect; }

    // The nine-slice centre as fractions of the texture rectangle, y measured from the top;
    // (0, 0, 1, 1) means none.
    virtual void setCenterRectNormalized(const Rect& rect);
    virtual Rect getCenterRectNormalized() const;
    // The same in points of the texture rectangle.
    virtual void setCenterRect(const Rect& rect);
    virtual Rect getCenterRect() const;

    // A name the frame cache does not know leaves the sprite as it is (logged once per name).
    virtual void setSpriteFrame(const std::string& name);
    // A null frame leaves the sprite as it is.
    virtual void setSpriteFrame(SpriteFrame* frame);
    void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // The frame last shown, else a new autoreleased frame describing what is shown.
    virtual SpriteFrame* getSpriteFrame() const;
    SpriteFrame* getDisplayFrame() const { return getSpriteFrame(); }
    // An unknown animation or an index past its frames leaves the sprite as it is (logged once).
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, std::int64_t frameIndex);

    virtual bool isDirty() const { return _dirty; }
    virtual void setDirty(bool dirty) { _dirty = dirty; }

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithPolygon(const PolygonInfo& info);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    virtual void setTextureCoords(const Rect& rect);
    virtual void setTextureCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad);
    virtual void setVertexCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad);
    virtual void updateBlendFunc();
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);

    void setFlippedX(bool flippedX);
    bool isFlippedX() const { return _flippedX; }

    RenderMode getRenderMode() const { return _renderMode; }
    // In points of the texture; the offset and untrimmed size in points too.
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    const Vec2& getStretchFactor() const { return _stretchFactor; }
    const Size& getUntrimmedContentSize() const { return _originalContentSize; }
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }
    const PolygonInfo& getPolygonInfo() const { return _polyInfo; }
    std::int64_t getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(std::int64_t index) { _atlasIndex = index; }
    // The batch node's atlas, not retained; null when drawn alone.
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* atlas) { _textureAtlas = atlas; }
    const Mat4& getTransformToBatch() const { return _transformToBatch; }
    bool shouldBeHidden() const { return _shouldBeHidden; }
    bool isInsideBounds() const { return _insideBounds; }
    // The command of the last drawn frame.
    const TrianglesCommand& getTrianglesCommand() const { return _trianglesCommand; }

protected:
    Sprite();

    void updateStretchFactor();
    void updatePoly();
    void storeCornerQuad(int cornerIndex, const V3F_C4B_T2F_Quad& quad);
    // While batched: a sprite child joins the batch before it is added; false for any other node.
    bool enterBatch(Node* child);
    // Runs after every overridden transform setter.
    void markTransformDirty();

    TextureAtlas* _textureAtlas = nullptr;
    std::int64_t _atlasIndex = -1;
    SpriteBatchNode* _batchNode = nullptr;
    bool _dirty = false;
    bool _recursiveDirty = false;
    bool _shouldBeHidden = false;
    Mat4 _transformToBatch;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    RefPtr<Texture2D> _texture;
    RefPtr<SpriteFrame> _spriteFrame;
    TrianglesCommand _trianglesCommand;
    Rect _rect;
    bool _rectRotated = false;
    Rect _centerRectNormalized{0, 0, 1, 1};
    RenderMode _renderMode = RenderMode::QUAD;
    Vec2 _stretchFactor{1, 1};
    Size _originalContentSize;
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;
    V3F_C4B_T2F_Quad _quad;
    std::unique_ptr<V3F_C4B_T2F[]> _trianglesVertex;
    std::unique_ptr<unsigned short[]> _trianglesIndex;
    PolygonInfo _polyInfo;
    bool _opacityModifyRGB = false;
    bool _flippedX = false;
    bool _insideBounds = true;
};

}  // namespace dk
