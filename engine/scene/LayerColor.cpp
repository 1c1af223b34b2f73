/*
 * Fills the layer's rectangle with a single colour. initWithColor stores the colour and builds
 * four corners in triangle-strip order. Each draw transforms those corners on the CPU into
 * _noMVPVertices and queues a command. The command's callback passes the corners and the
 * per-corner colours to GL as client-side arrays and draws one four-vertex strip.
 */
#include "engine/scene/LayerColor.h"

#include <GLES2/gl2.h>

#include <new>

#include "engine/core/Director.h"
#include "engine/core/base/StringUtils.h"
#include "engine/core/math/Vec4.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"

namespace dk {

LayerColor* LayerColor::create() {
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new (std::nothrow) LayerColor();
    if (!layer) return nullptr;
    layer->initWithColor(color, width, height);
    layer->autorelease();
    return layer;
}

LayerColor* LayerColor::create(const Color4B& color) {
    // Uses the window size at creation; a later window change does not resize the layer.
    const Size& win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor::~LayerColor() = default;

std::string LayerColor::getDescription() const { return StringUtils::format("<LayerColor | Tag = %d>", _tag); }

bool LayerColor::init() {
    const Size& win = _director->getWinSize();
    // The default colour is transparent black.
    return initWithColor(Color4B(0, 0, 0, 0), win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Layer::init first sets the content size to the window size; the setContentSize call below
    // then replaces it with width and height.
    Layer::init();
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    _displayedColor = _realColor = Color3B(color.r, color.g, color.b);
    _displayedOpacity = _realOpacity = color.a;
    // Zeroing first matters, because setContentSize writes only the x of corners 1 and 3 and the y
    // of corners 2 and 3.
    for (Vec2& corner : _squareVertices) corner = Vec2::ZERO;
    updateColor();
    setContentSize(Size(width, height));
    setGLProgramState(GLProgramState::getOrCreateForProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
    return true;
}

// The corners are (0,0), (w,0), (0,h), (w,h), which is the order a triangle strip needs; 100×50,
// for example, gives (0,0), (100,0), (0,50), (100,50).
void LayerColor::setContentSize(const Size& size) {
    _squareVertices[1].x = size.width;
    _squareVertices[3].x = size.width;
    _squareVertices[2].y = size.height;
    _squareVertices[3].y = size.height;
    Layer::setContentSize(size);
}

void LayerColor::updateColor() {
    const Color4F color(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                        _displayedOpacity / 255.0f);
    // All four corners take the same colour, so the fill is flat; the displayed values of 0–255
    // are mapped to 0–1.
    for (Color4F& corner : _squareColors) corner = color;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    _customCommand.init(_globalZOrder, transform, flags);
    // The callback reads the frame's transform from the node: bound once, it allocates nothing.
    _drawTransform = transform;
    _drawFlags = flags;
    if (!_customCommand.func) _customCommand.func = [this] { onDraw(_drawTransform, _drawFlags); };
    renderer->addCommand(&_customCommand);

    // The corners are transformed at draw time using the node's z position, and divided through
    // when w is non-zero, so the vertices given to GL are already in the transform's output space.
    for (int i = 0; i < 4; ++i) {
        Vec4 p(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1.0f);
        transform.transformVector(&p);
        _noMVPVertices[i] = p.w != 0.0f ? Vec3(p.x / p.w, p.y / p.w, p.z / p.w) : Vec3(p.x, p.y, p.z);
    }
}

void LayerColor::onDraw(const Mat4& transform, std::uint32_t /*flags*/) {
    GLProgram* program = getGLProgram();
    if (!program) return;
    program->use();
    program->setBuiltinUniforms(transform);

    GLStateCache::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POSITION | GLProgram::VERTEX_ATTRIB_FLAG_COLOR);
    // The corners live in this layer's own arrays, not in a buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _noMVPVertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, _squareColors);
    GLStateCache::blendFunc(_blendFunc.src, _blendFunc.dst);
    // Four strip vertices make two triangles that cover the rectangle.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    if (Renderer* renderer = _director->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }
}

}  // namespace dk
