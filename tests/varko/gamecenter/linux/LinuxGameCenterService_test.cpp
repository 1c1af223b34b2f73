// The Linux game service over a fresh settings store per test, with an injected clock and the main
// queue pumped by hand: identity across processes, sign-in, leaderboards, achievements, players,
// screens, and damaged or unwritable stores.
#include "varko/gamecenter/linux/LinuxGameCenterService.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/JsonParse.h"
#include "game/match/support/XJTextKeys.h"
#include "tests/game/app/AppTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestFiles.h"
#include "varko/gamecenter/linux/LocalIdentity.h"
#include "varko/utils/Dispatch.h"
#include "varko/utils/Text.h"

namespace {

using namespace varko::gamecenter;
using Error = GameCenterService::Error;

// Wednesday 2024-06-12 10:00 in central Europe (summer time).
constexpr double kWednesday = 1718179200.0;
// Seconds in a day, used to move the injected clock by whole days.
constexpr double kDay = 86400.0;
// A POSIX TZ rule set for every test, so day and week boundaries follow this zone and not the
// machine's.
constexpr char kCentralEurope[] = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr char kBoard[] = "grp.xj_classic_ldb";

// One scheduler tick of 0.01 s; answers posted to the main queue arrive through the scheduler's
// update.
void update() { dk::Director::getInstance()->getScheduler()->update(0.01f); }

// Enough updates for every answer posted so far to have arrived; the first post of the process
// also installs the queue's pump.
void settle() {
    // Three ticks follow, so both the queue's first post and the answers already waiting get
    // delivered.
    varko::runOnMainQueue([] {}, 0);
    for (int i = 0; i < 3; ++i) update();
}

// The expected default alias is the OS account name passed through cleanAlias, or empty when the
// account has no passwd entry.
std::string osUserName() {
    const passwd* entry = getpwuid(geteuid());
    return entry != nullptr ? cleanAlias(entry->pw_name) : std::string();
}

// Collects one answer of an operation.
template <class... Args>
struct Answer {
    // Counts invocations so tests can tell a missing answer from a duplicate one.
    int calls = 0;
    // decay_t stores copies of reference arguments, so the values stay valid after the callback
    // returns. The optional stays empty until the first answer, and tests check calls before
    // calling get.
    std::optional<std::tuple<std::decay_t<Args>...>> values;

    // The lambda captures this, so the Answer has to outlive any call of the callback.
    auto callback() {
        return [this](Args... args) {
            ++calls;
            // Each call replaces the stored values, so only the latest answer is kept.
            values.emplace(args...);
        };
    }
    template <std::size_t I>
    const auto& get() const {
        return std::get<I>(*values);
    }
};

// Keeps one entry per login-state notice in three parallel vectors, so a test can count notices
// and inspect each one.
class Listener : public GameCenterServiceListener {
public:
    void onGameCenterLoginStateChanged(GameCenterService* service, const LocalPlayer& player,
                                       const Error& error) override {
        services.push_back(service);
        players.push_back(player);
        errors.push_back(error);
    }
    std::vector<GameCenterService*> services;
    std::vector<LocalPlayer> players;
    std::vector<Error> errors;
};

// Records each requested screen and keeps only the most recent closed notice; an earlier screen's
// notice is replaced and never run.
class Presenter : public ScreenPresenter {
public:
    void presentAchievements(const std::function<void()>& closedNotice) override {
        shown.push_back("achievements");
        closed = closedNotice;
    }
    void presentLeaderboards(const std::string& id, const std::function<void()>& closedNotice) override {
        shown.push_back("leaderboards:" + id);
        closed = closedNotice;
    }
    std::vector<std::string> shown;
    std::function<void()> closed;
};

class LinuxGameCenterServiceTest : public apptest::StoreFixture {
protected:
    // Settling after the store fixture makes sure the queue's pump is installed and earlier posts
    // have drained before a test starts counting answers.
    void SetUp() override {
        apptest::StoreFixture::SetUp();
        settle();
    }

    // The clock returns the fixture's now, so a test moves time just by assigning now. The service
    // must not outlive the fixture.
    std::shared_ptr<LinuxGameCenterService> make() {
        return LinuxGameCenterService::create([this] { return now; });
    }

    // Reports one score and waits for its single answer. The playerID set here does not matter:
    // the stored score is the local player's.
    Error report(GameCenterService& service, std::int64_t value, const std::string& board = kBoard) {
        Answer<const Error&> answer;
        Score score;
        score.value = value;
        score.leaderboardIdentifier = board;
        score.playerID = "ignored";
        service.reportScore(score, answer.callback());
        settle();
        EXPECT_EQ(answer.calls, 1);
        return answer.get<0>();
    }

    // Uses six ticks instead of settle and expects exactly one answer from addScore.
    Error add(GameCenterService& service, std::int64_t value, const std::string& board = kBoard) {
        Answer<const Error&> answer;
        Score score;
        score.value = value;
        score.leaderboardIdentifier = board;
        service.addScore(score, answer.callback());
        for (int i = 0; i < 6; ++i) update();
        EXPECT_EQ(answer.calls, 1);
        return answer.get<0>();
    }

    // Copies query into a fresh request, waits for the single answer and checks that it succeeded
    // before returning the board.
    Leaderboard load(GameCenterService& service, LeaderboardQuery query) {
        Leaderboard request;
        request.query = std::move(query);
        Answer<const Leaderboard&, const Error&> answer;
        service.loadScores(request, answer.callback());
        settle();
        EXPECT_EQ(answer.calls, 1);
        EXPECT_TRUE(answer.get<1>().isSuccess());
        return answer.get<0>();
    }

    // In these tests timeScope 0 is today, 1 this week and 2 all time. playerScope 1 is friends
    // only. rangeLocation counts from 1, and rangeLength 0 returns the first 25.
    static LeaderboardQuery query(std::int32_t timeScope, std::int32_t playerScope = 0, std::int32_t location = 0,
                                  std::int32_t length = 0, std::vector<std::string> ids = {}) {
        LeaderboardQuery q;
        q.leaderboardID = kBoard;
        q.playerIDs = std::move(ids);
        q.timeScope = timeScope;
        q.playerScope = playerScope;
        q.rangeLocation = location;
        q.rangeLength = length;
        return q;
    }

    // Loads the stored achievements and expects exactly one answer before returning them.
    std::vector<Achievement> achievements(GameCenterService& service) {
        Answer<const std::vector<Achievement>&, const Error&> answer;
        service.loadAchievements(answer.callback());
        settle();
        EXPECT_EQ(answer.calls, 1);
        return answer.get<0>();
    }

    // Stored scores of other players beside the local player's, as if copied from elsewhere.
    void storeScores(const std::string& entries) {
        store()->setStringForKey(LinuxGameCenterService::kScoresKey,
                                 std::string(R"({"grp.xj_classic_ldb":[)") + entries + "]}");
        store()->flush();
    }

    // Formats each score as "rank playerID value" so a whole board can be compared as one vector.
    static std::vector<std::string> rows(const Leaderboard& board) {
        std::vector<std::string> out;
        for (const Score& s : board.scores) {
            out.push_back(std::to_string(s.rank) + " " + s.playerID + " " + std::to_string(s.value));
        }
        return out;
    }

    // Sets TZ for the lifetime of each test so the calendar cases come out the same on every
    // machine.
    dk::test::ScopedEnv zone{"TZ", kCentralEurope};
    // Starts every test on the Wednesday defined above; tests move it forward or back.
    double now = kWednesday;
};

// The child process creates the id and stores it; this process then has to read the same id. A
// stored alias has its tab and newline removed, giving "CourtKing", and it replaces the OS name in
// a new process.
TEST_F(LinuxGameCenterServiceTest, TwoProcessesShareTheIdAndTheChosenAliasWins) {
    auto body = [] {
        auto service = LinuxGameCenterService::create();
        service->login(nullptr);
        const LocalPlayer player = service->getLocalPlayer();
        return player.playerID + "|" + player.alias;
    };
    const std::string first = apptest::inSecondProcess(body);
    const std::size_t bar = first.find('|');
    ASSERT_NE(bar, std::string::npos) << first;
    const std::string id = first.substr(0, bar);
    EXPECT_TRUE(isLocalPlayerID(id)) << id;
    EXPECT_EQ(first.substr(bar + 1), osUserName());

    // Dropping the settings instance makes this process reread what the child wrote.
    dk::UserDefault::destroyInstance();
    auto here = make();
    here->login(nullptr);
    EXPECT_EQ(here->getLocalPlayer().playerID, id);
    store()->setStringForKey(LinuxGameCenterService::kAliasKey, "Court\tKing\n");
    store()->flush();
    EXPECT_EQ(apptest::inSecondProcess(body), id + "|CourtKing");

    // An alias that cleans to nothing leaves the system's name.
    store()->setStringForKey(LinuxGameCenterService::kAliasKey, "\x01\x02");
    store()->flush();
    EXPECT_EQ(apptest::inSecondProcess(body), id + "|" + osUserName());
}

// An invalid stored id is replaced by a valid one at login and the new id is written back, as the
// reread after destroyInstance shows.
TEST_F(LinuxGameCenterServiceTest, StoredIdsThatAreNotIdsAreReplaced) {
    store()->setStringForKey(LinuxGameCenterService::kPlayerIDKey, "not an id");
    auto service = make();
    service->login(nullptr);
    const std::string id = service->getLocalPlayer().playerID;
    EXPECT_TRUE(isLocalPlayerID(id));
    dk::UserDefault::destroyInstance();
    EXPECT_EQ(store()->getStringForKey(LinuxGameCenterService::kPlayerIDKey), id);
}

// Adding the same listener twice tells it once, and a removed listener hears nothing. Before login
// the local player is blank. login marks the player as authenticated at once but answers on the
// next tick. One tick answers every pending login.
TEST_F(LinuxGameCenterServiceTest, LoginAnswersOnTheNextTurnAndTellsListenersOnce) {
    auto service = make();
    Listener first, second, removed;
    service->addListener(&first);
    service->addListener(&second);
    service->addListener(&first);
    service->addListener(&removed);
    service->removeListener(&removed);

    EXPECT_FALSE(service->getLocalPlayer().isAuthenticated);
    EXPECT_EQ(service->getLocalPlayer().playerID, "");
    EXPECT_EQ(service->getLocalPlayer().alias, "");

    std::vector<std::string> order;
    Answer<const LocalPlayer&, const Error&> one, two;
    auto firstCallback = one.callback();
    service->login([&](const LocalPlayer& p, const Error& e) {
        // Records how many notices the first listener has seen when this callback runs; the
        // expected 1 proves listeners are told before callbacks.
        order.push_back("login 1, listeners told " + std::to_string(first.players.size()));
        firstCallback(p, e);
    });
    service->login(two.callback());
    EXPECT_TRUE(service->getLocalPlayer().isAuthenticated);  // at once
    EXPECT_EQ(one.calls + two.calls, 0);
    EXPECT_TRUE(first.players.empty());

    // A single tick is enough for both pending logins to be answered.
    update();
    ASSERT_EQ(one.calls, 1);
    ASSERT_EQ(two.calls, 1);
    EXPECT_EQ(order, std::vector<std::string>{"login 1, listeners told 1"});
    for (const auto* answer : {&one, &two}) {
        const LocalPlayer& player = answer->get<0>();
        EXPECT_TRUE(player.isAuthenticated);
        EXPECT_FALSE(player.isUnderage);
        EXPECT_FALSE(player.isFriend);
        EXPECT_TRUE(isLocalPlayerID(player.playerID));
        EXPECT_EQ(player.alias, osUserName());
        EXPECT_TRUE(answer->get<1>().isSuccess());
    }
    ASSERT_EQ(first.players.size(), 1u);
    ASSERT_EQ(second.players.size(), 1u);
    EXPECT_TRUE(removed.players.empty());
    EXPECT_EQ(first.services[0], service.get());
    EXPECT_TRUE(first.players[0].isAuthenticated);
    EXPECT_EQ(first.players[0].playerID, one.get<0>().playerID);
    EXPECT_TRUE(first.errors[0].isSuccess());

    // A later sign-in answers again but tells nobody.
    Answer<const LocalPlayer&, const Error&> three;
    service->login(three.callback());
    settle();
    EXPECT_EQ(three.calls, 1);
    EXPECT_EQ(first.players.size(), 1u);
}

// The pending answer holds its own player data, so dropping the service before delivery still
// yields the id and the authenticated flag.
TEST_F(LinuxGameCenterServiceTest, ALoginOutlivingItsServiceStillAnswers) {
    auto service = make();
    Answer<const LocalPlayer&, const Error&> answer;
    service->login(answer.callback());
    const std::string id = service->getLocalPlayer().playerID;
    service.reset();
    settle();
    ASSERT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.get<0>().playerID, id);
    EXPECT_TRUE(answer.get<0>().isAuthenticated);
}

// Reports 500, 900 and 700 a minute apart. Only 900 is kept, with the date it was reported,
// kWednesday + 60; the later, lower 700 does not move that date.
TEST_F(LinuxGameCenterServiceTest, ReportsKeepTheBestScore) {
    auto service = make();
    service->login(nullptr);
    const std::string id = service->getLocalPlayer().playerID;
    for (std::int64_t value : {500, 900, 700}) {
        EXPECT_TRUE(report(*service, value).isSuccess());
        now += 60.0;
    }
    const Leaderboard board = load(*service, query(2));
    ASSERT_EQ(board.scores.size(), 1u);
    const Score& best = board.scores[0];
    EXPECT_EQ(best.value, 900);
    EXPECT_EQ(best.rank, 1);
    EXPECT_EQ(best.playerID, id);
    EXPECT_EQ(best.leaderboardIdentifier, kBoard);
    EXPECT_EQ(best.date, kWednesday + 60.0);
    // The formatted value comes from varko::formatNumber, so it follows that function's locale
    // rules.
    EXPECT_EQ(best.formattedValue, varko::formatNumber(900));
    EXPECT_EQ(board.localPlayerScore.value, 900);
    EXPECT_EQ(board.localPlayerScore.rank, 1);
    EXPECT_EQ(board.title, kBoard);
    EXPECT_EQ(board.query.leaderboardID, kBoard);

    // Other leaderboards, and the default one (empty id), are separate.
    EXPECT_TRUE(report(*service, 40, "").isSuccess());
    EXPECT_TRUE(load(*service,
                     [] {
                         auto q = query(2);
                         q.leaderboardID = "grp.xj_storm_ldb";
                         return q;
                     }())
                    .scores.empty());
    auto defaultQuery = query(2);
    defaultQuery.leaderboardID = "";
    EXPECT_EQ(rows(load(*service, defaultQuery)), std::vector<std::string>{"1 " + id + " 40"});
}

// A score from Tuesday is absent from today (0) on Wednesday but present in this week (1) and all
// time (2). Scopes 7 and -1 also return it.
TEST_F(LinuxGameCenterServiceTest, TimeScopesFollowTheLocalCalendar) {
    auto service = make();
    service->login(nullptr);
    now = kWednesday - kDay;  // Tuesday
    report(*service, 900);
    now = kWednesday;
    const struct {
        std::int32_t timeScope;
        bool present;
    } cases[] = {{0, false}, {1, true}, {2, true}, {7, true}, {-1, true}};
    for (const auto& c : cases) {
        const Leaderboard board = load(*service, query(c.timeScope));
        EXPECT_EQ(board.scores.size(), c.present ? 1u : 0u) << c.timeScope;
        EXPECT_EQ(board.localPlayerScore.value, c.present ? 900 : 0) << c.timeScope;
    }
    // Next Monday the week has turned.
    now = kWednesday + 5 * kDay;
    EXPECT_TRUE(load(*service, query(1)).scores.empty());
    EXPECT_EQ(load(*service, query(2)).scores.size(), 1u);
}

// Today and the week keep their own bests, apart from the all-time best. p1's 600, an hour before
// Wednesday 10:00, beats today's 500. The player's Tuesday 900 leads both the week and all time.
TEST_F(LinuxGameCenterServiceTest, TodayAndThisWeekRankTheirOwnBest) {
    auto service = make();
    service->login(nullptr);
    const std::string me = service->getLocalPlayer().playerID;
    storeScores(R"({"playerID":"p1","value":600,"date":)" + std::to_string(kWednesday - 3600) + "}");
    now = kWednesday - kDay;  // Tuesday
    report(*service, 900);
    now = kWednesday;
    report(*service, 500);  // lower than Tuesday's, but today's best
    EXPECT_EQ(rows(load(*service, query(0))), (std::vector<std::string>{"1 p1 600", "2 " + me + " 500"}));
    EXPECT_EQ(load(*service, query(0)).localPlayerScore.date, kWednesday);
    EXPECT_EQ(rows(load(*service, query(1))), (std::vector<std::string>{"1 " + me + " 900", "2 p1 600"}));
    EXPECT_EQ(rows(load(*service, query(2))), (std::vector<std::string>{"1 " + me + " 900", "2 p1 600"}));
    // The live ranking asks for today with the player's id: a returning player is ranked.
    const Leaderboard mine = load(*service, query(0, 0, 0, 0, {me}));
    EXPECT_EQ(mine.localPlayerScore.value, 500);
    EXPECT_EQ(mine.localPlayerScore.rank, 2);
    // Next Monday only a new report counts for the day and the week.
    now = kWednesday + 5 * kDay;
    report(*service, 100);
    EXPECT_EQ(rows(load(*service, query(0))), std::vector<std::string>{"1 " + me + " 100"});
    EXPECT_EQ(rows(load(*service, query(1))), std::vector<std::string>{"1 " + me + " 100"});
    EXPECT_EQ(load(*service, query(2)).localPlayerScore.value, 900);
}

// The store holds only an all-time entry dated Tuesday. The week query falls back to it, but today
// stays empty until a report on the day. The all-time date stays Tuesday after the lower report.
TEST_F(LinuxGameCenterServiceTest, AStoreWrittenBeforeDayBestsStillAnswers) {
    auto service = make();
    service->login(nullptr);
    const std::string me = service->getLocalPlayer().playerID;
    // As written before: the all-time best alone, reached on Tuesday.
    storeScores(R"({"playerID":")" + me + R"(","alias":"Me","value":900,"date":)" + std::to_string(kWednesday - kDay) +
                "}");
    EXPECT_EQ(load(*service, query(1)).localPlayerScore.value, 900);
    EXPECT_TRUE(load(*service, query(0)).scores.empty());
    report(*service, 300);
    EXPECT_EQ(load(*service, query(0)).localPlayerScore.value, 300);
    EXPECT_EQ(load(*service, query(1)).localPlayerScore.value, 900);
    EXPECT_EQ(load(*service, query(2)).localPlayerScore.date, kWednesday - kDay);
}

// One hundred stored players score 1000 to 1099, all above 5. Even so, the player's entry remains
// at rank 100, so 99 others are ranked above it. Today's board keeps the 5 as well.
TEST_F(LinuxGameCenterServiceTest, AReportBelowAFullBoardKeepsThePlayersEntry) {
    auto service = make();
    service->login(nullptr);
    const std::string me = service->getLocalPlayer().playerID;
    std::string entries;
    for (int i = 0; i < 100; ++i) {
        if (i > 0) entries += ",";
        entries += R"({"playerID":"p)" + std::to_string(i) + R"(","value":)" + std::to_string(1000 + i) +
            R"(,"date":)" + std::to_string(kWednesday - 60) + "}";
    }
    storeScores(entries);
    EXPECT_TRUE(report(*service, 5).isSuccess());
    const Leaderboard board = load(*service, query(2, 0, 0, 0, {me}));
    EXPECT_EQ(rows(board), std::vector<std::string>{"100 " + me + " 5"});
    EXPECT_EQ(board.localPlayerScore.value, 5);
    EXPECT_EQ(load(*service, query(0)).localPlayerScore.value, 5);
}

// addScore adds to the current all-time value: 0 + 150 = 150, then 1000 + 150 = 1150 thirty days
// later. Day and week bests do not enter the sum.
TEST_F(LinuxGameCenterServiceTest, AddScoreAddsToTheCurrentScore) {
    auto service = make();
    service->login(nullptr);
    EXPECT_TRUE(add(*service, 150).isSuccess());
    EXPECT_EQ(load(*service, query(2)).localPlayerScore.value, 150);
    EXPECT_TRUE(report(*service, 1000).isSuccess());
    now += kDay * 30;  // the current score is the all-time one
    EXPECT_TRUE(add(*service, 150).isSuccess());
    EXPECT_EQ(load(*service, query(2)).localPlayerScore.value, 1150);

    // The sum saturates instead of overflowing.
    EXPECT_TRUE(add(*service, INT64_MAX).isSuccess());
    EXPECT_EQ(load(*service, query(2)).localPlayerScore.value, INT64_MAX);
}

// Thirty stored players score 10 to 300, plus the player's 200, for 31 entries. The player ties
// p20, but p20 reached 200 earlier, so p20 ranks 11 and the player 12.
TEST_F(LinuxGameCenterServiceTest, ScopesRangesAndRanks) {
    auto service = make();
    service->login(nullptr);
    const std::string me = service->getLocalPlayer().playerID;
    std::string entries;
    for (int i = 1; i <= 30; ++i) {
        // Values 10..300; p20 ties with the local player's 200 but reached it earlier.
        if (i > 1) entries += ",";
        entries += R"({"playerID":"p)" + std::to_string(i) + R"(","alias":"P)" + std::to_string(i) + R"(","value":)" +
            std::to_string(i * 10) + R"(,"date":)" + std::to_string(kWednesday - 3600) + "}";
    }
    storeScores(entries);
    report(*service, 200);

    auto ranks = [](const Leaderboard& board) {
        std::vector<std::int64_t> out;
        for (const Score& s : board.scores) out.push_back(s.rank);
        return out;
    };
    const Leaderboard all = load(*service, query(2));
    ASSERT_EQ(all.scores.size(), 25u);  // rangeLength 0: the first 25
    EXPECT_EQ(all.scores.front().playerID, "p30");
    EXPECT_EQ(all.scores[10].playerID, "p20");
    EXPECT_EQ(all.scores[11].playerID, me);  // same value, later date
    EXPECT_EQ(all.localPlayerScore.rank, 12);
    EXPECT_EQ(ranks(all).back(), 25);

    const struct {
        std::int32_t location, length;
        std::vector<std::int64_t> expected;
    } pages[] = {
        {5, 0, ranks(all)},  // rangeLength 0 ignores the location
        {1, 3, {1, 2, 3}},  {29, 10, {29, 30, 31}}, {0, 2, {1, 2}}, {40, 5, {}}, {3, -2, {}},
    };
    for (const auto& page : pages) {
        EXPECT_EQ(ranks(load(*service, query(2, 0, page.location, page.length))), page.expected)
            << page.location << "," << page.length;
    }

    // Player ids keep those players with their ranks on the whole board, in rank order.
    EXPECT_EQ(rows(load(*service, query(2, 0, 0, 0, {me, "p3", "nobody", "p25"}))),
              (std::vector<std::string>{"6 p25 250", "12 " + me + " 200", "29 p3 30"}));
    // Friends only: no friends, no scores; the local player's own score still comes.
    const Leaderboard friends = load(*service, query(2, 1));
    EXPECT_TRUE(friends.scores.empty());
    EXPECT_EQ(friends.localPlayerScore.value, 200);
    // The others' scores are an hour old: today's; tomorrow they are not.
    EXPECT_EQ(load(*service, query(0, 0, 1, 100)).scores.size(), 31u);
    // A day later, every stored date falls before the new day, so today is empty.
    now = kWednesday + kDay;
    EXPECT_TRUE(load(*service, query(0)).scores.empty());
}

// The answer starts from the request. Its scores are appended after the given ones, and its title
// is set to the board id. When the board has no local score, the given localPlayerScore stays
// unchanged.
TEST_F(LinuxGameCenterServiceTest, AnswersAreCompletedCopiesOfTheRequest) {
    auto service = make();
    service->login(nullptr);
    Leaderboard request;
    request.query = query(2);
    request.scores.push_back(Score{7, "7", "x", 1.0, "earlier", 3});
    request.localPlayerScore.value = 55;
    request.title = "old";
    Answer<const Leaderboard&, const Error&> answer;
    service->loadScores(request, answer.callback());
    settle();
    ASSERT_EQ(answer.calls, 1);
    // Nothing scored yet: the given local score is kept, scores appended to the given ones.
    EXPECT_EQ(answer.get<0>().localPlayerScore.value, 55);
    ASSERT_EQ(answer.get<0>().scores.size(), 1u);
    EXPECT_EQ(answer.get<0>().scores[0].playerID, "earlier");
    EXPECT_EQ(answer.get<0>().title, kBoard);
}

// Reports 40, 100 and 60 ten seconds apart. Only 100 is kept, dated when it was reported,
// kWednesday + 10. Achievements persist when settings are reopened, can be reported with a null
// callback and without logging in, and load sorted by identifier.
TEST_F(LinuxGameCenterServiceTest, AchievementsKeepTheirHighestPercentAndReset) {
    auto service = make();
    service->login(nullptr);
    for (double percent : {40.0, 100.0, 60.0}) {
        Answer<const Error&> answer;
        service->reportAchievements({Achievement{"grp.xj10games", percent, 0.0}}, answer.callback());
        settle();
        ASSERT_EQ(answer.calls, 1);
        EXPECT_TRUE(answer.get<0>().isSuccess());
        now += 10.0;
    }
    std::vector<Achievement> kept = achievements(*service);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].identifier, "grp.xj10games");
    EXPECT_EQ(kept[0].percentComplete, 100.0);
    EXPECT_EQ(kept[0].lastReportedDate, kWednesday + 10.0);

    // Reported across launches.
    service.reset();
    dk::UserDefault::destroyInstance();
    service = make();
    service->reportAchievements({Achievement{"grp.xjwin5", 100.0, 0.0}, Achievement{"grp.xj3baskets", 50.0, 0.0}},
                                nullptr);
    kept = achievements(*service);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].identifier, "grp.xj10games");
    EXPECT_EQ(kept[1].identifier, "grp.xj3baskets");
    EXPECT_EQ(kept[2].identifier, "grp.xjwin5");

    Answer<const Error&> reset;
    service->resetAchievements(reset.callback());
    // resetAchievements answers on a later tick, never during the call.
    EXPECT_EQ(reset.calls, 0);
    settle();
    ASSERT_EQ(reset.calls, 1);
    EXPECT_TRUE(reset.get<0>().isSuccess());
    EXPECT_TRUE(achievements(*service).empty());
}

// There are 36 descriptions, and their titles are exactly the game_service text keys, in the same
// order as achievementTitle gives them.
TEST_F(LinuxGameCenterServiceTest, DescriptionsTitleEveryAchievementWithItsTextKey) {
    auto service = make();
    Answer<const std::vector<AchievementDescription>&, const Error&> answer;
    service->loadAchievementDescriptions(answer.callback());
    settle();
    ASSERT_EQ(answer.calls, 1);
    const auto& descriptions = answer.get<0>();
    ASSERT_EQ(descriptions.size(), 36u);
    EXPECT_EQ(descriptions.front().identifier, "grp.xj3baskets");
    EXPECT_EQ(descriptions.back().identifier, "grp.xjChlAsteroids");
    // Exactly the language keys the game lists for them, in the same order.
    const auto& keys = XJTextKeys::screens::game_service;
    ASSERT_EQ(std::size(keys), descriptions.size());
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        EXPECT_EQ(descriptions[i].title, keys[i]);
        EXPECT_EQ(descriptions[i].title, XJTextKeys::achievementTitle(descriptions[i].identifier));
        EXPECT_EQ(descriptions[i].identifier.rfind("grp.xj", 0), 0u);
    }
}

// Player images are never written. Known ids, the empty id and the player's own id all answer code
// 0 with one message, and an unknown id answers another. Every answer arrives on a later tick.
TEST_F(LinuxGameCenterServiceTest, PlayersPhotosAndFriends) {
    auto service = make();
    storeScores(R"({"playerID":"other","alias":"Olga","value":5,"date":1})");
    service->login(nullptr);
    const std::string me = service->getLocalPlayer().playerID;

    const struct {
        std::string id;
        const char* message;
    } photos[] = {
        {"", "Unkown error"}, {me, "Unkown error"}, {"other", "Unkown error"}, {"nobody", "Player not found"}};
    for (const auto& photo : photos) {
        Answer<const Error&> answer;
        const std::string path = writable + "photo.jpg";
        service->loadPlayerImage(photo.id, path, answer.callback());
        EXPECT_EQ(answer.calls, 0);
        settle();
        ASSERT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.get<0>().code, 0);
        EXPECT_EQ(answer.get<0>().message, photo.message) << photo.id;
        EXPECT_TRUE(dk::test::readFile(path).empty());
    }

    Answer<std::vector<Player>, const Error&> players;
    // Unknown and empty ids are dropped, and the duplicate "other" appears once. The result keeps
    // the request's order. A stored alias names the other player, and the OS name names the local
    // one.
    service->loadPlayers({"nobody", "other", me, "other", ""}, players.callback());
    settle();
    ASSERT_EQ(players.calls, 1);
    EXPECT_TRUE(players.get<1>().isSuccess());
    const auto& found = players.get<0>();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].playerID, "other");
    EXPECT_EQ(found[0].alias, "Olga");
    EXPECT_EQ(found[1].playerID, me);
    EXPECT_EQ(found[1].alias, osUserName());
    EXPECT_FALSE(found[0].isFriend || found[1].isFriend);

    Answer<std::vector<Player>, const Error&> friends;
    service->loadFriends(friends.callback());
    settle();
    ASSERT_EQ(friends.calls, 1);
    EXPECT_TRUE(friends.get<0>().empty());
    EXPECT_TRUE(friends.get<1>().isSuccess());
}

// With no presenter, each screen answers at once. With one, the answer waits until the screen's
// closed notice runs, and it runs only once. The first leaderboard's notice was replaced in the
// presenter and never runs, so a single answer arrives, from achievements.
TEST_F(LinuxGameCenterServiceTest, ScreensGoThroughThePresenterAndAnswerWhenClosed) {
    auto service = make();
    // No presenter: answered at once.
    Answer<const Error&> bare;
    service->showAchievements(bare.callback());
    EXPECT_EQ(bare.calls, 1);
    service->showLeaderboards("", bare.callback());
    EXPECT_EQ(bare.calls, 2);

    auto presenter = std::make_shared<Presenter>();
    service->setScreenPresenter(presenter);
    Answer<const Error&> shown;
    service->showLeaderboards(kBoard, shown.callback());
    service->showLeaderboards("", nullptr);
    // The stored notice now belongs to the call that passed nullptr, so running it must answer
    // nobody.
    presenter->closed();  // an empty callback: nothing to call
    service->showAchievements(shown.callback());
    EXPECT_EQ(presenter->shown,
              (std::vector<std::string>{"leaderboards:grp.xj_classic_ldb", "leaderboards:", "achievements"}));
    settle();
    EXPECT_EQ(shown.calls, 0);
    presenter->closed();
    presenter->closed();
    EXPECT_EQ(shown.calls, 1);
    EXPECT_TRUE(shown.get<0>().isSuccess());
}

// Truncated scores text and over-nested achievements text read as empty. The next report rewrites
// both keys with text that parses as a JSON object.
TEST_F(LinuxGameCenterServiceTest, DamagedStoredTextReadsAsEmptyAndIsReplacedAtTheNextWrite) {
    store()->setStringForKey(LinuxGameCenterService::kScoresKey, "{\"grp.xj_classic_ldb\":[{");
    store()->setStringForKey(LinuxGameCenterService::kAchievementsKey, dk::test::deeplyNestedJson(4096));
    auto service = make();
    service->login(nullptr);
    EXPECT_TRUE(load(*service, query(2)).scores.empty());
    EXPECT_TRUE(achievements(*service).empty());

    report(*service, 10);
    service->reportAchievements({Achievement{"grp.xjrate", 100.0, 0.0}}, nullptr);
    settle();
    dk::UserDefault::destroyInstance();
    // The store is reopened first, so the check reads what was flushed and not an in-memory value.
    for (const char* key : {LinuxGameCenterService::kScoresKey, LinuxGameCenterService::kAchievementsKey}) {
        const std::string text = store()->getStringForKey(key);
        rapidjson::Document document;
        EXPECT_TRUE(dk::parseJson(document, text.data(), text.size()) && document.IsObject()) << text;
    }
    EXPECT_EQ(load(*service, query(2)).scores.size(), 1u);
    EXPECT_EQ(achievements(*service).size(), 1u);
}

// The store cannot be written: the writable folder lies under a plain file.
class UnwritableStoreTest : public LinuxGameCenterServiceTest {
protected:
    // A plain file sits where the writable folder should be. Settings are reopened with a writable
    // path under that file, so no write can succeed.
    void SetUp() override {
        LinuxGameCenterServiceTest::SetUp();
        dk::test::writeFile(writable + "file", "x");
        dk::UserDefault::destroyInstance();
        dk::FileUtils::getInstance()->setWritablePath(writable + "file/");
    }
};

// A failed write answers code 0 with kWriteFailedMessage for scores, achievements and reset alike.
// The reported score still loads afterwards from memory.
TEST_F(UnwritableStoreTest, WritesThatFailAreReportedAndKeptInMemory) {
    auto service = make();
    service->login(nullptr);
    const Error expected{0, LinuxGameCenterService::kWriteFailedMessage};
    const Error scoreError = report(*service, 10);
    EXPECT_EQ(scoreError.code, expected.code);
    EXPECT_EQ(scoreError.message, expected.message);

    Answer<const Error&> achievement;
    service->reportAchievements({Achievement{"grp.xjrate", 100.0, 0.0}}, achievement.callback());
    Answer<const Error&> reset;
    service->resetAchievements(reset.callback());
    settle();
    EXPECT_EQ(achievement.get<0>().message, expected.message);
    EXPECT_EQ(reset.get<0>().message, expected.message);
    EXPECT_EQ(load(*service, query(2)).scores.size(), 1u);
}

}  // namespace
