/*
 * Creates and drives label letters as sprites whose quads live in the label's batch atlas, found
 * through _textureAtlas and _atlasIndex. A letter never draws itself: updateTransform rebuilds its
 * four corners from the node-to-parent transform and writes them to the batch, and updateColor
 * writes one colour to its own quad and the batch's copy.
 */
#include "engine/text/LabelLetter.h"

#include <new>

#include "engine/renderer/TextureAtlas.h"

namespace dk {

LabelLetter* LabelLetter::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* letter = new (std::nothrow) LabelLetter();
    if (!letter) return nullptr;
    // The rect is taken as unrotated.
    if (!letter->initWithTexture(texture, rect, false)) {
        delete letter;
        return nullptr;
    }
    // Its quad is drawn by the label's batch; visiting the node would draw it a second time.
    letter->Node::setVisible(false);
    letter->autorelease();
    return letter;
}

LabelLetter* LabelLetter::create() {
    auto* letter = new (std::nothrow) LabelLetter();
    if (!letter) return nullptr;
    if (!letter->init()) {
        delete letter;
        return nullptr;
    }
    letter->autorelease();
    return letter;
}

void LabelLetter::setVisible(bool visible) {
    _letterVisible = visible;
    updateColor();
}

void LabelLetter::updateTransform() {
    // Corners use only the 2D part of the node-to-parent transform; z is the node's own
    // _positionZ.
    if (isDirty()) {
        _transformToBatch = getNodeToParentTransform();
        const float* m = _transformToBatch.m;
        const float x1 = _offsetPosition.x;
        const float y1 = _offsetPosition.y;
        const float x2 = x1 + _rect.size.width;
        const float y2 = y1 + _rect.size.height;
        auto corner = [m, this](float x, float y) {
            return Vec3(x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13], _positionZ);
        };
        _quad.bottomLeft.position = corner(x1, y1);
        _quad.bottomRight.position = corner(x2, y1);
        _quad.topLeft.position = corner(x1, y2);
        _quad.topRight.position = corner(x2, y2);
        // An unbound letter keeps its corners in its own quad only.
        if (hasQuad()) _textureAtlas->updateQuad(&_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

void LabelLetter::updateColor() {
    Color4B color(_displayedColor, _letterVisible ? _displayedOpacity : 0);
    if (_opacityModifyRGB) {
        // Premultiplies by alpha: r 200 at alpha 128 gives 200 × 128 / 255 = 100 after truncation.
        color.r = static_cast<std::uint8_t>(color.r * color.a / 255);
        color.g = static_cast<std::uint8_t>(color.g * color.a / 255);
        color.b = static_cast<std::uint8_t>(color.b * color.a / 255);
    }
    for (V3F_C4B_T2F_Quad* quad : {&_quad, mirroredQuad()}) {
        if (!quad) continue;
        quad->bottomLeft.color = color;
        quad->bottomRight.color = color;
        quad->topLeft.color = color;
        quad->topRight.color = color;
    }
}

V3F_C4B_T2F_Quad* LabelLetter::mirroredQuad() const {
    // Null when unbound or when the index lies beyond the quads the atlas holds.
    if (!hasQuad() || _atlasIndex >= _textureAtlas->getTotalQuads()) return nullptr;
    return _textureAtlas->getQuads() + _atlasIndex;
}

// Drawing is left to the batch.
void LabelLetter::draw(Renderer*, const Mat4&, std::uint32_t) {}

}  // namespace dk
