// The live ranking on the offscreen context with the build's gameplay sheet and fonts, fed by a
// scripted game service behind the real facade and driven by the scheduler at a fixed 1/4 s: the
// table, the merge of the local player into the loaded top ten, his baskets, the reload cycle, the
// alias cut, the titles, and answers that arrive after the panel stopped or died. The panel over a
// classic match is written as live_ranking.png.
#include "game/presentation/XJLiveRanking.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/math/AffineTransform.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "engine/widgets/ListView.h"
#include "game/match/control/XJGameController.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJLocalization.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGameContext.h"
#include "game/presentation/XJRankingRow.h"
#include "game/presentation/fields/XJGameplayScene.h"
#include "game/presentation/hud/XJHUD.h"
#include "tests/assets/GameData.h"
#include "tests/game/match/GameViews.h"
#include "tests/game/match/GameplaySheet.h"
#include "tests/game/match/MatchGLTest.h"
#include "tests/game/match/TestPlayerModel.h"
#include "tests/support/ScriptedGameCenter.h"

namespace {

using dk::test::ScriptedGameCenter;
using Score = ScriptedGameCenter::Score;

// What one visible row shows.
struct Row {
    // One row as the table shows it: the three label texts, and whether the name label is green,
    // which marks the local player's row.
    std::string rank, name, score;
    bool local;
    bool operator==(const Row&) const = default;
};
// Lets gtest print mismatched rows in a readable form, so a failing EXPECT_EQ on a vector of rows
// shows each rank, name, score and the local mark.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{" << r.rank << ", " << r.name << ", " << r.score << (r.local ? ", local}" : "}");
}
// A row for a leaderboard player, with the rank and score written as plain decimal strings, as the
// labels show them.
Row other(int rank, const std::string& name, int score) {
    return Row{std::to_string(rank), name, std::to_string(score), false};
}
// The local player always appears as "Lucia", the alias the tests give "G:local"; the rank is a
// string because an unranked local player shows "999".
Row local(const std::string& rank, const std::string& score) { return Row{rank, "Lucia", score, true}; }

class LiveRankingTest : public dk::test::RendererTest {
protected:
    // The order matters: the renderer comes first, and the gameplay sheet must hold the table
    // frame before any panel is built. The scene is made the running one before a panel is added,
    // and the scripted game center is installed last, ready for the first load.
    void SetUp() override {
        RendererTest::SetUp();
        if (HasFatalFailure()) return;
        sheet_ = std::make_unique<matchtest::ScopedGameplaySheet>();
        ASSERT_TRUE(sheet_->has("table_score_4.png"));
        scene_ = dk::RefPtr<dk::Scene>(dk::Scene::create());
        _director->replaceScene(scene_.get());
        // Running one frame makes the replaced scene the running scene, so a panel added later
        // gets entered and scheduled.
        _director->mainLoop();
        center_ = std::make_unique<dk::test::ScopedGameCenter>();
    }
    // Releases in the reverse order of SetUp: the panel before its scene, and both before the game
    // center and the sheet they draw from.
    void TearDown() override {
        ranking_ = nullptr;
        scene_ = nullptr;
        center_.reset();
        sheet_.reset();
        RendererTest::TearDown();
    }

    // Players "Player 1" .. "Player n" with scores 5000, 4850, ... at ranks 1 .. n.
    void leaderboard(int n) {
        center().scores.clear();
        for (int i = 1; i <= n; ++i) {
            const std::string id = "G:p" + std::to_string(i);
            // The score falls by 150 per rank, e.g. i = 3 gives "G:p3" with 4700 at rank 3, and i
            // = 9 gives 3800.
            center().scores.push_back(ScriptedGameCenter::score(id, 5000 - 150 * (i - 1), i));
            center().names[id] = "Player " + std::to_string(i);
        }
        // The local player is named even when he has no leaderboard entry, so every merged local
        // row reads "Lucia".
        center().names["G:local"] = "Lucia";
    }

    // Creates the panel, starts it for the field type, puts it on the scene and runs one step;
    // after that step the tests expect exactly one query to be waiting at the scripted service.
    XJLiveRanking& start(int fieldType = 0) {
        ranking_ = dk::RefPtr<XJLiveRanking>(XJLiveRanking::create());
        ranking_->start(fieldType);
        scene_->addChild(ranking_.get());
        tick(0.25f);
        return *ranking_;
    }
    // Runs the scheduler for that long in steps of 1/4 s.
    void tick(float seconds) {
        // The 1e-4 margin keeps float rounding from adding a step: tick(0.25f) runs one update,
        // tick(9.5f) runs 38 and tick(30) runs 120.
        for (float t = 0; t < seconds - 1e-4f; t += 0.25f) _director->getScheduler()->update(0.25f);
    }

    // Collects the visible rows in order. It also checks that rank, name and score share one
    // colour, either green (0, 245, 156) or white, so a row is marked local only when all three
    // labels agree.
    std::vector<Row> rows() const {
        std::vector<Row> shown;
        for (XJRankingRow* row : ranking_->getRows()) {
            // Hidden rows are unused slots, so the result is only as long as the list of entries
            // shown, e.g. one row for an empty leaderboard.
            if (!row->isVisible()) continue;
            const dk::Color3B colour = row->getNameLabel()->getColor();
            const bool green = colour == dk::Color3B(0, 245, 156);
            EXPECT_TRUE(green || colour == dk::Color3B(255, 255, 255));
            EXPECT_EQ(row->getRankLabel()->getColor(), colour);
            EXPECT_EQ(row->getScoreLabel()->getColor(), colour);
            shown.push_back(Row{row->getRankLabel()->getString(), row->getNameLabel()->getString(),
                                row->getScoreLabel()->getString(), green});
        }
        return shown;
    }

    // Valid only between SetUp and TearDown, while the scoped game center is alive.
    ScriptedGameCenter& center() { return *center_->service; }

    std::unique_ptr<matchtest::ScopedGameplaySheet> sheet_;
    std::unique_ptr<dk::test::ScopedGameCenter> center_;
    dk::RefPtr<dk::Scene> scene_;
    dk::RefPtr<XJLiveRanking> ranking_;
};

// Checks the panel's layout before any answer arrives: ten placeholder rows exist but are hidden,
// and the table itself stays hidden until toggled.
TEST_F(LiveRankingTest, TheTableSitsAtTheTopRightHiddenUntilToggled) {
    XJLiveRanking& ranking = start();
    ASSERT_TRUE(ranking.isBuilt());
    dk::Sprite* table = ranking.getBackground();
    ASSERT_NE(table, nullptr);
    const dk::Size visible = VisibleRect::getRect().size;
    EXPECT_EQ(table->getAnchorPoint(), dk::Vec2(1, 1));
    // The anchor (1, 1) puts the table's top-right corner at 98% of the visible width and 80% of
    // its height.
    EXPECT_EQ(table->getPosition(), dk::Vec2(visible.width * 0.98f, visible.height * 0.8f));
    EXPECT_EQ(table->getOpacity(), 200);
    EXPECT_FALSE(table->isVisible());
    EXPECT_FALSE(ranking.isShown());

    const dk::Size size = table->getContentSize();
    const float length = 0.85f * size.height;
    dk::ui::ListView* list = ranking.getList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getParent(), table);
    EXPECT_FALSE(list->isEnabled()) << "the list takes no touches from the match";
    EXPECT_EQ(list->getDirection(), dk::ui::ScrollView::Direction::VERTICAL);
    EXPECT_EQ(list->getVerticalScrollBar(), nullptr);
    EXPECT_FLOAT_EQ(list->getContentSize().width, 0.9f * size.width);
    // The list takes 0.85 of the table's height split into eleven slices and keeps ten of them, so
    // ten rows of length / 11 fill it exactly.
    EXPECT_FLOAT_EQ(list->getContentSize().height, length - length / 11);
    EXPECT_EQ(list->getPosition(), dk::Vec2((size.width - 0.9f * size.width) / 2, 20));
    ASSERT_EQ(list->getItems().size(), 10u);
    ASSERT_NE(list->getItemTemplate(), nullptr);
    EXPECT_FALSE(list->getItemTemplate()->isTouchEnabled());
    ASSERT_EQ(ranking.getRows().size(), 10u);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        XJRankingRow* row = ranking.getRows()[i];
        EXPECT_FALSE(row->isVisible());
        EXPECT_EQ(row->getParent(), list->getItem(i));
        EXPECT_FLOAT_EQ(row->getContentSize().height, length / 11);
        EXPECT_EQ(row->getRankLabel()->getString(), std::to_string(i + 1));
        // Placeholder text before any load: row i shows rank i + 1 and score 10000 - 300 i, e.g.
        // row 2 shows "3" and "9400".
        EXPECT_EQ(row->getScoreLabel()->getString(), std::to_string(10000 - 300 * i));
        EXPECT_FLOAT_EQ(row->getRankLabel()->getRenderingFontSize(), 16);
        EXPECT_EQ(row->getScoreLabel()->getAnchorPoint(), dk::Vec2(1, 0.5f));
        EXPECT_FLOAT_EQ(row->getScoreLabel()->getPositionX(), 0.9f * size.width - 5);
    }
    ASSERT_NE(ranking.getTitleLabel(), nullptr);
    EXPECT_EQ(ranking.getTitleLabel()->getPosition(), dk::Vec2(size.width / 2, size.height - 30));

    // The toggle shows and hides; loading goes on either way.
    ranking.toggleVisible();
    EXPECT_TRUE(table->isVisible());
    ranking.toggleVisible();
    EXPECT_FALSE(table->isVisible());
    EXPECT_TRUE(ranking.isLoading());
    EXPECT_EQ(center().queries.size(), 1u);
    EXPECT_EQ(center().queries[0].leaderboardID, "grp.xj_classic_ldb");
}

// With 25 players and no local entry, the local player replaces the tenth in the top ten with the
// placeholder rank 999 and score 0.
TEST_F(LiveRankingTest, AnAbsentLocalPlayerTakesTheTenthRowAndMovesUpWhenHeScores) {
    leaderboard(25);
    XJLiveRanking& ranking = start();
    center().answerAll();
    std::vector<Row> expected;
    // Ranks 1 to 9 score 5000 down to 3800 in steps of 150.
    for (int i = 1; i <= 9; ++i) expected.push_back(other(i, "Player " + std::to_string(i), 5000 - 150 * (i - 1)));
    expected.push_back(local("999", "0"));
    EXPECT_EQ(rows(), expected);

    // 4000 beats the eighth (3950): he takes eighth place and everyone below moves down.
    ranking.updateLocalScore(4000);
    expected.clear();
    for (int i = 1; i <= 7; ++i) expected.push_back(other(i, "Player " + std::to_string(i), 5000 - 150 * (i - 1)));
    expected.push_back(local("8", "4000"));
    // Player 8 keeps his 3950 but is renumbered 9, and Player 10 drops out of the ten rows.
    expected.push_back(other(9, "Player 8", 3950));
    expected.push_back(other(10, "Player 9", 3800));
    EXPECT_EQ(rows(), expected);

    // A lower score than his best changes nothing; with more than one entry no reload follows.
    ranking.updateLocalScore(3000);
    EXPECT_EQ(rows(), expected);
    // Thirty seconds is three ten-second reload periods, yet only the first query exists because
    // the board holds more than the local entry.
    tick(30);
    EXPECT_EQ(center().queries.size(), 1u);
}

TEST_F(LiveRankingTest, AListedLocalPlayerMovesToHisPlaceAndEveryRankIsRenumbered) {
    const int board[] = {3000, 2500, 2000, 1800, 1600, 1400, 1300, 1200, 1100, 1000};
    for (int i = 0; i < 10; ++i) {
        // Index 7 is the local player, so he starts eighth with 1200 and no "Player 8" exists.
        const std::string id = i == 7 ? "G:local" : "G:p" + std::to_string(i + 1);
        center().scores.push_back(ScriptedGameCenter::score(id, board[i], i + 1));
        center().names[id] = i == 7 ? "Lucia" : "Player " + std::to_string(i + 1);
    }
    // Field type 2 asks the Jupiter board, as the query's leaderboard ID checks.
    XJLiveRanking& ranking = start(2);
    EXPECT_EQ(center().queries[0].leaderboardID, "grp.xj_jupiter_ldb");
    center().answerAll();
    ASSERT_EQ(rows().size(), 10u);
    EXPECT_EQ(rows()[7], local("8", "1200"));

    ranking.updateLocalScore(1100);  // not above his 1200
    EXPECT_EQ(rows()[7], local("8", "1200"));
    // 1500 beats 1400 but not 1600, so he moves from eighth to sixth. Players 6 and 7 are
    // renumbered 7 and 8, and Players 9 and 10 keep ranks 9 and 10.
    ranking.updateLocalScore(1500);
    const std::vector<Row> expected = {
        other(1, "Player 1", 3000),   other(2, "Player 2", 2500), other(3, "Player 3", 2000),
        other(4, "Player 4", 1800),   other(5, "Player 5", 1600), local("6", "1500"),
        other(7, "Player 6", 1400),   other(8, "Player 7", 1300), other(9, "Player 9", 1100),
        other(10, "Player 10", 1000),
    };
    EXPECT_EQ(rows(), expected);
}

TEST_F(LiveRankingTest, ALocalScoreOutsideTheTopTenShowsInTheTenthRowWithItsRank) {
    leaderboard(25);
    // The service reports his own entry, score 300 at rank 18, outside the loaded top ten.
    center().localPlayerScore = ScriptedGameCenter::score("G:local", 300, 18);
    XJLiveRanking& ranking = start();
    center().answerAll();
    const std::vector<Row> shown = rows();
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown[8], other(9, "Player 9", 3800));
    EXPECT_EQ(shown[9], local("18", "300"));
    EXPECT_EQ(ranking.getLocalEntry().score, 300);

    // A basket below the ninth keeps his leaderboard rank; one above it takes a place.
    ranking.updateLocalScore(3700);
    EXPECT_EQ(rows()[9], local("18", "3700"));
    ranking.updateLocalScore(3900);
    EXPECT_EQ(rows()[8], local("9", "3900"));
    EXPECT_EQ(rows()[9], other(10, "Player 9", 3800));
}

TEST_F(LiveRankingTest, AFewListedPlayersAllStayWhenTheLocalPlayerJoins) {
    // Room in the table: the absent local player is added below them, nobody is pushed out.
    leaderboard(2);
    start();
    center().answerAll();
    // Two players leave room, so the local player is appended with the rank after theirs rather
    // than 999.
    EXPECT_EQ(rows(), (std::vector<Row>{other(1, "Player 1", 5000), other(2, "Player 2", 4850), local("3", "0")}));
    tick(30);
    EXPECT_EQ(center().queries.size(), 1u) << "settled: more than the local player is known";
}

// With no entries the local row stands alone with rank 999, and the panel keeps asking every ten
// seconds.
TEST_F(LiveRankingTest, AnEmptyLeaderboardShowsTheLocalPlayerAloneAndAsksAgainEveryTenSeconds) {
    XJLiveRanking& ranking = start();
    center().answerAll();
    EXPECT_EQ(rows(), (std::vector<Row>{local("999", "0")}));
    ranking.updateLocalScore(150);
    EXPECT_EQ(rows(), (std::vector<Row>{local("999", "150")})) << "a single entry keeps its rank";

    // The first tick from start() plus 9.5 s is still short of ten seconds; one more second
    // crosses it and sends the second query.
    tick(9.5f);
    EXPECT_EQ(center().queries.size(), 1u);
    tick(1);
    EXPECT_EQ(center().queries.size(), 2u);
    center().answerAll();
    EXPECT_EQ(rows(), (std::vector<Row>{local("999", "150")})) << "his best so far stays";

    // While an answer is outstanding the next turn asks nothing.
    tick(10);
    EXPECT_EQ(center().queries.size(), 3u);
    tick(10);
    EXPECT_EQ(center().queries.size(), 3u);
    center().answerAll();
    tick(10);
    EXPECT_EQ(center().queries.size(), 4u);
}

// A score given before the first answer is dropped, so the row shows 0. Once the local entry is
// known, 400 shows even though it is below the earlier 500.
TEST_F(LiveRankingTest, ScoresBeforeTheFirstAnswerAreNotRemembered) {
    XJLiveRanking& ranking = start();
    ranking.updateLocalScore(500);
    center().answerAll();
    EXPECT_EQ(rows(), (std::vector<Row>{local("999", "0")}));
    ranking.updateLocalScore(400);
    EXPECT_EQ(rows(), (std::vector<Row>{local("999", "400")}));
}

TEST_F(LiveRankingTest, AFailedLoadLeavesTheRowsAndIsTriedAgain) {
    // The failure makes the answer an error, so no rows are built and loading ends.
    center().scoresError = {5, "offline"};
    XJLiveRanking& ranking = start();
    center().answerAll();
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(ranking.isLoading());
    // After the failure the local entry holds his ID and alias, score -1 and rank 998.
    EXPECT_EQ(ranking.getLocalEntry(), (XJLeaderboardManager::ScoreInfo{"G:local", "Lucia", -1, 998}));
    // Known from the failure, so his baskets count even before a load succeeds.
    ranking.updateLocalScore(250);
    EXPECT_EQ(ranking.getLocalEntry().score, 250);

    // With the error cleared and three players scripted, the next ten-second turn loads them and
    // merges his 250 in as fourth.
    center().scoresError = {};
    leaderboard(3);
    tick(10);
    center().answerAll();
    EXPECT_EQ(rows(),
              (std::vector<Row>{other(1, "Player 1", 5000), other(2, "Player 2", 4850), other(3, "Player 3", 4700),
                                local("4", "250")}));
}

// Names are cut to at most 13 bytes without splitting a character. Each byte that is not part of a
// valid character becomes "?".
TEST_F(LiveRankingTest, AliasesAreCutToThirteenBytesBetweenCharacters) {
    const struct {
        const char* what;
        std::string alias, shown;
    } cases[] = {
        {"20 bytes", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLM"},
        {"13 bytes", "ABCDEFGHIJKLM", "ABCDEFGHIJKLM"},
        {"18 bytes of Japanese", "日本語日本語", "日本語日"},
        {"a 4-byte character across the cut", "ABCDEFGHIJ😀", "ABCDEFGHIJ"},
        {"a 4-byte character that fits", "ABCDEFGHI😀Z", "ABCDEFGHI😀"},
        {"a stray byte", "Bad\xFFname", "Bad?name"},
        {"a character cut short", "Ann\xE6\x97", "Ann??"},
        {"an overlong slash", "a\xC0\xAF", "a??"},
        {"a surrogate", "x\xED\xA0\x80y", "x???y"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(XJLiveRanking::cutName(c.alias), c.shown);
    }

    // In the table: a name the label could not read would leave the row's earlier text showing.
    center().scores = {ScriptedGameCenter::score("G:a", 900, 1), ScriptedGameCenter::score("G:b", 800, 2),
                       ScriptedGameCenter::score("G:c", 700, 3)};
    center().names = {{"G:a", "ABCDEFGHIJKLMNOPQRST"}, {"G:b", "日本語日本語"}, {"G:c", "Bad\xFFname"}};
    // His alias ends in a lone lead byte, which must show as "Luc?".
    center().local.alias = "Luc\xC3";
    start();
    center().answerAll();
    const std::vector<Row> shown = rows();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].name, "ABCDEFGHIJKLM");
    EXPECT_EQ(shown[1].name, "日本語日");
    EXPECT_EQ(shown[2].name, "Bad?name");
    EXPECT_EQ(shown[3].name, "Luc?");
    // Row 2's label is laid out again and must count the eight characters of "Bad?name", so the
    // label took the new text.
    dk::Label* name = ranking_->getRows()[2]->getNameLabel();
    name->updateContent();
    EXPECT_EQ(name->getStringLength(), 8) << "laid out from the new text, not from \"test name\"";
}

// Types 0 to 3 have their own title keys; 7 and -1 fall back to the classic one.
TEST_F(LiveRankingTest, EachFieldHasItsTitleAndAnyOtherIsClassic) {
    // Without a language file every text is its key: the upper-cased key shows which was chosen.
    const struct {
        int type;
        const char* title;
    } cases[] = {{0, "LR_CLASSICF_TITLE"}, {1, "LR_STREETF_TITLE"},  {2, "LR_JUPITERF_TITLE"},
                 {3, "LR_STORMF_TITLE"},   {7, "LR_CLASSICF_TITLE"}, {-1, "LR_CLASSICF_TITLE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(XJLiveRanking::getTitle(c.type), c.title);
    }
    XJLiveRanking& ranking = start(7);
    ASSERT_NE(ranking.getTitleLabel(), nullptr);
    EXPECT_EQ(ranking.getTitleLabel()->getString(), "LR_CLASSICF_TITLE");
    EXPECT_FLOAT_EQ(ranking.getTitleLabel()->getLabel()->getRenderingFontSize(), 20);

    // Byte by byte: letters outside ASCII stay as the file writes them.
    ASSERT_TRUE(XJLocalization::getInstance()->loadText(R"({"lr_stormF_title": "tempête ßtorm"})"));
    EXPECT_EQ(XJLiveRanking::getTitle(3), "TEMPêTE ßTORM");
    // Empties the loaded text so later tests see keys again.
    XJLocalization::getInstance()->loadText("{}");
}

// After stop() the pending answer is ignored: no entries, no rows, later scores ignored and no
// further loads.
TEST_F(LiveRankingTest, AnAnswerAfterStopOrAfterThePanelIsGoneTouchesNothing) {
    leaderboard(25);
    XJLiveRanking& ranking = start();
    ranking.stop();
    EXPECT_TRUE(ranking.isStopped());
    ASSERT_EQ(center().pending(), 1u);
    center().answerAll();
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(ranking.getEntries().empty());
    ranking.updateLocalScore(800);
    EXPECT_TRUE(rows().empty());
    tick(30);
    EXPECT_EQ(center().queries.size(), 1u) << "no load after stop";

    // A panel taken off the screen and released while its load is out.
    start();
    ASSERT_EQ(center().pending(), 1u);
    // Holding the table keeps it alive, so its parent can be checked after the panel goes.
    dk::RefPtr<dk::Sprite> table(ranking_->getBackground());
    ranking_->removeFromParent();
    ranking_ = nullptr;
    _director->mainLoop();  // empties the frame's pool
    EXPECT_EQ(table->getParent(), nullptr) << "the panel is gone";
    // No expectation follows: the answer and four scheduler steps must simply run to completion
    // with the panel already released.
    center().answerAll();
    tick(1);
}

// The panel over a classic match, as the cup button shows it.
class LiveRankingMatch : public matchtest::MatchGLTest {};

TEST_F(LiveRankingMatch, ThePanelOverAClassicMatchHighlightsTheLocalRow) {
    // Loads the classic field's sheet so the match scene draws its field behind the panel.
    for (const char* name : {"classic_f"}) {
        const std::string base = matchtest::resDir() + "/sd/" + name;
        dk::Texture2D* texture = _director->getTextureCache()->addImage(base + ".webp");
        ASSERT_NE(texture, nullptr) << base;
        dk::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(base + ".plist", texture);
    }
    // Real English texts, so the title shows words rather than its key.
    XJLocalization::getInstance()->loadFile("en.json");
    dk::test::ScopedGameCenter center;
    const char* names[] = {"Marisol", "Kofi",  "Sebastian Ferreira", "Takeshi", "Priya", "Dmitri", "Amara",
                           "Joaquín", "Ingrid"};
    for (int i = 0; i < 9; ++i) {
        const std::string id = "G:p" + std::to_string(i);
        // Scores fall by 350 from 4200, so the sixth is 2450 and the ninth 1400; "Noor" is tenth
        // with 850.
        center->scores.push_back(ScriptedGameCenter::score(id, 4200 - 350 * i, i + 1));
        center->names[id] = names[i];
    }
    center->scores.push_back(ScriptedGameCenter::score("G:p9", 850, 10));
    center->names["G:p9"] = "Noor";

    // The classic tutorial's mode shows the ranking whoever is signed in.
    XJGameConfiguration config;
    config.fieldItem = gamedata::findItem("classic");
    ASSERT_NE(config.fieldItem, nullptr);
    auto context = config.createGameContext();
    context->model.mode = XJMatchMode::tutorial;
    context->players.push_back(matchtest::basketballPlayerModel("local", XJPlayerKind::local));
    controller_ = std::make_unique<XJGameController>();
    controller_->init(context);
    XJLiveRanking* ranking = matchtest::gameRanking(controller_->getLiveRanking());
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->getParent(), controller_->getHUD());
    // Two frames pass before the first query is expected to be pending.
    _director->mainLoop();
    _director->mainLoop();
    ASSERT_EQ(center->pending(), 1u);
    center->answerAll();
    // 2600 beats the sixth's 2450 but not the fifth's 2800, so his row becomes row index 5.
    ranking->updateLocalScore(2600);
    matchtest::gameHUD(controller_->getHUD())->toggleLiveRanking();
    EXPECT_TRUE(ranking->isShown());

    auto* scene = controller_->getScene();
    renderThroughCamera(scene, scene->getDefaultCamera());
    const dk::test::Frame frame = readFrame();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("live_ranking.png"));

    // The local row (sixth: 2600 beats 2450) has green letters; the first row white ones.
    const auto countIn = [&](XJRankingRow* row, auto match) {
        const dk::Rect box = dk::rectApplyAffineTransform(dk::Rect(dk::Vec2::ZERO, row->getContentSize()),
                                                          row->getNodeToWorldAffineTransform());
        int n = 0;
        for (int y = int(box.origin.y); y < int(box.origin.y + box.size.height); ++y) {
            for (int x = int(box.origin.x); x < int(box.origin.x + box.size.width); ++x) n += match(frame.at(x, y));
        }
        return n;
    };
    // A loose window around the green (0, 245, 156), wide enough to take the edges of rendered
    // glyphs.
    const auto green = [](dk::test::RGBA c) { return c.g > 200 && c.r < 80 && c.b > 110 && c.b < 200; };
    const auto white = [](dk::test::RGBA c) { return c.r > 230 && c.g > 230 && c.b > 230; };
    ASSERT_EQ(ranking->getRows()[5]->getNameLabel()->getString(), "Lucia");
    // "Sebastian Ferreira" is cut to its first 13 bytes.
    EXPECT_EQ(ranking->getRows()[2]->getNameLabel()->getString(), "Sebastian Fer");
    EXPECT_GT(countIn(ranking->getRows()[5], green), 40);
    EXPECT_EQ(countIn(ranking->getRows()[0], green), 0);
    EXPECT_GT(countIn(ranking->getRows()[0], white), 40);
    // The match goes before the localization is emptied.
    controller_.reset();
    XJLocalization::getInstance()->loadText("{}");
}

// The match is destroyed and its scene replaced before the pending answer arrives; with no
// expectations, the test passes when the answer and the following frame run to completion.
TEST_F(LiveRankingMatch, AnAnswerAfterTheMatchWasTornDownTouchesNothing) {
    dk::test::ScopedGameCenter center;
    XJGameConfiguration config;
    config.fieldItem = gamedata::findItem("classic");
    ASSERT_NE(config.fieldItem, nullptr);
    auto context = config.createGameContext();
    context->model.mode = XJMatchMode::tutorial;
    context->players.push_back(matchtest::basketballPlayerModel("local", XJPlayerKind::local));
    controller_ = std::make_unique<XJGameController>();
    controller_->init(context);
    ASSERT_NE(controller_->getLiveRanking(), nullptr);
    _director->mainLoop();
    _director->mainLoop();
    ASSERT_EQ(center->pending(), 1u);
    controller_.reset();
    _director->replaceScene(dk::Scene::create());
    _director->mainLoop();
    _director->mainLoop();
    center->answerAll();
    _director->mainLoop();
}

}  // namespace
