/*
 * Turns the tutorial scripts into steps: each script is a flat list of rows built by small
 * helpers, a row naming its kind, hand, anchor, offset, seconds and text key. pointsFor fixes the
 * anchor points for the current screen, pointOf adds a row's offset to its anchor, and makeSteps
 * builds one step per row in the same order. standardRows adds a random choice of quick throws;
 * mastersRows is fixed.
 */
#include "game/flow/tutorial/XJTutorialScripts.h"

#include "engine/core/Director.h"
#include "game/flow/tutorial/MGNodeTutorialActor.h"
#include "game/flow/tutorial/MGTutorialStepCustom.h"
#include "game/flow/tutorial/MGTutorialStepDelay.h"
#include "game/flow/tutorial/MGTutorialStepMoveActorTo.h"
#include "game/flow/tutorial/MGTutorialStepMoveTo.h"
#include "game/flow/tutorial/MGTutorialStepPanel.h"
#include "game/flow/tutorial/MGTutorialStepTouchBegin.h"
#include "game/flow/tutorial/MGTutorialStepTouchEnd.h"
#include "game/match/support/XJTextKeys.h"

namespace XJTutorialScripts {

namespace {

using Row = XJTutorialScriptRow;
using Kind = Row::Kind;
using Anchor = Row::Anchor;

// Each helper fills the row in aggregate order: kind, hand, anchor, offset, seconds, key, final,
// custom; fields a kind does not use stay zero or null.
Row delay(float seconds) { return Row{Kind::delay, 0, Anchor::none, {}, seconds, nullptr, false, 0}; }
Row panel(const char* key, bool final = false) { return Row{Kind::panel, 0, Anchor::none, {}, 0.0f, key, final, 0}; }
// Ball rows carry hand 1 and an offset from the basket; makeSteps turns them into a
// MGTutorialStepMoveActorTo at that point.
Row ball(float x, float y) { return Row{Kind::ball, 1, Anchor::basket, {x, y}, 0.0f, nullptr, false, 0}; }
Row move(int hand, float x, float y, float seconds) {
    return Row{Kind::move, hand, Anchor::basket, {x, y}, seconds, nullptr, false, 0};
}
// An anchor with no offset: the hand goes exactly to home, the top-right corner or the ranking
// corner.
Row moveTo(int hand, Anchor anchor, float seconds) {
    return Row{Kind::move, hand, anchor, {}, seconds, nullptr, false, 0};
}
// Press and release rows have no point; the finger goes down or up wherever the hand already is.
Row press(int hand, float seconds) { return Row{Kind::press, hand, Anchor::none, {}, seconds, nullptr, false, 0}; }
Row release(int hand, float seconds) { return Row{Kind::release, hand, Anchor::none, {}, seconds, nullptr, false, 0}; }
Row custom(std::int32_t kind) { return Row{Kind::custom, 0, Anchor::none, {}, 0.0f, nullptr, false, kind}; }

// The quick throws' table: the ball, the hand's first point and the drag's end, from B.
struct QuickThrow {
    dk::Vec2 ball;
    dk::Vec2 press;
    dk::Vec2 dragEnd;
};
// Entry 1, for instance, puts the ball at B+(300,-150), presses at B+(100,20) and drags to
// B+(160,60), a drag of 60 by 40.
constexpr std::array<QuickThrow, kQuickThrowRows> kQuickThrowTable{{
    {{250, -100}, {150, 0}, {150, 60}},
    {{300, -150}, {100, 20}, {160, 60}},
    {{250, -50}, {150, 0}, {150, 50}},
    {{200, -100}, {100, 20}, {130, 50}},
}};

}  // namespace

Points pointsFor(const dk::Vec2& basket) {
    auto* director = dk::Director::getInstance();
    const dk::Size win = director->getWinSize();
    const dk::Size visible = director->getVisibleSize();
    Points points;
    points.basket = basket;
    // home is the bottom centre where createHandActor rests a hand, and topRight the corner where
    // h2 starts, both from the window size.
    points.home = dk::Vec2(win.width / 2.0f, 0.0f);
    points.topRight = dk::Vec2(win.width, win.height);
    // Taken from the visible size instead: for a visible area of 1000×800 the corner is (950,
    // 776).
    points.rankingCorner = dk::Vec2(static_cast<float>(static_cast<double>(visible.width) * 0.95),
                                    static_cast<float>(static_cast<double>(visible.height) * 0.97));
    return points;
}

dk::Vec2 pointOf(const XJTutorialScriptRow& row, const Points& points) {
    dk::Vec2 anchor;
    switch (row.anchor) {
        case Anchor::basket:
            anchor = points.basket;
            break;
        case Anchor::home:
            anchor = points.home;
            break;
        case Anchor::topRight:
            anchor = points.topRight;
            break;
        case Anchor::rankingCorner:
            anchor = points.rankingCorner;
            break;
        case Anchor::none:
            break;
    }
    // Summed in double and narrowed back: basket (500,300) with move(1,100,0) gives (600,300).
    return dk::Vec2(static_cast<float>(static_cast<double>(anchor.x) + static_cast<double>(row.offset.x)),
                    static_cast<float>(static_cast<double>(anchor.y) + static_cast<double>(row.offset.y)));
}

std::vector<XJTutorialScriptRow> standardRows(const std::array<int, kQuickThrows>& quickThrowRows) {
    // The opening shows one slow throw: ball at B+(200,-100), hand to B+(100,0) in one second,
    // press, drag to B+(130,50), release, then home.
    std::vector<Row> rows = {
        delay(0.3f),      panel(XJTextKeys::tutorial_step1),
        ball(200, -100),  move(1, 100, 0, 1.0f),
        press(1, 0.5f),   move(1, 130, 50, 1.0f),
        release(1, 0.5f), moveTo(1, Anchor::home, 0.5f),
        delay(2.5f),      panel(XJTextKeys::tutorial_step2),
    };
    // Each chosen entry adds five rows, and the hand goes from one drag end straight to the next
    // press point without returning home; an index of 5 would use entry 1.
    for (int index : quickThrowRows) {
        const QuickThrow& quick = kQuickThrowTable[static_cast<std::size_t>(index) % kQuickThrowTable.size()];
        rows.push_back(ball(quick.ball.x, quick.ball.y));
        rows.push_back(move(1, quick.press.x, quick.press.y, 0.3f));
        rows.push_back(press(1, 0.5f));
        rows.push_back(move(1, quick.dragEnd.x, quick.dragEnd.y, 0.3f));
        rows.push_back(release(1, 0.5f));
    }
    // After the quick throws h2 demonstrates one throw and parks at the top-right corner, then h1
    // presses twice at the ranking corner with throws blocked, toggling the live ranking while
    // each finger is down.
    const std::vector<Row> rest = {
        moveTo(1, Anchor::home, 0.5f),
        delay(2.0f),
        panel(XJTextKeys::tutorial_step3),
        ball(100, -100),
        move(2, 100, 0, 1.0f),
        press(2, 0.5f),
        move(2, 125, 30, 1.0f),
        release(2, 0.5f),
        moveTo(2, Anchor::topRight, 0.5f),
        moveTo(1, Anchor::home, 0.1f),
        delay(2.0f),
        panel(XJTextKeys::tutorial_step4),
        moveTo(1, Anchor::rankingCorner, 1.0f),
        custom(MGTutorialStepCustom::blockThrows),
        press(1, 0.5f),
        custom(MGTutorialStepCustom::toggleLiveRanking),
        release(1, 0.5f),
        press(1, 0.5f),
        custom(MGTutorialStepCustom::toggleLiveRanking),
        release(1, 0.5f),
        custom(MGTutorialStepCustom::allowThrows),
        moveTo(1, Anchor::home, 0.5f),
        delay(1.5f),
        panel(XJTextKeys::tutorial_step5, true),
    };
    // With N quick throws the standard script has 10 + 5N + 24 rows.
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

std::vector<XJTutorialScriptRow> mastersRows() {
    using C = MGTutorialStepCustom;
    // Most obstacle sections hide the obstacles before their panel, show one kind after it,
    // demonstrate throws with hand 1 only, then reset the shot count. The section after panels
    // o_step5 and o_step6 shows no obstacle and runs with timings as short as 0.01 seconds.
    return {
        custom(C::toggleLiveRanking),
        delay(0.3f),
        custom(C::hideObstacles),
        panel(XJTextKeys::tutorial_o_step1),
        custom(C::showWalls),
        ball(400, -100),
        move(1, 300, 0, 1.0f),
        press(1, 0.5f),
        move(1, 330, 50, 1.0f),
        release(1, 0.5f),
        ball(300, -100),
        moveTo(1, Anchor::home, 0.5f),
        move(1, 200, 0, 1.0f),
        press(1, 0.5f),
        move(1, 230, 50, 1.0f),
        release(1, 0.5f),
        moveTo(1, Anchor::home, 0.5f),
        custom(C::resetShotCount),
        delay(2.5f),
        custom(C::hideObstacles),
        panel(XJTextKeys::tutorial_o_step2),
        custom(C::showBombs),
        ball(400, -100),
        move(1, 300, 0, 1.0f),
        press(1, 0.5f),
        move(1, 330, 20, 1.0f),
        release(1, 0.5f),
        ball(300, -100),
        moveTo(1, Anchor::home, 0.5f),
        move(1, 200, 0, 1.0f),
        press(1, 0.5f),
        move(1, 230, 50, 1.0f),
        release(1, 0.5f),
        moveTo(1, Anchor::home, 0.5f),
        custom(C::resetShotCount),
        delay(1.0f),
        custom(C::hideObstacles),
        panel(XJTextKeys::tutorial_o_step3),
        custom(C::showSprings),
        ball(100, -100),
        move(1, 300, 50, 1.0f),
        press(1, 0.5f),
        move(1, 350, -50, 1.0f),
        release(1, 0.5f),
        ball(100, -180),
        move(1, 300, -30, 1.0f),
        press(1, 0.5f),
        move(1, 350, -130, 1.0f),
        release(1, 0.5f),
        moveTo(1, Anchor::home, 0.5f),
        custom(C::resetShotCount),
        delay(2.0f),
        custom(C::hideObstacles),
        panel(XJTextKeys::tutorial_o_step5),
        panel(XJTextKeys::tutorial_o_step6),
        ball(50, -250),
        move(1, 50, -250, 0.2f),
        press(1, 0.5f),
        move(1, 150, 50, 0.2f),
        release(1, 0.01f),
        ball(300, 0),
        move(1, 400, 0, 0.02f),
        press(1, 0.02f),
        move(1, 160, 50, 0.2f),
        release(1, 0.02f),
        moveTo(1, Anchor::home, 0.2f),
        custom(C::resetShotCount),
        delay(2.0f),
        custom(C::hideObstacles),
        panel(XJTextKeys::tutorial_o_step4),
        custom(C::showTeleports),
        ball(410, 50),
        move(1, 400, 50, 0.5f),
        press(1, 0.5f),
        move(1, 400, 60, 0.5f),
        release(1, 0.5f),
        ball(450, -100),
        moveTo(1, Anchor::home, 0.5f),
        custom(C::resetShotCount),
        delay(4.0f),
        panel(XJTextKeys::tutorial_step5, true),
    };
}

std::vector<dk::RefPtr<MGTutorialStep>> makeSteps(const std::vector<XJTutorialScriptRow>& rows, const Points& points,
                                                  MGNodeTutorialActor* h1, MGNodeTutorialActor* h2) {
    std::vector<dk::RefPtr<MGTutorialStep>> steps;
    steps.reserve(rows.size());
    for (const Row& row : rows) {
        // Only hand 2 selects h2; every other hand number, including the 0 of rows without a hand,
        // maps to h1.
        MGNodeTutorialActor* hand = row.hand == 2 ? h2 : h1;
        MGTutorialStep* step = nullptr;
        switch (row.kind) {
            case Kind::delay:
                step = new MGTutorialStepDelay(row.seconds);
                break;
            case Kind::panel:
                // The panel localizes its key now, so the language is the one loaded when the
                // steps are made.
                step = new MGTutorialStepPanel(row.key, row.final);
                break;
            case Kind::ball:
                step = new MGTutorialStepMoveActorTo(hand, pointOf(row, points));
                break;
            case Kind::move:
                step = new MGTutorialStepMoveTo(hand, pointOf(row, points), row.seconds);
                break;
            case Kind::press:
                step = new MGTutorialStepTouchBegin(hand, row.seconds);
                break;
            case Kind::release:
                step = new MGTutorialStepTouchEnd(hand, row.seconds);
                break;
            case Kind::custom:
                step = new MGTutorialStepCustom(row.custom);
                break;
        }
        // Each new step is adopted into the list rather than retained again.
        steps.push_back(dk::RefPtr<MGTutorialStep>::adopt(step));
    }
    return steps;
}

}  // namespace XJTutorialScripts
