// Two copies of the built game play an online match against each other, as two players on one
// machine would: each runs headless under the offscreen and dummy drivers with folders of its own,
// clicks the main menu's online entry and throws with the mouse. Game A searches at a free port;
// game B meets it through a proxy that records every frame between them and may drop, cut or add
// some. The games log what they do (screens, alerts, players, the match model's digest, every throw)
// and write their last screen as a PNG; the test reads the logs, the frames and the statistics each
// game stored.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/document.h>

#include "engine/core/files/DefaultsStore.h"
#include "game/match/online/XJMultiplayerMatch.h"
#include "game/match/support/XJUtilities.h"
#include "game/services/state/GameState.h"
#include "tests/game/app/OnlineGameProcess.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/FrameProxy.h"
#include "tests/support/FreePort.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/TestPaths.h"
#include "varko/multiplayer/linux/Frame.h"
#include "varko/utils/Cipher.h"

namespace {

using dk::test::FrameProxy;
using varko::multiplayer::Frame;
using varko::multiplayer::FrameType;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Both games run their clocks this many times as fast as the wall clock (the game's --clock-scale),
// so a 60 s match takes 20 s; times the test measures on the wall clock are multiplied back.
constexpr int kClockScale = 3;

// A whole game, from start-up to its results, takes about 30 s on the scaled clock; only a hang
// reaches the limit.
constexpr auto kMatchLimit = std::chrono::seconds(240);

// Every match of the pattern's first group in the text, in order.
std::vector<std::smatch> matches(const std::string& text, const std::string& pattern) {
    std::vector<std::smatch> found;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        found.push_back(*it);
    return found;
}

// One game process with its own data, configuration and cache folders.
struct Game {
    std::string name;
    std::string dir;
    std::string shot;
    pid_t pid = -1;
    int status = -1;
    bool ended = false;

    std::string log() const { return dk::test::readFile(dir + "/out.txt"); }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
    std::string storePath() const { return onlinetest::storePathIn(dir); }

    bool running() {
        if (ended || pid <= 0) return false;
        int raw = 0;
        if (::waitpid(pid, &raw, WNOHANG) == pid) {
            ended = true;
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        }
        return !ended;
    }
    void kill(int signal) {
        if (!running()) return;
        ::kill(pid, signal);
        int raw = 0;
        ::waitpid(pid, &raw, 0);
        ended = true;
    }

    // What the game stored of its online matches.
    GameState::GameStats stats() const {
        GameState::GameStats stats;
        dk::DefaultsStore store(storePath());
        const auto* entry = store.find("cached_gstats");
        if (entry && !entry->isData) stats.readJson(entry->value.asString());
        return stats;
    }
};

struct LoggedThrow {
    bool local = false;
    std::string player;
    float releaseX = 0, releaseY = 0, velocityX = 0, velocityY = 0;
};

std::vector<LoggedThrow> throwsIn(const std::string& log) {
    std::vector<LoggedThrow> out;
    for (const auto& m :
         matches(log, "match: throw (local|other) (\\S+) [0-9]+ release (\\S+) (\\S+) velocity (\\S+) (\\S+)"))
        out.push_back({m[1] == "local", m[2], std::stof(m[3]), std::stof(m[4]), std::stof(m[5]), std::stof(m[6])});
    return out;
}

// "id:kind id:kind" of the first match the game set up, in the order it plays them.
std::string playersIn(const std::string& log) {
    const auto found = matches(log, "match: mode 1 players (\\S+):[0-9] (\\S+):[0-9]");
    return found.empty() ? std::string() : found.front()[1].str() + " " + found.front()[2].str();
}

// What the results show of each player: "score S baskets I shots T" by player id, from the lines the
// game writes as its match finishes.
std::map<std::string, std::string> resultsIn(const std::string& log) {
    std::map<std::string, std::string> results;
    for (const auto& found : matches(log, "match: result (\\S+) (score -?[0-9]+ baskets -?[0-9]+ shots -?[0-9]+)"))
        results[found[1].str()] = found[2].str();
    return results;
}

std::string modelIn(const std::string& log) {
    const auto found = matches(log, "match: model ([0-9a-f]+)");
    return found.empty() ? std::string() : found.front()[1].str();
}

// The payload of a data frame as the games read it; null when it is not a message.
std::shared_ptr<rapidjson::Document> decoded(const Frame& frame) {
    if (frame.type != FrameType::DATA) return nullptr;
    return XJMultiplayerMatch::decode(std::make_shared<XJMultiplayerMatch::Data>(frame.body),
                                      XJMultiplayerMatch::kDefaultMessageKey);
}

int messageType(const Frame& frame) {
    const auto document = decoded(frame);
    if (!document || !document->IsObject() || !document->HasMember("msg") || !(*document)["msg"].IsInt()) return 0;
    return (*document)["msg"].GetInt();
}

Bytes dataFrame(const Bytes& payload) {
    Bytes out;
    varko::multiplayer::appendFrame(out, FrameType::DATA, payload.data(), payload.size());
    return out;
}

Bytes encrypted(const std::string& text, const std::string& key) {
    const auto cipher = varko::Cipher::encrypt(text.data(), text.size(), key);
    return cipher ? *cipher : Bytes{};
}

// Messages no game must act on: under another key, not JSON, members of the wrong kind, nested
// deeper than any message.
Bytes wrongMessages() {
    const std::string key = XJMultiplayerMatch::kDefaultMessageKey;
    std::string nested = "{\"msg\":1,\"action\":";
    for (int i = 0; i < 2000; ++i) nested += "[";
    for (int i = 0; i < 2000; ++i) nested += "]";
    nested += "}";
    Bytes all;
    for (const Bytes& payload : {
             encrypted("{\"msg\":1,\"action\":{\"brpx\":700,\"brpy\":300,\"bvx\":-3,\"bvy\":8}}", "another key!"),
             encrypted("{", key),
             encrypted("not json at all", key),
             encrypted("{\"msg\":\"1\",\"action\":{\"sc\":\"lots\"}}", key),
             encrypted("{\"msg\":3,\"action\":[1,2,3]}", key),
             encrypted("{\"msg\":1,\"state\":[],\"action\":{\"bvx\":\"fast\",\"sc\":9999999}}", key),
             encrypted("[1,2,3]", key),
             encrypted(nested, key),
             Bytes(16, 0x5A),
             Bytes{1, 2, 3},
         }) {
        const Bytes frame = dataFrame(payload);
        all.insert(all.end(), frame.begin(), frame.end());
    }
    return all;
}

class TwoGamesOnline : public ::testing::Test {
protected:
    void SetUp() override {
        // The games refuse online play where no network interface but loopback is up.
        if (!XJUtilities::isConnected()) GTEST_SKIP() << "no network interface other than loopback is up";
        upstream_ = dk::test::freePort();
        ASSERT_NE(upstream_, 0);
        proxy_ = std::make_unique<FrameProxy>(upstream_);
        ASSERT_NE(proxy_->port(), 0);
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(dk::test::gameExecutable()).parent_path() / "res"))
            << "the resources target builds the games' resources";
    }
    void TearDown() override {
        a_.kill(SIGKILL);
        b_.kill(SIGKILL);
    }

    // Starts a game that meets its peer at the port, as the player named, throwing that many balls
    // once play starts.
    Game start(const std::string& name, std::uint16_t rendezvousPort, const std::string& alias, int throws,
               std::vector<std::string> args = {},
               const std::vector<std::pair<std::string, std::string>>& settings = {}, int clockScale = kClockScale) {
        Game game;
        game.name = name;
        game.shot = dk::test::outputPath(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                         "-" + name + ".png");
        ::unlink(game.shot.c_str());
        // The smallest window worth looking at: the software rasteriser keeps up with two games.
        std::vector<std::string> all = {"--window=400x200", "--scripted-online=" + std::to_string(throws),
                                        "--screenshot=" + game.shot, "--frames=60000",
                                        "--clock-scale=" + std::to_string(clockScale)};
        all.insert(all.end(), args.begin(), args.end());
        game.pid = onlinetest::startOnlineGame("online-" + name, rendezvousPort, alias, all, settings, game.dir);
        EXPECT_GT(game.pid, 0) << name;
        return game;
    }

    // A listens at the upstream port; B reaches it through the proxy. However far apart a busy
    // machine starts them, and however often a starved side misses its peer's handshake and searches
    // again, the two meet: neither plays a substitute.
    void startBoth(int throwsA, int throwsB, const std::vector<std::string>& argsA = {"--until=results"},
                   const std::vector<std::string>& argsB = {"--until=results"}) {
        const auto settings = noSubstitute();
        ASSERT_FALSE(HasFailure());
        a_ = start("A", upstream_, "Alice", throwsA, argsA, settings);
        b_ = start("B", proxy_->port(), "Bob", throwsB, argsB, settings);
    }

    // Relays frames until `done` answers true or the time is up; false then.
    bool relayUntil(const std::function<bool()>& done, std::chrono::seconds limit = kMatchLimit) {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            proxy_->pump(10);
            if (done()) return true;
        }
        return done();
    }

    bool bothEnded() { return !a_.running() && !b_.running(); }

    // Data frames from A (to the game that connected through the proxy) or from B.
    std::vector<Frame> dataFrom(FrameProxy::Direction direction) const {
        std::vector<Frame> out;
        for (const auto& record : proxy_->records())
            if (record.direction == direction && record.frame.type == FrameType::DATA) out.push_back(record.frame);
        return out;
    }

    std::string describe() const { return "\n--- A ---\n" + a_.log() + "\n--- B ---\n" + b_.log(); }

    // Settings of a game that asks a match-event service which answers that no substitute may stand
    // in: the game keeps searching for its peer, however long the other game takes to start, instead
    // of playing a substitute. The service answers until the test ends.
    std::vector<std::pair<std::string, std::string>> noSubstitute() {
        const dk::test::TestCertificates& certs = dk::test::testCertificates();
        EXPECT_TRUE(certs.ok()) << certs.error;
        if (!events_) {
            events_ = std::make_unique<dk::test::TestHttpServer>(
                [](const dk::test::RecordedRequest&) {
                    return dk::test::TestReply{dk::test::TestHttpServer::response(200, "OK", R"({"allowBot":false})",
                                                                                  {"Content-Type: application/json"})};
                },
                certs.certFile, certs.keyFile);
        }
        EXPECT_TRUE(events_->isListening());
        return {{"matchEventServiceAddress", events_->url("")}, {"httpsCertificateAuthorityFile", certs.caFile}};
    }

    std::uint16_t upstream_ = 0;
    std::unique_ptr<FrameProxy> proxy_;
    std::unique_ptr<dk::test::TestHttpServer> events_;
    Game a_, b_;
};

constexpr auto kFromA = FrameProxy::Direction::TO_CONNECTOR;
constexpr auto kFromB = FrameProxy::Direction::TO_LISTENER;

// A whole match on the online classic field. Mid-game both receive messages they cannot use; they
// drop them and play on.
TEST_F(TwoGamesOnline, AWholeMatchPlaysAlikeOnBothSidesAndEachRecordsTheOtherSidesResult) {
    startBoth(3, 1);
    bool injected = false;
    const bool done = relayUntil([&] {
        if (!injected && a_.logged("match: state 2") && b_.logged("match: state 2")) {
            proxy_->inject(FrameProxy::Direction::TO_CONNECTOR, wrongMessages());
            proxy_->inject(FrameProxy::Direction::TO_LISTENER, wrongMessages());
            injected = true;
        }
        return bothEnded();
    });
    ASSERT_TRUE(done) << describe();
    EXPECT_EQ(a_.status, 0) << describe();
    EXPECT_EQ(b_.status, 0) << describe();
    EXPECT_TRUE(injected) << describe();
    const std::string logA = a_.log(), logB = b_.log();

    // Both finished on their results screen.
    EXPECT_NE(logA.find("scene: results"), std::string::npos) << describe();
    EXPECT_NE(logB.find("scene: results"), std::string::npos) << describe();
    // The wrong messages were dropped as they came.
    EXPECT_NE(logA.find("Parse error"), std::string::npos);
    EXPECT_NE(logB.find("Parse error"), std::string::npos);

    // The same first player and the same match model on both.
    ASSERT_FALSE(playersIn(logA).empty()) << describe();
    EXPECT_EQ(playersIn(logA), playersIn(logB));
    ASSERT_FALSE(modelIn(logA).empty());
    EXPECT_EQ(modelIn(logA), modelIn(logB));

    // Every frame of the match carried an encrypted JSON message.
    std::size_t data = 0;
    for (const auto& record : proxy_->records()) {
        if (record.frame.type != FrameType::DATA) continue;
        ++data;
        const auto& body = record.frame.body;
        EXPECT_TRUE(!body.empty() && body.size() % 16 == 0) << body.size();
        const auto document = decoded(record.frame);
        EXPECT_TRUE(document && document->IsObject());
    }
    EXPECT_GT(data, 4u);

    // Each of A's throws is replayed on B from the same point at the same speed.
    std::vector<rapidjson::Document> actions;
    for (const Frame& frame : dataFrom(kFromA)) {
        if (messageType(frame) != 1) continue;
        const auto document = decoded(frame);
        actions.emplace_back();
        actions.back().CopyFrom((*document)["action"], actions.back().GetAllocator());
    }
    const auto thrownByA = throwsIn(logA);
    std::vector<LoggedThrow> replayedOnB;
    for (const auto& t : throwsIn(logB))
        if (!t.local) replayedOnB.push_back(t);
    EXPECT_EQ(std::count_if(thrownByA.begin(), thrownByA.end(), [](const auto& t) { return t.local; }), 3);
    ASSERT_EQ(actions.size(), 3u);
    ASSERT_EQ(replayedOnB.size(), actions.size()) << logB;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(replayedOnB[i].releaseX, actions[i]["brpx"].GetDouble(), 0.01);
        EXPECT_NEAR(replayedOnB[i].releaseY, actions[i]["brpy"].GetDouble(), 0.01);
        EXPECT_NEAR(replayedOnB[i].velocityX, actions[i]["bvx"].GetDouble(), 1e-4);
        EXPECT_NEAR(replayedOnB[i].velocityY, actions[i]["bvy"].GetDouble(), 1e-4);
    }

    // One final score each way.
    auto finals = [](const std::vector<Frame>& frames) {
        return std::count_if(frames.begin(), frames.end(), [](const Frame& f) { return messageType(f) == 3; });
    };
    EXPECT_EQ(finals(dataFrom(kFromA)), 1);
    EXPECT_EQ(finals(dataFrom(kFromB)), 1);

    // A's win is B's loss, or both drew.
    const auto statsA = a_.stats(), statsB = b_.stats();
    EXPECT_EQ(statsA.onlineWins + statsA.onlineDraws + statsA.onlineLosses, 1);
    EXPECT_EQ(statsA.onlineWins, statsB.onlineLosses);
    EXPECT_EQ(statsA.onlineLosses, statsB.onlineWins);
    EXPECT_EQ(statsA.onlineDraws, statsB.onlineDraws);
    EXPECT_EQ(statsB.onlineTotalShots, 1);
    EXPECT_EQ(statsA.onlineTotalShots, 3);

    // Each side's results show the other as that side's own results: its final report, nothing
    // this side replayed of it on top. Neither shows more baskets than shots.
    const auto resultsA = resultsIn(logA), resultsB = resultsIn(logB);
    ASSERT_EQ(resultsA.size(), 2u) << logA;
    ASSERT_EQ(resultsB.size(), 2u) << logB;
    EXPECT_EQ(resultsA, resultsB);
    const std::string both = logA + logB;
    for (const auto& found : matches(both, "match: result \\S+ score -?[0-9]+ baskets ([0-9]+) shots ([0-9]+)"))
        EXPECT_LE(std::stoi(found[1].str()), std::stoi(found[2].str())) << found[0].str();
}

// The text both sides show when the other has gone.
constexpr const char* kOpponentGone = "Your opponent has left the match.";

// How many times the text is in the log.
std::size_t countOf(const std::string& log, const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
}

// An online match's time-up picture shows this long (game time) before a side sends its final score
// and waits for the other's, at most this long.
constexpr double kOnlineEndPicture = 4.5;
constexpr double kFinalScoreWait = 8.0;
// One side's end is timed by its own timers, a 1/60 s update at a time: it comes this much after
// it is due at most. The log rounds each time to 10 ms.
constexpr double kEndSlack = 0.25;
constexpr double kLogRounding = 0.01;

// What one game's log says of the end of its match, each time in its own game time: a busy machine
// may run one side's clock behind the other's, but not its timers behind its own log.
struct MatchEnd {
    double timeUp = -1;  // "match: state 3"
    double finished = -1;  // "match: finished"
    double results = -1;  // "scene: results"
    double otherFinal = -1;  // the opponent's final score, when it came before the end
    bool inOrder = false;  // time-up, finished and results logged in that order

    // When the picture that follows the time-up is over (no ball was in flight then).
    double pictureOver() const { return timeUp + kOnlineEndPicture; }

    static MatchEnd of(const std::string& log) {
        MatchEnd end;
        end.timeUp = onlinetest::gameTimeAfter(log, "match: state 3");
        end.finished = onlinetest::gameTimeAfter(log, "match: finished");
        end.results = onlinetest::gameTimeAfter(log, "scene: results");
        const auto timeUp = log.find("match: state 3"), finished = log.find("match: finished"),
                   results = log.find("scene: results"), otherFinal = log.find("match: final score of the opponent");
        end.inOrder = timeUp < finished && finished < results && results != std::string::npos;
        if (otherFinal < finished)
            end.otherFinal = onlinetest::gameTimeAfter(log, "match: final score of the opponent");
        return end;
    }
};

// A's final score never reaches B. Each side keeps its promise on its own clock, however far behind
// the other's a busy machine runs it: A ends once its time-up picture is over and B's final score
// is in, or 8 s after the picture when B's is not; B, which never gets A's, ends 8 s after its
// picture. Both keep the match.
TEST_F(TwoGamesOnline, AFinalScoreLostOnTheWayEndsThatSideEightSecondsLater) {
    bool dropped = false;
    proxy_->setFilter([&](FrameProxy::Direction direction, const Frame& frame) {
        if (!dropped && direction == kFromA && messageType(frame) == 3) {
            dropped = true;
            return FrameProxy::Verdict::drop();
        }
        return FrameProxy::Verdict::forward();
    });
    startBoth(1, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(relayUntil([&] { return bothEnded(); })) << describe();
    EXPECT_EQ(a_.status, 0) << describe();
    EXPECT_EQ(b_.status, 0) << describe();
    ASSERT_FALSE(playersIn(a_.log()).empty()) << "the two met" << describe();
    EXPECT_TRUE(dropped);
    const MatchEnd a = MatchEnd::of(a_.log()), b = MatchEnd::of(b_.log());
    for (const MatchEnd* side : {&a, &b}) {
        SCOPED_TRACE(side == &a ? "A" : "B");
        ASSERT_TRUE(side->inOrder) << "time-up, end and results, in that order" << describe();
        ASSERT_GE(side->timeUp, 0.0) << describe();
        EXPECT_GE(side->results, side->finished) << describe();
    }
    auto endsWhenDue = [&](const MatchEnd& side, double due) {
        EXPECT_GE(side.finished, due - kLogRounding) << describe();
        EXPECT_LE(side.finished, due + kEndSlack) << describe();
    };

    // B never hears A's final score: it waits its 8 s after the picture, and ends then.
    EXPECT_LT(b.otherFinal, 0.0) << describe();
    {
        SCOPED_TRACE("B");
        endsWhenDue(b, b.pictureOver() + kFinalScoreWait);
    }

    // A ends when both its picture is over and B's final score is in; without B's, 8 s after the
    // picture.
    {
        SCOPED_TRACE("A");
        endsWhenDue(a,
                    a.otherFinal >= 0.0 ? std::max(a.pictureOver(), a.otherFinal) : a.pictureOver() + kFinalScoreWait);
    }

    const auto statsA = a_.stats(), statsB = b_.stats();
    EXPECT_EQ(statsA.onlineWins + statsA.onlineDraws + statsA.onlineLosses, 1);
    EXPECT_EQ(statsB.onlineWins + statsB.onlineDraws + statsB.onlineLosses, 1);
}

// The connection breaks two seconds after A's first basket, B without a point: both tell their
// player the opponent has gone; once the player closes the message, A, ahead, has won and sees the
// results, B goes back to the menu with nothing recorded.
TEST_F(TwoGamesOnline, ACutConnectionShowsTheErrorAndOnlyTheSideAheadRecordsAWin) {
    startBoth(3, 0, {"--until=results", "--answer-dialogs"}, {"--until=menu:2", "--answer-dialogs"});
    bool cut = false;
    Clock::time_point scored;
    const bool done = relayUntil([&] {
        if (!cut) {
            if (scored == Clock::time_point() && a_.logged("match: score ")) scored = Clock::now();
            if (scored != Clock::time_point() &&
                Clock::now() - scored > std::chrono::duration<double>(2.0 / kClockScale)) {
                proxy_->cutAll();
                cut = true;
            }
        }
        return bothEnded();
    });
    ASSERT_TRUE(done) << describe();
    ASSERT_TRUE(cut) << "A never scored" << describe();
    EXPECT_EQ(a_.status, 0) << describe();
    EXPECT_EQ(b_.status, 0) << describe();
    const std::string logA = a_.log(), logB = b_.log();
    EXPECT_EQ(countOf(logA, kOpponentGone), 1u) << describe();
    EXPECT_EQ(countOf(logB, kOpponentGone), 1u) << describe();
    EXPECT_GT(logA.find("scene: results"), logA.find(kOpponentGone)) << describe();
    EXPECT_EQ(logB.find("scene: results"), std::string::npos) << describe();
    EXPECT_EQ(countOf(logB, "scene: menu"), 2u) << describe();
    const auto statsA = a_.stats(), statsB = b_.stats();
    EXPECT_EQ(statsA.onlineWins, 1);
    EXPECT_EQ(statsA.onlineDraws + statsA.onlineLosses, 0);
    EXPECT_EQ(statsB.onlineWins + statsB.onlineDraws + statsB.onlineLosses, 0);
}

// B's process dies in the middle of the game: A tells its player the opponent has gone.
TEST_F(TwoGamesOnline, AKilledOpponentIsShownAsGone) {
    startBoth(1, 0, {"--until=dialog"}, {});
    ASSERT_TRUE(relayUntil([&] { return a_.logged("match: state 2") && b_.logged("match: state 2"); })) << describe();
    b_.kill(SIGKILL);
    ASSERT_TRUE(relayUntil([&] { return !a_.running(); }, std::chrono::seconds(60))) << describe();
    EXPECT_EQ(a_.status, 0) << describe();
    const std::string logA = a_.log();
    EXPECT_EQ(countOf(logA, kOpponentGone), 1u) << describe();
    EXPECT_EQ(logA.find("scene: results"), std::string::npos) << describe();
}

// After the first game both players ask for another: the second starts on both, with the same
// players in the same order.
TEST_F(TwoGamesOnline, BothPressingPlayAgainStartsASecondGameOnBoth) {
    startBoth(1, 1, {"--play-again", "--until=match:2"}, {"--play-again", "--until=match:2"});
    // Two games, one after the other: twice the limit of one.
    ASSERT_TRUE(relayUntil([&] { return bothEnded(); }, 2 * kMatchLimit)) << describe();
    EXPECT_EQ(a_.status, 0) << describe();
    EXPECT_EQ(b_.status, 0) << describe();
    for (const Game* game : {&a_, &b_}) {
        SCOPED_TRACE(game->name);
        const std::string log = game->log();
        EXPECT_EQ(countOf(log, "results: scripted click on play again"), 1u) << describe();
        EXPECT_EQ(countOf(log, "scene: match"), 2u) << describe();
        const auto games = matches(log, "match: mode 1 players (\\S+ \\S+)");
        ASSERT_EQ(games.size(), 2u) << describe();
        EXPECT_EQ(games[0][1], games[1][1]);
    }
}

// The listening game's window loses its focus, or is minimised, once it searches; the other game
// starts only then. They still meet and each replays the other's throw. A minimised game draws
// nothing: it is restored once the other has met it and started its match.
//
// However long the other game takes to start, the listening one must not give up on it for a
// substitute: the match-event service it asks answers that no substitute is allowed. Both games run
// on the wall clock, so that answer has the game's full reply wait to arrive in.
class TwoGamesOnlineWindowLeft : public TwoGamesOnline {
protected:
    void meetAndPlay(const std::string& how, const std::string& logged) {
        const auto settings = noSubstitute();
        ASSERT_FALSE(HasFailure());
        a_ = start("A", upstream_, "Alice", 1, {"--leave-window=" + how}, settings, 1);
        ASSERT_TRUE(relayUntil([&] { return a_.logged(logged) || !a_.running(); })) << describe();
        ASSERT_TRUE(a_.running()) << describe();
        b_ = start("B", proxy_->port(), "Bob", 1, {}, settings, 1);
        bool restored = how != "minimise";
        const bool played = relayUntil([&] {
            if (!restored && b_.logged("scene: match")) {
                ::kill(a_.pid, SIGUSR1);
                restored = true;
            }
            return (a_.logged("match: throw other") && b_.logged("match: throw other")) || !a_.running() ||
                !b_.running();
        });
        ASSERT_TRUE(played) << describe();
        const std::string logA = a_.log(), logB = b_.log();
        // Met each other, not a substitute: the same players, each the other's peer.
        ASSERT_FALSE(playersIn(logA).empty()) << describe();
        EXPECT_EQ(playersIn(logA), playersIn(logB)) << describe();
        EXPECT_EQ(modelIn(logA), modelIn(logB));
        for (const std::string* log : {&logA, &logB}) {
            const auto kinds = matches(*log, "match: mode 1 players \\S+:([0-9]) \\S+:([0-9])");
            ASSERT_FALSE(kinds.empty()) << describe();
            const std::string both = kinds.front()[1].str() + kinds.front()[2].str();
            EXPECT_TRUE(both == "02" || both == "20")
                << "this device's player and one online, no computer" << describe();
        }
        EXPECT_TRUE(a_.logged("match: throw other") && b_.logged("match: throw other")) << describe();
        EXPECT_TRUE(a_.running() && b_.running()) << describe();
    }
};

TEST_F(TwoGamesOnlineWindowLeft, AListeningGameWithoutFocusStillMeetsAndPlays) {
    meetAndPlay("focus", "window: focus lost while searching");
}

TEST_F(TwoGamesOnlineWindowLeft, AMinimisedListeningGameStillMeetsAndPlaysOnceRestored) {
    meetAndPlay("minimise", "window: minimised while searching");
    EXPECT_LT(a_.log().find("window: restored"), a_.log().find("scene: match")) << describe();
}

}  // namespace
