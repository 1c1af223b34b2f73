// How a label places its letters: lines broken at newlines and, with a wrapping width, at word or
// character boundaries; line widths, text height and content size; the alignment offsets; the two
// fit tests and the shrinking of the font size. The pen moves in pixels of the font, positions are
// stored in points.
#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/base/StringUtils.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/Label.h"
#include "engine/text/fonts/FontFNT.h"

namespace dk {

namespace {

constexpr char32_t kNewline = U'\n';
constexpr char32_t kCarriageReturn = U'\r';
// The letter after it does not move the pen.
constexpr char32_t kNoAdvance = U'\b';

// The director's content scale factor, or 1 when there is no director or the factor is not
// positive, so the divisions by it below never divide by zero.
float contentScaleFactor() {
    Director* director = Director::getInstance();
    const float factor = director ? director->getContentScaleFactor() : 1.0f;
    return factor > 0.0f ? factor : 1.0f;
}

}  // namespace

// Reset to 1 first so every other kind of font lays out unscaled. Example: _bmFontSize 24, factor
// 2, design size 32 gives 24 × 2 / 32 = 1.5.
void Label::updateBitmapFontScale() {
    _bmfontScale = 1.0f;
    if (_currentLabelType != LabelFontKind::BITMAP_FONT || !_fontAtlas) return;
    // A bitmap font scales the size it was drawn at to the size asked for.
    const auto* font = dynamic_cast<const FontFNT*>(_fontAtlas->getFont());
    const int designSize = font ? font->getDesignFontSize() : 0;
    if (designSize != 0) _bmfontScale = _bmFontSize * contentScaleFactor() / float(designSize);
}

void Label::recordLetterInfo(int index, char32_t character, bool valid, float x, float y, int lineIndex) {
    if (std::size_t(index) >= _lettersInfo.size()) _lettersInfo.resize(std::size_t(index) + 1);
    LabelLetterInfo& info = _lettersInfo[std::size_t(index)];
    info.utf32Char = character;
    info.valid = valid;
    info.positionX = x;
    info.positionY = y;
    info.lineIndex = lineIndex;
    // The quad pass gives it a place again; one left from an earlier layout would be another
    // letter's quad.
    info.atlasIndex = -1;
}

// Marks a character with no glyph to place; its position and line index are left as they were.
void Label::recordPlaceholderInfo(int index, char32_t character) {
    if (std::size_t(index) >= _lettersInfo.size()) _lettersInfo.resize(std::size_t(index) + 1);
    LabelLetterInfo& info = _lettersInfo[std::size_t(index)];
    info.utf32Char = character;
    info.valid = false;
    info.atlasIndex = -1;
}

// Every character is a token of its own, so wrapping may break between any two letters.
int Label::firstCharLength(const std::u32string&, int, int) const { return 1; }

// Counts the letters of the word at start, measured from the word's own start; it ends before a
// space, newline, unknown letter, CJK letter or a letter passing _maxLineWidth. Example: "ab cd"
// from 0 gives 2, and so does "ab中".
int Label::firstWordLength(const std::u32string& text, int start, int length) const {
    const char32_t first = text[std::size_t(start)];
    LetterDefinition letterDef;
    if (StringUtils::isCJKUnicode(first) || first == kNewline || StringUtils::isUnicodeSpace(first) ||
        !_fontAtlas->getLetterDefinition(first, letterDef))
        return 1;

    const float scaleFactor = contentScaleFactor();
    int wordLength = 1;
    float x = float(letterDef.xAdvance) * _bmfontScale + _additionalKerning;
    for (int j = start + 1; j < length; ++j) {
        const char32_t c = text[std::size_t(j)];
        if (!_fontAtlas->getLetterDefinition(c, letterDef)) break;
        const float letterX = (x + letterDef.offsetX * _bmfontScale) / scaleFactor;
        if (_maxLineWidth > 0.0f && letterX + letterDef.width * _bmfontScale > _maxLineWidth &&
            !StringUtils::isUnicodeSpace(c))
            break;
        if (c == kNewline || StringUtils::isUnicodeSpace(c)) break;
        x += float(letterDef.xAdvance) * _bmfontScale + _additionalKerning;
        // A CJK character is a word of its own.
        if (StringUtils::isCJKUnicode(c)) break;
        ++wordLength;
    }
    return wordLength;
}

void Label::wrapText() {
    // Word wrapping needs a wrap width and spaces as break points; otherwise text is wrapped by
    // character.
    if (_maxLineWidth > 0.0f && !_lineBreakWithoutSpaces)
        wrapByWord();
    else
        wrapByChar();
}

// Lays out the tokens given by tokenLength in turn. Each token is placed on copies of the line
// state and committed only when it fits; when a letter crosses _maxLineWidth, the line ends and
// the same token is laid out again from the next line's start. Example: width 100, pen at 80, a
// 30-wide word moves to a new line at 0.
bool Label::wrapLines(TokenLength tokenLength) {
    const auto length = int(_utf32Text.size());
    _lengthOfString = length;
    if (_lettersInfo.size() < std::size_t(length)) _lettersInfo.resize(std::size_t(length));
    _linesWidth.clear();

    const float scaleFactor = contentScaleFactor();
    int lineIndex = 0;
    float tokenPenX = 0.0f;
    float penY = 0.0f;
    float lineRight = 0.0f;
    float longestLine = 0.0f;
    float highestY = 0.0f;
    float lowestY = 0.0f;
    // Carries across tokens: a \b clears it so that the next placed letter leaves the pen where it
    // is.
    bool advance = true;
    updateBitmapFontScale();
    // One line down in font pixels; spacing is in points, hence the scale factor. Example: line
    // height 20, scale 1, spacing 4, factor 2 gives 20 + 8 = 28.
    const float lineStep = _lineHeight * _bmfontScale + _lineSpacing * scaleFactor;

    LetterDefinition letterDef;
    for (int i = 0; i < length;) {
        const char32_t first = _utf32Text[std::size_t(i)];
        // A newline closes the line at its width so far and never becomes part of a token.
        if (first == kNewline) {
            _linesWidth.push_back(lineRight);
            lineRight = 0.0f;
            ++lineIndex;
            tokenPenX = 0.0f;
            penY -= lineStep;
            recordPlaceholderInfo(i, first);
            ++i;
            continue;
        }

        const int n = (this->*tokenLength)(_utf32Text, i, length);
        float penX = tokenPenX;
        float tokenRight = lineRight;
        float tokenHighestY = highestY;
        float tokenLowestY = lowestY;
        bool brokeLine = false;
        for (int k = i; k < i + n; ++k) {
            const char32_t c = _utf32Text[std::size_t(k)];
            if (c == kCarriageReturn) {
                recordPlaceholderInfo(k, c);
                continue;
            }
            if (c == kNoAdvance) {
                recordPlaceholderInfo(k, c);
                advance = false;
                continue;
            }
            if (!_fontAtlas->getLetterDefinition(c, letterDef)) {
                recordPlaceholderInfo(k, c);
                continue;
            }

            // Pen and offsets are in font pixels; dividing by the scale factor gives points.
            const float letterX = (penX + letterDef.offsetX * _bmfontScale) / scaleFactor;
            // Never before the first token of a line, so every pass moves on.
            if (_enableWrap && tokenPenX > 0.0f && _maxLineWidth > 0.0f &&
                letterX + letterDef.width * _bmfontScale > _maxLineWidth && !StringUtils::isUnicodeSpace(c) &&
                advance) {
                // Closes the line at its committed width; letters of the breaking token recorded
                // so far are overwritten on the retry.
                _linesWidth.push_back(lineRight);
                lineRight = 0.0f;
                ++lineIndex;
                tokenPenX = 0.0f;
                penY -= lineStep;
                brokeLine = true;
                break;
            }

            // penY falls by lineStep per line; offsetY counts downward from the line top, hence
            // subtracted.
            const float letterY = (penY - letterDef.offsetY * _bmfontScale) / scaleFactor;
            recordLetterInfo(k, c, letterDef.valid, letterX, letterY, lineIndex);
            if (advance) {
                // Entry k + 1 is the kerning between this letter and the next. The array may be
                // older than the text when the layout is run directly after a new string.
                if (_horizontalKernings && k < length - 1 && k + 1 < _kerningCount)
                    penX += float(_horizontalKernings[std::size_t(k) + 1]);
                penX += float(letterDef.xAdvance) * _bmfontScale + _additionalKerning;
                // The line's right edge is the pen after the last letter that advanced, in points.
                tokenRight = penX / scaleFactor;
            }
            advance = true;
            tokenHighestY = std::max(tokenHighestY, letterY);
            tokenLowestY = std::min(tokenLowestY, letterY - letterDef.height * _bmfontScale);
        }
        // i is not advanced, so the token is tried again on the new line.
        if (brokeLine) continue;

        tokenPenX = penX;
        lineRight = tokenRight;
        highestY = std::max(highestY, tokenHighestY);
        lowestY = std::min(lowestY, tokenLowestY);
        longestLine = std::max(longestLine, lineRight);
        i += n;
    }
    _linesWidth.push_back(lineRight);
    // Empty text still counts as one line of width 0.
    _numberOfLines = lineIndex + 1;

    // Example: 3 lines of height 20, scale 1, factor 2, spacing 4 give 3 × 20 / 2 + 2 × 4 = 38
    // points.
    _textDesiredHeight = float(_numberOfLines) * _lineHeight * _bmfontScale / scaleFactor;
    if (_numberOfLines > 1) _textDesiredHeight += float(_numberOfLines - 1) * _lineSpacing;

    Size contentSize(_labelWidth, _labelHeight);
    // A width or height of 0 or less fits the text; a set one is kept even when the text is
    // larger.
    if (_labelWidth <= 0.0f) contentSize.width = longestLine;
    if (_labelHeight <= 0.0f) contentSize.height = _textDesiredHeight;
    setContentSize(contentSize);

    // Letters above the first line's top raise the top bound by that much; letters below the text
    // height make the bottom bound their negative overshoot, otherwise it is 0.
    _tailoringTopY = highestY > 0.0f ? contentSize.height + highestY : contentSize.height;
    _tailoringBottomY = lowestY < -_textDesiredHeight ? _textDesiredHeight + lowestY : 0.0f;
    return true;
}

void Label::computeAlignmentOffsets() {
    _linesOffsetX.clear();
    const float width = _contentSize.width;
    for (float lineWidth : _linesWidth) {
        switch (_hAlignment) {
            case TextHAlignment::LEFT:
                _linesOffsetX.push_back(0.0f);
                break;
            case TextHAlignment::CENTER:
                _linesOffsetX.push_back((width - lineWidth) / 2.0f);
                break;
            case TextHAlignment::RIGHT:
                _linesOffsetX.push_back(width - lineWidth);
                break;
        }
    }
    // _letterOffsetY is the height of the text's top in the box. Example: box 100, text 40 gives
    // TOP 100, CENTER 70, BOTTOM 40.
    switch (_vAlignment) {
        case TextVAlignment::TOP:
            _letterOffsetY = _contentSize.height;
            break;
        case TextVAlignment::CENTER:
            _letterOffsetY = (_contentSize.height + _textDesiredHeight) / 2.0f;
            break;
        case TextVAlignment::BOTTOM:
            _letterOffsetY = _textDesiredHeight;
            break;
    }
}

bool Label::isVerticalClamp() const { return _textDesiredHeight > _contentSize.height; }

// Only a fixed width can clamp. A letter whose centre passes the width counts when wrapping is
// off, or when wrapping still left its line wider than the box, as with one long word.
bool Label::isHorizontalClamp() const {
    if (_labelWidth <= 0.0f) return false;
    LetterDefinition letterDef;
    for (int i = 0; i < _lengthOfString; ++i) {
        const LabelLetterInfo& info = _lettersInfo[std::size_t(i)];
        if (!info.valid || !_fontAtlas->getLetterDefinition(info.utf32Char, letterDef)) continue;
        const float px = info.positionX + letterDef.width / 2.0f * _bmfontScale;
        if (px <= _contentSize.width) continue;
        if (!_enableWrap || _linesWidth[std::size_t(info.lineIndex)] > _contentSize.width) return true;
    }
    return false;
}

// Steps the font down 1 point per failing test, laying out again each time, then renders the last
// size. Example: size 20, the test failing twice and then passing gives scaleFontSizeDown(18).
void Label::shrinkToContentSize(FitTest test) {
    const float fontSize = getRenderingFontSize();
    const FontAtlas::LetterDefinitionMap untouched = _fontAtlas->getLetterDefinitions();
    const float lineHeight = _lineHeight;
    int steps = 0;
    bool unchanged = true;
    while ((this->*test)()) {
        ++steps;
        unchanged = false;
        const float trialSize = fontSize - float(steps);
        if (trialSize <= 0.0f) break;
        // A trial only scales the glyphs already rendered; the final size renders them anew.
        const float factor = trialSize / fontSize;
        // Restored before each scaling so every trial scales the original glyphs and factors never
        // compound.
        _fontAtlas->setLetterDefinitions(untouched);
        _fontAtlas->scaleLetterDefinitions(factor);
        _lineHeight = lineHeight * factor;
        wrapText();
        computeAlignmentOffsets();
    }
    _lineHeight = lineHeight;
    _fontAtlas->setLetterDefinitions(untouched);
    if (!unchanged && fontSize - float(steps) >= 0.0f) scaleFontSizeDown(fontSize - float(steps));
}

}  // namespace dk
