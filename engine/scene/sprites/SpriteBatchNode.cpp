/*
 * Keeps a texture atlas in step with a subtree of sprites so the whole subtree draws as one batch
 * command. Adding a sprite appends its quad, and those of its sprite descendants, to the end of
 * the atlas and of _descendants, and marks the order dirty. The next visit calls sortChildren,
 * which walks the sorted tree and swaps quads until atlas order matches drawing order. Removal
 * takes quads out and shifts later atlas indices down, so entry i of _descendants keeps atlas
 * index i. A sprite the atlas could not hold gets no batch node pointer, and the index steps skip
 * it.
 */
#include "engine/scene/sprites/SpriteBatchNode.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/scene/SortNodes.h"
#include "engine/scene/sprites/Sprite.h"

namespace dk {

// Returns null when allocation or initialisation fails. A failed object is deleted directly; a
// good one goes to the autorelease pool.
SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, std::int64_t capacity) {
    auto* batch = new (std::nothrow) SpriteBatchNode();
    if (!batch) return nullptr;
    if (!batch->initWithTexture(texture, capacity)) {
        delete batch;
        return nullptr;
    }
    batch->autorelease();
    return batch;
}

SpriteBatchNode::~SpriteBatchNode() {
    // A sprite kept alive elsewhere must not point at an atlas that is about to go.
    for (Sprite* sprite : _descendants) {
        if (sprite->getBatchNode() == this) sprite->setBatchNode(nullptr);
    }
    _descendants.clear();
    _textureAtlas = nullptr;
}

std::string SpriteBatchNode::getDescription() const {
    char text[64];
    // snprintf truncates a description longer than the 64-byte buffer rather than overflowing it.
    std::snprintf(text, sizeof(text), "<SpriteBatchNode | tag = %d>", _tag);
    return text;
}

bool SpriteBatchNode::init() {
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) return false;
    texture->autorelease();
    // initWithTexture raises capacity 0 to DEFAULT_CAPACITY, so this batch starts with room for 29
    // quads.
    return initWithTexture(texture, 0);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, std::int64_t capacity) {
    if (!texture) return false;
    _blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    if (capacity < 1) capacity = DEFAULT_CAPACITY;
    auto atlas = RefPtr<TextureAtlas>::adopt(new (std::nothrow) TextureAtlas());
    if (!atlas || !atlas->initWithTexture(texture, capacity)) return false;
    _textureAtlas = std::move(atlas);
    // Recomputes the blend function from the atlas's texture, which gives the same choice as the
    // line above.
    updateBlendFunc();
    // Reserving both vectors to the capacity avoids reallocation while the first capacity sprites
    // arrive.
    _children.reserve(static_cast<std::size_t>(capacity));
    _descendants.reserve(static_cast<std::size_t>(capacity));
    setGLProgramState(
        GLProgramState::getOrCreateForProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, texture));
    return true;
}

// ---- children ----

bool SpriteBatchNode::acceptsChild(Node* child) const {
    if (!child) return false;
    if (dynamic_cast<Sprite*>(child)) return true;
    log("SpriteBatchNode::addChild: a batch node only takes sprites as children");
    return false;
}

void SpriteBatchNode::addChild(Node* child) {
    if (!acceptsChild(child)) return;
    // The one- and two-argument forms fill in the child's own z order and name, then go through
    // the name overload, which checks the child again before Node takes it.
    addChild(child, child->getLocalZOrder(), child->getName());
}

void SpriteBatchNode::addChild(Node* child, int localZOrder) {
    if (!acceptsChild(child)) return;
    addChild(child, localZOrder, child->getName());
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    if (!acceptsChild(child)) return;
    Node::addChild(child, localZOrder, tag);
    // Node refuses a child that has a parent already: only a child it took joins the atlas.
    if (child->getParent() == this) appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!acceptsChild(child)) return;
    Node::addChild(child, localZOrder, name);
    if (child->getParent() == this) appendChild(static_cast<Sprite*>(child));
}

bool SpriteBatchNode::increaseAtlasCapacity() {
    const std::int64_t capacity = _textureAtlas->getCapacity();
    // Integer arithmetic capped at TextureAtlas::kMaxCapacity: 29 becomes (30 * 4) / 3 = 40, and
    // 40 becomes 54. At the cap the result equals the capacity, so false is returned without
    // asking the atlas.
    const std::int64_t grown = std::min((capacity + 1) * 4 / 3, TextureAtlas::kMaxCapacity);
    if (grown <= capacity) return false;
    return _textureAtlas->resizeCapacity(grown);
}

void SpriteBatchNode::appendChild(Sprite* sprite) {
    if (!sprite) return;
    // Set even when the sprite is then refused.
    _reorderChildDirty = true;
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity() && !increaseAtlasCapacity()) {
        // 16-bit indices end at 16,384 quads: a sprite past that is not batched, so not drawn.
        log("SpriteBatchNode: no room for more than %lld quads", static_cast<long long>(_textureAtlas->getCapacity()));
        return;
    }
    sprite->setBatchNode(this);
    sprite->setDirty(true);

    // The quad goes to the end; sortChildren settles its true place in drawing order on the next
    // visit.
    const auto index = static_cast<std::int64_t>(_descendants.size());
    _descendants.push_back(sprite);
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(&sprite->getQuad(), index);

    // Recursion gives each sprite grandchild its own quad right after its parent's, depth first.
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) appendChild(childSprite);
    }
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    // Only a direct child's quads are taken out here, but Node::removeChild still runs for any
    // child.
    if (child->getParent() == this) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(sprite);
    }
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite) {
    if (!sprite) return;
    // A sprite the atlas had no room for was never batched: it has no quad to give back.
    if (sprite->getBatchNode() == this) {
        const std::int64_t index = sprite->getAtlasIndex();
        if (index >= 0 && index < _textureAtlas->getTotalQuads()) _textureAtlas->removeQuadAtIndex(index);
        sprite->setBatchNode(nullptr);

        // Fast path: the stored atlas index normally points straight at the sprite. The linear
        // search covers an entry whose index no longer matches.
        auto it = index >= 0 && index < static_cast<std::int64_t>(_descendants.size()) &&
                _descendants[static_cast<std::size_t>(index)] == sprite
            ? _descendants.begin() + index
            : std::find(_descendants.begin(), _descendants.end(), sprite);
        if (it != _descendants.end()) {
            // Every later sprite moves down one place: removing index 2 of 5 turns indices 3 and 4
            // into 2 and 3.
            for (auto later = it + 1; later != _descendants.end(); ++later)
                (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
            _descendants.erase(it);
        }
    }
    // Children are visited whether or not this sprite held a quad, because each one is checked on
    // its own.
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(childSprite);
    }
}

void SpriteBatchNode::removeAllChildren(bool cleanup) {
    // Batch pointers are cleared before Node removes the children, so no removed sprite still
    // points here.
    for (Sprite* sprite : _descendants) {
        if (sprite->getBatchNode() == this) sprite->setBatchNode(nullptr);
    }
    Node::removeAllChildren(cleanup);
    _descendants.clear();
    // The atlas is emptied last, once no sprite refers to its indices.
    _textureAtlas->removeAllQuads();
}

void SpriteBatchNode::reorderChild(Node* child, int localZOrder) {
    // A null child or an unchanged z order leaves everything as it is.
    if (!child || child->getLocalZOrder() == localZOrder) return;
    Node::reorderChild(child, localZOrder);
}

// ---- atlas order ----

void SpriteBatchNode::sortChildren() {
    // With a clean order nothing is sorted and no quad moves.
    if (!_reorderChildDirty) return;
    Node::sortChildren();  // sorts by the child order and clears the flag
    if (_children.empty()) return;
    // Grandchildren are sorted first, so the depth-first walk below sees every level in its final
    // order.
    for (Node* child : _children) child->sortChildren();
    // Places are handed out from 0 in drawing order, so the first sprite drawn takes quad 0.
    std::int64_t index = 0;
    for (Node* child : _children) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) updateAtlasIndex(sprite, index);
    }
}

void SpriteBatchNode::placeSprite(Sprite* sprite, std::int64_t& index) {
    const std::int64_t old = sprite->getAtlasIndex();
    sprite->setAtlasIndex(index);
    // The sprite's quad and the sprite that held index trade places with the sprite's old slot,
    // then index moves on to the next place.
    if (old != index) swap(old, index);
    ++index;
}

void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, std::int64_t& index) {
    // Not batched here (the atlas was full when it came): it holds no place.
    if (sprite->getBatchNode() != this) return;
    const Vector<Node*>& children = sprite->getChildren();
    if (children.empty()) {
        placeSprite(sprite, index);
        return;
    }
    // Children below zero come before their parent, the rest after it.
    bool placed = false;
    // The children are sorted at this point, so a first child at zero or above means every child
    // follows the parent. Children at z -2, -1 and 3 give the order child -2, child -1, parent,
    // child 3. When all children are below zero, the parent comes last.
    if (children.at(0)->getLocalZOrder() >= 0) {
        placeSprite(sprite, index);
        placed = true;
    }
    for (Node* child : children) {
        if (!placed && child->getLocalZOrder() >= 0) {
            placeSprite(sprite, index);
            placed = true;
        }
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) updateAtlasIndex(childSprite, index);
    }
    if (!placed) placeSprite(sprite, index);
}

void SpriteBatchNode::swap(std::int64_t oldIndex, std::int64_t newIndex) {
    const auto size = static_cast<std::int64_t>(_descendants.size());
    // Positions outside either the vector or the atlas are ignored, so a stale index cannot swap
    // out of range.
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= size || newIndex >= size ||
        oldIndex >= _textureAtlas->getTotalQuads() || newIndex >= _textureAtlas->getTotalQuads())
        return;
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    // The sprite now at newIndex moves to oldIndex; the caller has already given the other sprite
    // its new index.
    _descendants[static_cast<std::size_t>(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(_descendants[static_cast<std::size_t>(oldIndex)], _descendants[static_cast<std::size_t>(newIndex)]);
}

// ---- drawing ----

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    // The children are never visited: sorting, transform and drawing happen here for the whole
    // batch.
    if (!_visible) return;
    // Sorting comes before the transform so the quads are in drawing order before this frame's
    // command is built.
    sortChildren();
    const std::uint32_t flags = applyParentFlags(parentTransform, parentFlags);
    if (!isVisibleToVisitingCamera()) return;
    // The push and pop around the draw leave the director's model-view stack as it was.
    _director->pushMatrix(MatrixStackType::ModelView);
    _director->loadMatrix(MatrixStackType::ModelView, _modelViewTransform);
    draw(renderer, _modelViewTransform, flags);
    _director->popMatrix(MatrixStackType::ModelView);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (_textureAtlas->getTotalQuads() == 0) return;
    // Each child updates its transform before the atlas is handed to the command.
    for (Node* child : _children) child->updateTransform();
    GLProgram* program = getGLProgram();
    if (!program || !renderer) return;
    // The renderer receives the address of the member command, which is re-initialised each frame
    // rather than created anew.
    _batchCommand.init(_globalZOrder, program, _blendFunc, _textureAtlas, transform, flags);
    renderer->addCommand(&_batchCommand);
}

// Unlike appendChild, the sprite is neither added to _descendants nor made a child, and the caller
// picks the index.
void SpriteBatchNode::appendQuadOfSprite(Sprite* sprite, std::int64_t index) {
    if (!sprite || index < 0) return;
    // Grows until index lies within capacity and one quad is free: index 50 in a 29-quad atlas
    // grows it to 40, then 54.
    while (index >= _textureAtlas->getCapacity() || _textureAtlas->getTotalQuads() == _textureAtlas->getCapacity()) {
        if (!increaseAtlasCapacity()) {
            log("SpriteBatchNode: no room for a quad at %lld", static_cast<long long>(index));
            return;
        }
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(&sprite->getQuad(), index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

void SpriteBatchNode::reserveCapacity(std::int64_t n) {
    // Never shrinks: a smaller n leaves the atlas as it is.
    if (_textureAtlas->getCapacity() < n) _textureAtlas->resizeCapacity(n);
}

// ---- texture ----

Texture2D* SpriteBatchNode::getTexture() const { return _textureAtlas ? _textureAtlas->getTexture() : nullptr; }

void SpriteBatchNode::setTexture(Texture2D* texture) {
    if (!_textureAtlas) return;
    _textureAtlas->setTexture(texture);
    // Re-picks the blend function from the new texture, overwriting any set by setBlendFunc.
    updateBlendFunc();
}

void SpriteBatchNode::updateBlendFunc() {
    Texture2D* texture = getTexture();
    // A null texture gets the non-premultiplied blend.
    _blendFunc = texture && texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                             : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

}  // namespace dk
