#pragma once

namespace dk {

// Where one character's glyph lies on an atlas page and how it is placed on the line.
struct LetterDefinition {
    // Top-left of the glyph cell on its page, and the cell's size (points).
    float U = 0.0f;
    float V = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // The cell's top-left relative to the pen position and the line top (pixels of the font).
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    // Page index.
    int textureId = 0;
    // The character can be laid out: it has a glyph, or at least an advance.
    bool valid = false;
    // Pen advance after the character (pixels).
    int xAdvance = 0;
};

}  // namespace dk
