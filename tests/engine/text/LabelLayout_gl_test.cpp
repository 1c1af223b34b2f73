// Where a label places its letters, with Russo One and Noto CJK (and the kerned fixture font for
// kerning): newlines, wrapping at words and CJK characters, spaces and characters without a
// glyph, character 8, kerning, content size, the alignment offsets, and the overflow modes. The
// expected positions come from the atlas's own definitions: pen in pixels, positions in points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/text/LabelFixture.h"

namespace dk {
namespace {

using test::LabelTest;
using test::fonts::kNoto;
using test::fonts::kRusso;

std::vector<int> lineIndices(const Label* label) {
    std::vector<int> lines;
    for (int i = 0; i < label->getStringLength(); ++i)
        lines.push_back(label->getLettersInfo()[std::size_t(i)].lineIndex);
    return lines;
}

TEST_F(LabelTest, ANewlineStartsTheNextLineOneStepLower) {
    // At content scale 2 the font renders at twice the pixels and positions are halved back to points.
    struct Case {
        float contentScale;
        float size;
    };
    for (const Case& c : {Case{1.0f, 40.0f}, Case{2.0f, 41.0f}}) {
        SCOPED_TRACE(c.contentScale);
        _director->setContentScaleFactor(c.contentScale);
        Label* label = make("A\nB", c.size);
        ASSERT_NE(label, nullptr);
        const float s = c.contentScale;
        const float lineHeight = label->getLineHeight();
        const LetterDefinition a = def(label, U'A'), b = def(label, U'B');

        EXPECT_EQ(label->getStringLength(), 3);
        EXPECT_EQ(label->getStringNumLines(), 2);
        EXPECT_EQ(info(label, 1).utf32Char, U'\n');
        EXPECT_FALSE(info(label, 1).valid) << "the newline is a placeholder";
        EXPECT_FLOAT_EQ(info(label, 0).positionX, a.offsetX / s);
        EXPECT_FLOAT_EQ(info(label, 0).positionY, -a.offsetY / s);
        EXPECT_EQ(info(label, 2).lineIndex, 1);
        EXPECT_FLOAT_EQ(info(label, 2).positionX, b.offsetX / s) << "B starts the line at pen 0";
        EXPECT_FLOAT_EQ(info(label, 2).positionY, (-lineHeight - b.offsetY) / s);
        ASSERT_EQ(label->getLinesWidth().size(), 2u);
        EXPECT_FLOAT_EQ(label->getLinesWidth()[0], float(a.xAdvance) / s);
        EXPECT_FLOAT_EQ(label->getLinesWidth()[1], float(b.xAdvance) / s);
        EXPECT_FLOAT_EQ(label->getTextHeight(), 2.0f * lineHeight / s);
        EXPECT_EQ(quads(label), 2) << "no quad for the newline";
    }
    _director->setContentScaleFactor(1.0f);
}

TEST_F(LabelTest, AWordWiderThanTheLineStartsOnItsLineAndIsCutWhereItPassesTheWidth) {
    // A word is cut where its next letter would pass the width, but nothing ever breaks before the
    // first letter of a line: the word starts where it is and no line is left empty.
    Label* probe = make("WORD");
    ASSERT_NE(probe, nullptr);
    const LetterDefinition w = def(probe, U'W'), o = def(probe, U'O'), r = def(probe, U'R'), d = def(probe, U'D');
    const int twoLetters = int(std::ceil(float(w.xAdvance) + o.offsetX + o.width));
    ASSERT_GT(float(w.xAdvance + o.xAdvance) + r.offsetX + r.width, float(twoLetters)) << "WOR must not fit";
    ASSERT_LE(float(r.xAdvance) + d.offsetX + d.width, float(twoLetters)) << "RD must fit";

    struct Case {
        int maxLineWidth;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {1, {0, 1, 2, 3}},  // narrower than any letter: one letter a line
        {twoLetters, {0, 0, 1, 1}},
        {1000, {0, 0, 0, 0}},
    };
    const std::u32string word = U"WORD";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxLineWidth);
        Label* label = make("WORD", 40, kRusso, c.maxLineWidth);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(lineIndices(label), c.lines);
        EXPECT_FLOAT_EQ(info(label, 0).positionX, w.offsetX) << "the word stays where it starts";
        for (std::size_t i = 1; i < word.size(); ++i) {
            if (c.lines[i] == c.lines[i - 1]) continue;
            EXPECT_FLOAT_EQ(info(label, int(i)).positionX, def(label, word[i]).offsetX) << "line start " << i;
        }
    }
}

TEST_F(LabelTest, ASpacePastTheWidthDoesNotBreakAndCountsInTheLineWidth) {
    // "HU HU" with the width ending at U's right edge: the space starts beyond it (U keeps a
    // right side bearing), yet only the next word moves down.
    Label* probe = make("HU ");
    ASSERT_NE(probe, nullptr);
    const LetterDefinition h = def(probe, U'H'), u = def(probe, U'U'), space = def(probe, U' ');
    const float rightEdge = float(h.xAdvance) + u.offsetX + u.width;
    ASSERT_EQ(rightEdge, std::floor(rightEdge));
    ASSERT_GT(float(h.xAdvance + u.xAdvance), rightEdge) << "the space must begin past the width";

    Label* label = make("HU HU", 40, kRusso, int(rightEdge));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(lineIndices(label), (std::vector<int>{0, 0, 0, 1, 1}));
    ASSERT_EQ(label->getLinesWidth().size(), 2u);
    EXPECT_FLOAT_EQ(label->getLinesWidth()[0], float(h.xAdvance + u.xAdvance + space.xAdvance));
    EXPECT_FLOAT_EQ(label->getLinesWidth()[0], probe->getLinesWidth()[0]) << "as wide as the line alone";
    EXPECT_TRUE(info(label, 2).valid) << "a space is laid out";
    EXPECT_EQ(info(label, 2).atlasIndex, -1) << "but has no quad";
    EXPECT_EQ(quads(label), 4);
}

TEST_F(LabelTest, ACharacterWithoutGlyphKeepsItsIndexAndDoesNotMoveThePen) {
    Label* label = make("A\u4E16B");  // Russo One has no CJK
    ASSERT_NE(label, nullptr);
    const LetterDefinition a = def(label, U'A'), b = def(label, U'B');
    EXPECT_EQ(label->getStringLength(), 3);
    EXPECT_EQ(info(label, 1).utf32Char, U'\u4E16');
    EXPECT_FALSE(info(label, 1).valid);
    EXPECT_EQ(info(label, 2).utf32Char, U'B');
    EXPECT_FLOAT_EQ(info(label, 2).positionX, float(a.xAdvance) + b.offsetX);
    EXPECT_FLOAT_EQ(label->getLinesWidth()[0], float(a.xAdvance + b.xAdvance));
    EXPECT_EQ(quads(label), 2);
    EXPECT_EQ(label->getLetter(1), nullptr);
}

TEST_F(LabelTest, CharacterEightMakesTheNextLetterShareThePenOfTheOneAfter) {
    Label* label = make("A\bBC");
    ASSERT_NE(label, nullptr);
    const LetterDefinition a = def(label, U'A'), b = def(label, U'B'), c = def(label, U'C');
    EXPECT_FALSE(info(label, 1).valid);
    EXPECT_FLOAT_EQ(info(label, 2).positionX, float(a.xAdvance) + b.offsetX);
    EXPECT_FLOAT_EQ(info(label, 3).positionX, float(a.xAdvance) + c.offsetX) << "B did not move the pen";
    EXPECT_FLOAT_EQ(label->getLinesWidth()[0], float(a.xAdvance + c.xAdvance));
}

TEST_F(LabelTest, KerningGoesBetweenLettersAndNeverAfterTheLast) {
    const std::string dir = test::fonts::fixtureFontDir();
    ASSERT_FALSE(dir.empty());
    const std::string kerned = dir + "/kerned.ttf";
    Label* av = make("AV", 64, kerned);
    Label* va = make("VA", 64, kerned);
    Label* ava = make("AVA", 64, kerned);
    ASSERT_TRUE(av && va && ava);
    const int kern = static_cast<FontFreeType*>(av->getFontAtlas()->getFont())->getKerningForPair(U'A', U'V');
    ASSERT_LT(kern, 0);
    const LetterDefinition a = def(av, U'A'), v = def(av, U'V');

    EXPECT_FLOAT_EQ(info(av, 1).positionX, float(a.xAdvance + kern) + v.offsetX);
    EXPECT_FLOAT_EQ(av->getLinesWidth()[0], float(a.xAdvance + kern + v.xAdvance));
    EXPECT_FLOAT_EQ(info(va, 1).positionX, float(v.xAdvance) + a.offsetX) << "V then A is not a kerned pair";
    EXPECT_FLOAT_EQ(va->getLinesWidth()[0], float(v.xAdvance + a.xAdvance));
    EXPECT_FLOAT_EQ(info(ava, 2).positionX, float(a.xAdvance + kern + v.xAdvance) + a.offsetX);
    EXPECT_FLOAT_EQ(ava->getLinesWidth()[0], float(2 * a.xAdvance + kern + v.xAdvance));

    // Laid out straight after a longer text came, the kerning array is still that of "AV": only
    // the entries it has are read; the next update brings the array of the new text.
    av->setString("AVAVAV");
    EXPECT_TRUE(av->alignText());
    EXPECT_FLOAT_EQ(info(av, 1).positionX, float(a.xAdvance + kern) + v.offsetX);
    EXPECT_FLOAT_EQ(info(av, 3).positionX, float(2 * a.xAdvance + v.xAdvance + kern) + v.offsetX);
    av->updateContent();
    EXPECT_FLOAT_EQ(info(av, 3).positionX, float(2 * a.xAdvance + v.xAdvance + 2 * kern) + v.offsetX);
}

TEST_F(LabelTest, CjkTextBreaksBetweenAnyTwoCharactersInWordMode) {
    Label* probe = make("\u4F60", 40, kNoto);
    ASSERT_NE(probe, nullptr);
    const int advance = def(probe, U'\u4F60').xAdvance;
    ASSERT_GT(advance, 0);
    // Room for two and a half characters.
    Label* cjk = make("\u4F60\u597D\u4E16\u754C\u4F60\u597D", 40, kNoto, advance * 5 / 2);
    ASSERT_NE(cjk, nullptr);
    EXPECT_EQ(lineIndices(cjk), (std::vector<int>{0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(cjk->getStringNumLines(), 3);
    for (int i : {2, 4}) {
        const char32_t c = info(cjk, i).utf32Char;
        EXPECT_FLOAT_EQ(info(cjk, i).positionX, def(cjk, c).offsetX) << "line " << i / 2 << " starts at pen 0";
    }
}

TEST_F(LabelTest, WithoutABoxTheContentIsTheLongestLineByTheTextHeight) {
    Label* label = make("AB\nABCD");
    ASSERT_NE(label, nullptr);
    const std::vector<float>& widths = label->getLinesWidth();
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_GT(widths[1], widths[0]);
    EXPECT_FLOAT_EQ(label->getContentSize().width, widths[1]);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 2.0f * label->getLineHeight());
    EXPECT_FLOAT_EQ(label->getTextHeight(), label->getContentSize().height);
}

TEST_F(LabelTest, AlignmentOffsetsPlaceTheLinesInTheBox) {
    const float w = 400.0f, h = 300.0f;
    struct Case {
        TextHAlignment horizontal;
        TextVAlignment vertical;
    };
    const Case cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP},
        {TextHAlignment::CENTER, TextVAlignment::CENTER},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM},
        {TextHAlignment::CENTER, TextVAlignment::BOTTOM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.horizontal) * 10 + int(c.vertical));
        Label* label = make("AB\nABCD");
        ASSERT_NE(label, nullptr);
        label->setDimensions(w, h);
        label->setAlignment(c.horizontal, c.vertical);
        EXPECT_FLOAT_EQ(label->getContentSize().width, w);
        EXPECT_FLOAT_EQ(label->getContentSize().height, h);
        const float text = label->getTextHeight();
        const std::vector<float>& widths = label->getLinesWidth();
        const std::vector<float>& offsets = label->getLinesOffsetX();
        ASSERT_EQ(offsets.size(), 2u);
        for (std::size_t line = 0; line < 2; ++line) {
            float expected = 0.0f;
            if (c.horizontal == TextHAlignment::CENTER) expected = (w - widths[line]) / 2.0f;
            if (c.horizontal == TextHAlignment::RIGHT) expected = w - widths[line];
            EXPECT_FLOAT_EQ(offsets[line], expected) << "line " << line;
        }
        float expectedY = h;
        if (c.vertical == TextVAlignment::CENTER) expectedY = (h + text) / 2.0f;
        if (c.vertical == TextVAlignment::BOTTOM) expectedY = text;
        EXPECT_FLOAT_EQ(label->getLetterOffsetY(), expectedY);
    }
}

TEST_F(LabelTest, ShrinkKeepsAFittingSizeAndLowersAnotherOnePointAStep) {
    Label* fits = make("SCORE");
    ASSERT_NE(fits, nullptr);
    FontAtlas* before = fits->getFontAtlas();
    const float sWidth = def(fits, U'S').width;
    fits->setOverflowMode(LabelOverflow::SHRINK);
    fits->setDimensions(600.0f, 200.0f);
    fits->getContentSize();
    EXPECT_EQ(fits->getRenderingFontSize(), 40.0f);
    EXPECT_EQ(fits->getFontAtlas(), before);

    // A box as high as one line of size 30: each trial scales the size-40 line height, and the
    // first size whose line fits is kept and rendered anew.
    Label* size30 = make("SCORE", 30);
    ASSERT_NE(size30, nullptr);
    const float boxHeight = size30->getLineHeight();
    const float lineHeight40 = fits->getLineHeight();
    int steps = 1;
    while (lineHeight40 * (40.0f - float(steps)) / 40.0f > boxHeight) ++steps;
    ASSERT_GT(steps, 1);

    Label* shrunk = make("SCORE");
    ASSERT_NE(shrunk, nullptr);
    shrunk->setOverflowMode(LabelOverflow::SHRINK);
    shrunk->setDimensions(600.0f, boxHeight);
    shrunk->getContentSize();
    EXPECT_EQ(shrunk->getRenderingFontSize(), 40.0f - float(steps));
    EXPECT_EQ(shrunk->getFontConfig().fontSize, 40.0f - float(steps));
    EXPECT_LE(shrunk->getTextHeight(), boxHeight);
    EXPECT_EQ(quads(shrunk), 5);
    // The trial layouts gave the atlas of size 40 its own definitions back.
    EXPECT_EQ(def(fits, U'S').width, sWidth);

    // A larger box restores the configured size.
    shrunk->setDimensions(600.0f, 200.0f);
    shrunk->getContentSize();
    EXPECT_EQ(shrunk->getRenderingFontSize(), 40.0f);
}

TEST_F(LabelTest, ClampKeepsALetterOutsideTheBoxInPlaceWithoutAQuad) {
    // A box narrower than half a letter: "WA" puts one letter on each line, both centred past the
    // box's right edge.
    Label* probe = make("WA");
    ASSERT_NE(probe, nullptr);
    const float width = def(probe, U'W').width / 4.0f;

    Label* none = make("WA");
    Label* clamp = make("WA");
    ASSERT_TRUE(none && clamp);
    none->setDimensions(width, 200.0f);
    clamp->setDimensions(width, 200.0f);
    clamp->setOverflowMode(LabelOverflow::CLAMP);
    none->getContentSize();
    clamp->getContentSize();

    EXPECT_EQ(quads(none), 2);
    EXPECT_EQ(quads(clamp), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(info(clamp, i).valid);
        EXPECT_EQ(info(clamp, i).lineIndex, i);
        EXPECT_FLOAT_EQ(info(clamp, i).positionX, info(none, i).positionX);
        EXPECT_FLOAT_EQ(info(clamp, i).positionY, info(none, i).positionY);
        EXPECT_EQ(info(clamp, i).atlasIndex, -1);
    }
    // Its sprite is still handed out, mirroring no quad.
    LabelLetter* letter = clamp->getLetter(0);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->getTextureAtlas(), nullptr);
    EXPECT_EQ(letter->getTexture(), clamp->getFontAtlas()->getTexture(0));
}

TEST_F(LabelTest, ResizeHeightStoresNoHeightAndFollowsTheText) {
    Label* label = make("AB AB AB AB");
    ASSERT_NE(label, nullptr);
    label->setOverflowMode(LabelOverflow::RESIZE_HEIGHT);
    const float width = label->getContentSize().width / 2.0f;
    label->setDimensions(width, 50.0f);
    EXPECT_EQ(label->getDimensions().width, width);
    EXPECT_EQ(label->getDimensions().height, 0.0f);
    const Size content = label->getContentSize();
    EXPECT_GT(label->getStringNumLines(), 1);
    EXPECT_FLOAT_EQ(content.width, width);
    EXPECT_FLOAT_EQ(content.height, float(label->getStringNumLines()) * label->getLineHeight());
    EXPECT_GT(content.height, 50.0f);
}

}  // namespace
}  // namespace dk
