// The head-up display of a match on the offscreen context with the build's sheets and fonts, over a
// controller holding the match's players, animated by frames of a fixed step: the scoreboards by
// side, the pause and cup buttons taken by touches, the end-of-match feedback and its waits, the
// multiplier badges, and the whole display drawn over a court as hud.png.
#include "game/presentation/hud/XJHUD.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/files/FileUtils.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/menus/MenuItemSprite.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "game/gui/GUILabel.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/model/XJFieldModel.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/presentation/hud/XJMultiplierAnim.h"
#include "game/presentation/hud/XJNodeTimer.h"
#include "game/presentation/hud/XJScoreboard.h"
#include "tests/game/presentation/hud/HudTest.h"

namespace {

using dk::Vec2;
using hudtest::Seat;

// The fixture for the display tests: a match teardown that lets loops build one display after
// another on the same host screen, and a frame-counting wait used to time the end-of-match
// callbacks.
class Hud : public hudtest::HudTest {
protected:
    // The match goes first, as in the game, where the match keeps its scene until it ends.
    void dropMatch(XJHUD* hud) {
        // The controller holds the display through setHUD, so it is released first and never
        // outlives the display it points to.
        controller_.reset();
        // Taking the display off the host screen keeps the next makeHud in a loop from stacking a
        // second display at z 9 over this one.
        hud->removeFromParent(true);
    }
    // Frames until `done` is set; the seconds they took.
    double secondsUntil(const bool& done, double limit = 10.0) {
        // Time is counted as kStep per frame, so the result is in match seconds whatever the real
        // speed of the run.
        double t = 0.0;
        // The limit ends the wait when the callback never comes; the returned value is then at
        // least the limit, so a timing check on it fails instead of hanging.
        while (!done && t < limit) {
            tick();
            t += kStep;
        }
        return t;
    }
};

// Playing alone gives one board on the local side; against a computer or a remote opponent a
// second board mirrors it on the other side.
TEST_F(Hud, AloneOnlyTheLeftBoardAgainstAnOpponentAMirroredRightOne) {
    // The display is expected to fill the host's head-up layer from its origin, so every position
    // below is measured against this size.
    const dk::Size visible = host_->hud->getContentSize();
    {
        XJHUD* hud = makeHud(XJMatchMode::local, {{"Lucia", XJPlayerKind::local}});
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->getPosition(), Vec2(0, 0));
        EXPECT_EQ(hud->getContentSize(), visible);
        XJScoreboard* left = hud->getScoreboard(XJHUD::kLocalSide);
        ASSERT_NE(left, nullptr);
        // With one player, the other side has no board at all, not a hidden one.
        EXPECT_EQ(hud->getScoreboard(XJHUD::kOtherSide), nullptr);
        EXPECT_TRUE(left->isLocal());
        ASSERT_NE(left->getBoard(), nullptr);
        EXPECT_EQ(left->getBoard()->getAnchorPoint(), Vec2(0, 1));
        // Top-left anchor at 12% of the width, 20 points under the top: on a 1000 by 600 layer the
        // corner lands at (120, 580).
        EXPECT_EQ(left->getBoard()->getPosition(), Vec2(0.12f * visible.width, visible.height - 20));
        EXPECT_FALSE(left->getBoard()->isFlippedX());
        EXPECT_EQ(left->getNameLabel()->getString(), "Lucia");
        dropMatch(hud);
    }
    for (XJMatchMode mode : {XJMatchMode::computer, XJMatchMode::online}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // Computer mode is given a computer opponent and every other mode here a remote one.
        const XJPlayerKind opponent = mode == XJMatchMode::computer ? XJPlayerKind::computer : XJPlayerKind::remote;
        XJHUD* hud = makeHud(mode, {{"Lucia", XJPlayerKind::local}, {"Rival", opponent}});
        ASSERT_NE(hud, nullptr);
        XJScoreboard* right = hud->getScoreboard(XJHUD::kOtherSide);
        ASSERT_NE(right, nullptr);
        EXPECT_FALSE(right->isLocal());
        dk::Sprite* board = right->getBoard();
        ASSERT_NE(board, nullptr);
        // The board's own width: the avatar frame and score label of the right board are placed
        // from it in board coordinates.
        const float w = board->getContentSize().width;
        EXPECT_EQ(board->getAnchorPoint(), Vec2(1, 1));
        // 88% of the width mirrors the left board's 12%, and the top-right anchor keeps the board
        // inside that edge.
        EXPECT_EQ(board->getPosition(), Vec2(0.88f * visible.width, visible.height - 20));
        EXPECT_TRUE(board->isFlippedX());
        EXPECT_TRUE(right->getNamePlate()->isFlippedX());
        // The avatar frame sits at the far end of the mirrored board, x equal to its width.
        EXPECT_EQ(right->getAvatarFrame()->getPosition(), Vec2(w, 20));
        EXPECT_EQ(right->getScoreLabel()->getAnchorPoint(), Vec2(1, 0.5f));
        EXPECT_EQ(right->getScoreLabel()->getPosition(), Vec2(0.75f * w, 30));
        EXPECT_EQ(right->getNameLabel()->getAnchorPoint(), Vec2(1, 0.5f));
        EXPECT_EQ(right->getNameLabel()->getString(), "Rival");
        // The texts are not mirrored: only the pictures are.
        EXPECT_GT(right->getScoreLabel()->getScaleX(), 0.0f);
        dropMatch(hud);
    }
}

TEST_F(Hud, EachSideShowsItsPlayersScore) {
    XJHUD* hud = makeHud(XJMatchMode::computer, {{"Lucia", XJPlayerKind::local}, {"CPU", XJPlayerKind::computer}});
    ASSERT_NE(hud, nullptr);
    // Before any update the label reads "0".
    EXPECT_EQ(hud->getScoreboard(XJHUD::kLocalSide)->getScoreLabel()->getString(), "0");
    game_->getPlayers()[0]->getScoreModel()->setScore(350);
    game_->getPlayers()[1]->getScoreModel()->setScore(125);
    // Setting the score models alone is not what is read back; the labels show the new scores
    // after updateScores is handed the players.
    hud->updateScores(game_->getPlayers());
    EXPECT_EQ(hud->getScoreboard(XJHUD::kLocalSide)->getScoreLabel()->getString(), "350");
    EXPECT_EQ(hud->getScoreboard(XJHUD::kOtherSide)->getScoreLabel()->getString(), "125");
}

TEST_F(Hud, ThePauseButtonOpensThePauseMenuAndTheCupWaitsForTheRanking) {
    XJHUD* hud = makeHud(XJMatchMode::local, {{"Lucia", XJPlayerKind::local}});
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->getPauseButton(), nullptr);
    ASSERT_NE(hud->getCupButton(), nullptr);
    const dk::Size visible = host_->hud->getContentSize();
    // Both buttons are 30 points under the top: pause at 4% of the width, cup at 97%.
    EXPECT_EQ(hud->getPauseButton()->getPosition(), Vec2(0.04f * visible.width, visible.height - 30));
    EXPECT_EQ(hud->getCupButton()->getPosition(), Vec2(0.97f * visible.width, visible.height - 30));
    // The cup stays hidden until showRankingButton.
    EXPECT_FALSE(hud->getCupButton()->isVisible());
    hud->showRankingButton();
    EXPECT_TRUE(hud->getCupButton()->isVisible());
    // Without a live ranking the cup has nothing to show, and says so with its tap only.
    tap(centreOf(hud->getCupButton()));
    // The only trace of the tap is one "tab" effect.
    EXPECT_EQ(effects(), std::vector<std::string>{"tab"});

    tap(centreOf(hud->getPauseButton()));
    // The pause menu is an alert on top of the dialog stack, parented to the display, and opening
    // it pauses the match and plays a second "tab".
    auto* menu = dynamic_cast<XJAlert*>(XJDialog::getTopDialog());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getParent(), hud);
    EXPECT_EQ(context_->state, XJMatchState::paused);
    EXPECT_EQ(effects(), (std::vector<std::string>{"tab", "tab"}));
}

TEST_F(Hud, WithoutThePausePictureTheCupButtonStillServes) {
    // The gameplay sheet again, its pause picture left out.
    dk::SpriteFrameCache::destroyInstance();
    loadSheets({"menu", "menu_items", "menu_challenges"});
    dk::ValueMap sheet = dk::FileUtils::getInstance()->getValueMapFromFile("gameplay.plist");
    // Erase returns 1 only if the sheet named the frame, so the test cannot pass on a sheet that
    // never had it.
    ASSERT_EQ(sheet["frames"].asValueMap().erase("pause.png"), 1u);
    dk::Texture2D* texture = _director->getTextureCache()->addImage("gameplay.webp");
    ASSERT_NE(texture, nullptr);
    // The edited dictionary is added with the sheet's texture directly, as loading by name would
    // bring the pause frame back.
    dk::SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(sheet, texture);
    ASSERT_EQ(dk::SpriteFrameCache::getInstance()->getSpriteFrameByName("pause.png"), nullptr);

    XJHUD* hud = makeHud(XJMatchMode::local, {{"Lucia", XJPlayerKind::local}});
    ASSERT_NE(hud, nullptr);
    // A missing frame gives no pause button, yet the display is still built.
    EXPECT_EQ(hud->getPauseButton(), nullptr);
    dk::MenuItemSprite* cup = hud->getCupButton();
    ASSERT_NE(cup, nullptr);
    ASSERT_NE(cup->getParent(), nullptr) << "the cup is in no menu";
    // The cup sits in a menu that is a child of the display.
    EXPECT_EQ(cup->getParent()->getParent(), hud);
    // After the pool drains, the cup must still be held by the scene graph to be shown and tapped.
    tick();  // the autorelease pool drains
    hud->showRankingButton();
    EXPECT_TRUE(cup->isVisible());
    tap(centreOf(cup));
    EXPECT_EQ(effects(), std::vector<std::string>{"tab"});
}

TEST_F(Hud, TheTimeUpPictureCallsBackLaterOnline) {
    // A match mode and the seconds until its time-up callback.
    struct Case {
        XJMatchMode mode;
        double seconds;
    };
    // Offline modes call back after 2.5 seconds, online ones after 4.5.
    for (const Case& c : {Case{XJMatchMode::local, 2.5}, Case{XJMatchMode::computer, 2.5},
                          Case{XJMatchMode::online, 4.5}, Case{XJMatchMode::onlineSubstitute, 4.5}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        XJHUD* hud = makeHud(c.mode, {{"Lucia", XJPlayerKind::local}});
        ASSERT_NE(hud, nullptr);
        // The clock is added before showMatchEnd, since the time-up picture checked is the
        // clock's.
        XJNodeTimer* clock = addClock(hud);
        bool done = false;
        hud->showMatchEnd(XJHUD::kTimeUp, [&] { done = true; });
        ASSERT_NE(clock->getTimeUpSprite(), nullptr);
        EXPECT_TRUE(clock->getTimeUpSprite()->isVisible());
        EXPECT_FALSE(done);
        // Three steps of tolerance cover the rounding of time to whole frames.
        EXPECT_NEAR(secondsUntil(done), c.seconds, 3 * kStep);
        EXPECT_TRUE(done);
        // By the callback the picture has settled at full size and full opacity.
        EXPECT_FLOAT_EQ(clock->getTimeUpSprite()->getScale(), 1.0f);
        EXPECT_EQ(clock->getTimeUpSprite()->getOpacity(), 255);
        dropMatch(hud);
    }
}

// Only a challenge builds win and lose pictures; without them a match end calls back in the same
// call.
TEST_F(Hud, AChallengeShowsWinOrLoseOthersCallBackAtOnce) {
    {
        XJHUD* hud = makeHud(XJMatchMode::challenge, {{"Lucia", XJPlayerKind::local}});
        ASSERT_NE(hud, nullptr);
        ASSERT_NE(hud->getWinSprite(), nullptr);
        ASSERT_NE(hud->getLoseSprite(), nullptr);
        EXPECT_FALSE(hud->getWinSprite()->isVisible());
        EXPECT_FALSE(hud->getLoseSprite()->isVisible());
        for (int kind : {XJHUD::kWin, XJHUD::kLose}) {
            SCOPED_TRACE(kind);
            dk::Sprite* shown = kind == XJHUD::kWin ? hud->getWinSprite() : hud->getLoseSprite();
            bool done = false;
            hud->showMatchEnd(kind, [&] { done = true; });
            EXPECT_TRUE(shown->isVisible());
            // Each picture starts at four times its size.
            EXPECT_FLOAT_EQ(shown->getScale(), 4.0f);
            EXPECT_NEAR(secondsUntil(done), 2.5, 3 * kStep);
        }
        dropMatch(hud);
    }
    XJHUD* hud = makeHud(XJMatchMode::local, {{"Lucia", XJPlayerKind::local}});
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->getWinSprite(), nullptr);
    int calls = 0;
    hud->showMatchEnd(XJHUD::kWin, [&] { ++calls; });
    hud->showMatchEnd(XJHUD::kLose, [&] { ++calls; });
    // Both callbacks ran inside showMatchEnd, before any frame.
    EXPECT_EQ(calls, 2) << "no picture, so at once";
    // A kind other than the ones tested here neither shows anything nor calls back, even after 3
    // seconds of frames.
    hud->showMatchEnd(7, [&] { ++calls; });
    run(3.0);
    EXPECT_EQ(calls, 2) << "an unknown kind does nothing";
}

TEST_F(Hud, AMultiplierBadgePopsUpBesideTheBasketAndFades) {
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        XJMultiplierAnim* anim = XJMultiplierAnim::create(kind);
        ASSERT_NE(anim, nullptr);
        host_->hud->addChild(anim);
        dk::Sprite* badge = anim->getBadge();
        EXPECT_FALSE(badge->isVisible());
        const dk::Size size = badge->getContentSize();
        anim->resetAnim(Vec2(900, 400));
        // The start is left of and above the given point: a 100 by 80 badge reset at (900, 400)
        // starts at (870, 440).
        const Vec2 start(900 - 0.3f * size.width, 400 + 0.5f * size.height);
        EXPECT_TRUE(badge->isVisible());
        EXPECT_EQ(badge->getPosition(), start);
        EXPECT_EQ(badge->getScale(), 0.0f);
        // By 0.45 seconds the badge has risen 40 points and grown to full size, still opaque.
        run(0.45);
        EXPECT_NEAR(badge->getPositionY(), start.y + 40, 2.0f);
        EXPECT_NEAR(badge->getScale(), 1.0f, 0.02f);
        EXPECT_EQ(badge->getOpacity(), 255);
        // By 0.95 seconds it has faded out while growing to four times its size.
        run(0.5);
        EXPECT_EQ(badge->getOpacity(), 0);
        EXPECT_NEAR(badge->getScale(), 4.0f, 0.05f);
        EXPECT_TRUE(badge->isVisible()) << "left transparent, not hidden";
    }
    // The kind 0 badge is drawn from a frame the size of multx2.png.
    EXPECT_EQ(XJMultiplierAnim::create(0)->getBadge()->getSpriteFrame()->getRect().size,
              dk::SpriteFrameCache::getInstance()->getSpriteFrameByName("multx2.png")->getRect().size);
}

TEST_F(Hud, TheDisplayIsDrawnOverTheCourt) {
    addCourt();
    // Kept by value as the baseline, before any part of the display exists.
    const dk::test::Frame bare = tick();
    XJHUD* hud = makeHud(XJMatchMode::computer, {{"Lucia", XJPlayerKind::local}, {"Computer", XJPlayerKind::computer}});
    ASSERT_NE(hud, nullptr);
    game_->getPlayers()[0]->getScoreModel()->setScore(1250);
    game_->getPlayers()[1]->getScoreModel()->setScore(900);
    hud->updateScores(game_->getPlayers());
    hud->showRankingButton();
    XJNodeTimer* clock = addClock(hud);
    // Starts the countdown before play with no callback; after 1.85 seconds its 3 is shown.
    clock->initCountdownTimer(nullptr);
    run(1.85);  // the 3 rests in the circle
    const dk::test::Frame& frame = tick();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("hud.png"));

    // Each of these places shows something of the display that the bare court did not.
    const dk::Size visible = host_->hud->getContentSize();
    const XJScoreboard* left = hud->getScoreboard(XJHUD::kLocalSide);
    const XJScoreboard* right = hud->getScoreboard(XJHUD::kOtherSide);
    struct Place {
        const char* what;
        Vec2 at;
    };
    // Each place is the centre of one part of the display, with the countdown at the centre of the
    // layer.
    for (const Place& p :
         {Place{"left board", centreOf(left->getBoard())}, Place{"right board", centreOf(right->getBoard())},
          Place{"pause", centreOf(hud->getPauseButton())}, Place{"cup", centreOf(hud->getCupButton())},
          Place{"clock", centreOf(clock->getFace())},
          Place{"countdown", Vec2(visible.width / 2.0f, visible.height / 2.0f)}}) {
        SCOPED_TRACE(p.what);
        const dk::test::RGBA before = pixelAt(bare, p.at);
        const dk::test::RGBA after = pixelAt(frame, p.at);
        // A difference above 12 in the colour shows that something of the display was drawn there.
        EXPECT_FALSE(dk::test::near(before, after, 12)) << before << " stayed " << after;
    }
}

}  // namespace
