// Turning a label's effects on and off. Outline, glow and plain exclude each other (one effect at a
// time); shadow, bold, italics, underline and strikethrough are flags beside it. A TrueType outline
// or glow needs another atlas, so it rebuilds the letters; a system-font outline renders the text
// again.
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/Label.h"

namespace dk {

namespace {

// The angle enableItalics hands to setAxisRotationX; disableEffect(ITALICS) sets the rotation back
// to 0.
constexpr float kItalicsAngle = 12.0f;
// Local z of the one node drawing underline and strikethrough, so it is added above children with
// a lower z.
constexpr int kUnderlineLocalZ = 100000;
// Shadow offset that draws bold: the copy sits 0.9 to the right, at the same height.
const Size kBoldOffset(0.9f, 0.0f);

}  // namespace

void Label::setTextColor(const Color4B& color) {
    // Only a system-font label is marked dirty, and only for a new colour, because
    // makeSystemFontDefinition bakes _textColor into the rendered texture.
    if (_currentLabelType == LabelFontKind::SYSTEM_FONT && color != _textColor) _contentDirty = true;
    _textColor = color;
    _textColorF = Color4F(color);
}

// The blur radius is ignored; the colour is kept as RGB plus opacity for the shadow sprite and as
// floats for the comparison below.
void Label::enableShadow(const Color4B& color, const Size& offset, int /*blurRadius*/) {
    _shadowEnabled = true;
    _shadowDirty = true;
    _shadowOffset = offset;
    _shadowColor3B = Color3B(color.r, color.g, color.b);
    _shadowOpacity = color.a;
    const Color4F colorF(color);

    // Only a system-font label whose text sprite is current gets its shadow sprite here: a new
    // colour needs a fresh render, the same colour only moves the sprite.
    if (!_systemFontDirty && !_contentDirty && _textSprite) {
        if (!_shadowSprite) {
            createShadowSprite(makeSystemFontDefinition());
        } else if (colorF != _shadowColor4F) {
            _shadowSprite = nullptr;
            createShadowSprite(makeSystemFontDefinition());
        } else {
            _shadowSprite->setPosition(Vec2(offset.width, offset.height));
        }
    }
    // Stored only after the comparison above, which needs the previous colour.
    _shadowColor4F = colorF;

    // Bitmap and char-map labels switch to the position-texture-colour program on page 0 of their
    // atlas.
    if ((_currentLabelType == LabelFontKind::BITMAP_FONT || _currentLabelType == LabelFontKind::CHAR_MAP) &&
        _fontAtlas) {
        setGLProgramState(GLProgramState::getOrCreateForProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR,
                                                                    _fontAtlas->getTexture(0)));
    }
}

void Label::enableOutline(const Color4B& color, int outlineSize) {
    // Size 0 does nothing when no outline is on; with one on, it falls through as a recolour.
    if (outlineSize <= 0 && _currLabelEffect != LabelEffect::OUTLINE) return;
    const Color4F colorF(color);
    // Size 0 keeps the outline there is and only recolours it.
    const float size = outlineSize > 0 ? static_cast<float>(outlineSize) : _outlineSize;
    if (_currentLabelType == LabelFontKind::TRUE_TYPE) {
        _effectColorF = colorF;
        // The atlas is rebuilt only for a new positive size; a recolour only changes
        // _effectColorF.
        if (outlineSize > 0 && outlineSize != _fontConfig.outlineSize) {
            TrueTypeConfig config = _fontConfig;
            config.outlineSize = outlineSize;
            setFontConfig(config);
        }
    } else if (colorF != _effectColorF || size != _outlineSize) {
        _effectColorF = colorF;
        _currLabelEffect = LabelEffect::OUTLINE;
        _contentDirty = true;
    }
    _outlineSize = size;
}

void Label::enableGlow(const Color4B& color) {
    // Glow needs a distance-field atlas, which only TrueType fonts get; switching to it drops the
    // outline size, and a failed setFontConfig leaves every field untouched.
    if (_currentLabelType != LabelFontKind::TRUE_TYPE) return;
    if (!_fontConfig.distanceFieldEnabled) {
        TrueTypeConfig config = _fontConfig;
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        if (!setFontConfig(config)) return;
        _contentDirty = true;
    }
    _currLabelEffect = LabelEffect::GLOW;
    _effectColorF = Color4F(color);
    updateShaderProgram();
}

void Label::enableBold() {
    if (_boldEnabled) return;
    // Set first: a system-font shadow made on the way is already the bold copy.
    _boldEnabled = true;
    // The white is not what shows: createShadowSprite uses the text colour while _boldEnabled is
    // set.
    enableShadow(Color4B(255, 255, 255, 255), kBoldOffset, 0);
    if (_currentLabelType != LabelFontKind::SYSTEM_FONT) {
        // Atlas fonts also widen every advance by one, which disableEffect(BOLD) takes back.
        _additionalKerning += 1.0f;
        _contentDirty = true;
    }
}

void Label::enableItalics() { setAxisRotationX(kItalicsAngle); }

void Label::enableUnderline() {
    // One draw node serves both underline and strikethrough; a second call keeps it.
    if (_underlineNode) return;
    DrawNode* lines = DrawNode::create(2.0f);
    if (!lines) return;
    _underlineNode.reset(lines);
    addChild(lines, kUnderlineLocalZ);
    _contentDirty = true;
}

void Label::enableStrikethrough() {
    // Strikethrough draws through the underline node; updateUnderline lifts each line by half a
    // line height while the flag is set.
    enableUnderline();
    if (!_strikethroughEnabled) {
        _strikethroughEnabled = true;
        _contentDirty = true;
    }
}

void Label::disableEffect(LabelEffect effect) {
    // Each case returns early when its effect is off, so a second call changes nothing.
    switch (effect) {
        case LabelEffect::NORMAL:
            break;
        case LabelEffect::OUTLINE:
            if (_currLabelEffect != LabelEffect::OUTLINE) break;
            if (_currentLabelType == LabelFontKind::TRUE_TYPE) {
                TrueTypeConfig config = _fontConfig;
                config.outlineSize = 0;
                // A TrueType outline lives in the atlas, so the atlas is rebuilt with outline size
                // 0.
                setFontConfig(config);
            }
            _currLabelEffect = LabelEffect::NORMAL;
            _contentDirty = true;
            break;
        case LabelEffect::SHADOW:
            if (!_shadowEnabled) break;
            _shadowEnabled = false;
            _shadowSprite = nullptr;
            updateShaderProgram();
            break;
        case LabelEffect::GLOW:
            if (_currLabelEffect != LabelEffect::GLOW) break;
            _currLabelEffect = LabelEffect::NORMAL;
            updateShaderProgram();
            break;
        case LabelEffect::ITALICS:
            setAxisRotationX(0.0f);
            break;
        case LabelEffect::BOLD:
            if (!_boldEnabled) break;
            _boldEnabled = false;
            // Only atlas fonts were given the extra point; the letters move back at once.
            if (_currentLabelType != LabelFontKind::SYSTEM_FONT) {
                _additionalKerning -= 1.0f;
                _contentDirty = true;
            }
            // Removes the shadow that drew the bold copy; a shadow set with enableShadow goes with
            // it.
            disableEffect(LabelEffect::SHADOW);
            break;
        case LabelEffect::UNDERLINE:
            if (!_underlineNode) break;
            removeChild(_underlineNode.get(), true);
            _underlineNode = nullptr;
            break;
        case LabelEffect::STRIKETHROUGH:
            _strikethroughEnabled = false;
            // Removing the shared node also removes an underline turned on on its own.
            disableEffect(LabelEffect::UNDERLINE);
            break;
        case LabelEffect::ALL:
            // SHADOW runs before BOLD, so BOLD's own call to disable the shadow finds it off;
            // NORMAL is not in the list.
            for (LabelEffect each : {LabelEffect::SHADOW, LabelEffect::GLOW, LabelEffect::OUTLINE, LabelEffect::ITALICS,
                                     LabelEffect::BOLD, LabelEffect::UNDERLINE, LabelEffect::STRIKETHROUGH})
                disableEffect(each);
            break;
    }
}

}  // namespace dk
