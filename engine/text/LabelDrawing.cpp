// How a label reaches the screen: its program per font and effect, the visit that places the
// shadow, culling, and the two draw paths (a batching quad command for plain bitmap and char-map
// letters, a custom command with shadow, outline and text passes for everything else), and how
// colour, opacity, blending, camera mask and global z reach letters and sprites.
#include "engine/core/Director.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/scene/Camera.h"
#include "engine/scene/ChildWalk.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteBatchNode.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/Label.h"
#include "engine/text/LabelLetter.h"

namespace dk {

namespace {

// Names looked up in whichever program updateShaderProgram selects. The locations are cached in
// the label.
constexpr const char* kTextColorUniform = "u_textColor";
constexpr const char* kEffectColorUniform = "u_effectColor";
constexpr const char* kEffectTypeUniform = "u_effectType";

// What the outline program draws in one pass.
constexpr GLint kEffectText = 0;
constexpr GLint kEffectOutline = 1;
// Under the outline effect, the shadow pass is chosen through this value. Other effects recolour
// through the text colour uniform instead.
constexpr GLint kEffectShadow = 2;

void setColorUniform(GLProgram* program, GLint location, const Color4F& c) {
    program->setUniformFloat4(location, c.r, c.g, c.b, c.a);
}

}  // namespace

// ---- program ----

void Label::updateShaderProgram() {
    // The first font page is bound only for the two plain texture-colour programs.
    Texture2D* firstPage = _fontAtlas ? _fontAtlas->getTexture(0) : nullptr;
    // Each branch caches the uniform locations that drawWithEffects and drawShadowPass later write
    // for that effect.
    switch (_currLabelEffect) {
        case LabelEffect::NORMAL:
            if (_useDistanceField) {
                setGLProgramState(
                    GLProgramState::getOrCreateForProgramName(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL));
            } else if (_useA8Shader) {
                setGLProgramState(GLProgramState::getOrCreateForProgramName(GLProgram::SHADER_NAME_LABEL_NORMAL));
            } else if (_shadowEnabled) {
                setGLProgramState(GLProgramState::getOrCreateForProgramName(
                    GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, firstPage));
            } else {
                setGLProgramState(GLProgramState::getOrCreateForProgramName(
                    GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, firstPage));
            }
            break;
        case LabelEffect::OUTLINE:
            setGLProgramState(GLProgramState::getOrCreateForProgramName(GLProgram::SHADER_NAME_LABEL_OUTLINE));
            if (GLProgram* program = _glProgramState ? _glProgramState->getGLProgram() : nullptr) {
                _uniformEffectColor = program->getUniformLocation(kEffectColorUniform);
                _uniformEffectType = program->getUniformLocation(kEffectTypeUniform);
            }
            break;
        case LabelEffect::GLOW:
            // Glow changes the program only for distance-field fonts. Otherwise the current
            // program stays and only the text colour location is refreshed below.
            if (_useDistanceField) {
                setGLProgramState(
                    GLProgramState::getOrCreateForProgramName(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW));
                if (GLProgram* program = _glProgramState ? _glProgramState->getGLProgram() : nullptr)
                    _uniformEffectColor = program->getUniformLocation(kEffectColorUniform);
            }
            break;
        default:
            // An unknown effect keeps the previous program and every cached location.
            return;
    }
    GLProgram* program = _glProgramState ? _glProgramState->getGLProgram() : nullptr;
    _uniformTextColor = program ? program->getUniformLocation(kTextColorUniform) : -1;
}

// ---- visit and draw ----

void Label::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    // Nothing is visited for a hidden label, or for one with neither text nor children.
    if (!_visible || (_utf8Text.empty() && _children.empty())) return;
    // Content is rebuilt first, so the shadow transform and the draws below use the current
    // letters and size.
    if (_systemFontDirty || _contentDirty) updateContent();

    const std::uint32_t flags = applyParentFlags(parentTransform, parentFlags);

    // The shadow matrix is rebuilt only when the shadow changed or this frame reports a transform
    // or content-size change. Otherwise the cached _shadowTransform is reused.
    if (!_utf8Text.empty() && _shadowEnabled &&
        (_shadowDirty || (flags & (FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY)) != 0)) {
        // The node's transform with the position moved by the offset. Only the cached matrices go
        // stale on the way: the node itself has not moved, so nothing else is told.
        _position.x += _shadowOffset.width;
        _position.y += _shadowOffset.height;
        // Marking the caches dirty makes getNodeToParentTransform rebuild from the shifted
        // position. Position (100,50) with offset (2,-2) yields a matrix placed at (102,48).
        _transformDirty = _inverseDirty = true;
        _shadowTransform = parentTransform * getNodeToParentTransform();
        _position.x -= _shadowOffset.width;
        _position.y -= _shadowOffset.height;
        // Dirty again, so the next transform request rebuilds from the restored position instead
        // of returning the shadow's matrix.
        _transformDirty = _inverseDirty = true;
        _shadowDirty = false;
    }

    // The early return happens only when the camera test fails and there is nothing else to visit.
    // Otherwise visible is passed on, so drawSelf alone decides about the label's own draw.
    const bool visible = isVisibleToVisitingCamera();
    if (_children.empty() && !_textSprite && !visible) return;

    // Sprites and children are visited with this label's model-view matrix on the director's
    // stack. The pop at the end must stay paired with this push.
    _director->pushMatrix(MatrixStackType::ModelView);
    _director->loadMatrix(MatrixStackType::ModelView, _modelViewTransform);
    if (_children.empty()) {
        drawSelf(visible, renderer, flags);
    } else {
        sortChildren();
        // Children with negative local z are visited before the label and the rest after it, which
        // relies on the order sortChildren leaves.
        const ChildWalk children(*this, _children);
        std::size_t i = 0;
        for (; i < children.size(); ++i) {
            Node* child = children[i];
            if (child->getLocalZOrder() >= 0) break;
            // A child whose parent is no longer this label is skipped.
            if (child->getParent() == this) child->visit(renderer, _modelViewTransform, flags);
        }
        drawSelf(visible, renderer, flags);
        for (; i < children.size(); ++i) {
            Node* child = children[i];
            if (child->getParent() == this) child->visit(renderer, _modelViewTransform, flags);
        }
    }
    _director->popMatrix(MatrixStackType::ModelView);
}

void Label::drawSelf(bool visible, Renderer* renderer, std::uint32_t flags) {
    // A text sprite takes the place of letter drawing. Its shadow sprite is visited first, so the
    // text lands over it. Both are visited whatever the camera test gave.
    if (_textSprite) {
        if (_shadowSprite) _shadowSprite->visit(renderer, _modelViewTransform, flags);
        _textSprite->visit(renderer, _modelViewTransform, flags);
    } else if (visible && !_utf8Text.empty()) {
        draw(renderer, _modelViewTransform, flags);
    }
}

void Label::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    // Without batch nodes or characters there is nothing to submit.
    if (!renderer || _batchNodes.empty() || _lengthOfString <= 0) return;

    Camera* visiting = Camera::getVisitingCamera();
    // The last culling result is kept only when the running scene's camera is the one visiting and
    // neither this node's transform nor that camera's view projection changed.
    const bool keepCulling = visiting && visiting == _director->getRunningSceneCamera() &&
        (flags & FLAGS_TRANSFORM_DIRTY) == 0 && !visiting->isViewProjectionUpdated();
    if (!keepCulling) _insideBounds = renderer->checkVisibility(transform, _contentSize);
    if (!_insideBounds) return;

    // Shadows and non-bitmap fonts go through the custom command. The transform is kept for the
    // effect passes, together with whether it changed this frame.
    if (_shadowEnabled ||
        (_currentLabelType != LabelFontKind::BITMAP_FONT && _currentLabelType != LabelFontKind::CHAR_MAP)) {
        _customCommand.init(_globalZOrder, transform, flags);
        _effectsTransform = transform;
        _effectsTransformUpdated = (flags & FLAGS_TRANSFORM_DIRTY) != 0;
        renderer->addCommand(&_customCommand);
        return;
    }

    // Letter transforms are refreshed before the quads are submitted.
    updateLetterTransforms();
    TextureAtlas* atlas = _batchNodes.at(0)->getTextureAtlas();
    // The batched path submits the first batch node's atlas with the label's program, blend
    // function and its current quad total.
    _quadCommand.init(_globalZOrder, atlas->getTexture(), _glProgramState, _blendFunc, atlas->getQuads(),
                      atlas->getTotalQuads(), transform, flags);
    renderer->addCommand(&_quadCommand);
}

void Label::updateLetterTransforms() {
    for (auto& entry : _letters) entry.second->updateTransform();
}

void Label::drawAllBatches() {
    for (SpriteBatchNode* batch : _batchNodes) batch->getTextureAtlas()->drawQuads();
}

void Label::drawWithEffects(const Mat4& transform, bool /*transformUpdated*/) {
    GLProgram* program = _glProgramState ? _glProgramState->getGLProgram() : nullptr;
    if (!program) return;
    // The program and blend function are set once and serve every pass below.
    program->use();
    GLStateCache::blendFunc(_blendFunc.src, _blendFunc.dst);

    // The shadow is drawn first so the text covers it. A bold label draws its shadow in the text
    // colour.
    if (_shadowEnabled) drawShadowPass(program, _boldEnabled ? _textColorF : _shadowColor4F);

    // The shadow pass left the shadow matrix in place. It is replaced with the label's transform
    // before the text passes.
    program->setBuiltinUniforms(transform);
    updateLetterTransforms();
    // Only TrueType labels set colour uniforms here. Bitmap and char-map letters carry their
    // colour in the quads.
    if (_currentLabelType == LabelFontKind::TRUE_TYPE) {
        switch (_currLabelEffect) {
            case LabelEffect::OUTLINE:
                // Outline draws twice: the outline pass here, then the text pass through the
                // drawAllBatches call after the switch.
                program->setUniformInt(_uniformEffectType, kEffectOutline);
                setColorUniform(program, _uniformEffectColor, _effectColorF);
                drawAllBatches();
                program->setUniformInt(_uniformEffectType, kEffectText);
                setColorUniform(program, _uniformTextColor, _textColorF);
                break;
            case LabelEffect::GLOW:
                setColorUniform(program, _uniformEffectColor, _effectColorF);
                setColorUniform(program, _uniformTextColor, _textColorF);
                break;
            case LabelEffect::NORMAL:
                setColorUniform(program, _uniformTextColor, _textColorF);
                break;
            default:
                break;
        }
    }
    // The text pass, run for every label type.
    drawAllBatches();
}

void Label::drawShadowPass(GLProgram* program, const Color4F& color) {
    // TrueType shadows are coloured through uniforms. Under the outline effect, the effect type
    // selects the shadow pass.
    if (_currentLabelType == LabelFontKind::TRUE_TYPE) {
        if (_currLabelEffect == LabelEffect::OUTLINE) {
            program->setUniformInt(_uniformEffectType, kEffectShadow);
            setColorUniform(program, _uniformEffectColor, color);
        } else {
            setColorUniform(program, _uniformTextColor, color);
            if (_currLabelEffect == LabelEffect::GLOW) setColorUniform(program, _uniformEffectColor, color);
        }
        program->setBuiltinUniforms(_shadowTransform);
        updateLetterTransforms();
        drawAllBatches();
        return;
    }

    // Bitmap and char-map letters carry their colour in the quads: they are recoloured for the pass.
    // The node's own colour is left alone, so nothing else hears of the change.
    const std::uint8_t opacity = _displayedOpacity;
    const Color3B displayed = _displayedColor;
    // Opacity comes from the colour's alpha: alpha 0.5 gives 127.
    _displayedOpacity = static_cast<std::uint8_t>(color.a * 255.0f);
    _displayedColor = Color3B(color);
    updateColor();
    program->setBuiltinUniforms(_shadowTransform);
    updateLetterTransforms();
    drawAllBatches();
    _displayedOpacity = opacity;
    _displayedColor = displayed;
    // The saved colour is written back into the quads, so the text pass that follows draws in the
    // label's own colour.
    updateColor();
}

// ---- colour, blending and placement ----

void Label::updateColor() {
    // Each batch atlas is recoloured up to its quad total, with one colour on all four corners.
    if (_batchNodes.empty()) return;
    Color4B color(_displayedColor, _displayedOpacity);
    if (_isOpacityModifyRGB) {
        color.r = static_cast<std::uint8_t>(color.r * _displayedOpacity / 255);
        color.g = static_cast<std::uint8_t>(color.g * _displayedOpacity / 255);
        color.b = static_cast<std::uint8_t>(color.b * _displayedOpacity / 255);
    }
    for (SpriteBatchNode* batch : _batchNodes) {
        TextureAtlas* atlas = batch->getTextureAtlas();
        const std::int64_t count = atlas->getTotalQuads();
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        for (std::int64_t i = 0; i < count; ++i) {
            V3F_C4B_T2F_Quad quad = quads[i];
            quad.bottomLeft.color = color;
            quad.bottomRight.color = color;
            quad.topLeft.color = color;
            quad.topRight.color = color;
            // Written back through the atlas, so its buffer is sent again.
            atlas->updateQuad(&quad, i);
        }
    }
}

void Label::setColorPremultipliedByOpacity(bool premultiplied) {
    // Setting the same value again skips the recolour.
    if (premultiplied == _isOpacityModifyRGB) return;
    _isOpacityModifyRGB = premultiplied;
    updateColor();
}

void Label::applyDisplayedStateToSprite(Sprite* sprite) const {
    if (!sprite) return;
    // The sprite receives the label's combined colour and opacity, not the parent's.
    sprite->applyParentColor(_displayedColor);
    sprite->applyParentOpacity(_displayedOpacity);
}

void Label::applyParentColor(const Color3B& parentColor) {
    // The node first combines the parent's colour with its own. The sprites and letters then
    // receive the resulting _displayedColor.
    Node::applyParentColor(parentColor);
    if (_textSprite) {
        _textSprite->applyParentColor(_displayedColor);
        if (_shadowSprite) _shadowSprite->applyParentColor(_displayedColor);
    }
    // The lines take the new colour when they are drawn again.
    if (_underlineNode) _contentDirty = true;
    // Each letter receives the combined colour, as the sprites do.
    for (auto& entry : _letters) entry.second->applyParentColor(_displayedColor);
}

void Label::applyParentOpacity(std::uint8_t parentOpacity) {
    // The node first combines the parent's opacity with its own. The sprites and letters then
    // receive the resulting _displayedOpacity.
    Node::applyParentOpacity(parentOpacity);
    if (_textSprite) {
        _textSprite->applyParentOpacity(_displayedOpacity);
        if (_shadowSprite) _shadowSprite->applyParentOpacity(_displayedOpacity);
    }
    // A faded label fades its lines too.
    if (_underlineNode) _contentDirty = true;
    for (auto& entry : _letters) entry.second->applyParentOpacity(_displayedOpacity);
}

void Label::setCameraMask(std::uint16_t mask, bool applyChildren) {
    // Passed on explicitly, so the sprites drawn by drawSelf follow the same cameras as the label.
    Node::setCameraMask(mask, applyChildren);
    if (_textSprite) _textSprite->setCameraMask(mask, applyChildren);
    if (_shadowSprite) _shadowSprite->setCameraMask(mask, applyChildren);
}

void Label::setGlobalZOrder(float z) {
    Node::setGlobalZOrder(z);
    // The shadow sprite is reached only when a text sprite exists, matching drawSelf, which visits
    // it only then.
    if (!_textSprite) return;
    _textSprite->setGlobalZOrder(z);
    if (_shadowSprite) _shadowSprite->setGlobalZOrder(z);
}

}  // namespace dk
