#pragma once
// One line of text in a system font, drawn as a textured quad. Stands in for the system-font label
// until labels exist; the match screens use it for scores and the clock.
#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

#include "engine/core/math/Color.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/scene/Node.h"

namespace dk {

class Texture2D;

class TextLine : public Node {
public:
    // Autoreleased; a text the system cannot render gives an empty line, not null.
    static TextLine* create(const std::string& text, const std::string& font, int size, const Color3B& colour);
    ~TextLine() override;

    // Renders the new text at once; the same text again does nothing.
    void setString(const std::string& text);
    const std::string& getString() const { return _text; }

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

private:
    TextLine() = default;
    void render();
    void onDraw();

    std::string _text;
    std::string _font;
    int _size = 0;
    Color3B _colour;
    Texture2D* _texture = nullptr;
    CustomCommand _command;
    GLfloat _positions[12] = {};
};

}  // namespace dk
