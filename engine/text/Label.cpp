/*
 * Builds labels, switches them between font kinds (TrueType, bitmap font, character map, system
 * font) and rebuilds their letters. Setters only record a change and mark the content dirty.
 * updateContent does the rebuild when getContentSize, getLetter or a font-size change runs it: it
 * either lays the atlas text out with kernings and alignText, or renders the system-font sprites.
 * updateQuads writes one quad per letter into the batch of that letter's page through the single
 * reused sprite, and updateLetterSprites then re-syncs the letters handed out by getLetter. The
 * label holds one reference on its atlas, which dropFontAtlas gives back. Purge and reset events
 * let a TrueType label give up its atlas and later rebuild from its stored config.
 */
#include "engine/text/Label.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/base/StringUtils.h"
#include "engine/core/events/EventCustom.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerCustom.h"
#include "engine/core/files/FileUtils.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteBatchNode.h"
#include "engine/text/Font.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontAtlasPool.h"
#include "engine/text/LabelLetter.h"
#include "engine/text/fonts/FontFNT.h"

namespace dk {

namespace {

// Sizes whose magnitude is below this count as zero in setBitmapFontFile, scaleFontSizeDown and
// updateLetterScale.
constexpr float kEpsilon = 1.1920929e-7f;
// The fixed priorities the two atlas-event listeners are registered with.
constexpr int kPurgePriority = 1;
constexpr int kResetPriority = 2;

// Falls back to 1 when there is no director or the factor is not positive, so the division in
// setBitmapFontFile never divides by zero or flips the sign; a factor of 0 gives 1.
float contentScaleFactor() {
    Director* director = Director::getInstance();
    const float factor = director ? director->getContentScaleFactor() : 1.0f;
    return factor > 0.0f ? factor : 1.0f;
}

}  // namespace

// ---- creation ----

Label::Label(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    // reset sets both alignments to LEFT and TOP, so the constructor's arguments must be assigned
    // after it, not before.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    reset();
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;

    // Kept by the label as well: a director's reset drops the dispatcher's references, and the
    // destructor still hands them back.
    _purgeTextureListener.reset(EventListenerCustom::create(
        FontAtlas::CMD_PURGE_FONTATLAS, [this](EventCustom* event) { onAtlasPurged(event->getUserData()); }));
    _resetTextureListener.reset(EventListenerCustom::create(
        FontAtlas::CMD_RESET_FONTATLAS, [this](EventCustom* event) { onAtlasReset(event->getUserData()); }));
    // Registers only the listeners that were created; the destructor likewise removes only the
    // non-null ones.
    if (_purgeTextureListener) _eventDispatcher->addListenerWithPriority(_purgeTextureListener, kPurgePriority);
    if (_resetTextureListener) _eventDispatcher->addListenerWithPriority(_resetTextureListener, kResetPriority);

    // Set once: the per-frame path only refreshes what the command draws with.
    _customCommand.func = [this] { drawWithEffects(_effectsTransform, _effectsTransformUpdated); };
}

// Cannot fail after allocation: the name and size are only recorded, and the text is rendered at
// the next updateContent. The result is autoreleased, so a caller keeping it must retain it.
Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new (std::nothrow) Label(hAlignment, vAlignment);
    if (!label) return nullptr;
    label->setSystemFontName(fontName);
    label->setSystemFontSize(fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    label->autorelease();
    return label;
}

Label* Label::createWithFontFile(const std::string& text, const std::string& fontFilePath, float fontSize,
                                 const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new (std::nothrow) Label(hAlignment, vAlignment);
    if (!label) return nullptr;
    // On failure the label is deleted directly, before autorelease could hand it to the pool.
    if (!label->initWithFontFile(text, fontFilePath, fontSize, dimensions, hAlignment, vAlignment)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

// The vertical alignment is fixed at TOP; maxLineWidth is used only when no box width is set (see
// initWithFontConfig).
Label* Label::createWithFontConfig(const TrueTypeConfig& config, const std::string& text, TextHAlignment hAlignment,
                                   int maxLineWidth) {
    auto* label = new (std::nothrow) Label(hAlignment, TextVAlignment::TOP);
    if (!label) return nullptr;
    if (!label->initWithFontConfig(config, text, hAlignment, maxLineWidth)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

// The alignments were applied by the constructor and are ignored here. Returns false only for a
// missing FileUtils or file; when setFontConfig fails, the label has been reset, the dimensions
// and text are skipped, and true is still returned.
bool Label::initWithFontFile(const std::string& text, const std::string& fontFilePath, float fontSize,
                             const Size& dimensions, TextHAlignment, TextVAlignment) {
    FileUtils* files = FileUtils::getInstance();
    if (!files || !files->isFileExist(fontFilePath)) return false;
    TrueTypeConfig config;
    config.fontFilePath = fontFilePath;
    config.fontSize = fontSize;
    // ON_DEMAND pre-renders no glyphs; each enters the atlas when a text needs it.
    config.glyphs = GlyphSet::ON_DEMAND;
    // A face that cannot be loaded leaves an empty system-font label, which is still a label.
    if (setFontConfig(config)) {
        setDimensions(dimensions.width, dimensions.height);
        setString(text);
    }
    return true;
}

bool Label::initWithFontConfig(const TrueTypeConfig& config, const std::string& text, TextHAlignment,
                               int maxLineWidth) {
    FileUtils* files = FileUtils::getInstance();
    // Unlike initWithFontFile, a face that fails to load makes this fail.
    if (!files || !files->isFileExist(config.fontFilePath) || !setFontConfig(config)) return false;
    // The line width is taken only when no box width was set, and only on change. For example,
    // maxLineWidth 200 with _labelWidth 0 sets _maxLineWidth to 200 and dirties the content.
    if (_labelWidth == 0.0f && float(maxLineWidth) != _maxLineWidth) {
        _maxLineWidth = float(maxLineWidth);
        _contentDirty = true;
    }
    setString(text);
    return true;
}

// Letters are unbound from the batches before the batches and children go. After that the atlas
// reference is given back and the label's own listeners leave the dispatcher.
Label::~Label() {
    _horizontalKernings.reset();
    clearBatchNodes();
    Node::removeAllChildren(true);
    _letters.clear();
    _underlineNode = nullptr;
    _reusedLetter = nullptr;
    dropFontAtlas();
    for (EventListenerCustom* listener : {_purgeTextureListener.get(), _resetTextureListener.get()})
        if (listener) _eventDispatcher->removeEventListener(listener);
    releaseTextSprites();
}

// Releases sprites, batches, children and letters before giving the atlas back. Forgetting
// _purgedAtlas makes a later reset event for it do nothing.
void Label::reset() {
    releaseTextSprites();
    clearBatchNodes();
    Node::removeAllChildren(true);
    _letters.clear();
    _underlineNode = nullptr;
    _reusedLetter = nullptr;
    _lettersInfo.clear();
    dropFontAtlas();
    _purgedAtlas = nullptr;

    _currentLabelType = LabelFontKind::SYSTEM_FONT;
    _currLabelEffect = LabelEffect::NORMAL;
    _contentDirty = false;
    _numberOfLines = 0;
    _lengthOfString = 0;
    _utf8Text.clear();
    _utf32Text.clear();
    _fontConfig = TrueTypeConfig();
    _customGlyphs.clear();
    _outlineSize = 0.0f;
    _systemFontDirty = false;
    _systemFont = "Helvetica";
    _systemFontSize = 12.0f;

    _horizontalKernings.reset();
    _kerningCount = 0;
    _additionalKerning = 0.0f;
    _lineSpacing = 0.0f;
    _maxLineWidth = 0.0f;
    _labelDimensions = Size::ZERO;
    _labelWidth = 0.0f;
    _labelHeight = 0.0f;
    _lineBreakWithoutSpaces = false;
    _hAlignment = TextHAlignment::LEFT;
    _vAlignment = TextVAlignment::TOP;
    _linesWidth.clear();
    _linesOffsetX.clear();
    _textDesiredHeight = 0.0f;
    _letterOffsetY = 0.0f;

    _effectColorF = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    _textColor = Color4B(255, 255, 255, 255);
    _textColorF = Color4F(1.0f, 1.0f, 1.0f, 1.0f);
    setColor(Color3B::WHITE);
    _shadowEnabled = false;
    _shadowDirty = false;
    _uniformEffectColor = -1;
    _uniformTextColor = -1;
    _useDistanceField = false;
    _useA8Shader = false;
    _blendFunc = BlendFunc{1, 0x303};
    _blendFuncDirty = false;
    _isOpacityModifyRGB = false;
    _insideBounds = true;
    _enableWrap = true;
    _bmFontPath.clear();
    _bmImageOffset = Vec2::ZERO;
    _bmFontSize = -1.0f;
    _bmfontScale = 1.0f;
    _overflow = LabelOverflow::NONE;
    _originalFontSize = 0.0f;
    _boldEnabled = false;
    _strikethroughEnabled = false;
    setAxisRotationX(0.0f);
}

// ---- fonts ----

bool Label::setFontConfig(const TrueTypeConfig& config) {
    // The requested size becomes the size restoreFontSize returns to; applyFontConfig alone, as
    // used by the shrink path, leaves it unchanged.
    _originalFontSize = config.fontSize;
    return applyFontConfig(config);
}

// Fetches the pooled atlas, switches to TRUE_TYPE and hands the atlas to setFontAtlas. It then
// stores the config with the label's own glyph string and picks the effect and program. Finally it
// re-applies the config's style flags.
bool Label::applyFontConfig(const TrueTypeConfig& requested) {
    // The request may be the label's own config, which a failure resets: work on a copy.
    TrueTypeConfig config = requested;
    FontAtlas* atlas = FontAtlasPool::getTrueTypeAtlas(config);
    if (!atlas) {
        reset();
        return false;
    }
    _currentLabelType = LabelFontKind::TRUE_TYPE;
    // setFontAtlas takes over the reference the pool returned; the A8 program is used for
    // TrueType.
    setFontAtlas(atlas, config.distanceFieldEnabled, true);

    // The request may point into the label's own copy: copy before replacing it.
    std::string customGlyphs = config.customGlyphs ? config.customGlyphs : "";
    _customGlyphs.swap(customGlyphs);
    // A null glyph list stays null, so an absent list is never turned into an empty string.
    if (config.customGlyphs) config.customGlyphs = _customGlyphs.c_str();
    _fontConfig = config;
    // An outline excludes the distance field and the A8 program and selects the outline effect;
    // any other config goes back to the normal effect.
    if (_fontConfig.outlineSize > 0) {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = LabelEffect::OUTLINE;
    } else {
        _currLabelEffect = LabelEffect::NORMAL;
    }
    updateShaderProgram();
    // The style flags are applied after the program is chosen.
    if (_fontConfig.italics) enableItalics();
    if (_fontConfig.bold) enableBold();
    if (_fontConfig.underline) enableUnderline();
    if (_fontConfig.strikethrough) enableStrikethrough();
    return true;
}

// The pooled atlas must carry a FontFNT; otherwise its reference goes back to the pool and the
// label is reset.
bool Label::setBitmapFontFile(const std::string& fntFilePath, const Vec2& imageOffset, float fontSize) {
    FontAtlas* atlas = FontAtlasPool::getBitmapFontAtlas(fntFilePath, imageOffset);
    const auto* font = atlas ? dynamic_cast<const FontFNT*>(atlas->getFont()) : nullptr;
    if (!font) {
        if (atlas) FontAtlasPool::releaseAtlas(atlas);
        reset();
        return false;
    }
    const float previousSize = _bmFontSize;
    // A near-zero size takes the design size over the content scale (design 32 at factor 2 gives
    // 16). A positive size is used as given. A negative size keeps the previous one.
    if (std::abs(fontSize) < kEpsilon) {
        _bmFontSize = float(font->getDesignFontSize()) / contentScaleFactor();
    } else if (fontSize > 0.0f) {
        _bmFontSize = fontSize;
    }
    // The same font at another size keeps its atlas, but not its layout.
    if (_bmFontSize != previousSize) _contentDirty = true;
    _bmFontPath = fntFilePath;
    _bmImageOffset = imageOffset;
    _currentLabelType = LabelFontKind::BITMAP_FONT;
    // A bitmap font uses neither distance field nor the A8 program; setFontAtlas also selects the
    // normal effect and program for it.
    setFontAtlas(atlas, false, false);
    return true;
}

bool Label::setCharMapAtlas(FontAtlas* atlas) {
    if (!atlas) {
        reset();
        return false;
    }
    _currentLabelType = LabelFontKind::CHAR_MAP;
    setFontAtlas(atlas, false, false);
    return true;
}

bool Label::setCharMapFromFile(const std::string& imageFile, int itemWidth, int itemHeight, int startChar) {
    return setCharMapAtlas(FontAtlasPool::getCharMapAtlasFromFile(imageFile, itemWidth, itemHeight, startChar));
}

bool Label::setCharMapFromTexture(Texture2D* texture, int itemWidth, int itemHeight, int startChar) {
    return setCharMapAtlas(FontAtlasPool::getCharMapAtlasFromTexture(texture, itemWidth, itemHeight, startChar));
}

bool Label::setCharMapFromPlist(const std::string& plistFile) {
    return setCharMapAtlas(FontAtlasPool::getCharMapAtlasFromPlist(plistFile));
}

void Label::setFontAtlas(FontAtlas* atlas, bool distanceField, bool useA8Shader) {
    // Any atlas clears the pending system-font switch, so updateContent will not drop this atlas
    // again.
    if (atlas) _systemFontDirty = false;
    if (atlas && atlas == _fontAtlas) {
        // The caller handed over one more reference on the atlas the label already holds.
        if (!FontAtlasPool::releaseAtlas(atlas)) atlas->release();
        return;
    }
    // Both null: nothing to change.
    if (atlas == _fontAtlas) return;
    // The old batches draw the old atlas's pages, so they are cleared before that atlas is given
    // back.
    if (_fontAtlas) {
        clearBatchNodes();
        dropFontAtlas();
    }
    _fontAtlas = atlas;
    // One reused sprite serves the whole lifetime. Its top-left anchor makes the positions used in
    // updateQuads the letters' top-left corners.
    if (!_reusedLetter) {
        _reusedLetter.reset(Sprite::create());
        if (_reusedLetter) {
            _reusedLetter->setColorPremultipliedByOpacity(_isOpacityModifyRGB);
            _reusedLetter->setAnchorPoint(Vec2(0.0f, 1.0f));
        }
    }
    if (_fontAtlas) {
        // The atlas line height replaces any value set through setLineHeight.
        _lineHeight = _fontAtlas->getLineHeight();
        _contentDirty = true;
    }
    _useDistanceField = distanceField;
    _useA8Shader = useA8Shader;
    // A TrueType label has its effect and program chosen by applyFontConfig after this call
    // instead.
    if (_currentLabelType != LabelFontKind::TRUE_TYPE) {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

void Label::dropFontAtlas() {
    if (!_fontAtlas) return;
    // The field is cleared before the release, which may destroy the atlas, so the label never
    // holds a dangling pointer.
    FontAtlas* atlas = _fontAtlas;
    _fontAtlas = nullptr;
    // The pool disowns the atlases it purged (and any it never made), but the label's reference
    // is still the label's to give up.
    if (!FontAtlasPool::releaseAtlas(atlas)) atlas->release();
}

void Label::clearBatchNodes() {
    // Handed-out letters and the reused letter point into the batches' quads: unbind them before
    // the batches can go.
    for (auto& entry : _letters) entry.second->setTextureAtlas(nullptr);
    if (_reusedLetter) _reusedLetter->setBatchNode(nullptr);
    _batchNodes.clear();
}

void Label::setSystemFontName(const std::string& name) {
    if (name == _systemFont) return;
    _systemFont = name;
    // A new name switches the label to a system font; the next updateContent drops any atlas.
    _currentLabelType = LabelFontKind::SYSTEM_FONT;
    _systemFontDirty = true;
}

void Label::setSystemFontSize(float size) {
    if (size == _systemFontSize) return;
    _systemFontSize = size;
    _originalFontSize = size;
    _currentLabelType = LabelFontKind::SYSTEM_FONT;
    _systemFontDirty = true;
}

// ---- atlas purges ----

void Label::onAtlasPurged(const void* atlas) {
    // Reacts only to a purge of this label's own TrueType atlas, matched by address. The letters
    // lose their texture and the batches go before the reference is given back.
    if (_currentLabelType != LabelFontKind::TRUE_TYPE || !_fontAtlas || atlas != _fontAtlas) return;
    for (auto& entry : _letters) entry.second->setTexture(nullptr);
    clearBatchNodes();
    // Giving the atlas back may destroy it; only its address is kept, to recognise the reset.
    _purgedAtlas = _fontAtlas;
    dropFontAtlas();
}

void Label::onAtlasReset(const void* atlas) {
    // Matches the address remembered at the purge and clears it, so one reset rebuilds only once.
    if (_currentLabelType != LabelFontKind::TRUE_TYPE || !_purgedAtlas || atlas != _purgedAtlas) return;
    _purgedAtlas = nullptr;
    // applyFontConfig copies the config before using it, because a failure resets _fontConfig; in
    // that case the label is left as an empty system-font label.
    if (!applyFontConfig(_fontConfig)) return;
    // Rebuilds the content, and with it every letter handed out; the walk may drop letters.
    std::vector<int> handedOut;
    handedOut.reserve(_letters.size());
    // The keys are copied first because the map may change during the walk; an index that has gone
    // away just yields null from getLetter.
    for (const auto& entry : _letters) handedOut.push_back(entry.first);
    for (int index : handedOut) getLetter(index);
}

// ---- text and box ----

void Label::setString(const std::string& text) {
    // Identical text causes no relayout.
    if (text == _utf8Text) return;
    _utf8Text = text;
    _contentDirty = true;
    // Invalid UTF-8 leaves the previous characters in place.
    StringUtils::utf8ToUtf32(_utf8Text, _utf32Text);
}

void Label::setDimensions(float width, float height) {
    // In RESIZE_HEIGHT the height is forced to 0, so the box height follows the text.
    if (_overflow == LabelOverflow::RESIZE_HEIGHT) height = 0.0f;
    if (height == _labelHeight && width == _labelWidth) return;
    _labelWidth = width;
    _labelHeight = height;
    _labelDimensions = Size(width, height);
    // The box width is also the wrapping width.
    _maxLineWidth = width;
    _contentDirty = true;
    // Under SHRINK, a new box starts again from the original font size.
    if (_overflow == LabelOverflow::SHRINK && _originalFontSize > 0.0f) restoreFontSize();
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment == _hAlignment && vAlignment == _vAlignment) return;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    _contentDirty = true;
}

void Label::setOverflowMode(LabelOverflow overflow) {
    if (overflow == _overflow) return;
    // A character map cannot shrink, so SHRINK is ignored for it.
    if (_currentLabelType == LabelFontKind::CHAR_MAP && overflow == LabelOverflow::SHRINK) return;
    if (overflow == LabelOverflow::RESIZE_HEIGHT) {
        // Zeroes the box height before the mode changes.
        setDimensions(_labelDimensions.width, 0.0f);
        if (!_enableWrap && _overflow != LabelOverflow::RESIZE_HEIGHT) {
            _enableWrap = true;
            rescaleToConfiguredFontSize();
            _contentDirty = true;
        }
    }
    _overflow = overflow;
    // Any mode change restores the configured size if the font has been shrunk by at least one
    // point.
    rescaleToConfiguredFontSize();
    _contentDirty = true;
}

void Label::setLineHeight(float height) {
    if (height == _lineHeight) return;
    _lineHeight = height;
    _contentDirty = true;
}

void Label::setBlendFunc(const BlendFunc& blendFunc) {
    _blendFunc = blendFunc;
    // The flag makes later pages keep this blend in alignText; existing system-font sprites take
    // it at once.
    _blendFuncDirty = true;
    if (!_textSprite) return;
    _textSprite->setBlendFunc(blendFunc);
    if (_shadowSprite) _shadowSprite->setBlendFunc(blendFunc);
}

// ---- font size ----

float Label::getRenderingFontSize() const {
    switch (_currentLabelType) {
        case LabelFontKind::TRUE_TYPE:
            return _fontConfig.fontSize;
        case LabelFontKind::SYSTEM_FONT:
            return _systemFontSize;
        case LabelFontKind::BITMAP_FONT:
            return _bmFontSize;
        case LabelFontKind::CHAR_MAP:
            // While a text sprite exists this is 0; otherwise it is the line height scaled by the
            // bitmap scale.
            return _textSprite ? 0.0f : _lineHeight * _bmfontScale;
    }
    return 0.0f;
}

void Label::restoreFontSize() {
    switch (_currentLabelType) {
        case LabelFontKind::SYSTEM_FONT:
            setSystemFontSize(_originalFontSize);
            break;
        case LabelFontKind::TRUE_TYPE: {
            TrueTypeConfig config = _fontConfig;
            config.fontSize = _originalFontSize;
            // Uses applyFontConfig, not setFontConfig, so the restore size itself stays untouched.
            applyFontConfig(config);
            break;
        }
        case LabelFontKind::BITMAP_FONT:
            // At its own image offset: the cells of another offset are other glyphs.
            setBitmapFontFile(_bmFontPath, _bmImageOffset, _originalFontSize);
            _contentDirty = true;
            break;
        case LabelFontKind::CHAR_MAP:
            break;
    }
}

void Label::rescaleToConfiguredFontSize() {
    // Acts only when the gap is at least one point. With original 20, rendering 19.5 is left
    // alone, while 18 is scaled back to 20.
    if (_originalFontSize - getRenderingFontSize() >= 1.0f) scaleFontSizeDown(_originalFontSize);
}

// Sets the rendering size for the current font kind and then runs updateContent at once. The
// near-zero bitmap case returns before that.
void Label::scaleFontSizeDown(float size) {
    switch (_currentLabelType) {
        case LabelFontKind::SYSTEM_FONT:
            setSystemFontSize(size);
            break;
        case LabelFontKind::TRUE_TYPE: {
            TrueTypeConfig config = _fontConfig;
            config.fontSize = size;
            applyFontConfig(config);
            break;
        }
        case LabelFontKind::BITMAP_FONT:
            if (std::abs(size) < kEpsilon) {
                // Shrunk to nothing: the smallest size stands in, and no layout is run.
                setBitmapFontFile(_bmFontPath, _bmImageOffset, 0.1f);
                _contentDirty = true;
                return;
            }
            setBitmapFontFile(_bmFontPath, _bmImageOffset, size);
            _contentDirty = true;
            break;
        case LabelFontKind::CHAR_MAP:
            break;
    }
    updateContent();
}

// ---- content ----

void Label::updateContent() {
    // A pending system-font switch drops the atlas first, so the system-font branch below is
    // taken.
    if (_systemFontDirty) {
        if (_fontAtlas) {
            clearBatchNodes();
            dropFontAtlas();
        }
        _systemFontDirty = false;
    }
    // Old system-font sprites are released on every rebuild and recreated only in the system-font
    // branch.
    releaseTextSprites();
    bool finished = true;
    if (_fontAtlas) {
        StringUtils::utf8ToUtf32(_utf8Text, _utf32Text);
        // alignText uses both the decoded text and its kernings, so they are computed first.
        computeKernings();
        finished = alignText();
    } else if (_currentLabelType == LabelFontKind::SYSTEM_FONT) {
        // The whole text is rendered by the platform into one texture. (An atlas label whose atlas
        // was just purged waits for it to come back instead.)
        const SystemFontDefinition definition = makeSystemFontDefinition();
        createTextSprite(definition);
        if (_shadowEnabled) createShadowSprite(definition);
    }
    if (_underlineNode) updateUnderline();
    // When alignText asks for a smaller font first, the content stays dirty so the next update
    // lays it out again.
    if (finished) _contentDirty = false;
}

void Label::computeKernings() {
    // The old array is dropped first. The count is set only when the font returns an array, so it
    // is 0 whenever none exists.
    _horizontalKernings.reset();
    _kerningCount = 0;
    Font* font = _fontAtlas ? _fontAtlas->getFont() : nullptr;
    if (!font) return;
    int count = 0;
    _horizontalKernings = font->getKerningArray(_utf32Text, count);
    if (_horizontalKernings) _kerningCount = count;
}

bool Label::alignText() {
    if (!_fontAtlas || _utf32Text.empty()) {
        setContentSize(Size::ZERO);
        // Nothing may stay of an earlier text: no letters, no quads, no letters handed out.
        _lengthOfString = 0;
        _numberOfLines = 0;
        _linesWidth.clear();
        _linesOffsetX.clear();
        for (SpriteBatchNode* batch : _batchNodes) batch->getTextureAtlas()->removeAllQuads();
        // With _lengthOfString at 0, this removes every handed-out letter.
        if (_fontAtlas) updateLetterSprites();
        return true;
    }

    // Missing glyphs are rendered into the atlas first; this can add pages, so the page count is
    // read afterwards.
    _fontAtlas->prepareLetterDefinitions(_utf32Text);
    const std::size_t pages = _fontAtlas->getTextures().size();
    // Batches are only ever added, after the existing ones: a text needing a third page adds the
    // batch at index 2.
    for (std::size_t index = _batchNodes.size(); index < pages; ++index) {
        Texture2D* page = _fontAtlas->getTexture(int(index));
        SpriteBatchNode* batch = page ? SpriteBatchNode::createWithTexture(page) : nullptr;
        // Batch i draws page i: a page without its batch leaves the later ones without theirs.
        if (!batch) break;
        // The opacity mode follows the alpha of the newest page.
        _isOpacityModifyRGB = page->hasPremultipliedAlpha();
        // A blend the user chose outlives the page's default.
        if (!_blendFuncDirty) _blendFunc = batch->getBlendFunc();
        batch->setAnchorPoint(Vec2(0.0f, 1.0f));
        batch->setPosition(Vec2::ZERO);
        _batchNodes.pushBack(batch);
    }
    // Without a batch or the reused sprite nothing can be written; returning true stops the
    // content from being retried on every update.
    if (_batchNodes.empty() || !_reusedLetter) return true;
    // Only with a single page is every letter sure to land in batch 0, so only then is room
    // reserved for every character.
    if (_batchNodes.size() == 1) _batchNodes.at(0)->reserveCapacity(std::int64_t(_utf32Text.size()));
    // The reused sprite must be bound to a batch to build quads; each quad is still appended to
    // the batch of its own page.
    _reusedLetter->setBatchNode(_batchNodes.at(0));

    _lengthOfString = 0;
    _textDesiredHeight = 0.0f;
    _linesWidth.clear();
    wrapText();
    computeAlignmentOffsets();

    // Vertical overflow is tested before any quad is written; the test is passed as a
    // member-function pointer.
    if (_overflow == LabelOverflow::SHRINK && getRenderingFontSize() > 0.0f && isVerticalClamp())
        shrinkToContentSize(&Label::isVerticalClamp);

    // updateQuads fails only under SHRINK, when the box is wider than a clamped letter. The font
    // then shrinks to fit horizontally, and false keeps the content dirty.
    if (!updateQuads()) {
        if (_overflow == LabelOverflow::SHRINK) shrinkToContentSize(&Label::isHorizontalClamp);
        return false;
    }
    updateLetterSprites();
    updateColor();
    return true;
}

// Every batch is rewritten from scratch. Each valid letter on an existing page is clipped to the
// box vertically, hidden when clamped horizontally, and appended to its page's batch.
bool Label::updateQuads() {
    for (SpriteBatchNode* batch : _batchNodes) batch->getTextureAtlas()->removeAllQuads();
    const auto pages = int(_batchNodes.size());
    LetterDefinition letterDef;
    for (int i = 0; i < _lengthOfString; ++i) {
        LabelLetterInfo& info = _lettersInfo[std::size_t(i)];
        if (!info.valid || !_fontAtlas->getLetterDefinition(info.utf32Char, letterDef)) continue;
        if (letterDef.textureId < 0 || letterDef.textureId >= pages) continue;

        _reusedRect = Rect(letterDef.U, letterDef.V, letterDef.width, letterDef.height);
        float py = info.positionY + _letterOffsetY;
        // Clipping applies only with a fixed box height. A letter 10 points above _tailoringTopY
        // loses 10 rows: rect y +10, height -10, placed at the top. A letter reaching below
        // _tailoringBottomY keeps only the part above it, or nothing if it starts below.
        if (_labelHeight > 0.0f) {
            if (py > _tailoringTopY) {
                const float clipped = py - _tailoringTopY;
                _reusedRect.origin.y += clipped;
                _reusedRect.size.height -= clipped;
                py = _tailoringTopY;
            }
            if (py - letterDef.height * _bmfontScale < _tailoringBottomY)
                _reusedRect.size.height = py < _tailoringBottomY ? 0.0f : py - _tailoringBottomY;
        }

        const float lineOffsetX = _linesOffsetX[std::size_t(info.lineIndex)];
        if (_labelWidth > 0.0f) {
            // Uses the letter's horizontal centre. It counts as outside only if that centre leaves
            // the content width, and only when wrapping is off or its line is wider than the box.
            const float px = info.positionX + letterDef.width / 2.0f * _bmfontScale + lineOffsetX;
            const float width = _contentSize.width;
            const bool clamped =
                (px > width || px < 0.0f) && (!_enableWrap || _linesWidth[std::size_t(info.lineIndex)] > width);
            if (clamped) {
                if (_overflow == LabelOverflow::CLAMP) {
                    _reusedRect.size.width = 0.0f;
                } else if (_overflow == LabelOverflow::SHRINK) {
                    // A box wider than this letter means the font can shrink, so the method stops
                    // with failure; otherwise the letter is hidden.
                    if (width > letterDef.width) return false;
                    _reusedRect.size.width = 0.0f;
                }
            }
        }

        // A rect clipped to zero in either direction gets no quad.
        if (_reusedRect.size.height > 0.0f && _reusedRect.size.width > 0.0f) {
            _reusedLetter->setTextureRect(_reusedRect, false, _reusedRect.size);
            _reusedLetter->setPosition(info.positionX + lineOffsetX, py);
            SpriteBatchNode* batch = _batchNodes.at(std::size_t(letterDef.textureId));
            // The quad goes at the end of its page's batch; getLetter binds the letter's sprite to
            // that index.
            const std::int64_t index = batch->getTextureAtlas()->getTotalQuads();
            info.atlasIndex = int(index);
            updateLetterScale(_reusedLetter);
            batch->appendQuadOfSprite(_reusedLetter, index);
        }
    }
    return true;
}

void Label::updateLetterScale(Sprite* sprite) const {
    // A bitmap font with a positive size scales by _bmfontScale, and a near-zero bitmap size hides
    // the letter with scale 0. Every other case draws at 1.
    if (_currentLabelType == LabelFontKind::BITMAP_FONT && _bmFontSize > 0.0f) {
        sprite->setScale(_bmfontScale);
    } else if (std::abs(_bmFontSize) < kEpsilon) {
        sprite->setScale(0.0f);
    } else {
        sprite->setScale(1.0f);
    }
}

// ---- letters ----

LabelLetter* Label::getLetter(int index) {
    // A system font has no letters. Dirty content is rebuilt first so the index refers to the
    // current text.
    if (_systemFontDirty || _currentLabelType == LabelFontKind::SYSTEM_FONT) return nullptr;
    if (_contentDirty) updateContent();
    if (_textSprite || !_fontAtlas || index < 0 || index >= _lengthOfString) return nullptr;
    const LabelLetterInfo& info = _lettersInfo[std::size_t(index)];
    if (!info.valid) return nullptr;
    auto found = _letters.find(index);
    // A letter already handed out is returned unchanged.
    if (found != _letters.end()) return found->second;

    LetterDefinition letterDef;
    if (!_fontAtlas->getLetterDefinition(info.utf32Char, letterDef)) return nullptr;
    LabelLetter* letter = nullptr;
    // A glyph without area, such as a space, gets an untextured letter that is still kept and
    // returned.
    if (letterDef.width <= 0.0f || letterDef.height <= 0.0f) {
        letter = LabelLetter::create();
    } else {
        if (letterDef.textureId < 0 || letterDef.textureId >= int(_batchNodes.size())) return nullptr;
        SpriteBatchNode* batch = _batchNodes.at(std::size_t(letterDef.textureId));
        letter = LabelLetter::createWithTexture(batch->getTexture(),
                                                Rect(letterDef.U, letterDef.V, letterDef.width, letterDef.height));
        if (letter) {
            // A letter cut off by the box has no quad to mirror.
            letter->setTextureAtlas(info.atlasIndex >= 0 ? batch->getTextureAtlas() : nullptr);
            letter->setAtlasIndex(info.atlasIndex);
            // Placed at the centre of the letter's quad: the left edge plus half the width, the
            // top edge minus half the height.
            letter->setPosition(info.positionX + letterDef.width / 2.0f + _linesOffsetX[std::size_t(info.lineIndex)],
                                info.positionY - letterDef.height / 2.0f + _letterOffsetY);
            letter->setOpacity(_realOpacity);
        }
    }
    if (!letter) return nullptr;
    // As a child the letter is drawn and released with the label; _letters only indexes it.
    addChild(letter);
    _letters[index] = letter;
    return letter;
}

// Re-syncs each handed-out letter with the new layout. Letters past the text are unbound and
// removed. The rest are rebound to their page and given a new rect, quad index, position and
// scale, or unbound when they have nothing to draw.
void Label::updateLetterSprites() {
    const auto pages = int(_batchNodes.size());
    LetterDefinition letterDef;
    for (auto it = _letters.begin(); it != _letters.end();) {
        const int index = it->first;
        LabelLetter* letter = it->second;
        if (index >= _lengthOfString) {
            // The entry leaves the map before the node removal, which may free the letter; the
            // loop continues from erase's result.
            it = _letters.erase(it);
            letter->setTextureAtlas(nullptr);
            Node::removeChild(letter, true);
            continue;
        }
        ++it;
        const LabelLetterInfo& info = _lettersInfo[std::size_t(index)];
        const bool drawable = info.valid && _fontAtlas->getLetterDefinition(info.utf32Char, letterDef) &&
            letterDef.textureId >= 0 && letterDef.textureId < pages;
        if (drawable) {
            SpriteBatchNode* batch = _batchNodes.at(std::size_t(letterDef.textureId));
            letter->setTextureAtlas(batch->getTextureAtlas());
            letter->setTexture(batch->getTexture());
        }
        // The letter at this index has nothing to draw now (a space, a newline, a missing glyph).
        if (!drawable || letterDef.width <= 0.0f || letterDef.height <= 0.0f) {
            letter->setTextureAtlas(nullptr);
            continue;
        }
        letter->setTextureRect(Rect(letterDef.U, letterDef.V, letterDef.width, letterDef.height), false,
                               Size(letterDef.width, letterDef.height));
        letter->setAtlasIndex(info.atlasIndex);
        // A letter cut off by the box has no quad, so it must not write into the batch.
        if (info.atlasIndex < 0) letter->setTextureAtlas(nullptr);
        letter->setPosition(info.positionX + letterDef.width / 2.0f + _linesOffsetX[std::size_t(info.lineIndex)],
                            info.positionY + _letterOffsetY - letterDef.height / 2.0f);
        updateLetterScale(letter);
    }
}

// ---- node ----

void Label::removeChild(Node* child, bool cleanup) {
    // Kept alive by the children until the removal is done.
    if (child && child == _underlineNode.get()) _underlineNode = nullptr;
    // A removed letter leaves the index, so the next getLetter for that index builds a new one.
    for (auto it = _letters.begin(); it != _letters.end(); ++it) {
        if (it->second != child) continue;
        // A letter kept elsewhere must not write into the batch any more.
        it->second->setTextureAtlas(nullptr);
        _letters.erase(it);
        break;
    }
    Node::removeChild(child, cleanup);
}

void Label::removeAllChildren(bool cleanup) {
    // Every handed-out letter is unbound and forgotten and the underline dropped; the batches
    // themselves stay.
    for (auto& entry : _letters) entry.second->setTextureAtlas(nullptr);
    _letters.clear();
    _underlineNode = nullptr;
    Node::removeAllChildren(cleanup);
}

std::string Label::getDescription() const {
    char head[64];
    std::snprintf(head, sizeof head, "<Label | Tag = %d, Label = >", _tag);
    // The text is appended after the formatted head, not printed into the 64-byte buffer, so a
    // long text is never cut.
    return head + _utf8Text;
}

const Size& Label::getContentSize() const {
    // A const getter that may relayout: the const_cast lets size queries see the current text.
    if (_systemFontDirty || _contentDirty) const_cast<Label*>(this)->updateContent();
    return _contentSize;
}

Rect Label::getBoundingBox() const {
    // Refreshes the content size before the node computes the box from it.
    getContentSize();
    return Node::getBoundingBox();
}

}  // namespace dk
