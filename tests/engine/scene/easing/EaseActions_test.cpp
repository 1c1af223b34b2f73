/*
 * Checks the ease actions: they pass the inner action a curved progress, reverse with a reversed
 * copy of the inner action and, depending on the ease, the reciprocal rate or the partner curve,
 * and refuse to clone, reverse or start when the inner action is missing.
 */
#include "engine/scene/easing/EaseActions.h"

#include <gtest/gtest.h>

#include "engine/scene/actions/MoveActions.h"
#include "tests/engine/scene/actions/ActionTestSupport.h"

namespace dk::test {
namespace {

using EaseActionsTest = ActionTest;

// An ease whose inner action is missing, which the creators never make.
class BareEase : public ActionEase {
public:
    // Default-built, so it has no inner action.
    BareEase() = default;
};

TEST_F(EaseActionsTest, EaseInPassesTheCurveAndReversesWithTheReciprocalRate) {
    Node* node = Node::create();
    // With rate 2 the inner action gets t squared: 0.5 becomes 0.25.
    EaseIn* ease = EaseIn::create(RecordingAction::create(2.0f, &log), 2.0f);
    ASSERT_NE(ease, nullptr);
    EXPECT_EQ(ease->getDuration(), 2.0f);
    ease->startWithTarget(node);
    ease->update(0.5f);
    EXPECT_EQ(log, (Log{"a start", "a 0.25"}));

    // The reverse uses rate 1/2, the square root: 0.25 becomes 0.5.
    EaseIn* reversed = ease->reverse();
    ASSERT_NE(reversed, nullptr);
    EXPECT_EQ(reversed->getRate(), 0.5f);
    log.clear();
    reversed->startWithTarget(node);
    reversed->update(0.25f);
    EXPECT_EQ(log, (Log{"a' start", "a' 0.5"}));  // the reversed inner action, sqrt(t)
}

TEST_F(EaseActionsTest, EaseInOutFollowsItsCurve) {
    Node* node = Node::create();
    EaseInOut* ease = EaseInOut::create(RecordingAction::create(1.0f, &log), 2.0f);
    ease->startWithTarget(node);
    // Rate 2 in and out: 0.25 gives 0.5 * 0.5^2 = 0.125, 0.5 stays 0.5, and 0.75 gives 0.875.
    for (float t : {0.25f, 0.5f, 0.75f}) ease->update(t);
    EXPECT_EQ(log, (Log{"a start", "a 0.125", "a 0.5", "a 0.875"}));
}

TEST_F(EaseActionsTest, PartnerReversesKeepTheParameter) {
    // One inner action is shared by every case, so each reverse and clone must hold its own copy.
    ActionInterval* inner = RecordingAction::create(1.0f, &log);
    struct Case {
        const char* name;
        ActionEase* ease;
        const char* reversedKind;
    };
    // Each in-ease reverses to its out partner and each out-ease to its in partner.
    const Case cases[] = {
        {"elasticIn", EaseElasticIn::create(inner, 0.3f), "out"},
        {"elasticOut", EaseElasticOut::create(inner, 0.3f), "in"},
        {"backIn", EaseBackIn::create(inner), "out"},
        {"backOut", EaseBackOut::create(inner), "in"},
        {"bounceIn", EaseBounceIn::create(inner), "out"},
        {"bounceOut", EaseBounceOut::create(inner), "in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.ease, nullptr);
        auto* reversed = dynamic_cast<ActionEase*>(c.ease->reverse());
        ASSERT_NE(reversed, nullptr);
        EXPECT_NE(reversed->getInnerAction(), inner);
        const bool isOut = dynamic_cast<EaseElasticOut*>(reversed) || dynamic_cast<EaseBackOut*>(reversed) ||
            dynamic_cast<EaseBounceOut*>(reversed);
        EXPECT_EQ(isOut, std::string(c.reversedKind) == "out");
        if (auto* elastic = dynamic_cast<EaseElastic*>(reversed)) {
            // The elastic period of 0.3 carries over to the reverse.
            EXPECT_EQ(elastic->getPeriod(), 0.3f);
        }
        auto* copy = dynamic_cast<ActionEase*>(c.ease->clone());
        ASSERT_NE(copy, nullptr);
        // The clone has the same dynamic type as the original.
        EXPECT_EQ(typeid(*copy), typeid(*c.ease));
        EXPECT_NE(copy->getInnerAction(), inner);
    }
}

TEST_F(EaseActionsTest, EaseAroundAMoveEndsAtTheEndPosition) {
    Node* node = runningNode();
    // The back curve overshoots along the way, yet the move must finish exactly at its end point
    // and leave the manager.
    node->runAction(EaseBackOut::create(MoveTo::create(0.5f, Vec2(100.0f, 40.0f))));
    frame();
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(node->getPosition(), Vec2(100.0f, 40.0f));
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(node), 0u);
    node->onExit();
}

TEST_F(EaseActionsTest, MissingPiecesGiveNullOrALogLine) {
    // MoveTo has no reverse, so the ease around it has none either.
    EXPECT_EQ(EaseBackOut::create(MoveTo::create(1.0f, Vec2(1.0f, 1.0f)))->reverse(), nullptr);
    ::testing::internal::CaptureStdout();
    // A null inner action gives null without printing.
    EXPECT_EQ(EaseBounceIn::create(nullptr), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    BareEase bare;
    EXPECT_EQ(bare.clone(), nullptr);
    EXPECT_EQ(bare.reverse(), nullptr);
    ::testing::internal::CaptureStdout();
    // Starting without an inner action prints a line and leaves the target unset.
    bare.startWithTarget(Node::create());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "ActionEase::startWithTarget error: target or _inner is nullptr!\n");
    EXPECT_EQ(bare.getTarget(), nullptr);
}

}  // namespace
}  // namespace dk::test
