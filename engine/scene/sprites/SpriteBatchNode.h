#pragma once
// Many sprites of one texture drawn with a single batch command. The sprites stay in the scene graph
// as the node's children and grandchildren, but they are not visited one by one: each keeps its quad
// in the node's texture atlas, in drawing order, and the node draws the whole atlas at once.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/math/BlendFunc.h"
#include "engine/renderer/commands/BatchCommand.h"
#include "engine/scene/Node.h"
#include "engine/scene/TextureProtocol.h"

namespace dk {

class Sprite;
class Texture2D;
class TextureAtlas;

class SpriteBatchNode : public Node, public TextureProtocol {
public:
    // Room for this many quads when no capacity (or one below 1) is given.
    static constexpr std::int64_t DEFAULT_CAPACITY = 29;

    // Null for a null texture.
    static SpriteBatchNode* createWithTexture(Texture2D* texture, std::int64_t capacity = DEFAULT_CAPACITY);

    ~SpriteBatchNode() override;

    std::string getDescription() const override;

    // A batch over an empty texture with the default capacity.
    bool init() override;
    virtual bool initWithTexture(Texture2D* texture, std::int64_t capacity);

    // Children must be sprites: any other node is refused with a log line.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    using Node::removeAllChildren;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    // Sorts the children and brings the atlas into their drawing order.
    void sortChildren() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;
    // Draws the atlas; the children are never visited themselves.
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Owned (retained) by the node; borrowed by the caller.
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    // Grows the atlas to at least n quads.
    void reserveCapacity(std::int64_t n);
    // Puts a sprite's quad into the atlas at `index` without making it a child (letters of a label).
    void appendQuadOfSprite(Sprite* sprite, std::int64_t index);

    // Called by batched sprites when their own children change.
    void appendChild(Sprite* sprite);
    void removeSpriteFromAtlas(Sprite* sprite);
    void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }

    // Every batched sprite in atlas order: entry i has atlas index i.
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }
    bool isReorderChildDirty() const { return _reorderChildDirty; }
    // The command of the last drawn frame.
    const BatchCommand& getBatchCommand() const { return _batchCommand; }

protected:
    SpriteBatchNode() = default;

    void updateBlendFunc();
    // Grows the atlas by about a third; false at the atlas's limit or when the atlas cannot grow.
    bool increaseAtlasCapacity();
    // Gives the sprite's subtree its atlas places from `index` on.
    void updateAtlasIndex(Sprite* sprite, std::int64_t& index);
    void placeSprite(Sprite* sprite, std::int64_t& index);
    void swap(std::int64_t oldIndex, std::int64_t newIndex);
    // False (after a log line) for a node that is not a sprite.
    bool acceptsChild(Node* child) const;

    RefPtr<TextureAtlas> _textureAtlas;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    BatchCommand _batchCommand;
    // Not retained: every entry is a child or grandchild, kept alive by its parent.
    std::vector<Sprite*> _descendants;
};

}  // namespace dk
