// System-font labels: the whole text rendered by the platform's text drawing into one texture
// shown by a sprite, a second sprite for the shadow; and the lines of underline and strikethrough,
// which both kinds of label draw through one child.
#include <new>

#include "engine/renderer/Texture2D.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/text/Label.h"

namespace dk {

namespace {

// Each channel x 255, truncated.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(v * 255.0f); }

// The texture of `text` as the platform renders it, or null.
RefPtr<Texture2D> renderText(const std::string& text, const SystemFontDefinition& definition) {
    auto texture = RefPtr<Texture2D>::adopt(new (std::nothrow) Texture2D());
    if (!texture || !texture->initWithString(text.c_str(), definition)) return nullptr;
    return texture;
}

}  // namespace

SystemFontDefinition Label::makeSystemFontDefinition() const {
    SystemFontDefinition definition;
    definition.fontName = _systemFont;
    definition.fontSize = static_cast<std::int32_t>(_systemFontSize);
    definition.alignment = _hAlignment;
    definition.vertAlignment = _vAlignment;
    definition.dimensions = Size(_labelWidth, _labelHeight);
    definition.fontFillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);
    definition.fontAlpha = _textColor.a;
    definition.shadowEnabled = false;
    definition.enableWrap = _enableWrap;
    definition.overflow = static_cast<std::int32_t>(_overflow);
    if (_currLabelEffect == LabelEffect::OUTLINE && _outlineSize > 0.0f) {
        definition.strokeEnabled = true;
        definition.strokeSize = _outlineSize;
        definition.strokeColor = Color3B(toByte(_effectColorF.r), toByte(_effectColorF.g), toByte(_effectColorF.b));
        definition.strokeAlpha = toByte(_effectColorF.a);
    } else {
        definition.strokeEnabled = false;
    }
    return definition;
}

void Label::setSystemFontDefinition(const SystemFontDefinition& definition) {
    setSystemFontName(definition.fontName);
    setSystemFontSize(static_cast<float>(definition.fontSize));
    _hAlignment = definition.alignment;
    _vAlignment = definition.vertAlignment;
    setDimensions(definition.dimensions.width, definition.dimensions.height);
    setTextColor(Color4B(definition.fontFillColor, definition.fontAlpha));
    if (definition.strokeEnabled && definition.strokeSize > 0.0f)
        enableOutline(Color4B(definition.strokeColor, definition.strokeAlpha), static_cast<int>(definition.strokeSize));
    if (definition.shadowEnabled)
        enableShadow(Color4B(0, 0, 0, static_cast<std::uint8_t>(definition.shadowOpacity * 255.0f)),
                     definition.shadowOffset, static_cast<int>(definition.shadowBlur));
}

void Label::releaseTextSprites() {
    _shadowSprite = nullptr;
    _textSprite = nullptr;
}

void Label::createTextSprite(const SystemFontDefinition& definition) {
    _currentLabelType = LabelFontKind::SYSTEM_FONT;
    RefPtr<Texture2D> texture = renderText(_utf8Text, definition);
    // Nothing to show (an empty text, no font at all): the label takes no room.
    Sprite* sprite = texture ? Sprite::createWithTexture(texture) : nullptr;
    if (!sprite) {
        setContentSize(Size::ZERO);
        return;
    }
    _textSprite.reset(sprite);
    sprite->setCameraMask(_cameraMask, true);
    sprite->setGlobalZOrder(_globalZOrder);
    sprite->setAnchorPoint(Vec2::ZERO);
    setContentSize(sprite->getContentSize());
    if (_blendFuncDirty) sprite->setBlendFunc(_blendFunc);
    applyDisplayedStateToSprite(sprite);
}

void Label::createShadowSprite(const SystemFontDefinition& definition) {
    if (!_textSprite) return;
    // Bold is drawn as a second copy of the text, in the text's own colour.
    const Color3B color = _boldEnabled ? Color3B(_textColor.r, _textColor.g, _textColor.b) : _shadowColor3B;
    const std::uint8_t opacity = _boldEnabled ? _textColor.a : _shadowOpacity;

    Sprite* sprite = nullptr;
    if (!definition.strokeEnabled && definition.fontFillColor == color && definition.fontAlpha == opacity) {
        sprite = Sprite::createWithTexture(_textSprite->getTexture());
    } else {
        SystemFontDefinition shadow = definition;
        shadow.fontFillColor = color;
        shadow.fontAlpha = opacity;
        shadow.strokeColor = color;
        shadow.strokeAlpha = opacity;
        RefPtr<Texture2D> texture = renderText(_utf8Text, shadow);
        if (texture) sprite = Sprite::createWithTexture(texture);
    }
    if (!sprite) return;
    _shadowSprite.reset(sprite);
    if (_blendFuncDirty) sprite->setBlendFunc(_blendFunc);
    sprite->setCameraMask(_cameraMask, true);
    sprite->setGlobalZOrder(_globalZOrder);
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(Vec2(_shadowOffset.width, _shadowOffset.height));
    applyDisplayedStateToSprite(sprite);
}

void Label::updateUnderline() {
    DrawNode* lines = _underlineNode.get();
    lines->clear();
    // The lines are in the colour the text is seen in: the node colour over the text colour, faded
    // with the label. The draw node blends premultiplied colours.
    const float alpha = (_displayedOpacity / 255.0f) * (_textColor.a / 255.0f);
    auto seenColor = [&](const Color3B& tint) {
        return Color4F(tint.r / 255.0f * _textColorF.r * alpha, tint.g / 255.0f * _textColorF.g * alpha,
                       tint.b / 255.0f * _textColorF.b * alpha, alpha);
    };

    if (_numberOfLines > 0) {
        const float h = _textDesiredHeight / static_cast<float>(_numberOfLines);
        lines->setLineWidth(h / 6.0f);
        // The bottom of the text block: the box may be taller than the text, which is aligned in it.
        const float bottom = _letterOffsetY - _textDesiredHeight;
        const Color4F color = seenColor(_displayedColor);
        for (int i = 0; i < _numberOfLines; ++i) {
            float y = bottom + static_cast<float>(_numberOfLines - i - 1) * h;
            if (_strikethroughEnabled) y += h / 2.0f;
            const float x = _linesOffsetX[std::size_t(i)];
            lines->drawLine(Vec2(x, y), Vec2(x + _linesWidth[std::size_t(i)], y), color);
        }
    } else if (_textSprite) {
        const Size& size = _textSprite->getContentSize();
        const float h = size.height;
        lines->setLineWidth(h / 6.0f);
        const float y = _strikethroughEnabled ? h / 2.0f : 0.0f;
        lines->drawLine(Vec2(0.0f, y), Vec2(size.width, y), seenColor(_textSprite->getDisplayedColor()));
    }
}

}  // namespace dk
