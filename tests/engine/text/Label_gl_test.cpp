// The label node on the offscreen context: creation and fonts that fail, the text and when it is
// laid out again, letters handed out as sprites, atlas purges (directly and through the director's
// reset), the references it holds on its atlas, and what it draws: a few labels in boxes (the
// alignments, a wrapped paragraph, CJK) written as label_layout.png and checked pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Camera.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "tests/engine/text/LabelFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace dk {
namespace {

using test::fontConfig;
using test::LabelTest;
using test::fonts::kNoto;
using test::fonts::kRusso;

// The rectangle of lit (text) pixels inside a region of a frame, GL window coordinates.
struct Ink {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive
    int count = 0;
    bool empty() const { return count == 0; }
};

Ink inkIn(const test::Frame& frame, int x0, int y0, int x1, int y1) {
    Ink ink;
    for (int y = std::max(0, y0); y < std::min(frame.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(frame.width, x1); ++x) {
            const test::RGBA c = frame.at(x, y);
            if (c.r + c.g + c.b < 3 * 128) continue;
            ++ink.count;
            ink.x0 = std::min(ink.x0, x);
            ink.x1 = std::max(ink.x1, x);
            ink.y0 = std::min(ink.y0, y);
            ink.y1 = std::max(ink.y1, y);
        }
    }
    return ink;
}

// Rows of a region holding ink, counted as separate runs (text lines).
int inkLines(const test::Frame& frame, int x0, int y0, int x1, int y1) {
    int lines = 0;
    bool inLine = false;
    for (int y = y1 - 1; y >= y0; --y) {
        const bool lit = !inkIn(frame, x0, y, x1, y + 1).empty();
        if (lit && !inLine) ++lines;
        inLine = lit;
    }
    return lines;
}

class LabelNodeTest : public LabelTest {
protected:
    test::Frame drawScene(Scene* scene) {
        renderThroughCamera(scene, scene->getDefaultCamera());
        return readFrame();
    }
};

TEST_F(LabelNodeTest, CreationAndFontsThatCannotLoad) {
    const std::string dir = test::makeTempDir("label-fonts");
    test::writeFile(dir + "/noise.ttf", std::string(2048, '\x17'));

    EXPECT_EQ(Label::createWithFontFile("A", "fonts/Missing.ttf", 30), nullptr) << "no such file";

    // A file that exists but holds no face: still a label, an empty system-font one.
    Label* noise = Label::createWithFontFile("SCORE", dir + "/noise.ttf", 30);
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->getFontKind(), LabelFontKind::SYSTEM_FONT);
    EXPECT_EQ(noise->getFontAtlas(), nullptr);
    EXPECT_EQ(noise->getString(), "");
    EXPECT_EQ(noise->getSystemFontName(), "Helvetica");
    EXPECT_EQ(noise->getSystemFontSize(), 12.0f);
    EXPECT_EQ(noise->getContentSize().width, 0.0f);
    EXPECT_EQ(noise->getLetter(0), nullptr);

    EXPECT_EQ(Label::createWithFontConfig(fontConfig(dir + "/noise.ttf", 30), "A"), nullptr);
    EXPECT_EQ(Label::createWithFontConfig(fontConfig("fonts/Missing.ttf", 30), "A"), nullptr);

    Label* good =
        Label::createWithFontFile("SCORE", kRusso, 30, Size(300, 80), TextHAlignment::CENTER, TextVAlignment::BOTTOM);
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->getFontKind(), LabelFontKind::TRUE_TYPE);
    EXPECT_EQ(good->getFontConfig().glyphs, GlyphSet::ON_DEMAND);
    EXPECT_EQ(good->getHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(good->getVerticalAlignment(), TextVAlignment::BOTTOM);
    EXPECT_EQ(good->getContentSize().width, 300.0f);
    EXPECT_EQ(good->getAnchorPoint(), Vec2(0.5f, 0.5f));
    good->setTag(7);
    EXPECT_EQ(good->getDescription(), "<Label | Tag = 7, Label = >SCORE");
}

TEST_F(LabelNodeTest, FontConfigStylesAndOutline) {
    TrueTypeConfig italic = fontConfig(kRusso, 30);
    italic.italics = true;
    Label* slanted = Label::createWithFontConfig(italic, "GO");
    ASSERT_NE(slanted, nullptr);
    EXPECT_EQ(slanted->getAxisRotationX(), 12.0f);
    EXPECT_EQ(slanted->getLabelEffect(), LabelEffect::NORMAL);

    TrueTypeConfig outlined = fontConfig(kRusso, 30);
    outlined.outlineSize = 2;
    outlined.distanceFieldEnabled = true;
    Label* label = Label::createWithFontConfig(outlined, "GO");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelEffect(), LabelEffect::OUTLINE);
    EXPECT_FALSE(label->getFontConfig().distanceFieldEnabled) << "an outline is never a distance field";
    EXPECT_EQ(label->getFontAtlas()->getTexture(0)->getPixelFormat(), PixelFormat::AI88);
    EXPECT_EQ(label->getAxisRotationX(), 0.0f);

    // The custom glyphs are the label's own: the font can be made again after the caller's text is gone.
    std::string glyphs = "0123456789:";
    TrueTypeConfig custom = fontConfig(kRusso, 31);
    custom.glyphs = GlyphSet::CUSTOM;
    custom.customGlyphs = glyphs.c_str();
    Label* clock = Label::createWithFontConfig(custom, "12:00");
    ASSERT_NE(clock, nullptr);
    glyphs.assign(glyphs.size(), 'x');
    EXPECT_STREQ(clock->getFontConfig().customGlyphs, "0123456789:");
}

TEST_F(LabelNodeTest, TheSameStringTwiceLaysNothingOutAgain) {
    Label* label = make("AB");
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(quads(label), 2);
    // Emptied behind the label's back: only a new layout would fill the batch again.
    label->getBatchNodes().at(0)->getTextureAtlas()->removeAllQuads();
    label->setString("AB");
    label->getContentSize();
    EXPECT_EQ(quads(label), 0);
    label->setString("AC");
    label->getContentSize();
    EXPECT_EQ(quads(label), 2);

    // Invalid UTF-8 is kept as text, but the letters stay those of the last valid one.
    label->setString("A\xff");
    EXPECT_EQ(label->getString(), "A\xff");
    label->getContentSize();
    EXPECT_EQ(label->getStringLength(), 2);
    EXPECT_EQ(info(label, 1).utf32Char, U'C');
}

TEST_F(LabelNodeTest, AnEmptyStringHasNoSizeNoQuadsAndNoLetters) {
    Label* fresh = make("");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getContentSize().width, 0.0f);
    EXPECT_EQ(fresh->getContentSize().height, 0.0f);
    EXPECT_EQ(quads(fresh), 0);
    EXPECT_EQ(fresh->getLetter(0), nullptr);

    // After a text: nothing of it stays, neither its quads nor the letters handed out.
    Label* emptied = make("AB");
    ASSERT_NE(emptied, nullptr);
    ASSERT_NE(emptied->getLetter(0), nullptr);
    emptied->setString("");
    EXPECT_EQ(emptied->getContentSize().width, 0.0f);
    EXPECT_EQ(emptied->getContentSize().height, 0.0f);
    EXPECT_EQ(quads(emptied), 0);
    EXPECT_EQ(emptied->getLetter(0), nullptr);
    EXPECT_EQ(emptied->getChildCount(), 0u);
}

TEST_F(LabelNodeTest, LettersAreHandedOutOnceAndMirrorTheirQuads) {
    Label* label = make("A B\nC");
    ASSERT_NE(label, nullptr);
    LabelLetter* a = label->getLetter(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(label->getLetter(0), a) << "the same sprite twice";
    EXPECT_EQ(a->getParent(), label);
    EXPECT_FALSE(a->Node::isVisible()) << "never drawn on its own";
    EXPECT_EQ(a->getTexture(), label->getFontAtlas()->getTexture(0));
    EXPECT_EQ(a->getTextureAtlas(), label->getBatchNodes().at(0)->getTextureAtlas());

    LabelLetter* space = label->getLetter(1);
    ASSERT_NE(space, nullptr);
    EXPECT_NE(space->getTexture(), label->getFontAtlas()->getTexture(0)) << "a space shows nothing";
    EXPECT_EQ(space->getTextureRect().size.width, 0.0f);
    EXPECT_EQ(space->getTextureAtlas(), nullptr);
    EXPECT_EQ(label->getLetter(3), nullptr) << "a newline";
    EXPECT_EQ(label->getLetter(5), nullptr);
    EXPECT_EQ(label->getLetter(-1), nullptr);

    // Moving or hiding the letter rewrites its quad in the batch.
    TextureAtlas* atlas = label->getBatchNodes().at(0)->getTextureAtlas();
    const int index = info(label, 0).atlasIndex;
    ASSERT_GE(index, 0);
    const V3F_C4B_T2F_Quad before = atlas->getQuads()[index];
    a->setPosition(a->getPosition() + Vec2(10.0f, 5.0f));
    a->updateTransform();
    const V3F_C4B_T2F_Quad moved = atlas->getQuads()[index];
    EXPECT_FLOAT_EQ(moved.topLeft.position.x, before.topLeft.position.x + 10.0f);
    EXPECT_FLOAT_EQ(moved.bottomRight.position.y, before.bottomRight.position.y + 5.0f);
    EXPECT_FLOAT_EQ(moved.topLeft.texCoord.u, before.topLeft.texCoord.u);
    a->setVisible(false);
    EXPECT_EQ(atlas->getQuads()[index].topLeft.color.a, 0);
    a->setVisible(true);
    EXPECT_EQ(atlas->getQuads()[index].topLeft.color.a, 255);

    // Removing the letter forgets it: the next request makes a new one.
    RefPtr<LabelLetter> kept(a);
    label->removeChild(a, true);
    EXPECT_EQ(a->getTextureAtlas(), nullptr) << "a letter kept elsewhere no longer writes into the batch";
    LabelLetter* again = label->getLetter(0);
    EXPECT_NE(again, a);
}

TEST_F(LabelNodeTest, ALetterKeptAcrossAFontChangeWritesIntoNoFreedBatch) {
    Label* label = make("AB");
    ASSERT_NE(label, nullptr);
    LabelLetter* letter = label->getLetter(1);
    ASSERT_NE(letter, nullptr);
    RefPtr<LabelLetter> kept(letter);
    ASSERT_TRUE(label->setFontConfig(fontConfig(kNoto, 40)));
    // The batches of the old atlas are gone; the letter must not reach into them.
    ASSERT_EQ(letter->getTextureAtlas(), nullptr);
    letter->setOpacity(100);
    letter->setPosition(Vec2(3.0f, 4.0f));
    letter->updateTransform();
    // The next layout binds it to the new font's batch.
    EXPECT_EQ(label->getLetter(1), letter);
    EXPECT_EQ(letter->getTextureAtlas(), label->getBatchNodes().at(0)->getTextureAtlas());
    EXPECT_EQ(letter->getTexture(), label->getFontAtlas()->getTexture(0));
}

TEST_F(LabelNodeTest, ALongSinglePageTextReservesRoomForEveryLetter) {
    std::string text;
    for (int i = 0; i < 300; ++i) text.push_back(char('A' + i % 26));
    Label* label = make(text, 20);
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->getBatchNodes().size(), 1u);
    EXPECT_EQ(label->getBatchNodes().at(0)->getTextureAtlas()->getCapacity(), 300);
    EXPECT_EQ(quads(label), 300);
}

TEST_F(LabelNodeTest, TheLabelHoldsOneReferenceOnItsAtlas) {
    Label* label = make("GO");
    ASSERT_NE(label, nullptr);
    FontAtlas* atlas = label->getFontAtlas();
    const unsigned held = atlas->getReferenceCount();

    // The same font again hands the pool's extra reference straight back.
    ASSERT_TRUE(label->setFontConfig(fontConfig(kRusso, 40)));
    EXPECT_EQ(label->getFontAtlas(), atlas);
    EXPECT_EQ(atlas->getReferenceCount(), held);
    // So does every new box of a shrinking label, which applies its configured size again.
    label->setOverflowMode(LabelOverflow::SHRINK);
    for (float width : {300.0f, 310.0f, 320.0f}) label->setDimensions(width, 100.0f);
    label->getContentSize();
    EXPECT_EQ(label->getFontAtlas(), atlas);
    EXPECT_EQ(atlas->getReferenceCount(), held);

    // Another font gives the old atlas back (the test's own reference goes back to the pool too).
    atlas->retain();
    ASSERT_TRUE(label->setFontConfig(fontConfig(kNoto, 40)));
    EXPECT_EQ(atlas->getReferenceCount(), held);
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(atlas));
}

TEST_F(LabelNodeTest, ALetterHandedOutBeforeAPurgeIsTexturedAgain) {
    Scene* scene = Scene::create();
    ASSERT_NE(scene, nullptr);
    Label* label = make("SCORE", 60);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2(100.0f, 300.0f));
    scene->addChild(label);
    LabelLetter* s = label->getLetter(0);
    ASSERT_NE(s, nullptr);
    scene->onEnter();
    const Ink before = inkIn(drawScene(scene), 0, 0, 1500, 750);
    ASSERT_FALSE(before.empty());

    FontAtlasPool::purgeAll();
    // The label heard the purge of its atlas, fetched a fresh one and rebuilt its letters.
    FontAtlas* atlas = label->getFontAtlas();
    ASSERT_NE(atlas, nullptr);
    ASSERT_FALSE(label->getBatchNodes().empty());
    EXPECT_EQ(label->getLetter(0), s);
    EXPECT_EQ(s->getTexture(), atlas->getTexture(0));
    EXPECT_EQ(s->getTextureAtlas(), label->getBatchNodes().at(0)->getTextureAtlas());
    EXPECT_GT(s->getTextureRect().size.width, 0.0f);

    const Ink after = inkIn(drawScene(scene), 0, 0, 1500, 750);
    EXPECT_EQ(after.x0, before.x0);
    EXPECT_EQ(after.x1, before.x1);
    EXPECT_EQ(after.y0, before.y0);
    EXPECT_EQ(after.y1, before.y1);
    EXPECT_NEAR(after.count, before.count, before.count / 50);
    scene->onExit();
}

TEST_F(LabelNodeTest, ADirectorResetRebuildsTheLabelsThatOutliveIt) {
    auto* scene = Scene::create();
    ASSERT_NE(scene, nullptr);
    Label* score = make("SCORE 12", 40);
    Label* chinese = make("\u4F60\u597D", 40, kNoto);
    ASSERT_TRUE(score && chinese);
    RefPtr<Label> labels[] = {RefPtr<Label>(score), RefPtr<Label>(chinese)};
    RefPtr<LabelLetter> letters[2];
    for (int i = 0; i < 2; ++i) {
        labels[i]->setPosition(Vec2(400.0f + 600.0f * float(i), 375.0f));
        scene->addChild(labels[i]);
        letters[i].reset(labels[i]->getLetter(1));
        ASSERT_NE(letters[i], nullptr);
    }
    _director->runWithScene(scene);
    _director->mainLoop();

    _director->end();
    _director->mainLoop();  // the purge: the scene and the director are gone after it
    _director = nullptr;

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Label* label = labels[i];
        // A fresh atlas (the purged one has neither pages nor definitions) on a working face.
        FontAtlas* atlas = label->getFontAtlas();
        ASSERT_NE(atlas, nullptr);
        ASSERT_NE(atlas->getTexture(0), nullptr);
        EXPECT_FALSE(atlas->getLetterDefinitions().empty());
        EXPECT_GT(static_cast<FontFreeType*>(atlas->getFont())->getAscender(), 0);
        // Its letters were laid out again, and the letter handed out is textured from the new page.
        EXPECT_EQ(quads(label), label == score ? 7 : 2);
        EXPECT_EQ(letters[i]->getTexture(), atlas->getTexture(0));
        EXPECT_EQ(letters[i]->getTextureAtlas(), label->getBatchNodes().at(0)->getTextureAtlas());

        // The label gives the atlas up when it goes, although the pool has forgotten it since.
        RefPtr<FontAtlas> kept(atlas);
        letters[i] = nullptr;
        labels[i] = nullptr;
        AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_EQ(atlas->getReferenceCount(), 1u);
    }

    // A director for the tear-down.
    _director = Director::getInstance();
    _director->setGLView(_view);
}

TEST_F(LabelNodeTest, LabelsInBoxesAsAPlayerSeesThem) {
    Scene* scene = Scene::create();
    ASSERT_NE(scene, nullptr);
    struct Box {
        float x, y, w, h;
    };
    auto addBox = [&](const Box& box, Label* label) {
        ASSERT_NE(label, nullptr);
        LayerColor* back = LayerColor::create(Color4B(40, 40, 70, 255), box.w, box.h);
        back->setPosition(Vec2(box.x, box.y));
        scene->addChild(back);
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(Vec2(box.x, box.y));
        scene->addChild(label);
    };
    const Box left{20, 560, 460, 170}, centre{520, 560, 460, 170}, right{1020, 560, 460, 170};
    addBox(left,
           Label::createWithFontFile("LEFT\nTOP", kRusso, 36, Size(left.w, left.h), TextHAlignment::LEFT,
                                     TextVAlignment::TOP));
    addBox(centre,
           Label::createWithFontFile("CENTER\nMIDDLE", kRusso, 36, Size(centre.w, centre.h), TextHAlignment::CENTER,
                                     TextVAlignment::CENTER));
    addBox(right,
           Label::createWithFontFile("RIGHT\nBOTTOM", kRusso, 36, Size(right.w, right.h), TextHAlignment::RIGHT,
                                     TextVAlignment::BOTTOM));

    const Box paragraph{20, 220, 680, 300};
    Label* wrapped =
        Label::createWithFontFile("A BASKET FROM 6.25 M OR MORE SCORES 75 POINTS, TIMES THE STREAK MULTIPLIER.", kRusso,
                                  30, Size(paragraph.w, paragraph.h), TextHAlignment::CENTER, TextVAlignment::TOP);
    addBox(paragraph, wrapped);

    const Box cjkBox{760, 220, 420, 300};
    Label* cjk = Label::createWithFontFile("\u4F60\u597D\uFF0C\u7BEE\u7403\u6BD4\u8D5B\u5F00\u59CB\u4E86\uFF01", kNoto,
                                           48, Size(cjkBox.w, cjkBox.h), TextHAlignment::LEFT, TextVAlignment::CENTER);
    addBox(cjkBox, cjk);

    const Box clockBox{1220, 220, 260, 300};
    Label* clock = Label::createWithFontFile("12:00", kRusso, 64, Size(clockBox.w, clockBox.h), TextHAlignment::CENTER,
                                             TextVAlignment::CENTER);
    ASSERT_NE(clock, nullptr);
    clock->setColor(Color3B(255, 210, 0));
    addBox(clockBox, clock);

    // Bottom row: a text shrunk until it fits, one whose lines below the box are cut off, and a
    // box whose height follows its text.
    const Box shrinkBox{20, 40, 460, 120};
    Label* shrunk = Label::createWithFontFile("SHRINK TO FIT THIS BOX", kRusso, 60, Size(shrinkBox.w, shrinkBox.h),
                                              TextHAlignment::CENTER, TextVAlignment::CENTER);
    ASSERT_NE(shrunk, nullptr);
    shrunk->setOverflowMode(LabelOverflow::SHRINK);
    addBox(shrinkBox, shrunk);

    const Box cutBox{520, 40, 460, 120};
    Label* cut = Label::createWithFontFile("LINES BELOW THE BOX ARE CUT OFF AT ITS EDGE", kRusso, 40,
                                           Size(cutBox.w, cutBox.h), TextHAlignment::LEFT, TextVAlignment::TOP);
    addBox(cutBox, cut);

    Label* grown = Label::createWithFontFile("THIS BOX GROWS WITH ITS TEXT", kRusso, 36, Size::ZERO,
                                             TextHAlignment::RIGHT, TextVAlignment::TOP);
    ASSERT_NE(grown, nullptr);
    grown->setOverflowMode(LabelOverflow::RESIZE_HEIGHT);
    grown->setDimensions(300.0f, 40.0f);
    const Box grownBox{1180, 180 - grown->getContentSize().height, 300, grown->getContentSize().height};
    addBox(grownBox, grown);

    scene->onEnter();
    const test::Frame frame = drawScene(scene);
    EXPECT_TRUE(frame.writePng("label_layout.png"));

    auto inkOf = [&](const Box& b, int margin = 0) {
        return inkIn(frame, int(b.x) - margin, int(b.y) - margin, int(b.x + b.w) + margin, int(b.y + b.h) + margin);
    };
    // Nothing is drawn outside the boxes, but for glyphs reaching a pixel or two past their pen.
    const Ink all = inkIn(frame, 0, 0, 1500, 750);
    int inside = 0;
    for (const Box& b : {left, centre, right, paragraph, cjkBox, clockBox, shrinkBox, cutBox, grownBox})
        inside += inkOf(b, 3).count;
    EXPECT_EQ(all.count, inside);

    const Ink l = inkOf(left), c = inkOf(centre), r = inkOf(right);
    ASSERT_FALSE(l.empty() || c.empty() || r.empty());
    // Left and top: ink from the box's top-left corner (a glyph's own side bearing and the space
    // above capitals aside).
    EXPECT_LE(l.x0 - int(left.x), 4);
    EXPECT_LE(int(left.y + left.h) - 1 - l.y1, 14);
    // Centred both ways.
    EXPECT_NEAR((c.x0 + c.x1) / 2.0, centre.x + centre.w / 2.0, 3.0);
    EXPECT_NEAR((c.y0 + c.y1) / 2.0, centre.y + centre.h / 2.0, 6.0);
    // Right and bottom.
    EXPECT_LE(int(right.x + right.w) - 1 - r.x1, 4);
    EXPECT_LE(r.y0 - int(right.y), 14);
    EXPECT_EQ(inkLines(frame, int(left.x), int(left.y), int(left.x + left.w), int(left.y + left.h)), 2);

    // The paragraph wraps into several centred lines inside its width.
    const Ink p = inkOf(paragraph);
    EXPECT_GE(inkLines(frame, int(paragraph.x), int(paragraph.y), int(paragraph.x + paragraph.w),
                       int(paragraph.y + paragraph.h)),
              3);
    EXPECT_GE(wrapped->getStringNumLines(), 3);
    EXPECT_GE(p.x0, int(paragraph.x));
    EXPECT_LE(p.x1, int(paragraph.x + paragraph.w));
    EXPECT_NEAR((p.x0 + p.x1) / 2.0, paragraph.x + paragraph.w / 2.0, 6.0);

    // CJK breaks between characters: several lines, none wider than the box.
    const Ink k = inkOf(cjkBox);
    EXPECT_GE(cjk->getStringNumLines(), 2);
    EXPECT_EQ(inkLines(frame, int(cjkBox.x), int(cjkBox.y), int(cjkBox.x + cjkBox.w), int(cjkBox.y + cjkBox.h)),
              cjk->getStringNumLines());
    EXPECT_LE(k.x1, int(cjkBox.x + cjkBox.w));

    // The node colour tints the letters.
    const Ink yellow = inkOf(clockBox);
    ASSERT_FALSE(yellow.empty());
    bool tinted = false;
    for (int y = yellow.y0; y <= yellow.y1 && !tinted; ++y)
        for (int x = yellow.x0; x <= yellow.x1 && !tinted; ++x) {
            const test::RGBA px = frame.at(x, y);
            tinted = px.r > 240 && px.g > 190 && px.g < 230 && px.b < 30;
        }
    EXPECT_TRUE(tinted);

    EXPECT_LT(shrunk->getRenderingFontSize(), 60.0f);
    EXPECT_LE(shrunk->getTextHeight(), shrinkBox.h);
    EXPECT_GE(inkLines(frame, int(shrinkBox.x), int(shrinkBox.y), int(shrinkBox.x + shrinkBox.w),
                       int(shrinkBox.y + shrinkBox.h)),
              2);
    // More lines were laid out than the box shows; nothing of them reaches below it (a pixel of
    // rasterising aside).
    EXPECT_GT(cut->getTextHeight(), cutBox.h);
    EXPECT_FALSE(inkOf(cutBox).empty());
    EXPECT_TRUE(inkIn(frame, int(cutBox.x), int(cutBox.y) - 40, int(cutBox.x + cutBox.w), int(cutBox.y) - 1).empty());
    EXPECT_EQ(grown->getDimensions().height, 0.0f);
    EXPECT_GE(grown->getStringNumLines(), 2);
    EXPECT_FLOAT_EQ(grownBox.h, grown->getTextHeight());
    scene->onExit();
}

}  // namespace
}  // namespace dk
