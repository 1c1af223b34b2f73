// The results screen on the offscreen context with the build's sheets, fonts and English texts,
// driven by finished games made to order and a controller whose callbacks the test scripts: the
// layouts of a single match, a match against an opponent and a challenge (written as
// results_single.png, results_versus.png and results_challenge.png), the winner's trophy, the
// numbers in the boxes and their uncovering, the footer's actions, the share message, and taps
// after a replay destroyed the controller.
#include "game/presentation/screens/XJResultsScene.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/files/FileUtils.h"
#include "engine/core/files/UserDefault.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/gui/GUIButton.h"
#include "game/gui/GUILabel.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/match/control/XJGameController.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/VisibleRect.h"
#include "game/presentation/screens/XJRPHeader.h"
#include "game/presentation/screens/XJRPInfoBox.h"
#include "game/presentation/screens/XJResultPanel.h"
#include "game/services/XJServiceFactories.h"
#include "tests/game/presentation/DialogTestScreen.h"
#include "tests/game/presentation/screens/ResultsFixture.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedPrivateStore.h"
#include "tests/support/ScopedShareNotice.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace {

// Numbers are grouped in the locale in force when the formatter is first made: English here.
const bool kEnglishNumbers = [] { return setenv("LC_ALL", "en_US.UTF-8", 1) == 0; }();

using screentest::PlayerSetup;

// Lucia is local, scores 12345 from 21 shots with 12 in, and is flagged the winner, so her
// accuracy is 12 / 21, shown as 57%. Rival is remote, loses, and has a picture of its own.
const PlayerSetup kLucia{XJPlayerKind::local, "Lucia", 12345, 21, 12, true, false};
const PlayerSetup kRival{XJPlayerKind::remote, "Rival", 8150, 19, 9, false, true};

class ResultsSceneTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        // The locale was set before any test ran. A failed setenv stops every test here rather
        // than leaving number formatting to the inherited locale.
        ASSERT_TRUE(kEnglishNumbers);
        // The share settings are emptied before each test so that a value set by an earlier test
        // cannot complete the message. The image and link stay empty unless a test sets them.
        for (const char* key :
             {XJResultsScene::kSharePictureKey, XJResultsScene::kShareStoreKey, XJResultsScene::kShareLinkKey}) {
            dk::UserDefault::getInstance()->setStringForKey(key, "");
        }
    }
    void TearDown() override {
        // The scene is released before the controller, and both are released before the GUI
        // fixture tears down.
        scene = nullptr;
        controller.reset();
        ScreenTest::TearDown();
    }

    // A controller for the game whose callbacks count what reaches them.
    void makeController(const std::shared_ptr<XJGame>& game) {
        controller = std::make_shared<XJGameController>();
        controller->setGame(game);
        // replays counts the replay requests, and ended records the flag of each end-of-game call
        // in order.
        controller->onReplayRequest = [this] { ++replays; };
        controller->onGameEnded = [this](bool finished) { ended.push_back(finished); };
    }

    // The scene as the match flow builds it, on screen, its entrance ended.
    XJResultsScene& show(XJMatchMode mode, const std::vector<PlayerSetup>& players, int challenge = -1) {
        // The game is kept in the fixture so a test can hand it to the scene later, as the share
        // test does for a challenge.
        game = makeGame(mode, players);
        makeController(game);
        scene = dk::RefPtr<XJResultsScene>(XJResultsScene::create());
        EXPECT_TRUE(scene);
        scene->setSoundManager(sound.manager.get());
        scene->setController(controller);
        // challenge is -1 for an ordinary match, which gets the game. A value of 0 or 1 gives a
        // challenge that failed or was met, and no game.
        if (challenge >= 0) {
            scene->setChallengeResult(challenge == 1);
        } else {
            scene->setGame(game);
        }
        // The scene replaces whatever was running, so a test that calls show twice keeps only the
        // second scene.
        _director->replaceScene(scene.get());
        tick();
        return *scene;
    }

    std::vector<std::string> buttonTexts() const {
        std::vector<std::string> texts;
        for (GUIButton* button : scene->getFooterButtons()) texts.push_back(button->getLabel()->getString());
        return texts;
    }

    // Taps at the world centre of the footer button at that index. at() throws on an index past
    // the end of the row.
    void tapButton(int index) { tap(centreOf(scene->getFooterButtons().at(index))); }

    std::shared_ptr<XJGame> game;
    std::shared_ptr<XJGameController> controller;
    dk::RefPtr<XJResultsScene> scene;
    int replays = 0;
    std::vector<bool> ended;
};

TEST_F(ResultsSceneTest, OnePlayerGetsOneCentredPanel) {
    // Alone, nobody is flagged the winner.
    XJResultsScene& results = show(XJMatchMode::local, {{XJPlayerKind::local, "Lucia", 12345, 21, 12}});
    const dk::Size visible = VisibleRect::getRect().size;
    const float unit = GUIUtilities::FONT_SIZE_SCREEN;
    ASSERT_EQ(results.getPanels().size(), 1u);
    XJResultPanel* panel = results.getPanels().at(XJResultsScene::kLocalSide);
    EXPECT_EQ(panel->getAnchorPoint(), dk::Vec2(0.5f, 1.0f));
    // The panel is anchored at its top centre and hangs 2.5 units below the top, centred across.
    // Its height leaves 3 units and a fifth of the screen free.
    EXPECT_EQ(panel->getPosition(), dk::Vec2(visible.width / 2.0f, visible.height - 2.5f * unit));
    EXPECT_FLOAT_EQ(panel->getContentSize().width, 0.45f * visible.width - 2.0f * unit);
    EXPECT_FLOAT_EQ(panel->getContentSize().height, visible.height - 3.0f * unit - 0.2f * visible.height);
    EXPECT_FALSE(panel->getHeader()->isMirrored());
    // This player is not flagged the winner, so there is no trophy.
    EXPECT_EQ(panel->getHeader()->getTrophy(), nullptr);
    EXPECT_EQ(results.getTitleLabel()->getString(), "MATCH STATS");
    EXPECT_EQ(buttonTexts(), (std::vector<std::string>{"PLAY AGAIN", "MAIN MENU", "SHARE SCORE", "RATE GAME"}));
    EXPECT_EQ(analytics->screens, std::vector<std::string>{"screen_results"});

    // Two seconds let the animations finish before the picture is written.
    run(2.0);
    EXPECT_TRUE(tick().writePng("results_single.png"));
}

TEST_F(ResultsSceneTest, AgainstAnOpponentTheLocalPanelIsLeftAndTheOtherRightMirroredAApart) {
    // The opponent comes first in the game: the side, not the order, decides the place.
    XJResultsScene& results = show(XJMatchMode::online, {kRival, kLucia});
    ASSERT_EQ(results.getPanels().size(), 2u);
    XJResultPanel* local = results.getPanels().at(XJResultsScene::kLocalSide);
    XJResultPanel* other = results.getPanels().at(XJResultsScene::kOtherSide);
    EXPECT_EQ(local->getHeader()->getNameLabel()->getString(), "Lucia");
    EXPECT_EQ(other->getHeader()->getNameLabel()->getString(), "Rival");
    EXPECT_FALSE(local->getHeader()->isMirrored());
    EXPECT_TRUE(other->getHeader()->isMirrored());

    const float width = local->getContentSize().width;
    const float unit = GUIUtilities::FONT_SIZE_SCREEN;
    // Panels are anchored at their horizontal centre, so each edge lies half a width from the
    // position. The gap runs from the local panel's right edge to the other panel's left edge.
    const float gap = (other->getPositionX() - width / 2.0f) - (local->getPositionX() + width / 2.0f);
    EXPECT_NEAR(gap, unit, 1e-3f);
    // Both panels are measured with one width, so centring their midpoint centres the pair on the
    // screen.
    EXPECT_NEAR((local->getPositionX() + other->getPositionX()) / 2.0f, VisibleRect::getRect().size.width / 2.0f,
                1e-3f);
    EXPECT_EQ(local->getPositionY(), other->getPositionY());
    // Mirrored: the avatar at the other end of the strip.
    EXPECT_EQ(local->getHeader()->getAvatarHolder()->getAnchorPoint(), dk::Vec2(0.0f, 0.5f));
    EXPECT_EQ(other->getHeader()->getAvatarHolder()->getAnchorPoint(), dk::Vec2(1.0f, 0.5f));
    // A mirrored header anchors its avatar holder at the right-hand middle and places it at the
    // header's full width, so the picture sits at the far end.
    EXPECT_FLOAT_EQ(other->getHeader()->getAvatarHolder()->getPositionX(), other->getHeader()->getContentSize().width);

    run(2.0);
    EXPECT_TRUE(tick().writePng("results_versus.png"));
}

TEST_F(ResultsSceneTest, AChallengeShowsItsVerdictAndNoPanels) {
    struct Case {
        bool met;
        const char* verdict;
        const char* call;
    };
    // The verdict and the call line follow the outcome. The second pass calls show again, which
    // replaces the first pass's scene and controller.
    for (const Case& c : {Case{true, "CHALLENGE COMPLETE!", "YEEHAW!"}, Case{false, "CHALLENGE FAILED", "OUCH!"}}) {
        XJResultsScene& results = show(XJMatchMode::challenge, {kLucia}, c.met ? 1 : 0);
        EXPECT_TRUE(results.getPanels().empty());
        ASSERT_NE(results.getVerdictLabel(), nullptr);
        EXPECT_EQ(results.getVerdictLabel()->getString(), c.verdict);
        EXPECT_EQ(results.getVerdictCallLabel()->getString(), c.call);
        const dk::Size visible = VisibleRect::getRect().size;
        EXPECT_EQ(results.getVerdictLabel()->getPosition(), dk::Vec2(visible.width / 2.0f, visible.height / 2.0f));
        // The verdict sits at the screen's centre, and its call at four fifths of the height.
        EXPECT_EQ(results.getVerdictCallLabel()->getPosition(), dk::Vec2(visible.width / 2.0f, 0.8f * visible.height));
        EXPECT_EQ(buttonTexts(), (std::vector<std::string>{"PLAY AGAIN", "CHALLENGES", "SHARE RESULT", "RATE GAME"}));
        if (c.met) {
            run(0.5);
            EXPECT_TRUE(tick().writePng("results_challenge.png"));
        }
    }
}

TEST_F(ResultsSceneTest, TheFooterRowIsCentredWithHalfAGap) {
    XJResultsScene& results = show(XJMatchMode::local, {kLucia});
    const dk::Size visible = VisibleRect::getRect().size;
    const float unit = GUIUtilities::FONT_SIZE_SCREEN;
    const auto& buttons = results.getFooterButtons();
    ASSERT_EQ(buttons.size(), 4u);
    // Button width is a fifth of the screen truncated to an integer, less one unit. For example,
    // 0.2 × 1501 = 300.2 gives 300 − unit.
    const float w = float(int(0.2f * visible.width)) - unit;
    // Four buttons with three half-unit gaps take 4w + 1.5 units, and the row starts half the
    // remaining width in. Each position is a button's left edge and steps by w plus half a unit.
    const float left = (visible.width - (4.0f * w + 1.5f * unit)) / 2.0f;
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(buttons[i]->getContentSize().width, w) << i;
        EXPECT_FLOAT_EQ(buttons[i]->getContentSize().height, 0.2f * visible.height - unit) << i;
        EXPECT_NEAR(buttons[i]->getPositionX(), left + i * (w + unit / 2.0f), 1e-3f) << i;
        EXPECT_FLOAT_EQ(buttons[i]->getPositionY(), unit / 2.0f) << i;
    }
}

TEST_F(ResultsSceneTest, TheWinnersTrophyDropsAfterTheEntranceWithAShakeAndHisNameIsUnderlinedYellow) {
    // Bot loses with 900 points, so Lucia, on the local side, holds the trophy.
    XJResultsScene& results = show(XJMatchMode::computer, {kLucia, {XJPlayerKind::computer, "Bot", 900, 20, 3}});
    XJRPHeader* winner = results.getPanels().at(XJResultsScene::kLocalSide)->getHeader();
    XJRPHeader* loser = results.getPanels().at(XJResultsScene::kOtherSide)->getHeader();
    EXPECT_EQ(loser->getTrophy(), nullptr);
    EXPECT_EQ(loser->getUnderline()->getColor(), dk::Color3B(255, 255, 255));
    EXPECT_EQ(winner->getUnderline()->getColor(), dk::Color3B(255, 241, 0));
    dk::Sprite* trophy = winner->getTrophy();
    ASSERT_NE(trophy, nullptr);
    const float t = winner->getTrophyScale();

    // The entrance ended in the first frame: the trophy is up, huge and invisible, and waits.
    EXPECT_TRUE(trophy->isVisible());
    // The trophy starts at thirty times its final scale t. The checks below follow it through its
    // wait, its fall with rising opacity, and its landing at t with full opacity.
    EXPECT_FLOAT_EQ(trophy->getScale(), 30.0f * t);
    run(0.75);
    EXPECT_EQ(trophy->getOpacity(), 0);
    EXPECT_FLOAT_EQ(trophy->getScale(), 30.0f * t);
    run(0.25);  // 1.0 s: dropping
    EXPECT_GT(trophy->getOpacity(), 0);
    EXPECT_LT(trophy->getScale(), 30.0f * t);
    // This is the scene's position before any shake, used to tell when the shake moves it and that
    // it returns.
    const dk::Vec2 rest = results.getPosition();
    run(0.25);  // 1.25 s: nearly down, no shake yet
    EXPECT_EQ(results.getPosition(), rest);

    // The shake moves the whole screen once the trophy has landed, then puts it back.
    bool shook = false;
    // Sixteen frames cover the landing. Any frame in which the scene is off its rest position
    // counts as the shake.
    for (int i = 0; i < 16; ++i) {
        tick();
        shook = shook || results.getPosition() != rest;
    }
    EXPECT_TRUE(shook);
    EXPECT_FLOAT_EQ(trophy->getScale(), t);
    EXPECT_EQ(trophy->getOpacity(), 255);
    run(0.5);
    EXPECT_EQ(results.getPosition(), rest);
}

TEST_F(ResultsSceneTest, NumbersAreWrittenAsTheirBoxAsks) {
    XJResultsScene& results = show(XJMatchMode::local, {{XJPlayerKind::local, "Lucia", 12345, 21, 12}});
    const auto& boxes = results.getPanels().at(XJResultsScene::kLocalSide)->getBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    struct Expected {
        const char* caption;
        const char* value;
        float fontSize;
    };
    // Score is grouped with commas and written larger, at 55, while the other three use 45.
    // Accuracy 12 / 21 ≈ 57.1 % shows as "57%".
    const Expected expected[] = {
        {"Score", "12,345", 55.0f}, {"Shots", "21", 45.0f}, {"Baskets", "12", 45.0f}, {"Accuracy", "57%", 45.0f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(boxes[i]->getCaptionLabel()->getString(), expected[i].caption) << i;
        EXPECT_EQ(boxes[i]->getValueLabel()->getString(), expected[i].value) << i;
        EXPECT_FLOAT_EQ(boxes[i]->getValueLabel()->getLabel()->getFontConfig().fontSize, expected[i].fontSize) << i;
    }
    // In valueText the second argument picks the style: 3 groups digits with commas, and 2 adds a
    // percent sign without grouping.
    EXPECT_EQ(XJRPInfoBox::valueText(1234567, 3), "1,234,567");
    EXPECT_EQ(XJRPInfoBox::valueText(1234, 2), "1234%");
}

TEST_F(ResultsSceneTest, TheStatisticBoxesUncoverOneAfterAnother) {
    XJResultsScene& results = show(XJMatchMode::local, {kLucia});
    const auto& boxes = results.getPanels().at(XJResultsScene::kLocalSide)->getBoxes();
    const auto shown = [&boxes] {
        std::vector<bool> visible;
        for (XJRPInfoBox* box : boxes) visible.push_back(box->isVisible());
        return visible;
    };
    using V = std::vector<bool>;
    // Each box starts under a cover, and by the end of the test every cover is gone.
    for (XJRPInfoBox* box : boxes) ASSERT_NE(box->getCover(), nullptr);
    // The first frame showed the scene; its entrance ended there.
    run(0.15);
    EXPECT_EQ(shown(), (V{false, false, false, false}));
    // From 0.25 s the boxes appear a tenth of a second apart, and the first one's cover is already
    // fading. By 0.85 s every cover has been removed.
    run(0.1);  // 0.25 s
    EXPECT_EQ(shown(), (V{true, false, false, false}));
    EXPECT_LT(boxes[0]->getCover()->getOpacity(), 255);
    run(0.1);  // 0.35 s
    EXPECT_EQ(shown(), (V{true, true, false, false}));
    run(0.1);  // 0.45 s
    EXPECT_EQ(shown(), (V{true, true, true, false}));
    run(0.1);  // 0.55 s
    EXPECT_EQ(shown(), (V{true, true, true, true}));
    run(0.3);
    for (XJRPInfoBox* box : boxes) EXPECT_EQ(box->getCover(), nullptr);
}

TEST_F(ResultsSceneTest, EachButtonLogsItsActionPlaysTheTapAndReachesTheController) {
    // The current PATH is kept so it can follow the new folder. getenv may return null, hence the
    // empty fallback.
    const char* fake = std::getenv("PATH");
    // The rate button opens the store page: a stand-in opener records instead.
    const std::string dir = dk::test::makeTempDir("results-open");
    // A shell script named xdg-open that appends its arguments to calls.txt. Once it is executable
    // and its folder is searched first on PATH, it is the opener that the rate button finds.
    dk::test::writeFile(dir + "/xdg-open", "#!/bin/sh\necho \"$@\" >> '" + dir + "/calls.txt'\n");
    chmod((dir + "/xdg-open").c_str(), 0755);
    dk::test::ScopedEnv path("PATH", dir + ":" + (fake ? fake : ""));

    show(XJMatchMode::local, {kLucia});
    // The theme starts once. Clearing the recorded calls afterwards leaves only the sounds of the
    // taps below.
    EXPECT_EQ(sound.player->callsOf("playMusic").size(), 1u);  // the theme, at the entrance's end
    sound.player->calls.clear();
    // Share and rate each log an event and play the tap sound, but neither asks for a replay nor
    // ends the game.
    tapButton(2);
    tapButton(3);
    EXPECT_EQ(analytics->events, (std::vector<std::string>{"results_share", "results_rate"}));
    EXPECT_EQ(sound.effects(), (std::vector<std::string>{"tab", "tab"}));
    EXPECT_EQ(replays, 0);
    EXPECT_TRUE(ended.empty());

    // Main menu ends the game through the controller with the flag false.
    tapButton(1);
    EXPECT_EQ(ended, std::vector<bool>{false});
    EXPECT_EQ(analytics->events.back(), "results_mainMenu");
}

TEST_F(ResultsSceneTest, TheBackKeyIsTheMainMenuButton) {
    show(XJMatchMode::local, {kLucia});
    backKey();
    EXPECT_EQ(ended, std::vector<bool>{false});
    EXPECT_EQ(analytics->events, std::vector<std::string>{"results_mainMenu"});
    // A second back key does not end the game again, so the list keeps its single entry.
    backKey();
    EXPECT_EQ(ended.size(), 1u);
}

TEST_F(ResultsSceneTest, PlayAgainTappedTwiceReplaysOnceAndLaterTapsFindNoController) {
    show(XJMatchMode::local, {kLucia});
    // The replay throws the finished match away, its controller with it.
    controller->onReplayRequest = [this] {
        ++replays;
        controller.reset();
    };
    // The first tap asks for the replay and closes the footer. The second tap asks for no further
    // replay.
    tapButton(0);
    tapButton(0);
    EXPECT_EQ(replays, 1);
    EXPECT_FALSE(controller);
    EXPECT_TRUE(scene->isFooterClosed());

    // Neither the remaining buttons nor the back key reach anything now: no end-of-game call, no
    // further event and no further tap sound.
    tapButton(1);
    backKey();
    tapButton(2);
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(analytics->events, std::vector<std::string>{"results_playAgain"});
    EXPECT_EQ(sound.effects(), std::vector<std::string>{"tab"});
}

TEST_F(ResultsSceneTest, MainMenuAfterTheControllerWentDoesNothing) {
    show(XJMatchMode::local, {kLucia});
    controller.reset();  // the flow moved on without a tap here
    // Called directly, without a tap, the handlers still do nothing once the controller is gone.
    scene->onMainMenu();
    scene->onPlayAgain();
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(replays, 0);
}

TEST_F(ResultsSceneTest, TheShareMessageFollowsTheModeAndTheOutcome) {
    const std::string score = "I scored 12345 points in Dunkora! Can you beat that?";
    const std::string won = "I just won an online match in Dunkora! Can you beat that?";
    const std::string challenge = "I just completed a challenge in Dunkora! Can you beat that?";
    const PlayerSetup loser{XJPlayerKind::local, "Lucia", 12345, 21, 12, false, false};
    struct Case {
        const char* name;
        XJMatchMode mode;
        PlayerSetup local;
        std::string text;
    };
    // Only an online win, the substitute kind included, gets the winning line. Losses and local
    // matches quote the score, a challenge gets its own line, and the tutorial shares nothing.
    const Case cases[] = {
        {"local match", XJMatchMode::local, kLucia, score},
        {"online win", XJMatchMode::online, kLucia, won},
        {"online loss", XJMatchMode::online, loser, score},
        {"substitute win", XJMatchMode::onlineSubstitute, kLucia, won},
        {"computer loss", XJMatchMode::computer, loser, score},
        {"challenge", XJMatchMode::challenge, kLucia, challenge},
        {"tutorial", XJMatchMode::tutorial, kLucia, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XJResultsScene& results = show(c.mode, {c.local, kRival}, c.mode == XJMatchMode::challenge ? 1 : -1);
        // show gives a challenge no game, so the game is set here before the message is built.
        if (c.mode == XJMatchMode::challenge) results.setGame(game);
        const varko::Share::Message message = results.buildShareMessage();
        EXPECT_EQ(message.text, c.text);
        // The image and link stay empty because SetUp cleared their settings.
        EXPECT_EQ(message.image, "");
        EXPECT_EQ(message.url, "");
    }

    // The settings complete it: the link ends the text, the picture and the store go with it.
    dk::UserDefault::getInstance()->setStringForKey(XJResultsScene::kShareLinkKey, "https://dunkora.example/s");
    dk::UserDefault::getInstance()->setStringForKey(XJResultsScene::kSharePictureKey, "www/promo.png");
    dk::UserDefault::getInstance()->setStringForKey(XJResultsScene::kShareStoreKey, "https://dunkora.example/store");
    const varko::Share::Message message = show(XJMatchMode::local, {kLucia}).buildShareMessage();
    // With the settings present, the link follows the score text after one space, and the picture
    // and store entries are copied into the message.
    EXPECT_EQ(message.text, score + " https://dunkora.example/s");
    EXPECT_EQ(message.image, "www/promo.png");
    EXPECT_EQ(message.url, "https://dunkora.example/store");
}

TEST_F(ResultsSceneTest, TheShareButtonPutsTheScoreTextOnTheClipboard) {
    show(XJMatchMode::local, {kLucia});
    // A known marker, so the loop below can tell when the share has written the clipboard.
    SDL_SetClipboardText("(nothing yet)");
    tapButton(2);
    // SDL_GetClipboardText returns a copy that must be given back with SDL_free. A null result is
    // read as empty.
    const auto clipboard = [] {
        char* text = SDL_GetClipboardText();
        std::string copy = text != nullptr ? text : "";
        SDL_free(text);
        return copy;
    };
    // Ticks every 2 ms until the marker is replaced or 30 s pass. The clipboard is checked either
    // way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (clipboard() == "(nothing yet)" && std::chrono::steady_clock::now() < deadline) {
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(clipboard(), "I scored 12345 points in Dunkora! Can you beat that?");
}

TEST_F(ResultsSceneTest, TheShareSaysInOneLineThatTheTextIsOnTheClipboardAndNamesThePicture) {
    // The platform's services put the line in place (taken away again however the test ends); the
    // picture and share.png stay in a folder of this test's own.
    const dk::test::ScopedShareNotice notice;
    XJServiceFactories::platform();
    dk::test::ScopedPrivateStore store("share-line");
    dk::test::PngSpec red;
    // A 4 × 4 picture of 16 red pixels, four bytes each, written as badge.png in the test's
    // folder.
    red.width = red.height = 4;
    for (int i = 0; i < 16; ++i) red.pixels.insert(red.pixels.end(), {220, 40, 40, 255});
    const dk::test::Bytes png = dk::test::makePng(red);
    const std::string picture = store.folder() + "badge.png";
    dk::test::writeFile(picture, std::string(png.begin(), png.end()));

    // shareAndWait first expects no dialog to be open, then taps share and ticks until a dialog
    // appears or 60 s pass. It gives the dialog half a second to settle and returns the top dialog
    // as an alert, or null.
    const auto shareAndWait = [this] {
        EXPECT_EQ(XJDialog::getOpenCount(), 0);
        tapButton(2);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (XJDialog::getOpenCount() == 0 && std::chrono::steady_clock::now() < deadline) {
            tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        run(0.5);
        return dynamic_cast<XJAlert*>(XJDialog::getTopDialog());
    };

    show(XJMatchMode::local, {kLucia});
    XJAlert* alert = shareAndWait();
    ASSERT_NE(alert, nullptr) << "nothing on screen says where the share went";
    EXPECT_EQ(alert->getTitle(), "Text copied to the clipboard");
    EXPECT_EQ(alert->getMessage(), "") << "one line";
    EXPECT_EQ(alert->getButtonTexts().size(), 1u);
    // Pressing the one button closes the alert. A second of frames lets it finish closing before
    // the next share, which expects no dialog open.
    alert->pressButton(0);
    run(1.0);

    // With a picture configured, the share also writes share.png into the test's folder, and the
    // alert's title names it.
    dk::UserDefault::getInstance()->setStringForKey(XJResultsScene::kSharePictureKey, picture);
    show(XJMatchMode::local, {kLucia});
    alert = shareAndWait();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getTitle(), "Text copied; picture in share.png");
    EXPECT_TRUE(dk::FileUtils::getInstance()->isFileExist(store.folder() + "share.png"));
    ASSERT_NE(alert->getTitleLabel(), nullptr);
    EXPECT_EQ(alert->getTitleLabel()->getString(), "Text copied; picture in share.png");
    EXPECT_TRUE(tick().writePng("share_line.png"));
    // Dialogs are closed here so that none remains for the next test.
    dialogtest::closeEveryDialog();
    run(0.5);
}

}  // namespace
