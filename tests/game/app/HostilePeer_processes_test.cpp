// A real game searching online meets a peer written by hand (tests/support/TestPeer.h) that speaks
// the wire protocol but not as a game would: it answers the game's hello and then sends a handshake
// whose match model the game cannot or must not build, goes away before its handshake, or says
// nothing at all. The game must stay up, drop what it cannot play with one log line, and search again
// within a bounded time, which the peer sees as the game connecting once more.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/match/online/XJMessage.h"
#include "game/match/online/XJMessageHandshake.h"
#include "game/match/online/XJMessagePlayerAction.h"
#include "game/match/online/XJMultiplayerMatch.h"
#include "game/match/support/XJUtilities.h"
#include "tests/game/app/OnlineGameProcess.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPeer.h"
#include "varko/utils/Cipher.h"
#include "varko/utils/Json.h"

namespace {

using dk::test::TestPeer;
using varko::multiplayer::FrameType;
using varko::multiplayer::Hello;
using Clock = std::chrono::steady_clock;

// Generous: only a hang reaches it. The game gives a silent peer up after 8 s of its own time.
constexpr auto kLimit = std::chrono::seconds(120);
// The game's clock runs this many times as fast as the wall clock: its waits for a handshake end
// sooner, while what the peer sends keeps its real timing.
constexpr int kClockScale = 3;

// The longest frame of each "frame time" line of the text, in milliseconds.
std::vector<double> longestFrames(const std::string& text) {
    std::vector<double> out;
    const std::string mark = "frame time: mean ";
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + mark.size())) {
        const auto longest = text.find("longest ", at);
        if (longest != std::string::npos) out.push_back(std::strtod(text.c_str() + longest + 8, nullptr));
    }
    return out;
}

std::string frameTimes(const std::string& text) {
    std::string out;
    const std::string mark = "frame time: mean ";
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + mark.size()))
        out += text.substr(at, text.find('\n', at) - at) + "\n";
    return out;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

class HostilePeer : public ::testing::Test {
protected:
    void SetUp() override {
        // The game refuses online play where no network interface but loopback is up.
        if (!XJUtilities::isConnected()) GTEST_SKIP() << "no network interface other than loopback is up";
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(dk::test::gameExecutable()).parent_path() / "res"));
        port_ = peer_.listen();
        ASSERT_NE(port_, 0);
        ASSERT_NO_FATAL_FAILURE(startGame());
    }

    // A game of its own folders, meeting at the peer's port, that throws once when play starts.
    void startGame(const std::string& tag = "hostile-peer") {
        ended_ = false;
        endedBy_ = "still running";
        pid_ = onlinetest::startOnlineGame(tag, port_, "Alice",
                                           {"--window=400x200", "--scripted-online=1", "--frames=1000000",
                                            "--clock-scale=" + std::to_string(kClockScale)},
                                           {}, dir_);
        ASSERT_GT(pid_, 0);
    }
    void stopGame() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ended_ = true;
    }
    void TearDown() override { stopGame(); }

    bool running() {
        if (pid_ <= 0 || ended_) return false;
        int raw = 0;
        if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
            ended_ = true;
            if (WIFSIGNALED(raw)) endedBy_ = "signal " + std::to_string(WTERMSIG(raw));
        }
        return !ended_;
    }
    std::string log() const { return dk::test::readFile(dir_ + "/out.txt"); }

    // Polls the peer until `done`, the game ends or the time is up.
    bool until(const std::function<bool()>& done, std::chrono::seconds limit = kLimit) {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline && running()) {
            peer_.poll();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        peer_.poll();
        return done();
    }

    // The game's next connection, its hello answered with ours: the game then has a match.
    void meet() {
        const int before = peer_.accepted;
        ASSERT_TRUE(until([&] { return peer_.accept() || peer_.accepted > before; })) << "no connection; " << endedBy_;
        ASSERT_TRUE(until([&] { return peer_.helloReceived().has_value(); })) << "no hello";
        const Hello theirs = *peer_.helloReceived();
        ASSERT_TRUE(peer_.sendHello(
            Hello{1, "mallory-" + std::to_string(peer_.accepted), "Mallory", theirs.group, theirs.attributes}));
    }

    // The last message of that type the game has sent, as it decodes it; null if none comes.
    std::shared_ptr<rapidjson::Document> gameMessage(int type) {
        std::shared_ptr<rapidjson::Document> found;
        until([&] {
            for (const auto& body : peer_.dataReceived()) {
                auto document = XJMultiplayerMatch::decode(std::make_shared<XJMultiplayerMatch::Data>(body),
                                                           XJMultiplayerMatch::kDefaultMessageKey);
                if (XJMessage::getType(document) == type) found = document;
            }
            return found != nullptr;
        });
        return found;
    }

    // The handshake the game sends once it has the match.
    std::shared_ptr<rapidjson::Document> gameHandshake() { return gameMessage(XJMessageHandshake::kType); }

    void sendMessage(const rapidjson::Document& document) {
        const std::string text = varko::jsonToString(document);
        const auto cipher = varko::Cipher::encrypt(text.data(), text.size(), XJMultiplayerMatch::kDefaultMessageKey);
        ASSERT_TRUE(cipher);
        ASSERT_TRUE(peer_.sendFrame(FrameType::DATA, *cipher));
    }

    // Meets the game and answers its handshake with a copy of it as ours, so the game's own model is
    // played; returns once the game plays.
    void playMatch() {
        ASSERT_NO_FATAL_FAILURE(meet());
        const auto handshake = gameHandshake();
        ASSERT_TRUE(handshake) << "the game sent no handshake; " << endedBy_;
        (*handshake)["r1"].SetInt(0);
        ASSERT_NO_FATAL_FAILURE(sendMessage(*handshake));
        ASSERT_TRUE(until([&] { return log().find("match: state 2") != std::string::npos; }))
            << "play never started; " << endedBy_ << "\n"
            << log();
    }

    // The game's throw message, as it sent it.
    std::shared_ptr<rapidjson::Document> gameThrow() { return gameMessage(XJMessagePlayerAction::kType); }

    TestPeer peer_;
    std::uint16_t port_ = 0;
    std::string dir_;
    pid_t pid_ = -1;
    bool ended_ = false;
    std::string endedBy_ = "still running";
};

TEST_F(HostilePeer, ModelsTheGameCannotPlayAreRefusedAndTheSearchGoesOn) {
    struct Case {
        const char* name;
        std::function<void(rapidjson::Value& model, rapidjson::Document::AllocatorType&)> spoil;
    };
    const auto set = [](rapidjson::Value& object, const char* member, double value,
                        rapidjson::Document::AllocatorType& allocator) {
        if (object.HasMember(member)) {
            object[member].SetDouble(value);
        } else {
            object.AddMember(rapidjson::StringRef(member), value, allocator);
        }
    };
    const Case cases[] = {
        // The world truncates the scale to 0 points per metre and makes no body: the net hung from a
        // missing hoop.
        {"ptm 0.5", [&](rapidjson::Value& m, auto& a) { set(m, "ptm", 0.5, a); }},
        {"ptm 0.001", [&](rapidjson::Value& m, auto& a) { set(m, "ptm", 0.001, a); }},
        {"ptm 0.999", [&](rapidjson::Value& m, auto& a) { set(m, "ptm", 0.999, a); }},
        {"gravity -3e38", [&](rapidjson::Value& m, auto& a) { set(m["field"], "gravity", -3e38, a); }},
        {"time step 1e-30", [&](rapidjson::Value& m, auto& a) { set(m, "timestep", 1e-30, a); }},
        {"the hoop at 3e38", [&](rapidjson::Value& m, auto& a) { set(m["sBodies"][0], "dx", 3e38, a); }},
        // Numbers within the game's ranges, but the hoop off the court: the ball would appear off it.
        {"the hoop at (2250, 1125)",
         [&](rapidjson::Value& m, auto& a) {
             set(m["sBodies"][0], "dx", 2250, a);
             set(m["sBodies"][0], "dy", 1125, a);
         }},
        {"the hoop at (-750, -375)",
         [&](rapidjson::Value& m, auto& a) {
             set(m["sBodies"][0], "dx", -750, a);
             set(m["sBodies"][0], "dy", -375, a);
         }},
        // Within every range, but not the field the game builds: a hoop drawn off the court's left
        // edge, a basket nothing can score in, or one whose balls a narrower window shows none of.
        {"the hoop at x = 0", [&](rapidjson::Value& m, auto& a) { set(m["sBodies"][0], "dx", 0, a); }},
        {"the basket's sensors 1,500 points away",
         [&](rapidjson::Value& m, auto&) {
             for (auto& sensor : m["sensors"].GetArray()) {
                 auto& p = sensor["p"];
                 for (rapidjson::SizeType i = 0; i < p.Size(); i += 2) p[i].SetDouble(p[i].GetDouble() + 1500);
             }
         }},
        {"an invisible edge across the rim",
         [&](rapidjson::Value& m, auto& a) {
             const double x = m["sBodies"][0]["dx"].GetDouble();
             const double y = m["sBodies"][0]["dy"].GetDouble() + 8;
             rapidjson::Value edge(rapidjson::kObjectType);
             edge.AddMember("key", "", a);
             rapidjson::Value p(rapidjson::kArrayType);
             for (double v : {x - 70, y, x + 8, y}) p.PushBack(v, a);
             edge.AddMember("p", p, a);
             m["edges"].PushBack(edge, a);
         }},
        {"the hoop at x = 1400", [&](rapidjson::Value& m, auto& a) { set(m["sBodies"][0], "dx", 1400, a); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(meet());
        const auto handshake = gameHandshake();
        ASSERT_TRUE(handshake) << "the game sent no handshake";
        // The game's own handshake, sent back as ours with the largest first number, so our model
        // would be the one played, and one member spoilt.
        auto& allocator = handshake->GetAllocator();
        (*handshake)["r1"].SetInt(100000);
        ASSERT_TRUE(handshake->HasMember("model"));
        c.spoil((*handshake)["model"], allocator);
        const std::size_t refusedBefore = occurrences(log(), "Handshake from a peer dropped: model:");
        ASSERT_NO_FATAL_FAILURE(sendMessage(*handshake));

        EXPECT_TRUE(until([&] { return occurrences(log(), "Handshake from a peer dropped: model:") > refusedBefore; }))
            << "refused with one line naming the member; the game: " << endedBy_;
        // Given up within the bound: the game closes this connection and comes again.
        EXPECT_TRUE(until([&] { return peer_.ended; })) << endedBy_;
        ASSERT_TRUE(running()) << "the game ended: " << endedBy_;
    }
    EXPECT_NE(log().find("searching again"), std::string::npos);
    EXPECT_EQ(log().find("scene: match"), std::string::npos) << "no model of the peer was played";
}

TEST_F(HostilePeer, APeerThatLeavesOrStaysSilentAfterItsHelloIsGivenUp) {
    // Hello, then gone.
    ASSERT_NO_FATAL_FAILURE(meet());
    ASSERT_TRUE(gameHandshake()) << "the game has its match";
    peer_.close();
    ASSERT_NO_FATAL_FAILURE(meet()) << "the game searches again";
    EXPECT_NE(log().find("the peer left before its handshake; searching again"), std::string::npos) << log();

    // Hello, then nothing: the game closes the connection itself, then comes again.
    ASSERT_TRUE(gameHandshake());
    EXPECT_TRUE(until([&] { return peer_.ended; })) << "the game keeps waiting; " << endedBy_;
    ASSERT_NO_FATAL_FAILURE(meet());
    EXPECT_NE(log().find("no handshake that may join arrived; searching again"), std::string::npos) << log();
    EXPECT_TRUE(running()) << endedBy_;
}

// In a match being played: a throw sent twice is replayed once; after "player left" the connection
// is closed and a later throw is not replayed. Then, in a second match, a flood of empty frames: the
// game drops the peer at its bound and plays on, its frames no slower than a gross stall. The frame
// times of both matches go to this test's log.
TEST_F(HostilePeer, AReplayedThrowALeaverAndAFlooderAreHeldToThePlayOfOneHonestPeer) {
    ASSERT_NO_FATAL_FAILURE(playMatch());
    const auto thrown = gameThrow();
    ASSERT_TRUE(thrown) << "the game never threw; " << endedBy_;
    // The game's own throw, sent back as ours, twice: it lands in our spawn area too.
    ASSERT_NO_FATAL_FAILURE(sendMessage(*thrown));
    ASSERT_NO_FATAL_FAILURE(sendMessage(*thrown));
    const std::string copyDropped = "dropped: a copy of one already received";
    EXPECT_TRUE(until([&] { return occurrences(log(), copyDropped) == 1; })) << log();
    EXPECT_TRUE(until([&] { return occurrences(log(), "match: throw other") == 1; })) << log();

    // "Player left", then another throw in the same write.
    rapidjson::Document left;
    left.SetObject();
    left.AddMember("msg", XJMessage::kTypePlayerLeft, left.GetAllocator());
    (*thrown)["action"]["bvx"].SetDouble((*thrown)["action"]["bvx"].GetDouble() * 0.9);
    ASSERT_NO_FATAL_FAILURE(sendMessage(left));
    ASSERT_NO_FATAL_FAILURE(sendMessage(*thrown));
    EXPECT_TRUE(until([&] { return peer_.ended; })) << "the connection stays open; " << endedBy_;
    ASSERT_TRUE(until([&] { return log().find("dialog: ") != std::string::npos; })) << log();
    // A throw taken in would have been replayed on the frame after it came; a second of frames on.
    const std::size_t seconds = longestFrames(log()).size();
    ASSERT_TRUE(until([&] { return longestFrames(log()).size() >= seconds + 2; })) << endedBy_;
    const std::string quiet = log();
    EXPECT_EQ(occurrences(quiet, "match: throw other"), 1u) << quiet;
    EXPECT_EQ(occurrences(quiet, copyDropped), 1u);
    const std::vector<double> quietFrames = longestFrames(quiet.substr(quiet.find("match: state 2")));
    stopGame();

    // A second game, and a flood of empty frames as fast as its socket takes them.
    peer_.close();
    ASSERT_NO_FATAL_FAILURE(startGame("hostile-peer-flood"));
    ASSERT_NO_FATAL_FAILURE(playMatch());
    const std::size_t floodFrom = log().size();
    const std::string dropped = "dropped: more than 1000 frames a second";
    TestPeer::Bytes burst;
    for (int i = 0; i < 4096; ++i) varko::multiplayer::appendFrame(burst, FrameType::DATA, nullptr, 0);
    std::size_t sent = 0;
    EXPECT_TRUE(until([&] {
        if (peer_.unsent() < burst.size() && peer_.send(burst)) sent += burst.size();
        return peer_.ended && log().find(dropped, floodFrom) != std::string::npos;
    })) << "the flooder is not dropped; "
        << endedBy_ << "\n"
        << log().substr(floodFrom);
    ASSERT_TRUE(running()) << endedBy_;
    // Play goes on: the alert that the opponent has gone, and whole seconds of frames after it.
    ASSERT_TRUE(until([&] { return log().find("dialog: ", floodFrom) != std::string::npos; })) << log();
    const std::size_t afterDialog = longestFrames(log()).size();
    ASSERT_TRUE(until([&] { return longestFrames(log()).size() >= afterDialog + 2; })) << endedBy_;
    const std::string flooded = log().substr(floodFrom);
    const std::vector<double> floodFrames = longestFrames(flooded);
    std::cout << "flood of " << sent / 5 << " empty frames offered; frame times without it:\n"
              << frameTimes(quiet.substr(quiet.find("match: state 2"))) << "with it, from its start:\n"
              << frameTimes(flooded);
    ASSERT_FALSE(quietFrames.empty());
    ASSERT_FALSE(floodFrames.empty());
    // Only a gross stall fails: the slowest second under the flood may be many times the slowest
    // without it, as a loaded machine makes any one frame slow.
    const double quietLongest = *std::max_element(quietFrames.begin(), quietFrames.end());
    const double floodLongest = *std::max_element(floodFrames.begin(), floodFrames.end());
    EXPECT_LT(floodLongest, 10.0 * quietLongest + 2000.0);
    EXPECT_TRUE(running()) << endedBy_;
}

}  // namespace
