/*
 * Renders one line of text through the platform's text drawing into a single texture and draws it
 * as one quad through its own render command. create and setString store the text and call render,
 * which replaces the texture and sets the content size. draw moves the four corners into device
 * coordinates on the CPU and queues onDraw, which binds the texture and draws the strip.
 */
#include "engine/text/TextLine.h"

#include <new>

#include "engine/core/math/Vec4.h"
#include "engine/platform/Device.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

namespace dk {

TextLine* TextLine::create(const std::string& text, const std::string& font, int size, const Color3B& colour) {
    auto* line = new (std::nothrow) TextLine();
    if (!line) return nullptr;
    // Autoreleased before rendering; a failed render still returns an empty node, not null.
    line->autorelease();
    line->_text = text;
    line->_font = font;
    line->_size = size;
    line->_colour = colour;
    line->setAnchorPoint(Vec2(0.5f, 0.5f));
    line->render();
    return line;
}

TextLine::~TextLine() {
    // The node holds one reference to its texture.
    if (_texture) _texture->release();
}

void TextLine::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    render();
}

void TextLine::render() {
    if (_texture) {
        _texture->release();
        _texture = nullptr;
    }
    // Zero first, so empty text or missing pixel data leaves a node that takes no room.
    setContentSize(Size(0, 0));
    if (_text.empty()) return;
    TextDefinition def;
    def.fontName = _font;
    def.fontSize = _size;
    def.fontFillColor = _colour;
    int width = 0, height = 0;
    bool premultiplied = false;
    const Data pixels =
        Device::getTextureDataForText(_text.c_str(), def, Device::TextAlign::CENTER, width, height, premultiplied);
    if (pixels.isNull()) return;  // nothing to show, nothing to fail over
    _texture = new (std::nothrow) Texture2D();
    if (_texture &&
        !_texture->initWithData(pixels.getBytes(), pixels.getSize(), PixelFormat::RGBA8888, width, height,
                                Size(float(width), float(height)))) {
        _texture->release();
        _texture = nullptr;
    }
    // Set even when the texture failed; draw then draws nothing.
    setContentSize(Size(float(width), float(height)));
}

void TextLine::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (!_texture) return;
    const Size& size = getContentSize();
    const float corners[4][2] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
    for (int i = 0; i < 4; ++i) {
        Vec4 p(corners[i][0], corners[i][1], 0, 1);
        transform.transformVector(&p);
        // After the divide by w the corners are already in device coordinates, which is why onDraw
        // uses the program without MVP and an identity matrix.
        _positions[i * 3 + 0] = p.x / p.w;
        _positions[i * 3 + 1] = p.y / p.w;
        _positions[i * 3 + 2] = p.z / p.w;
    }
    _command.init(getGlobalZOrder(), transform, flags);
    // Captures this: the node must outlive the queued command.
    _command.func = [this] { onDraw(); };
    renderer->addCommand(&_command);
}

void TextLine::onDraw() {
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    if (!program || !_texture) return;
    // Bitmap rows run top first: the top edge takes v = 0.
    static const GLfloat texCoords[] = {0, 1, 1, 1, 0, 0, 1, 0};
    // White vertices leave the texture's colours as rendered; the text colour is in the pixels.
    static const GLfloat colours[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    program->use();
    program->setBuiltinUniforms(Mat4::IDENTITY);
    GLStateCache::bindTexture2D(_texture->getGLName());
    GLStateCache::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    // With no buffer bound, the attribute pointers read the arrays from client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _positions);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, colours);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    // The pixels are premultiplied.
    GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace dk
