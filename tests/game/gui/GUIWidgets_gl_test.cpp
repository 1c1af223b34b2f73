// The game's widgets: labels sized by their text and style record, buttons sized by their label,
// backgrounds by state, badges laid out around their text, the value-driving action. widgets.png
// shows the four button looks, both bonus-time buttons, the switch on and off, a shadowed label, a
// round avatar and the badges on a dark court colour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/widgets/Scale9Sprite.h"
#include "game/gui/GUIButton.h"
#include "game/gui/GUICallbackAction.h"
#include "game/gui/GUICoins.h"
#include "game/gui/GUILabel.h"
#include "game/gui/GUILevel.h"
#include "game/gui/GUILevelText.h"
#include "game/gui/GUIMinLevel.h"
#include "game/gui/GUISwitch.h"
#include "game/match/support/GUIUtilities.h"
#include "tests/game/gui/GUITestScene.h"

namespace {

using dk::Size;
using dk::Vec2;
using dk::test::Frame;
using dk::test::RGBA;

// Compares sizes within 1e-3 per side, because sizes worked out as fractions, such as 0.9 × 400 =
// 360, may not come out exactly equal as floats.
void expectNear(const Size& got, const Size& want) {
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}
// Compares positions within the same 1e-3 tolerance as the size overload, for centres computed
// from fractional widths.
void expectNear(const Vec2& got, const Vec2& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

// The label's drop shadow, where the engine's label reports one; a label without shadows draws
// the plain text.
template <class L>
void expectShadow(L* label, bool on, const Size& offset) {
    // The requires-expression is checked at compile time for `L`. When the type lacks either
    // member, the whole body is thrown away and the call asserts nothing at all.
    if constexpr (requires {
                      label->isShadowEnabled();
                      label->getShadowOffset();
                  }) {
        EXPECT_EQ(label->isShadowEnabled(), on);
        // The offset is checked only when a shadow is expected, so callers that expect none can
        // pass an empty `Size()`.
        if (on) {
            EXPECT_EQ(label->getShadowOffset(), offset);
        }
    }
}

// Fixture for the widget tests; its base supplies `frameOf`, which the last test uses to render a
// scene and read its pixels.
class Widgets : public guitest::GUISceneTest {
protected:
    // Collects only the direct children that are nine-slice sprites, found by `dynamic_cast`. The
    // state tests use the count to prove that a change leaves exactly one background, not one per
    // state visited.
    static std::vector<dk::ui::Scale9Sprite*> backgrounds(dk::Node* node) {
        std::vector<dk::ui::Scale9Sprite*> found;
        for (dk::Node* child : node->getChildren()) {
            if (auto* s = dynamic_cast<dk::ui::Scale9Sprite*>(child)) found.push_back(s);
        }
        return found;
    }
};

TEST_F(Widgets, ALabelIsSizedByItsTextAndAnchoredTopLeft) {
    GUILabel* label = GUILabel::create("PLAY NOW", GUILabel::Options(), 30.7f);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(label->getString(), "PLAY NOW");
    dk::Label* inner = label->getLabel();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getParent(), label);
    EXPECT_EQ(label->getChildren().size(), 1u);
    // 30.7 was asked for and 30 is expected, so the fractional part is dropped before the font is
    // built.
    EXPECT_EQ(inner->getFontConfig().fontSize, 30.0f) << "the size is floored";
    EXPECT_EQ(inner->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(inner->getPosition(), Vec2(0, 0));
    EXPECT_EQ(inner->getColor(), dk::Color3B(255, 255, 255));
    const Size size = label->getContentSize();
    // Only loose lower bounds are set here, because the exact width and height depend on the
    // font's glyph metrics.
    EXPECT_GT(size.width, 60.0f);
    EXPECT_GT(size.height, 20.0f);
    // The outer node copies the inner label's size exactly, so it can stand in for the text when
    // laying out.
    EXPECT_EQ(size, inner->getContentSize());

    label->setString("PLAY NOW AND AGAIN");
    EXPECT_GT(label->getContentSize().width, size.width) << "the size follows the text";
    // In these two cases the horizontal shadow offset stays 1, while the vertical one goes from 0
    // at 9.9 to −3 at 30.7. The shadow drops further under larger text.
    EXPECT_EQ(GUILabel::shadowOffset(30.7f), Size(1, -3));
    EXPECT_EQ(GUILabel::shadowOffset(9.9f), Size(1, 0));
    EXPECT_EQ(GUILabel::shadowColor(), dk::Color4B(0, 0, 0, 120));
    GUILabel::Options plain;
    plain.shadow = false;
    GUILabel* unshadowed = GUILabel::create("X", plain, 20);
    ASSERT_NE(unshadowed, nullptr);
    expectShadow(unshadowed->getLabel(), false, Size());
    expectShadow(inner, true, Size(1, -3));

    GUILabel::Options cyan;
    cyan.color = GUIUtilities::COLOR_CYAN;
    GUILabel* coloured = GUILabel::create("X", cyan, 20);
    ASSERT_NE(coloured, nullptr);
    EXPECT_EQ(coloured->getLabel()->getColor(), GUIUtilities::COLOR_CYAN);
}

// Every case is built from the unconstrained label's natural size, so the test holds whatever the
// font measures.
TEST_F(Widgets, AMaximumSizeShrinksOnlyTheSideThatIsTooLarge) {
    GUILabel* free = GUILabel::create("CHALLENGES", GUILabel::Options(), 30);
    ASSERT_NE(free, nullptr);
    const Size natural = free->getContentSize();
    EXPECT_EQ(free->getLabel()->getOverflowMode(), dk::LabelOverflow::NONE);
    struct Case {
        const char* what;
        Size maxSize;
        bool shrinks;
        Size dimensions;
    };
    // A zero side in `maxSize` means that side is left alone and takes its natural extent. When
    // both sides are given, both go into the dimensions even if only one is too large. A limit
    // larger than the text leaves the overflow at NONE and the dimensions at zero.
    const Case cases[] = {
        {"too wide", {natural.width - 50, 0}, true, {natural.width - 50, natural.height}},
        {"too tall", {0, natural.height - 10}, true, {natural.width, natural.height - 10}},
        {"both given, too wide",
         {natural.width - 50, natural.height + 40},
         true,
         {natural.width - 50, natural.height + 40}},
        {"large enough", {natural.width + 1, natural.height + 1}, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GUILabel::Options options;
        options.maxSize = c.maxSize;
        GUILabel* label = GUILabel::create("CHALLENGES", options, 30);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getLabel()->getOverflowMode(),
                  c.shrinks ? dk::LabelOverflow::SHRINK : dk::LabelOverflow::NONE);
        EXPECT_EQ(label->getLabel()->getDimensions(), c.dimensions);
        // Only a shrinking label takes its box as its content size; otherwise the size comes from
        // the text.
        if (c.shrinks) {
            EXPECT_EQ(label->getContentSize(), c.dimensions);
        }
    }
}

TEST_F(Widgets, ATextBoxTakesTheOverflowAndBothAlignments) {
    GUILabel::Options options;
    options.dimensions = Size(300, 80);
    options.hAlign = dk::TextHAlignment::RIGHT;
    options.vAlign = dk::TextVAlignment::BOTTOM;
    options.overflow = dk::LabelOverflow::CLAMP;
    GUILabel* label = GUILabel::create("BOX", options, 24);
    ASSERT_NE(label, nullptr);
    dk::Label* inner = label->getLabel();
    EXPECT_EQ(inner->getDimensions(), Size(300, 80));
    EXPECT_EQ(inner->getOverflowMode(), dk::LabelOverflow::CLAMP);
    EXPECT_EQ(inner->getHorizontalAlignment(), dk::TextHAlignment::RIGHT);
    EXPECT_EQ(inner->getVerticalAlignment(), dk::TextVAlignment::BOTTOM);
    // With fixed dimensions, the label reports the box size rather than the size of its
    // three-letter text.
    EXPECT_EQ(label->getContentSize(), Size(300, 80));
    // Setting one alignment through the wrapper must leave the other alignment as the options set
    // it.
    label->setHorizontalAlignment(dk::TextHAlignment::CENTER);
    EXPECT_EQ(inner->getHorizontalAlignment(), dk::TextHAlignment::CENTER);
    EXPECT_EQ(inner->getVerticalAlignment(), dk::TextVAlignment::BOTTOM);
}

TEST_F(Widgets, DisablingTwiceAndEnablingOnceBringsBackTheFirstColour) {
    GUILabel* label = GUILabel::create("OFF", GUILabel::Options(), 20);
    ASSERT_NE(label, nullptr);
    label->setColor(GUIUtilities::COLOR_CREAM);
    // The colour held before the first disable is what comes back. A second disable must not
    // replace that saved cream with the grey that is showing.
    label->setEnabled(false);
    EXPECT_EQ(label->getLabel()->getColor(), dk::Color3B(222, 222, 222));
    label->setEnabled(false);
    EXPECT_EQ(label->getLabel()->getColor(), dk::Color3B(222, 222, 222));
    label->setEnabled(true);
    EXPECT_EQ(label->getLabel()->getColor(), GUIUtilities::COLOR_CREAM);
    EXPECT_TRUE(label->isEnabled());
    // Colour and opacity go to the text only.
    label->setOpacity(100);
    EXPECT_EQ(label->getLabel()->getOpacity(), 100);
    // Opacity is passed to the inner label only; the wrapper node keeps full opacity.
    EXPECT_EQ(label->getOpacity(), 255);
}

TEST_F(Widgets, AButtonIsSizedByItsLabel) {
    struct Case {
        Size label;
        Size button;
    };
    // The three cases agree with height = ceil(2.45 × label height) and width = ceil(max(3.5 ×
    // that height, label width + that height)). For example, {10, 10} gives height ceil(24.5) = 25
    // and width max(87.5, 35) = 87.5, which ceils to 88.
    const Case cases[] = {
        {{100, 20}, {172, 49}},  // ceil(20 + 29); ceil(max(171.5, 149))
        {{200, 20}, {249, 49}},  // the label is wider than 3.5 heights
        {{10, 10}, {88, 25}},  // ceil(24.5); ceil(87.5)
    };
    // The label width is streamed as context so that a failure shows which case broke.
    for (const Case& c : cases) EXPECT_EQ(GUIButton::sizeForLabel(c.label), c.button) << c.label.width;

    GUIButton* button = GUIButton::create("RESUME", GUIButton::State::METAL, GUIUtilities::FONT_SIZE_200);
    ASSERT_NE(button, nullptr);
    GUILabel* label = button->getLabel();
    // `create` must size the button from the label it actually built, through the same
    // `sizeForLabel` rule.
    EXPECT_EQ(button->getContentSize(), GUIButton::sizeForLabel(label->getContentSize()));
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(label->getPosition(), Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
    // The label's z-order of 2 and the background's z-order of 1 keep the text drawn above the
    // background in every state.
    EXPECT_EQ(label->getLocalZOrder(), 2);
    EXPECT_EQ(button->getState(), GUIButton::State::METAL);
    auto found = backgrounds(button);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], button->getBackground());
    EXPECT_EQ(found[0]->getContentSize(), button->getContentSize());
    EXPECT_EQ(found[0]->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(found[0]->getLocalZOrder(), 1);

    // setText keeps the size.
    const Size size = button->getContentSize();
    // The button does not grow with its text, so a longer string can overflow the fixed
    // background.
    button->setText("A MUCH LONGER TEXT");
    EXPECT_EQ(label->getString(), "A MUCH LONGER TEXT");
    EXPECT_EQ(button->getContentSize(), size);
}

TEST_F(Widgets, ChangingTheStateLeavesOneBackgroundOfTheNewLookUnderTheLabel) {
    GUIButton* button = GUIButton::create("OK", GUIButton::State::METAL, GUIUtilities::FONT_SIZE_200);
    ASSERT_NE(button, nullptr);
    dk::ui::Scale9Sprite* metal = button->getBackground();
    // Setting the state the button already has must keep the same background object rather than
    // rebuilding it.
    button->setState(GUIButton::State::METAL);
    EXPECT_EQ(button->getBackground(), metal) << "the current state changes nothing";
    EXPECT_EQ(backgrounds(button).size(), 1u);

    // Every look is expected to come from one shared texture sheet, so a state change only picks
    // another region of it.
    dk::Texture2D* sheet = metal->getTexture();
    // The loop ends back on METAL. The final check shows that this returning state is a new
    // background object, not the first one restored.
    for (GUIButton::State state : {GUIButton::State::NOTED, GUIButton::State::DISABLED, GUIButton::State::METAL}) {
        button->setState(state);
        EXPECT_EQ(button->getState(), state);
        auto found = backgrounds(button);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], button->getBackground());
        EXPECT_LT(found[0]->getLocalZOrder(), button->getLabel()->getLocalZOrder());
        EXPECT_EQ(found[0]->getContentSize(), button->getContentSize());
        EXPECT_EQ(found[0]->getTexture(), sheet);
    }
    EXPECT_NE(button->getBackground(), metal);
}

TEST_F(Widgets, ASizedButtonAndTheVideoButtonsPlaceTheirText) {
    GUIButton* sized = GUIButton::create("PLAY AGAIN", Size(400, 100));
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->getContentSize(), Size(400, 100));
    EXPECT_EQ(sized->getState(), GUIButton::State::NOTED);
    // Text box 360 × 90 is 0.9 of the 400 × 100 button; the label is centred at (200, 50).
    expectNear(sized->getLabel()->getLabel()->getDimensions(), Size(360, 90));
    EXPECT_EQ(sized->getLabel()->getLabel()->getFontConfig().fontSize, 20.0f);
    EXPECT_EQ(sized->getLabel()->getPosition(), Vec2(200, 50));

    // A text short enough not to shrink keeps 0.4 of the height.
    GUIButton* offer = GUIButton::createVideoButton("+15", Size(400, 100), true, false);
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->isHighlightEnabled());
    EXPECT_TRUE(offer->getBackground()->isVisible());
    expectNear(offer->getLabel()->getLabel()->getDimensions(), Size(260, 60));
    expectNear(offer->getLabel()->getPosition(), Vec2(240, 50));
    EXPECT_EQ(offer->getLabel()->getLabel()->getFontConfig().fontSize, 40.0f);
    EXPECT_EQ(offer->getLabel()->getLabel()->getColor(), GUIUtilities::COLOR_WHITE);
    // The icon is found as the child anchored at its left middle and placed near the left edge. No
    // other child is expected to match both conditions.
    bool icon = false;
    for (dk::Node* child : offer->getChildren()) {
        if (child->getAnchorPoint() == Vec2(0, 0.5f) && child->getPositionX() < 25.0f) {
            expectNear(child->getPosition(), Vec2(20, 50));
            icon = true;
            EXPECT_NEAR(child->getContentSize().width * child->getScaleX(), 80.0f, 1e-3f);
        }
    }
    EXPECT_TRUE(icon);

    // The last flag makes the button flat: no highlight, a hidden background, grey text, and a
    // text box of 380 instead of 260 because no icon takes room.
    GUIButton* decline = GUIButton::createVideoButton("NO THANKS", Size(400, 100), true, true);
    ASSERT_NE(decline, nullptr);
    EXPECT_FALSE(decline->isHighlightEnabled());
    EXPECT_FALSE(decline->getBackground()->isVisible());
    expectNear(decline->getLabel()->getLabel()->getDimensions(), Size(380, 60));  // no icon on a flat button
    expectNear(decline->getLabel()->getPosition(), Vec2(200, 50));
    EXPECT_EQ(decline->getLabel()->getLabel()->getColor(), GUIUtilities::COLOR_GREY_141);
}

TEST_F(Widgets, TheMinimumLevelBadgeShowsTheLockLeftOfItsText) {
    GUIMinLevel* badge = GUIMinLevel::create(5, GUILabel::Options(), 30);
    ASSERT_NE(badge, nullptr);
    // The expected string is compared exactly as written, prefix included.
    EXPECT_EQ(badge->getLabel()->getString(), "PWLevel 5");
    ASSERT_NE(badge->getLock(), nullptr);
    const Size text = badge->getLabel()->getContentSize();
    dk::Sprite* lock = badge->getLock();
    // The lock is scaled to 0.8 of the text height and placed at 0.45 of that height. The badge is
    // the text width plus 1.1 lock widths wide, which leaves a gap of 0.1 lock width between them.
    EXPECT_NEAR(lock->getContentSize().height * lock->getScale(), 0.8f * text.height, 1e-3f);
    const float lockWidth = lock->getContentSize().width * lock->getScale();
    EXPECT_NEAR(badge->getContentSize().width, text.width + 1.1f * lockWidth, 1e-3f);
    EXPECT_EQ(badge->getContentSize().height, text.height);
    EXPECT_EQ(lock->getPosition(), Vec2(0, 0.45f * text.height));
    // The label sits at the badge's right edge and vertical middle, so the text grows leftward
    // away from the lock.
    EXPECT_EQ(badge->getLabel()->getPosition(), Vec2(badge->getContentSize().width, text.height / 2));
    EXPECT_LT(lockWidth, badge->getContentSize().width - text.width) << "the lock ends before the text begins";
}

TEST_F(Widgets, TheLevelTextShowsLvlOnlyOnALargeEnoughBadge) {
    // The threshold is inclusive: 117 shows the "LVL" prefix and 116.9 does not.
    EXPECT_TRUE(GUILevelText::showsPrefix(117.0f));
    EXPECT_FALSE(GUILevelText::showsPrefix(116.9f));
    struct Case {
        float width;
        bool prefix;
    };
    for (const Case& c : {Case{160, true}, Case{117, true}, Case{80, false}}) {
        SCOPED_TRACE(c.width);
        dk::Sprite* back = dk::Sprite::createWithSpriteFrameName("level_back.png");
        ASSERT_NE(back, nullptr);
        // The back sprite is scaled so that its on-screen width equals the case width. The text
        // takes that scaled width, not the frame's own width.
        back->setScale(c.width / back->getContentSize().width);
        GUILevelText* text = GUILevelText::create(back, 12, true);
        ASSERT_NE(text, nullptr);
        EXPECT_NEAR(text->getContentSize().width, c.width, 1e-3f);
        EXPECT_EQ(text->getNumberLabel()->getString(), "12");
        EXPECT_EQ(text->getNumberLabel()->getLabel()->getColor(), GUIUtilities::COLOR_GREY_56);
        EXPECT_EQ(text->getPrefixLabel() != nullptr, c.prefix);
        if (text->getPrefixLabel()) {
            EXPECT_EQ(text->getPrefixLabel()->getString(), "LVL");
        }
    }
    // Without a back sprite there is nothing to size against, so `create` returns null.
    EXPECT_EQ(GUILevelText::create(nullptr, 1, false), nullptr);
}

TEST_F(Widgets, TheCoinBadgeLaysOutItsSuffixAndGreysWhenDisabled) {
    GUICoins* coins = GUICoins::create(250, GUILabel::Options(), 30);
    ASSERT_NE(coins, nullptr);
    GUILabel* amount = coins->getAmountLabel();
    EXPECT_EQ(amount->getString(), "250");
    const float iconWidth = coins->getIcon()->getContentSize().width * coins->getIcon()->getScale();
    // The badge is 1.1 icon widths plus the amount's width wide, and the amount is placed at the
    // right edge and middle.
    EXPECT_NEAR(coins->getContentSize().width, 1.1f * iconWidth + amount->getContentSize().width, 1e-3f);
    EXPECT_EQ(amount->getPosition(), Vec2(coins->getContentSize().width, coins->getContentSize().height / 2));

    coins->addWinSuffix();
    GUILabel* suffix = coins->getSuffixLabel();
    ASSERT_NE(suffix, nullptr);
    EXPECT_EQ(suffix->getString(), "WIN");
    const float top = coins->getIcon()->getContentSize().height * coins->getIcon()->getScaleY();
    // The suffix sits on top of the icon height. When it is no wider than the amount, it starts at
    // the amount's left edge, which is its x minus its width. Otherwise it ends at the amount's
    // right edge, so it never runs past the badge's right side.
    if (suffix->getContentSize().width <= amount->getContentSize().width) {
        EXPECT_EQ(suffix->getAnchorPoint(), Vec2(0, 0));
        EXPECT_EQ(suffix->getPosition(), Vec2(amount->getPositionX() - amount->getContentSize().width, top));
    } else {
        EXPECT_EQ(suffix->getAnchorPoint(), Vec2(1, 0));
        EXPECT_EQ(suffix->getPosition(), Vec2(amount->getPositionX(), top));
    }

    coins->setColor(GUIUtilities::COLOR_CYAN);
    EXPECT_EQ(amount->getLabel()->getColor(), GUIUtilities::COLOR_CYAN);
    EXPECT_EQ(suffix->getLabel()->getColor(), GUIUtilities::COLOR_CYAN);
    // Disabling greys the amount and the suffix alike; enabling restores the colour set before.
    coins->setEnabled(false);
    EXPECT_EQ(amount->getLabel()->getColor(), dk::Color3B(222, 222, 222));
    EXPECT_EQ(suffix->getLabel()->getColor(), dk::Color3B(222, 222, 222));
    coins->setEnabled(true);
    EXPECT_EQ(amount->getLabel()->getColor(), GUIUtilities::COLOR_CYAN);
}

TEST_F(Widgets, TheLevelRingKeepsItsProgressWithoutItsProgram) {
    GUILevel* level = GUILevel::create();
    ASSERT_NE(level, nullptr);
    // A new ring starts at 0.9 progress, and the value can be read back without any shader
    // program.
    EXPECT_FLOAT_EQ(level->getProgress(), 0.9f);
    level->setProgress(0.25f);
    EXPECT_FLOAT_EQ(level->getProgress(), 0.25f);
    // The ring is as large as the level back frame, so it can replace a `GUILevelText` back at the
    // same size.
    EXPECT_EQ(level->getContentSize(), dk::Sprite::createWithSpriteFrameName("level_back.png")->getContentSize());
}

TEST_F(Widgets, TheCallbackActionDrivesAValueFromStartToEnd) {
    std::vector<std::pair<float, float>> calls;
    dk::RefPtr<GUICallbackAction> action(
        GUICallbackAction::create([&](float value, float t) { calls.emplace_back(value, t); }, 2.0f, 0.0f, 200.0f));
    ASSERT_TRUE(action);
    // `update` before `startWithTarget` makes no call, so nothing reaches the callback without a
    // target.
    action->update(0.5f);
    EXPECT_TRUE(calls.empty()) << "no target, no call";

    dk::RefPtr<dk::Node> node(dk::Node::create());
    action->startWithTarget(node.get());
    action->step(0.0f);  // the first step only starts the clock
    action->step(1.0f);
    action->step(1.0f);
    // The three calls give (0, 0) from the clock-starting step, (100, 0.5) after one second and
    // (200, 1) after two, which also marks the action done.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(calls[1], std::make_pair(100.0f, 0.5f));
    EXPECT_EQ(calls[2], std::make_pair(200.0f, 1.0f));
    EXPECT_TRUE(action->isDone());
    // This action offers no copy or reverse; both return null.
    EXPECT_EQ(action->clone(), nullptr);
    EXPECT_EQ(action->reverse(), nullptr);
}

TEST_F(Widgets, AllOfThemOnScreen) {
    dk::Scene* scene = dk::Scene::create();
    scene->addChild(dk::LayerColor::create(dk::Color4B(18, 34, 52, 255), 1500, 750));
    // `put` forces a bottom-left anchor so that positions are corners. An `ASSERT` inside the
    // lambda returns only from the lambda, so a null widget skips its placement while the test
    // goes on, which is why later lines guard with `if`.
    auto put = [&](dk::Node* node, Vec2 at) {
        ASSERT_NE(node, nullptr);
        node->setAnchorPoint(Vec2(0, 0));
        node->setPosition(at);
        scene->addChild(node);
    };
    const float font = GUIUtilities::FONT_SIZE_200;
    GUIButton* metal = GUIButton::create("METAL", GUIButton::State::METAL, font);
    GUIButton* noted = GUIButton::create("NOTED", GUIButton::State::NOTED, font);
    GUIButton* disabled = GUIButton::create("DISABLED", GUIButton::State::DISABLED, font);
    GUIButton* highlighted = GUIButton::create("PRESSED", GUIButton::State::HIGHLIGHTED, font);
    float x = 40;
    for (GUIButton* button : {metal, noted, disabled, highlighted}) {
        put(button, Vec2(x, 620));
        // Buttons are laid out left to right, each 24 px past the previous one's right edge.
        if (button) x += button->getContentSize().width + 24;
    }
    GUIButton* offer = GUIButton::createVideoButton("+15 SECONDS", Size(420, 100), true, false);
    GUIButton* decline = GUIButton::createVideoButton("NO THANKS", Size(420, 100), true, true);
    put(offer, Vec2(40, 470));
    put(decline, Vec2(500, 470));
    GUISwitch* on = GUISwitch::create();
    GUISwitch* off = GUISwitch::create();
    put(on, Vec2(1100, 500));
    put(off, Vec2(1260, 500));
    // The two switches differ only by this call, which the pixel comparison below relies on.
    if (off) off->setOn(false);
    GUILabel::Options shadowed;
    shadowed.color = GUIUtilities::COLOR_CREAM;
    GUILabel* title = GUILabel::create("SHADOWED LABEL", shadowed, GUIUtilities::FONT_SIZE_SCREEN_150);
    put(title, Vec2(960, 340));

    dk::Node* holder = dk::Node::create();
    holder->setContentSize(Size(140, 140));
    GUIUtilities::addRoundAvatar(dk::Sprite::createWithSpriteFrameName("avatar.png"), holder, 1.0f);
    put(holder, Vec2(60, 200));

    put(GUIMinLevel::create(5, GUILabel::Options(), font), Vec2(260, 250));
    GUICoins* coins = GUICoins::create(1250, GUILabel::Options(), font);
    put(coins, Vec2(520, 250));
    if (coins) coins->addWinSuffix();
    dk::Sprite* back = dk::Sprite::createWithSpriteFrameName("level_back.png");
    back->setScale(1.6f);
    put(GUILevelText::create(back, 12, false), Vec2(740, 190));
    put(GUILevel::create(), Vec2(960, 210));
    put(GUIButton::create("RESULTS", Size(300, 90)), Vec2(1160, 60));

    // `frameOf` renders the whole scene once; every pixel check below reads this same frame.
    const Frame& frame = frameOf(scene);
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("widgets.png"));

    // Every control drew something over the court colour at its middle.
    const RGBA court{18, 34, 52, 255};
    // Reads the pixel at the centre of the node's bounding box. Its alpha is forced to 255 so that
    // only colour is compared with the background, within a tolerance of 6.
    auto drawn = [&](dk::Node* node) {
        const dk::Rect box = node->getBoundingBox();
        const RGBA c = frame.at(int(box.origin.x + box.size.width / 2), int(box.origin.y + box.size.height / 2));
        return !dk::test::near(RGBA{c.r, c.g, c.b, 255}, court, 6);
    };
    // Only these nodes are checked for pixels; the labels and badges appear in the image but are
    // not sampled.
    for (dk::Node* node : std::vector<dk::Node*>{metal, noted, disabled, highlighted, offer, on, off, holder}) {
        EXPECT_TRUE(drawn(node)) << node->getPosition().x << ", " << node->getPosition().y;
    }
    // The two switch looks differ.
    const dk::Rect a = on->getBoundingBox(), b = off->getBoundingBox();
    // Samples every 10 px from x = 5 along both switches' middle rows at the same offsets. More
    // than three samples must differ by over 20 for the two looks to count as different.
    int differing = 0;
    for (int dx = 5; dx < int(a.size.width); dx += 10) {
        const RGBA p = frame.at(int(a.getMinX()) + dx, int(a.origin.y + a.size.height / 2));
        const RGBA q = frame.at(int(b.getMinX()) + dx, int(b.origin.y + b.size.height / 2));
        if (!dk::test::near(p, q, 20)) ++differing;
    }
    EXPECT_GT(differing, 3);
}

}  // namespace
