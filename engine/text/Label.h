#pragma once
// The engine's text node. A label shows a UTF-8 string in a TrueType font, a bitmap font (.fnt) or a
// character map, whose glyphs come from an atlas shared through FontAtlasPool, or in a system font. For an atlas font it lays the letters
// out itself (lines, alignment, clamping, shrinking) and writes one quad per letter into a sprite
// batch per atlas page; the batches are drawn as the label's own content, with the label's program
// and its effects (shadow, outline, glow, bold, italics, underline, strikethrough). A system-font
// label has its whole text rendered by the platform into one texture shown by a sprite, with a
// second sprite for its shadow. Letters are rebuilt only when something that affects them changed,
// at most once per frame. Main thread only.

#include <GLES2/gl2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/base/TextDefinition.h"
#include "engine/core/base/Vector.h"
#include "engine/core/math/BlendFunc.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Mat4.h"
#include "engine/core/math/Rect.h"
#include "engine/core/math/Size.h"
#include "engine/core/math/Vec2.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/commands/QuadCommand.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/scene/Node.h"
#include "engine/scene/sprites/SpriteBatchNode.h"
#include "engine/text/LabelProtocol.h"
#include "engine/text/TrueTypeConfig.h"

namespace dk {

class DrawNode;
class EventListenerCustom;
class FontAtlas;
class GLProgram;
class LabelLetter;
class Sprite;
class Texture2D;

enum class LabelFontKind : int { TRUE_TYPE = 0, BITMAP_FONT = 1, CHAR_MAP = 2, SYSTEM_FONT = 3 };

enum class LabelOverflow : int {
    NONE = 0,
    CLAMP = 1,  // letters outside the box are not drawn
    SHRINK = 2,  // the font size goes down until the text fits the box
    RESIZE_HEIGHT = 3,  // the box height follows the text
};

enum class LabelEffect : int {
    NORMAL = 0,
    OUTLINE = 1,
    SHADOW = 2,
    GLOW = 3,
    ITALICS = 4,
    BOLD = 5,
    UNDERLINE = 6,
    STRIKETHROUGH = 7,
    ALL = 8,
};

// Where one character of the text was placed.
struct LabelLetterInfo {
    char32_t utf32Char = 0;
    // The character has a drawable definition in the atlas.
    bool valid = false;
    // Points, relative to the top of the first line: x of the letter's left edge, y of its top edge.
    float positionX = 0.0f;
    float positionY = 0.0f;
    // The letter's quad in its page's batch; -1 while it has none.
    int atlasIndex = -1;
    int lineIndex = 0;
};

class Label : public Node, public LabelProtocol, public BlendProtocol {
public:
    // Null only when the font file does not exist; a face that cannot be loaded gives an empty
    // system-font label.
    static Label* createWithFontFile(const std::string& text, const std::string& fontFilePath, float fontSize,
                                     const Size& dimensions = Size::ZERO,
                                     TextHAlignment hAlignment = TextHAlignment::LEFT,
                                     TextVAlignment vAlignment = TextVAlignment::TOP);
    // Null when the file does not exist or the font cannot be loaded.
    static Label* createWithFontConfig(const TrueTypeConfig& config, const std::string& text,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);

    // A label in an installed font (a family name such as "sans-serif", or a font file path whose
    // name without extension is looked up); never null but for a failed allocation.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);

    bool initWithFontFile(const std::string& text, const std::string& fontFilePath, float fontSize,
                          const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment);
    bool initWithFontConfig(const TrueTypeConfig& config, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth);

    ~Label() override;

    // --- fonts (false, with the label reset to an empty system-font label, when the font fails) ---
    virtual bool setFontConfig(const TrueTypeConfig& config);
    virtual const TrueTypeConfig& getFontConfig() const { return _fontConfig; }
    // A .fnt bitmap font, its page moved by the image offset (pixels). Font size 0 keeps the size
    // the font was drawn at; a size above 0 scales the letters to it.
    virtual bool setBitmapFontFile(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO,
                                   float fontSize = 0.0f);
    // A character map: cells of itemWidth x itemHeight pixels holding the codes from startChar on,
    // row by row; from an image file, a texture, or a property list naming both.
    virtual bool setCharMapFromFile(const std::string& imageFile, int itemWidth, int itemHeight, int startChar);
    virtual bool setCharMapFromTexture(Texture2D* texture, int itemWidth, int itemHeight, int startChar);
    virtual bool setCharMapFromPlist(const std::string& plistFile);
    virtual void setSystemFontName(const std::string& name);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    virtual void setSystemFontSize(float size);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    virtual void requestSystemFontRefresh() { _systemFontDirty = true; }

    // --- text ---
    // Invalid UTF-8 is stored as given but keeps the previous characters for the layout.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _utf8Text; }

    // --- effects ---
    // The colour the text is drawn in (the node colour tints it further). A system-font label
    // renders it into its texture.
    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    // A copy of the text drawn under it at `offset` points; the blur radius is not used.
    virtual void enableShadow(const Color4B& color = Color4B(0, 0, 0, 255), const Size& offset = Size(2.0f, -2.0f),
                              int blurRadius = 0);
    // A border of `outlineSize` points in `color`; a TrueType label gets an outlined atlas. Size 0
    // changes only the colour of an existing outline.
    virtual void enableOutline(const Color4B& color, int outlineSize = -1);
    // A glow around the letters of a TrueType label (which moves to a distance-field atlas).
    virtual void enableGlow(const Color4B& color);
    // Once: a white shadow 0.9 points to the right and, for atlas fonts, one more point between letters.
    void enableBold();
    // The node leaned 12 degrees about its X axis.
    void enableItalics();
    // Once: a line under each line of text, drawn by a child at local z 100000.
    void enableUnderline();
    // The underline moved up through the middle of each line.
    void enableStrikethrough();
    virtual void disableAllEffects() { disableEffect(LabelEffect::ALL); }
    virtual void disableEffect(LabelEffect effect);

    bool isShadowEnabled() const { return _shadowEnabled; }
    const Size& getShadowOffset() const { return _shadowOffset; }
    const Color4F& getShadowColor() const { return _shadowColor4F; }
    const Color4F& getEffectColor() const { return _effectColorF; }
    float getOutlineSize() const { return _outlineSize; }
    bool isBold() const { return _boldEnabled; }
    bool isStrikethrough() const { return _strikethroughEnabled; }
    float getAdditionalKerning() const { return _additionalKerning; }
    // The child drawing underline or strikethrough, or null.
    DrawNode* getUnderlineNode() const { return _underlineNode.get(); }

    // --- system font ---
    // Takes name, size, alignments, box, fill colour, stroke (as outline) and shadow from the record.
    virtual void setSystemFontDefinition(const SystemFontDefinition& definition);
    // What the label hands to the texture's text rendering now.
    SystemFontDefinition makeSystemFontDefinition() const;
    // The sprites showing a system-font text and its shadow (null until rendered, or for atlas fonts).
    Sprite* getTextSprite() const { return _textSprite.get(); }
    Sprite* getShadowSprite() const { return _shadowSprite.get(); }

    // Rebuilds the letters (or the system-font text) now; run by visit and the getters that need
    // the layout when something changed.
    virtual void updateContent();

    // The sprite of letter `index`, made on first request and kept by the label as a child; it
    // mirrors the letter's quad. Null for a system font, an index past the text, or a letter
    // that cannot be drawn (newline, missing glyph).
    virtual LabelLetter* getLetter(int index);

    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override;

    // Picks the label's program for its font and effect.
    virtual void updateShaderProgram();

    // Takes over the reference the caller holds on `atlas` (one handed out by FontAtlasPool).
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceField = false, bool useA8Shader = false);
    FontAtlas* getFontAtlas() const { return _fontAtlas; }

    // Lays the text out and writes the quads; false when the font size has to go down first.
    virtual bool alignText();

    // --- box and layout ---
    // 0 in a direction: the box follows the text there. The width is also the wrapping width.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _labelDimensions; }
    float getMaxLineWidth() const { return _maxLineWidth; }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    void setOverflowMode(LabelOverflow overflow);
    LabelOverflow getOverflowMode() const { return _overflow; }
    void setLineHeight(float height);
    float getLineHeight() const { return _lineHeight; }

    float getRenderingFontSize() const;
    LabelFontKind getFontKind() const { return _currentLabelType; }
    LabelEffect getLabelEffect() const { return _currLabelEffect; }

    // --- layout results (valid after updateContent) ---
    int getStringLength() const { return _lengthOfString; }
    int getStringNumLines() const { return _numberOfLines; }
    // Entries past getStringLength() are left over from longer texts.
    const std::vector<LabelLetterInfo>& getLettersInfo() const { return _lettersInfo; }
    const std::vector<float>& getLinesWidth() const { return _linesWidth; }
    const std::vector<float>& getLinesOffsetX() const { return _linesOffsetX; }
    float getLetterOffsetY() const { return _letterOffsetY; }
    float getTextHeight() const { return _textDesiredHeight; }
    const Vector<SpriteBatchNode*>& getBatchNodes() const { return _batchNodes; }

    // --- node ---
    std::string getDescription() const override;
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    using Node::removeAllChildren;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren(bool cleanup) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;
    void updateColor() override;
    void setColorPremultipliedByOpacity(bool premultiplied) override;
    bool isColorPremultipliedByOpacity() const override { return _isOpacityModifyRGB; }
    void applyParentColor(const Color3B& parentColor) override;
    void applyParentOpacity(std::uint8_t parentOpacity) override;
    void setCameraMask(std::uint16_t mask, bool applyChildren = true) override;
    void setGlobalZOrder(float z) override;

protected:
    Label(TextHAlignment hAlignment = TextHAlignment::LEFT, TextVAlignment vAlignment = TextVAlignment::TOP);

    // Back to an empty system-font label with every default.
    void reset();

    // --- layout (see LabelLayout.cpp) ---
    using TokenLength = int (Label::*)(const std::u32string& text, int start, int length) const;
    int firstWordLength(const std::u32string& text, int start, int length) const;
    int firstCharLength(const std::u32string& text, int start, int length) const;
    bool wrapLines(TokenLength tokenLength);
    bool wrapByWord() { return wrapLines(&Label::firstWordLength); }
    bool wrapByChar() { return wrapLines(&Label::firstCharLength); }
    // By word with a wrapping width and spaces to break at, otherwise by character.
    void wrapText();
    void computeAlignmentOffsets();
    bool isVerticalClamp() const;
    bool isHorizontalClamp() const;
    using FitTest = bool (Label::*)() const;
    void shrinkToContentSize(FitTest test);
    void updateBitmapFontScale();

    // --- quads and letters ---
    bool updateQuads();
    void updateLetterSprites();
    void updateLetterScale(Sprite* sprite) const;
    void computeKernings();
    void recordLetterInfo(int index, char32_t character, bool valid, float x, float y, int lineIndex);
    void recordPlaceholderInfo(int index, char32_t character);

    // --- font size ---
    bool applyFontConfig(const TrueTypeConfig& config);
    // Takes the atlas of a character map (null: the label is reset).
    bool setCharMapAtlas(FontAtlas* atlas);
    void restoreFontSize();
    void rescaleToConfiguredFontSize();
    void scaleFontSizeDown(float size);

    // --- drawing (see LabelDrawing.cpp) ---
    // The text sprite (with its shadow) or the letters, with the label's model-view.
    void drawSelf(bool visible, Renderer* renderer, std::uint32_t flags);
    // Run by the custom command: the shadow pass, then the outline pass, then the text.
    void drawWithEffects(const Mat4& transform, bool transformUpdated);
    void drawShadowPass(GLProgram* program, const Color4F& color);
    void drawAllBatches();
    void updateLetterTransforms();

    // --- system font and underline (see LabelSystemFont.cpp) ---
    void createTextSprite(const SystemFontDefinition& definition);
    void createShadowSprite(const SystemFontDefinition& definition);
    // Puts the shadow sprite back on the sprite's texture or renders it anew.
    void updateShadowSprite();
    void releaseTextSprites();
    void updateUnderline();
    // Colour and opacity of the label as its sprites and underline take them.
    void applyDisplayedStateToSprite(Sprite* sprite) const;

    // --- atlas ---
    // Gives the label's reference on the atlas back and forgets it.
    void dropFontAtlas();
    // Forgets the batches; letters bound to their atlases are unbound first.
    void clearBatchNodes();
    void onAtlasPurged(const void* atlas);
    void onAtlasReset(const void* atlas);

    // Font.
    LabelFontKind _currentLabelType = LabelFontKind::SYSTEM_FONT;
    FontAtlas* _fontAtlas = nullptr;
    // The atlas this label gave back on a purge, kept only to recognise the reset that follows.
    const void* _purgedAtlas = nullptr;
    TrueTypeConfig _fontConfig;
    // The label's own copy of the config's custom glyphs, which the stored config points at: the
    // font is made again long after the caller's text may be gone.
    std::string _customGlyphs;
    std::string _bmFontPath;
    Vec2 _bmImageOffset;
    float _bmFontSize = -1.0f;
    float _bmfontScale = 1.0f;
    std::string _systemFont;
    float _systemFontSize = 12.0f;
    // The size shrinking returns to.
    float _originalFontSize = 0.0f;
    bool _useDistanceField = false;
    bool _useA8Shader = false;

    // Text.
    std::string _utf8Text;
    std::u32string _utf32Text;
    int _lengthOfString = 0;
    int _numberOfLines = 0;

    // Box and layout.
    float _labelWidth = 0.0f;
    float _labelHeight = 0.0f;
    Size _labelDimensions;
    float _maxLineWidth = 0.0f;
    float _lineHeight = 0.0f;
    float _lineSpacing = 0.0f;
    float _additionalKerning = 0.0f;
    std::unique_ptr<int[]> _horizontalKernings;
    // Entries of the kerning array: the letters of the text it was made for.
    int _kerningCount = 0;
    bool _lineBreakWithoutSpaces = false;
    bool _enableWrap = true;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    LabelOverflow _overflow = LabelOverflow::NONE;
    float _textDesiredHeight = 0.0f;
    std::vector<float> _linesWidth;
    std::vector<float> _linesOffsetX;
    float _letterOffsetY = 0.0f;
    float _tailoringTopY = 0.0f;
    float _tailoringBottomY = 0.0f;

    // Letters.
    std::vector<LabelLetterInfo> _lettersInfo;
    Vector<SpriteBatchNode*> _batchNodes;
    // Writes every quad; never drawn itself.
    RefPtr<Sprite> _reusedLetter;
    Rect _reusedRect;
    // Letters handed out by getLetter, by index; each is also a child.
    std::map<int, LabelLetter*> _letters;

    // Effects.
    LabelEffect _currLabelEffect = LabelEffect::NORMAL;
    Color4F _effectColorF{0.0f, 0.0f, 0.0f, 1.0f};
    Color4B _textColor{255, 255, 255, 255};
    Color4F _textColorF{1.0f, 1.0f, 1.0f, 1.0f};
    // The stroke of a system-font outline, points.
    float _outlineSize = 0.0f;
    bool _shadowEnabled = false;
    bool _shadowDirty = false;
    Size _shadowOffset;
    Color4F _shadowColor4F{0.0f, 0.0f, 0.0f, 1.0f};
    Color3B _shadowColor3B{0, 0, 0};
    std::uint8_t _shadowOpacity = 255;
    Mat4 _shadowTransform;
    bool _boldEnabled = false;
    RefPtr<DrawNode> _underlineNode;
    bool _strikethroughEnabled = false;

    // Drawing.
    BlendFunc _blendFunc{1, 0x303};  // one, one minus source alpha
    // Set by setBlendFunc: the user's choice outlives the defaults of new pages and sprites.
    bool _blendFuncDirty = false;
    bool _isOpacityModifyRGB = false;
    bool _insideBounds = true;
    GLint _uniformEffectColor = -1;
    GLint _uniformEffectType = -1;
    GLint _uniformTextColor = -1;
    QuadCommand _quadCommand;
    CustomCommand _customCommand;
    // What the custom command draws with, captured when it was queued.
    Mat4 _effectsTransform;
    bool _effectsTransformUpdated = false;

    // System font.
    RefPtr<Sprite> _textSprite;
    RefPtr<Sprite> _shadowSprite;

    // Flags.
    bool _contentDirty = false;
    bool _systemFontDirty = false;

    RefPtr<EventListenerCustom> _purgeTextureListener;
    RefPtr<EventListenerCustom> _resetTextureListener;
};

}  // namespace dk
