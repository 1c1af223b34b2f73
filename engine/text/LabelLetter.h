#pragma once
// One letter of a label handed out as a sprite. Its quad lives in the label's batch for the page
// of its glyph: the letter is never drawn on its own, it only rewrites that quad when it is moved,
// recoloured or hidden.
#include <cstdint>

#include "engine/core/math/Rect.h"
#include "engine/scene/sprites/Sprite.h"

namespace dk {

class Texture2D;

class LabelLetter : public Sprite {
public:
    // A letter showing `rect` of the page; its node stays invisible so that it is never visited.
    static LabelLetter* createWithTexture(Texture2D* texture, const Rect& rect);
    // A letter with nothing to show (a space).
    static LabelLetter* create();

    // Hides or shows the letter's quad (alpha 0), not the node.
    void setVisible(bool visible) override;
    bool isLetterVisible() const { return _letterVisible; }

    void updateTransform() override;
    void updateColor() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Sprite::draw;

protected:
    LabelLetter() = default;

    // The bound quad, if any: a letter whose glyph has no quad in the batch has none.
    bool hasQuad() const { return _textureAtlas && _atlasIndex >= 0; }
    // The letter's quad in the batch, for a colour change: its corners may not have been placed
    // yet, so only the colours are written.
    V3F_C4B_T2F_Quad* mirroredQuad() const;

    bool _letterVisible = true;
};

}  // namespace dk
