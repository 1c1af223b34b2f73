/*
 * Sets up and draws a node whose quads live in a texture atlas. Initialisation makes the atlas,
 * picks the blend function from the texture's alpha kind, works out how many items fit across and
 * down the texture, and selects the position-texture-colour program. Drawing submits one quad
 * command covering up to the atlas capacity. The node keeps the colour as given; when opacity
 * modifies RGB, the colour handed to Node is that colour scaled by the displayed opacity.
 */
#include "engine/scene/sprites/AtlasNode.h"

#include <algorithm>
#include <new>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

namespace dk {

AtlasNode::~AtlasNode() = default;

bool AtlasNode::initWithTexture(Texture2D* texture, int itemWidth, int itemHeight, std::int64_t itemsToRender) {
    _itemWidth = itemWidth;
    _itemHeight = itemHeight;
    _colorUnmodified = Color3B(255, 255, 255);
    _isOpacityModifyRGB = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    // The atlas is adopted, taking over its creation reference. It is moved into the node only
    // after it initialises, so a failed init leaves the node without one.
    auto atlas = RefPtr<TextureAtlas>::adopt(new (std::nothrow) TextureAtlas());
    if (!atlas || !atlas->initWithTexture(texture, itemsToRender)) return false;
    _textureAtlas = std::move(atlas);

    // updateBlendFunc picks the blend function and sets the premultiply flag through
    // setColorPremultipliedByOpacity, which also reapplies the colour.
    updateBlendFunc();
    _isOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
    calculateMaxItems();
    // The number of quads drawn starts at the requested item count, whatever the subclass writes
    // later.
    _quadsToDraw = itemsToRender;
    setGLProgramState(
        GLProgramState::getOrCreateForProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, texture));
    return true;
}

void AtlasNode::calculateMaxItems() {
    Texture2D* texture = getTexture();
    if (!texture) return;
    // With content scale ignored, the grid is measured in pixels, otherwise in points. For
    // example, a texture 256 points wide with items 16 wide gives 16 items per row.
    const Size size = _ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    // A zero item size gives no grid rather than a division by zero.
    _itemsPerRow = _itemWidth > 0 ? static_cast<int>(size.width / static_cast<float>(_itemWidth)) : 0;
    _itemsPerColumn = _itemHeight > 0 ? static_cast<int>(size.height / static_cast<float>(_itemHeight)) : 0;
}

void AtlasNode::updateBlendFunc() {
    Texture2D* texture = getTexture();
    if (texture && texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        // Changing the flag reapplies the current colour, so the opacity is folded in or taken out
        // at once.
        setColorPremultipliedByOpacity(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setColorPremultipliedByOpacity(false);
    }
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (!renderer || !_textureAtlas) return;
    // The atlas holds no more quads than its capacity: drawing more would read past them.
    const std::int64_t quads = std::clamp<std::int64_t>(_quadsToDraw, 0, _textureAtlas->getCapacity());
    _quadCommand.init(_globalZOrder, _textureAtlas->getTexture(), _glProgramState, _blendFunc,
                      _textureAtlas->getQuads(), quads, transform, flags);
    renderer->addCommand(&_quadCommand);
}

const Color3B& AtlasNode::getColor() const { return _isOpacityModifyRGB ? _colorUnmodified : Node::getColor(); }

void AtlasNode::setColor(const Color3B& color) {
    _colorUnmodified = color;
    Color3B shown = color;
    if (_isOpacityModifyRGB) {
        // For example, red 200 at displayed opacity 128 is shown as 200 * 128 / 255 = 100.
        shown.r = static_cast<std::uint8_t>(color.r * _displayedOpacity / 255);
        shown.g = static_cast<std::uint8_t>(color.g * _displayedOpacity / 255);
        shown.b = static_cast<std::uint8_t>(color.b * _displayedOpacity / 255);
    }
    Node::setColor(shown);
}

void AtlasNode::setOpacity(std::uint8_t opacity) {
    Node::setOpacity(opacity);
    // Reapplying the stored colour folds the new opacity into the colour Node holds.
    if (_isOpacityModifyRGB) setColor(_colorUnmodified);
}

void AtlasNode::setColorPremultipliedByOpacity(bool value) {
    // The colour is read before the flag changes, so getColor still answers under the old setting
    // and returns the colour without opacity.
    const Color3B color = getColor();
    _isOpacityModifyRGB = value;
    setColor(color);
}

Texture2D* AtlasNode::getTexture() const { return _textureAtlas ? _textureAtlas->getTexture() : nullptr; }

void AtlasNode::setTexture(Texture2D* texture) {
    if (!_textureAtlas) return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
    // The flag is set straight from the new texture after the blend function has been updated.
    _isOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
}

}  // namespace dk
