/*
 * Builds and refreshes the quads of a fixed-grid label held in an AtlasNode's texture atlas.
 * initWithTexture sizes the atlas to the text, capped at the atlas maximum, records the first
 * mapped byte and passes the text to setString. setString grows the atlas when needed, stores the
 * text, rewrites the quads through updateAtlasValues, and sets the content size and quad count.
 * updateColor only recolours quads that already exist, so it relies on updateAtlasValues having
 * laid them out first.
 */
#include "engine/text/LabelAtlas.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "engine/core/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

namespace dk {

LabelAtlas* LabelAtlas::create() {
    auto* label = new (std::nothrow) LabelAtlas();
    if (label && label->init()) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

LabelAtlas::~LabelAtlas() { _string.clear(); }

bool LabelAtlas::initWithTexture(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                                 int startCharMap) {
    // An empty text gives capacity 0. setString later grows the atlas for longer text, but never
    // past kMaxCapacity.
    const auto capacity = std::min<std::int64_t>(std::int64_t(text.size()), TextureAtlas::kMaxCapacity);
    if (!AtlasNode::initWithTexture(texture, itemWidth, itemHeight, capacity)) return false;
    _mapStartChar = startCharMap;
    setString(text);
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    const auto length = std::int64_t(text.size());
    if (_textureAtlas && length > _textureAtlas->getCapacity())
        _textureAtlas->resizeCapacity(std::min(length, TextureAtlas::kMaxCapacity));
    _string = text;
    updateAtlasValues();
    // One cell per byte: 5 bytes with 12-point cells give a width of 60 and the cell height.
    setContentSize(Size(float(length) * float(_itemWidth), float(_itemHeight)));
    _quadsToDraw = length;
}

void LabelAtlas::updateAtlasValues() {
    // With no cells per row, the column and row divisions below would divide by zero. Without a
    // texture there is nothing to map into.
    if (_itemsPerRow == 0 || !_textureAtlas) return;
    Texture2D* texture = _textureAtlas->getTexture();
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) return;

    // Cells are given in points and the texture is measured in pixels, so the cell size is scaled
    // unless the content scale is ignored.
    const float scale = _ignoreContentScaleFactor ? 1.0f : Director::getInstance()->getContentScaleFactor();
    const float itemWidthInPixels = float(_itemWidth) * scale;
    const float itemHeightInPixels = float(_itemHeight) * scale;
    const float wide = float(texture->getPixelsWide());
    const float high = float(texture->getPixelsHigh());

    // Only as many quads as the atlas holds are written.
    const auto count = std::min<std::int64_t>(std::int64_t(_string.size()), _textureAtlas->getCapacity());
    if (count == 0) return;
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    const Color4B color(_displayedColor, _displayedOpacity);
    for (std::int64_t i = 0; i < count; ++i) {
        // The cell index is the byte's distance from the first mapped character, wrapped to
        // 0..255. With start 48 and 10 cells per row, byte 55 gives 7, which is column 7, row 0.
        // Byte 47 wraps to 255, which is column 5, row 25.
        const int a = (static_cast<unsigned char>(_string[std::size_t(i)]) - _mapStartChar) & 0xFF;
        const int column = a % _itemsPerRow;
        const int row = a / _itemsPerRow;

        // Texture coordinates are fractions of the texture size, with row 0 at the top of the
        // image.
        const float left = float(column) * itemWidthInPixels / wide;
        const float right = left + itemWidthInPixels / wide;
        const float top = float(row) * itemHeightInPixels / high;
        const float bottom = top + itemHeightInPixels / high;

        V3F_C4B_T2F_Quad& quad = quads[i];
        quad.topLeft.texCoord = {left, top};
        quad.topRight.texCoord = {right, top};
        quad.bottomLeft.texCoord = {left, bottom};
        quad.bottomRight.texCoord = {right, bottom};

        // Positions are in points, unscaled, one cell per byte laid left to right from the origin.
        const float x0 = float(i) * float(_itemWidth);
        const float x1 = float(i + 1) * float(_itemWidth);
        const float y1 = float(_itemHeight);
        quad.bottomLeft.position = Vec3(x0, 0.0f, 0.0f);
        quad.bottomRight.position = Vec3(x1, 0.0f, 0.0f);
        quad.topLeft.position = Vec3(x0, y1, 0.0f);
        quad.topRight.position = Vec3(x1, y1, 0.0f);

        quad.topLeft.color = color;
        quad.topRight.color = color;
        quad.bottomLeft.color = color;
        quad.bottomRight.color = color;
    }
    // The atlas's quad total only grows here, so a shorter text leaves the old total in place.
    if (_textureAtlas->getTotalQuads() < count) _textureAtlas->addToTotalQuads(count - _textureAtlas->getTotalQuads());
}

void LabelAtlas::updateColor() {
    if (!_textureAtlas) return;
    Color4B color(_displayedColor, _displayedOpacity);
    if (_isOpacityModifyRGB) {
        // Premultiplied colour scales each channel by opacity: red 200 at opacity 128 gives
        // 200*128/255 = 100.
        color.r = static_cast<std::uint8_t>(color.r * _displayedOpacity / 255);
        color.g = static_cast<std::uint8_t>(color.g * _displayedOpacity / 255);
        color.b = static_cast<std::uint8_t>(color.b * _displayedOpacity / 255);
    }
    const auto count = std::min<std::int64_t>(std::int64_t(_string.size()), _textureAtlas->getCapacity());
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    for (std::int64_t i = 0; i < count; ++i) {
        // A copy is edited and handed back through updateQuad instead of the buffer being changed
        // in place.
        V3F_C4B_T2F_Quad quad = quads[i];
        quad.topLeft.color = color;
        quad.topRight.color = color;
        quad.bottomLeft.color = color;
        quad.bottomRight.color = color;
        _textureAtlas->updateQuad(&quad, i);
    }
}

std::string LabelAtlas::getDescription() const {
    char head[64];
    // Only the tag goes through the 64-byte buffer. The text is appended as a std::string, so its
    // length is not limited by that buffer.
    std::snprintf(head, sizeof head, "<LabelAtlas | Tag = %d, Label = '", getTag());
    return head + _string + "'>";
}

}  // namespace dk
