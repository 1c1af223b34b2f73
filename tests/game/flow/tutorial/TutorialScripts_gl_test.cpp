// The two tutorial scripts against their tables, row by row (kind, hand, point, seconds, text key),
// the quick throws' draws, the start event, the second hand's entrance, the presses on the ranking
// corner, the masters script's obstacles, the hands' scale, and both tutorials played through to
// their final panel on the offscreen context. tutorial_panel.png shows a panel with NEXT and SKIP
// over the field and a pressing hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "game/flow/tutorial/MGTutorialStepCustom.h"
#include "game/flow/tutorial/MGTutorialStepDelay.h"
#include "game/flow/tutorial/MGTutorialStepMoveActorTo.h"
#include "game/flow/tutorial/MGTutorialStepMoveTo.h"
#include "game/flow/tutorial/MGTutorialStepPanel.h"
#include "game/flow/tutorial/MGTutorialStepTouchBegin.h"
#include "game/flow/tutorial/MGTutorialStepTouchEnd.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJObstacle.h"
#include "game/presentation/XJLiveRanking.h"
#include "game/presentation/hud/XJHUD.h"
#include "tests/game/flow/tutorial/TutorialMatch.h"
#include "tests/game/match/GameViews.h"

namespace {

using dk::Vec2;
using tutorialtest::ScriptInput;
using tutorialtest::step;
using StepList = XJTutorialController::StepList;

// The standard script as designed; rows 11 to 50 are the quick throws, checked on their own.
const char* const kStandardTable[] = {
    R"(| 1 | Delay | | | 0.3 |)",
    R"(| 2 | Panel "tutorial_step1" | | | |)",
    R"(| 3 | Ball | | B + (200, -100) | |)",
    R"(| 4 | Move | h1 | B + (100, 0) | 1.0 |)",
    R"(| 5 | Press | h1 | | 0.5 |)",
    R"(| 6 | Move | h1 | B + (130, 50) | 1.0 |)",
    R"(| 7 | Release | h1 | | 0.5 |)",
    R"(| 8 | Move | h1 | home | 0.5 |)",
    R"(| 9 | Delay | | | 2.5 |)",
    R"(| 10 | Panel "tutorial_step2" | | | |)",
    R"(| 11-50 | eight quick throws, below | h1 | | |)",
    R"(| 51 | Move | h1 | home | 0.5 |)",
    R"(| 52 | Delay | | | 2.0 |)",
    R"(| 53 | Panel "tutorial_step3" | | | |)",
    R"(| 54 | Ball | | B + (100, -100) | |)",
    R"(| 55 | Move | h2 | B + (100, 0) | 1.0 |)",
    R"(| 56 | Press | h2 | | 0.5 |)",
    R"(| 57 | Move | h2 | B + (125, 30) | 1.0 |)",
    R"(| 58 | Release | h2 | | 0.5 |)",
    R"(| 59 | Move | h2 | (W.width, W.height) | 0.5 |)",
    R"(| 60 | Move | h1 | home | 0.1 |)",
    R"(| 61 | Delay | | | 2.0 |)",
    R"(| 62 | Panel "tutorial_step4" | | | |)",
    R"(| 63 | Move | h1 | the ranking corner | 1.0 |)",
    R"(| 64 | Custom 1 (throws blocked) | | | |)",
    R"(| 65 | Press | h1 | | 0.5 |)",
    R"(| 66 | Custom 3 (live ranking toggled) | | | |)",
    R"(| 67 | Release | h1 | | 0.5 |)",
    R"(| 68 | Press | h1 | | 0.5 |)",
    R"(| 69 | Custom 3 (live ranking toggled) | | | |)",
    R"(| 70 | Release | h1 | | 0.5 |)",
    R"(| 71 | Custom 2 (throws allowed) | | | |)",
    R"(| 72 | Move | h1 | home | 0.5 |)",
    R"(| 73 | Delay | | | 1.5 |)",
    R"(| 74 | Panel "tutorial_step5", final | | | |)",
};

// The quick throws' table: the ball, the hand's first point and the drag's end, from B.
const Vec2 kQuickBall[] = {{250, -100}, {300, -150}, {250, -50}, {200, -100}};
// Row i of kQuickBall, kQuickPress and kQuickDragEnd together makes one quick throw.
const Vec2 kQuickPress[] = {{150, 0}, {100, 20}, {150, 0}, {100, 20}};
const Vec2 kQuickDragEnd[] = {{150, 60}, {160, 60}, {150, 50}, {130, 50}};

// The masters script as designed; every hand step is h1's.
const char* const kMastersTable[] = {
    R"(| 1 | Custom 3 (live ranking toggled; a tutorial on a level field has no live ranking, so nothing changes) | | |)",
    R"(| 2 | Delay | | 0.3 |)",
    R"(| 3 | Custom 4 (obstacles hidden) | | |)",
    R"(| 4 | Panel "tutorial_o_step1" | | |)",
    R"(| 5 | Custom 5 (walls shown) | | |)",
    R"(| 6 | Ball | B + (400, -100) | |)",
    R"(| 7 | Move | B + (300, 0) | 1.0 |)",
    R"(| 8 | Press | | 0.5 |)",
    R"(| 9 | Move | B + (330, 50) | 1.0 |)",
    R"(| 10 | Release | | 0.5 |)",
    R"(| 11 | Ball | B + (300, -100) | |)",
    R"(| 12 | Move | home | 0.5 |)",
    R"(| 13 | Move | B + (200, 0) | 1.0 |)",
    R"(| 14 | Press | | 0.5 |)",
    R"(| 15 | Move | B + (230, 50) | 1.0 |)",
    R"(| 16 | Release | | 0.5 |)",
    R"(| 17 | Move | home | 0.5 |)",
    R"(| 18 | Custom 9 (shot count 0) | | |)",
    R"(| 19 | Delay | | 2.5 |)",
    R"(| 20 | Custom 4 (obstacles hidden) | | |)",
    R"(| 21 | Panel "tutorial_o_step2" | | |)",
    R"(| 22 | Custom 7 (bombs shown) | | |)",
    R"(| 23 | Ball | B + (400, -100) | |)",
    R"(| 24 | Move | B + (300, 0) | 1.0 |)",
    R"(| 25 | Press | | 0.5 |)",
    R"(| 26 | Move | B + (330, 20) | 1.0 |)",
    R"(| 27 | Release | | 0.5 |)",
    R"(| 28 | Ball | B + (300, -100) | |)",
    R"(| 29 | Move | home | 0.5 |)",
    R"(| 30 | Move | B + (200, 0) | 1.0 |)",
    R"(| 31 | Press | | 0.5 |)",
    R"(| 32 | Move | B + (230, 50) | 1.0 |)",
    R"(| 33 | Release | | 0.5 |)",
    R"(| 34 | Move | home | 0.5 |)",
    R"(| 35 | Custom 9 (shot count 0) | | |)",
    R"(| 36 | Delay | | 1.0 |)",
    R"(| 37 | Custom 4 (obstacles hidden) | | |)",
    R"(| 38 | Panel "tutorial_o_step3" | | |)",
    R"(| 39 | Custom 6 (springs shown) | | |)",
    R"(| 40 | Ball | B + (100, -100) | |)",
    R"(| 41 | Move | B + (300, 50) | 1.0 |)",
    R"(| 42 | Press | | 0.5 |)",
    R"(| 43 | Move | B + (350, -50) | 1.0 |)",
    R"(| 44 | Release | | 0.5 |)",
    R"(| 45 | Ball | B + (100, -180) | |)",
    R"(| 46 | Move | B + (300, -30) | 1.0 |)",
    R"(| 47 | Press | | 0.5 |)",
    R"(| 48 | Move | B + (350, -130) | 1.0 |)",
    R"(| 49 | Release | | 0.5 |)",
    R"(| 50 | Move | home | 0.5 |)",
    R"(| 51 | Custom 9 (shot count 0) | | |)",
    R"(| 52 | Delay | | 2.0 |)",
    R"(| 53 | Custom 4 (obstacles hidden) | | |)",
    R"(| 54 | Panel "tutorial_o_step5" | | |)",
    R"(| 55 | Panel "tutorial_o_step6" | | |)",
    R"(| 56 | Ball | B + (50, -250) | |)",
    R"(| 57 | Move | B + (50, -250) | 0.2 |)",
    R"(| 58 | Press | | 0.5 |)",
    R"(| 59 | Move | B + (150, 50) | 0.2 |)",
    R"(| 60 | Release | | 0.01 |)",
    R"(| 61 | Ball | B + (300, 0) | |)",
    R"(| 62 | Move | B + (400, 0) | 0.02 |)",
    R"(| 63 | Press | | 0.02 |)",
    R"(| 64 | Move | B + (160, 50) | 0.2 |)",
    R"(| 65 | Release | | 0.02 |)",
    R"(| 66 | Move | home | 0.2 |)",
    R"(| 67 | Custom 9 (shot count 0) | | |)",
    R"(| 68 | Delay | | 2.0 |)",
    R"(| 69 | Custom 4 (obstacles hidden) | | |)",
    R"(| 70 | Panel "tutorial_o_step4" | | |)",
    R"(| 71 | Custom 8 (teleports shown) | | |)",
    R"(| 72 | Ball | B + (410, 50) | |)",
    R"(| 73 | Move | B + (400, 50) | 0.5 |)",
    R"(| 74 | Press | | 0.5 |)",
    R"(| 75 | Move | B + (400, 60) | 0.5 |)",
    R"(| 76 | Release | | 0.5 |)",
    R"(| 77 | Ball | B + (450, -100) | |)",
    R"(| 78 | Move | home | 0.5 |)",
    R"(| 79 | Custom 9 (shot count 0) | | |)",
    R"(| 80 | Delay | | 4.0 |)",
    R"(| 81 | Panel "tutorial_step5", final | | |)",
};

// Strips spaces at both ends only, so " B + (100, 0) " becomes "B + (100, 0)". A cell of spaces
// alone becomes empty, which parse reads as having no value.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// One step as the tables write it and as a built step reads back.
struct Row {
    // The first word of the step cell.
    std::string kind;  // Delay, Panel, Ball, Move, Press, Release, Custom
    std::string hand;  // "h1", "h2" or empty
    // Tells a step with no point apart from one whose point is the origin.
    bool hasPoint = false;
    Vec2 point;
    float seconds = 0.0f;
    std::string key;  // a panel's text key
    bool final = false;
    int custom = 0;

    // Puts every field into one string, so a single EXPECT_EQ can compare a table row with a built
    // step and print both when they differ. The point appears only when hasPoint is set.
    std::string describe() const {
        std::ostringstream out;
        out << kind << " hand=" << hand << " key=" << key << (final ? " final" : "") << " custom=" << custom;
        if (hasPoint) out << " point=(" << point.x << ", " << point.y << ")";
        out << " seconds=" << seconds;
        return out.str();
    }
};

// The named points the tables use besides the basket B.
struct Anchors {
    Vec2 basket, home, topRight, rankingCorner;
};

// home is the bottom middle of the window and topRight its far corner. The ranking corner is 95% ×
// 97% of the visible size. The later tests expect (750, 0) and (1500, 750) as home and top right,
// which matches a 1500 × 750 window.
Anchors anchorsFor(const Vec2& basket) {
    const dk::Size win = dk::Director::getInstance()->getWinSize();
    const dk::Size visible = dk::Director::getInstance()->getVisibleSize();
    return {basket, Vec2(win.width / 2, 0), Vec2(win.width, win.height),
            Vec2(float(double(visible.width) * 0.95), float(double(visible.height) * 0.97))};
}

// Adds in double and converts to float once, so the same offset always gives the same float point.
Vec2 plus(const Vec2& a, double x, double y) { return Vec2(float(double(a.x) + x), float(double(a.y) + y)); }

// "| # | step | hand | point | seconds |" (standard) or "| # | step | point | seconds |" (masters).
Row parse(const std::string& line, const Anchors& at, bool withHand) {
    // Splitting "| 4 | Move | h1 | B + (100, 0) | 1.0 |" on '|' gives "", "4", "Move", "h1", "B +
    // (100, 0)" and "1.0". getline yields no cell after the final bar.
    std::vector<std::string> cells;
    std::stringstream in(line);
    std::string cell;
    while (std::getline(in, cell, '|')) cells.push_back(trim(cell));
    // cells[0] is empty (before the first bar), [1] the number.
    const std::string what = cells.at(2);
    const std::string hand = withHand ? cells.at(3) : "";
    const std::string point = cells.at(withHand ? 4 : 3);
    const std::string seconds = cells.at(withHand ? 5 : 4);
    Row row;
    // The text up to the first space: "Panel \"tutorial_step1\"" gives Panel. "Delay" has no
    // space, so the whole cell is kept.
    row.kind = what.substr(0, what.find(' '));
    if (row.kind == "Panel") {
        const auto open = what.find('"');
        // The key is the text between the first pair of quotes.
        row.key = what.substr(open + 1, what.find('"', open + 1) - open - 1);
        row.final = what.find("final") != std::string::npos;
    }
    // atoi reads the number after "Custom " (7 characters) and stops at the following space, so
    // "Custom 3 (live ranking toggled)" gives 3.
    if (row.kind == "Custom") row.custom = std::atoi(what.c_str() + 7);
    if (row.kind == "Move" || row.kind == "Press" || row.kind == "Release" || row.kind == "Ball") {
        // Standard Ball rows leave the hand cell empty and are read as h1. Masters rows have no
        // hand column, so every hand step there is h1. Delay, Panel and Custom rows keep an empty
        // hand.
        row.hand = withHand ? (row.kind == "Ball" ? "h1" : hand) : "h1";
    }
    if (!point.empty()) {
        row.hasPoint = true;
        if (point == "home") {
            row.point = at.home;
        } else if (point == "(W.width, W.height)") {
            row.point = at.topRight;
        } else if (point == "the ranking corner") {
            row.point = at.rankingCorner;
        } else {
            // Any other point must read as an offset from B with both numbers parsed. Otherwise
            // the check fails and names the cell.
            double x = 0, y = 0;
            EXPECT_EQ(std::sscanf(point.c_str(), "B + (%lf, %lf)", &x, &y), 2) << point;
            row.point = plus(at.basket, x, y);
        }
    }
    // An empty seconds cell stays 0, matching readBack, which leaves seconds at 0 for Ball, Panel
    // and Custom steps.
    if (!seconds.empty()) row.seconds = std::stof(seconds);
    return row;
}

// Turns a built step into a Row by its concrete type, filling the same fields that parse fills for
// that kind. A step of any other type keeps an empty kind, and an actor other than h1 or h2 reads
// as "?", so both show up in the describe() comparison.
Row readBack(MGTutorialStep* s, MGNodeTutorialActor* h1, MGNodeTutorialActor* h2) {
    auto handName = [&](MGNodeTutorialActor* actor) { return actor == h1 ? "h1" : actor == h2 ? "h2" : "?"; };
    Row row;
    if (auto* d = dynamic_cast<MGTutorialStepDelay*>(s)) {
        row.kind = "Delay";
        row.seconds = d->getSeconds();
    } else if (auto* p = dynamic_cast<MGTutorialStepPanel*>(s)) {
        row.kind = "Panel";
        row.key = p->getText();  // no language loaded: the text is the key
        row.final = p->isFinal();
    } else if (auto* b = dynamic_cast<MGTutorialStepMoveActorTo*>(s)) {
        // The tables' Ball rows are MoveActorTo steps: they carry an actor and a point but no
        // seconds.
        row.kind = "Ball";
        row.hand = handName(b->getActor());
        row.hasPoint = true;
        row.point = b->getPoint();
    } else if (auto* m = dynamic_cast<MGTutorialStepMoveTo*>(s)) {
        row.kind = "Move";
        row.hand = handName(m->getActor());
        row.hasPoint = true;
        row.point = m->getTarget();
        row.seconds = m->getSeconds();
    } else if (auto* t = dynamic_cast<MGTutorialStepTouchBegin*>(s)) {
        row.kind = "Press";
        row.hand = handName(t->getActor());
        row.seconds = t->getSeconds();
    } else if (auto* e = dynamic_cast<MGTutorialStepTouchEnd*>(s)) {
        row.kind = "Release";
        row.hand = handName(e->getActor());
        row.seconds = e->getSeconds();
    } else if (auto* c = dynamic_cast<MGTutorialStepCustom*>(s)) {
        row.kind = "Custom";
        row.custom = c->getKind();
    }
    return row;
}

// Which row of the quick-throw table a ball point comes from, or -1.
int quickRowOf(const Vec2& ball, const Vec2& basket) {
    for (int i = 0; i < 4; ++i) {
        if (ball == plus(basket, kQuickBall[i].x, kQuickBall[i].y)) return i;
    }
    return -1;
}

// A fixed stream of draws behind XJUtilities' random numbers.
void seedDraws(unsigned seed) {
    // The lambda holds the engine by shared pointer, so the engine lives as long as the random
    // source. Each seed gives a fixed stream of draws.
    auto engine = std::make_shared<std::mt19937>(seed);
    XJUtilities::setRandomSource([engine] { return static_cast<std::uint32_t>((*engine)()); });
}

class TutorialScripts : public tutorialtest::TutorialMatch {
protected:
    void SetUp() override {
        TutorialMatch::SetUp();
        if (HasFatalFailure()) return;
        // Panel texts are their keys, so the built steps name them.
        XJLocalization::getInstance()->loadText("{}");
        // The fixture holds both hands for the whole test, so the steps built around them can
        // refer to them.
        h1_ = dk::retained(MGNodeTutorialActor::create());
        h2_ = dk::retained(MGNodeTutorialActor::create());
    }
    void TearDown() override {
        // Removes the seeded stream so a later test does not draw from it.
        XJUtilities::setRandomSource(nullptr);
        TutorialMatch::TearDown();
    }

    // The quick throws' table rows each throw of `steps` took (steps 11 to 50), with each throw's
    // three points checked against the same row.
    std::vector<int> quickRows(const StepList& steps, const Vec2& basket) {
        std::vector<int> rows;
        for (int t = 0; t < 8; ++t) {
            const std::size_t first = 10 + std::size_t(t) * 5;
            const Row ball = readBack(steps[first].get(), h1_.get(), h2_.get());
            const int i = quickRowOf(ball.point, basket);
            EXPECT_GE(i, 0) << "throw " << t << ": " << ball.describe();
            // Stops at the first throw whose ball matches no row, so fewer than eight rows come
            // back. The caller's size check shows this.
            if (i < 0) return rows;
            const Row expected[] = {
                {"Ball", "h1", true, plus(basket, kQuickBall[i].x, kQuickBall[i].y), 0.0f, "", false, 0},
                {"Move", "h1", true, plus(basket, kQuickPress[i].x, kQuickPress[i].y), 0.3f, "", false, 0},
                {"Press", "h1", false, {}, 0.5f, "", false, 0},
                {"Move", "h1", true, plus(basket, kQuickDragEnd[i].x, kQuickDragEnd[i].y), 0.3f, "", false, 0},
                {"Release", "h1", false, {}, 0.5f, "", false, 0},
            };
            for (std::size_t k = 0; k < 5; ++k) {
                EXPECT_EQ(readBack(steps[first + k].get(), h1_.get(), h2_.get()).describe(), expected[k].describe())
                    << "step " << first + k + 1;
            }
            rows.push_back(i);
        }
        return rows;
    }

    // Next on every panel but the final one, until the final panel shows or `seconds` pass.
    XJAlert* playToTheFinalPanel(double seconds) {
        for (double t = 0; t < seconds; t += kStep) {
            tick();
            auto* panel = dynamic_cast<XJAlert*>(XJDialog::getTopDialog());
            // A closing panel is the one just tapped; skipping it keeps it from being tapped and
            // counted a second time.
            if (!panel || panel->isClosing()) continue;
            auto* step = dynamic_cast<MGTutorialStepPanel*>(tutorial_->getCurrentStep());
            if (!step) continue;
            if (step->isFinal()) return panel;
            run(0.3);  // the pop-in
            tap(centreOf(panel->getButtons().at(0)));
            ++panelsConfirmed_;
        }
        return nullptr;
    }

    dk::RefPtr<MGNodeTutorialActor> h1_;
    dk::RefPtr<MGNodeTutorialActor> h2_;
    int panelsConfirmed_ = 0;
};

// The table has 35 lines, and its "11-50" line stands for 40 steps, so 34 + 40 = 74. At index 10
// the quick throws are checked on their own and the walk jumps to index 50. The 24 lines that
// follow bring it to 74.
TEST_F(TutorialScripts, TheStandardListFollowsItsTableRowByRow) {
    const Vec2 basket(330, 420);
    const Anchors at = anchorsFor(basket);
    const StepList steps = XJTutorialController::buildStandardSteps(basket, h1_.get(), h2_.get());
    ASSERT_EQ(steps.size(), 74u);
    std::size_t index = 0;
    for (const char* line : kStandardTable) {
        if (index == 10) {
            quickRows(steps, basket);
            index = 50;
            continue;
        }
        SCOPED_TRACE(line);
        EXPECT_EQ(readBack(steps[index].get(), h1_.get(), h2_.get()).describe(), parse(line, at, true).describe());
        ++index;
    }
    EXPECT_EQ(index, 74u);
    // Each step is held only by the list, since step() adopts the new object.
    for (const auto& s : steps) EXPECT_EQ(s->getReferenceCount(), 1u);
}

TEST_F(TutorialScripts, TheMastersListFollowsItsTableRowByRow) {
    const Vec2 basket(330, 420);
    const Anchors at = anchorsFor(basket);
    // Masters takes one hand. nullptr is passed as h2 to readBack, so a step using any actor but
    // h1 reads as "?".
    const StepList steps = XJTutorialController::buildMastersSteps(basket, h1_.get());
    ASSERT_EQ(steps.size(), std::size(kMastersTable));
    ASSERT_EQ(steps.size(), 81u);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(kMastersTable[i]);
        EXPECT_EQ(readBack(steps[i].get(), h1_.get(), nullptr).describe(),
                  parse(kMastersTable[i], at, false).describe());
    }
}

// Builds the standard list under five seeds. More than one distinct sequence of quick rows must
// appear, and together the five sequences must use all 4 rows.
TEST_F(TutorialScripts, QuickThrowsAreDrawnAnewForEachTutorialEachFromOneRow) {
    const Vec2 basket(330, 420);
    std::set<std::vector<int>> sequences;
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        seedDraws(seed);
        const StepList steps = XJTutorialController::buildStandardSteps(basket, h1_.get(), h2_.get());
        const std::vector<int> rows = quickRows(steps, basket);
        EXPECT_EQ(rows.size(), 8u);
        sequences.insert(rows);
    }
    EXPECT_GT(sequences.size(), 1u);
    // Every row of the table is drawn sometime.
    std::set<int> seen;
    for (const auto& rows : sequences) seen.insert(rows.begin(), rows.end());
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(TutorialScripts, TheSecondHandEntersFromTheTopRightAndGoesBackThere) {
    const Vec2 basket(330, 420);
    const StepList steps = XJTutorialController::buildStandardSteps(basket, h1_.get(), h2_.get());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Row row = readBack(steps[i].get(), h1_.get(), h2_.get());
        // Only steps 55 to 59 (indices 54 to 58) may use h2.
        const bool h2Step = i + 1 >= 55 && i + 1 <= 59;
        EXPECT_EQ(row.hand == "h2", h2Step) << "step " << i + 1;
    }
    EXPECT_EQ(readBack(steps[58].get(), h1_.get(), h2_.get()).point, Vec2(1500, 750));

    // In a match: the hand waits at the corner, turned, outside the scene until step 55 moves it.
    Vec2 corner;
    // The script records h2's position while it builds, before any step has run. It keeps steps 55
    // to 59 and adds a long delay, so the match stays at step index 5.
    start("classic", [&corner](const ScriptInput& in) {
        corner = in.h2->getPosition();
        StepList steps = XJTutorialController::buildStandardSteps(in.basket, in.h1, in.h2);
        steps.erase(steps.begin(), steps.begin() + 54);  // from step 55 on
        steps.resize(5);
        steps.push_back(step<MGTutorialStepDelay>(100.0f));
        return steps;
    });
    MGNodeTutorialActor* h2 = tutorial_->getActor("h2");
    EXPECT_EQ(corner, Vec2(1500, 750));
    // Before its first move, h2 is turned by -45 degrees and already sits in the overlay layer,
    // while h1 has no parent yet.
    EXPECT_FLOAT_EQ(h2->getRotation(), -45.0f);
    EXPECT_EQ(h2->getParent(), controller_->getOverlayLayer());
    EXPECT_EQ(tutorial_->getActor("h1")->getParent(), nullptr);
    // Once the five h2 steps are done, h2's drag has made exactly one throw, and h2 is back at the
    // corner with the same rotation.
    runUntilStep(5);
    EXPECT_EQ(thrownFrom_.size(), 1u);
    EXPECT_EQ(h2->getPosition(), Vec2(1500, 750));
    EXPECT_FLOAT_EQ(h2->getRotation(), -45.0f);
}

TEST_F(TutorialScripts, TheRankingCornerIsPressedTwiceWithoutAThrowAndThePanelEndsAsItWas) {
    start("classic", [](const ScriptInput& in) {
        StepList steps = XJTutorialController::buildStandardSteps(in.basket, in.h1, in.h2);
        // Steps 63 (to the corner) to 71 (throws allowed again).
        steps = StepList(steps.begin() + 62, steps.begin() + 71);
        steps.push_back(step<MGTutorialStepDelay>(100.0f));
        return steps;
    });
    XJLiveRanking* ranking = matchtest::gameRanking(controller_->getLiveRanking());
    ASSERT_NE(ranking, nullptr);
    const bool shownBefore = ranking->isShown();
    std::vector<bool> shown;
    // Throws must stay blocked from the first press (index 2) until the slice ends. Each ranking
    // change is recorded as it happens.
    while (tutorial_->getCurrentStepIndex() < 9) {
        const bool was = ranking->isShown();
        tick();
        if (ranking->isShown() != was) shown.push_back(ranking->isShown());
        EXPECT_TRUE(controller_->areThrowsBlocked() || tutorial_->getCurrentStepIndex() < 2 ||
                    tutorial_->getCurrentStepIndex() >= 9);
    }
    // Each press toggles the ranking once, so it flips and then returns to its first state. Two
    // touches reach the ball container, but neither makes a throw.
    EXPECT_EQ(shown, (std::vector<bool>{!shownBefore, shownBefore}));
    EXPECT_EQ(began_, 2);
    EXPECT_EQ(endedTouches_, 2);
    EXPECT_TRUE(thrownFrom_.empty());
    EXPECT_FALSE(controller_->areThrowsBlocked());
    EXPECT_EQ(ranking->isShown(), shownBefore);
}

TEST_F(TutorialScripts, HowToPlayStartIsLoggedOnceBeforeTheFirstStepWithTheTutorialsType) {
    // A first step that logs when it runs, to see the order.
    struct Marker : MGTutorialStep {
        void runStep(XJTutorialController*, XJGameController*) override { logAnalyticsEvent("first_step", {}); }
        void pauseStep() override {}
        void resumeStep() override {}
    };
    for (const auto& [key, type] : {std::pair<std::string, std::string>{"classic", "standard"},
                                    std::pair<std::string, std::string>{"level_tutorial", "masters"}}) {
        SCOPED_TRACE(key);
        // Cleared for each key, and the match is released at the end of each pass, so the second
        // tutorial starts fresh and only its own events are counted.
        analytics_->lines.clear();
        start(key, [](const ScriptInput&) {
            StepList steps;
            steps.push_back(dk::RefPtr<MGTutorialStep>::adopt(new Marker()));
            return steps;
        });
        run(1.0);
        std::vector<std::string> events;
        for (const auto& line : analytics_->lines) {
            if (line.rfind("how_to_play", 0) == 0 || line == "first_step") events.push_back(line);
        }
        EXPECT_EQ(events, (std::vector<std::string>{"how_to_play_start htpType=" + type, "first_step"}));
        dialogtest::closeEveryDialog();
        controller_.reset();
    }
}

// Runs the game's own masters script. After 0.6 s the ranking toggle, the 0.3 s delay and the
// hiding step are done, and index 3 is the first panel.
TEST_F(TutorialScripts, MastersHidesEveryObstacleFirstAndShowsTheWallsAfterTheFirstPanel) {
    XJLocalization::getInstance()->loadFile("en.json");
    start("level_tutorial");
    ASSERT_TRUE(controller_->isLevelMode());
    // The first step, the ranking toggle, has nothing to toggle on a level field.
    EXPECT_EQ(controller_->getLiveRanking(), nullptr);
    const auto& obstacles = controller_->getGame()->getObstacles();
    ASSERT_EQ(obstacles.size(), 5u);
    run(0.6);
    ASSERT_EQ(tutorial_->getCurrentStepIndex(), 3);
    auto* panel = dynamic_cast<XJAlert*>(XJDialog::getTopDialog());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getMessage(), XJUtilities::localize("tutorial_o_step1"));
    // While the first panel shows, every obstacle is hidden and its body disabled.
    for (const auto& obstacle : obstacles) {
        SCOPED_TRACE(obstacle->getKey());
        EXPECT_FALSE(obstacle->isVisible());
        ASSERT_NE(obstacle->getBody(), nullptr);
        EXPECT_FALSE(obstacle->getBody()->IsEnabled());
    }
    // NEXT lets the walls step run, after which only kind-3 obstacles, the walls, are visible and
    // enabled.
    tap(centreOf(panel->getButtons().at(0)));
    for (const auto& obstacle : obstacles) {
        SCOPED_TRACE(obstacle->getKey());
        const bool wall = obstacle->getKind() == 3;
        EXPECT_EQ(obstacle->isVisible(), wall);
        EXPECT_EQ(obstacle->getBody()->IsEnabled(), wall);
    }
}

// The hand's scale is the diagonal of the 1500 × 750 window, about 1677.05, divided by the height
// of the idle picture. The anchor is at the top middle, and the hand starts at home (750, 0) with
// the pressed picture hidden.
TEST_F(TutorialScripts, AHandIsScaledToTheWindowsDiagonal) {
    XJTutorialController tutorial;
    auto hand = dk::retained(tutorial.createHandActor());
    ASSERT_NE(hand, nullptr);
    ASSERT_NE(hand->getIdlePicture(), nullptr);
    ASSERT_NE(hand->getPressedPicture(), nullptr);
    const float height = hand->getIdlePicture()->getContentSize().height;
    EXPECT_EQ(hand->getContentSize(), hand->getIdlePicture()->getContentSize());
    EXPECT_FLOAT_EQ(hand->getScale(), std::hypot(1500.0f, 750.0f) / height);
    EXPECT_EQ(hand->getAnchorPoint(), Vec2(0.5f, 1.0f));
    EXPECT_EQ(hand->getPosition(), Vec2(750, 0));
    EXPECT_EQ(hand->getController(), &tutorial);
    EXPECT_TRUE(hand->getIdlePicture()->isVisible());
    EXPECT_FALSE(hand->getPressedPicture()->isVisible());
    EXPECT_EQ(hand->getIdlePicture()->getPosition(), Vec2(hand->getContentSize().width / 2, 0));
}

// The whole scripts, thousands of frames each (in the small frames of every tutorial match check).
class TutorialFullRun : public TutorialScripts {};

// Seed 7 fixes the quick throws, and the run is capped at 120 s. Four panels get NEXT before the
// final panel at index 73. Tapping the final panel must end the game once and log
// how_to_play_finished once.
TEST_F(TutorialFullRun, TheStandardTutorialPlaysThroughToItsFinalPanelAndEndsTheMatch) {
    XJLocalization::getInstance()->loadFile("en.json");
    seedDraws(7);
    start("classic");
    XJAlert* last = playToTheFinalPanel(120.0);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(panelsConfirmed_, 4);
    EXPECT_EQ(tutorial_->getCurrentStepIndex(), 73);
    // The slow throw, eight quick ones and the second hand's.
    EXPECT_EQ(thrownFrom_.size(), 10u);
    EXPECT_GE(scored_, 1);
    run(0.3);
    tap(centreOf(last->getButtons().at(0)));
    EXPECT_EQ(gameEnded_, 1);
    EXPECT_EQ(analytics_->count("how_to_play_finished"), 1);
}

// Six panels come before the final one at index 80. The nine throws are two each from the walls,
// bombs, springs and quick sections, plus one for the teleports. The shot count is reset after
// each section, so the ball numbers read 0, 1 repeated and then 0.
TEST_F(TutorialFullRun, TheMastersTutorialPlaysThroughToItsFinalPanelAndEndsTheMatch) {
    XJLocalization::getInstance()->loadFile("en.json");
    start("level_tutorial");
    XJAlert* last = playToTheFinalPanel(120.0);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(panelsConfirmed_, 6);
    EXPECT_EQ(tutorial_->getCurrentStepIndex(), 80);
    EXPECT_EQ(thrownFrom_.size(), 9u);
    EXPECT_GE(scored_, 1);
    // Each section's balls are numbered from 0 again.
    EXPECT_EQ(thrownNumbers_, (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1, 0}));
    run(0.3);
    tap(centreOf(last->getButtons().at(0)));
    EXPECT_EQ(gameEnded_, 1);
    EXPECT_EQ(analytics_->count("how_to_play_finished"), 1);
}

// Places the hand at the right edge, presses and drags it, then opens the first panel. The run
// goes to step index 4, waits 0.4 s for the pop-in, checks the NEXT and SKIP buttons, and writes
// the next rendered frame to tutorial_panel.png.
TEST_F(TutorialScripts, APanelOverTheFieldAndAPressingHand) {
    XJLocalization::getInstance()->loadFile("en.json");
    start("classic", [](const ScriptInput& in) {
        StepList steps;
        // At the right edge, beside the panel's box rather than over its text.
        steps.push_back(step<MGTutorialStepMoveActorTo>(in.h1, in.basket + Vec2(1060, -190)));
        steps.push_back(step<MGTutorialStepMoveTo>(in.h1, in.basket + Vec2(1110, -120), 0.3f));
        steps.push_back(step<MGTutorialStepTouchBegin>(in.h1, 0.2f));
        steps.push_back(step<MGTutorialStepMoveTo>(in.h1, in.basket + Vec2(1100, -80), 0.3f));
        steps.push_back(step<MGTutorialStepPanel>("tutorial_step1", false));
        return steps;
    });
    runUntilStep(4);
    run(0.4);
    auto* panel = dynamic_cast<XJAlert*>(XJDialog::getTopDialog());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getButtonTexts(), (std::vector<std::string>{"NEXT", "SKIP"}));
    const dk::test::Frame& frame = tick();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("tutorial_panel.png"));
}

}  // namespace
