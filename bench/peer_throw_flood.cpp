// Memory of the game under a peer that floods it with distinct throws: starts the built game (its own
// folders, offscreen), meets it as the other side of an online match with the hand-written peer of the
// tests (tests/support/TestPeer.h), answers its handshake so its own model is played, and once play
// has started either stays quiet or sends throw messages for the given time: each the game's own
// first throw with a velocity that differs by a millionth and an unknown member of the given size
// holding the throw's number, so no two are alike in text or in value. The game's resident memory
// (/proc/PID/status VmRSS) is sampled every 100 ms. Prints, per run: the memory when play starts, the
// highest sample and the last, the messages sent, and the game's log lines for refused throws.
//
// bench_peer_throw_flood [--seconds N] [--rate PER_SECOND] [--kib SIZE] [--only quiet|flood]
// Needs the tests' support library (built with the tests) and the built game beside it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "game/match/online/XJMessage.h"
#include "game/match/online/XJMessageHandshake.h"
#include "game/match/online/XJMessagePlayerAction.h"
#include "game/match/online/XJMultiplayerMatch.h"
#include "game/match/support/XJUtilities.h"
#include "tests/game/app/OnlineGameProcess.h"
#include "tests/support/TestPeer.h"
#include "varko/utils/Cipher.h"
#include "varko/utils/Json.h"

namespace {

using Clock = std::chrono::steady_clock;
using dk::test::TestPeer;
using varko::multiplayer::FrameType;
using varko::multiplayer::Hello;

struct Options {
    int seconds = 40;
    int rate = 600;
    int kib = 15;
    std::string only;
};

struct Result {
    long startKb = 0, peakKb = 0, endKb = 0;
    long sent = 0;
    std::size_t copies = 0, refused = 0, limit = 0, replayed = 0;
    bool ok = false;
};

long residentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

class Run {
public:
    explicit Run(const Options& options) : options_(options) {}
    ~Run() { stop(); }

    Result play(bool flood) {
        Result result;
        const std::uint16_t port = peer_.listen();
        if (port == 0) return fail("no port to listen on");
        pid_ = onlinetest::startOnlineGame(flood ? "throw-flood" : "throw-quiet", port, "Alice",
                                           {"--window=400x200", "--scripted-online=1", "--frames=100000000"}, {}, dir_);
        if (pid_ <= 0) return fail("the game did not start");
        if (!meet()) return fail("the game did not meet the peer");
        const auto handshake = message(XJMessageHandshake::kType);
        if (!handshake) return fail("no handshake");
        (*handshake)["r1"].SetInt(0);
        if (!send(*handshake)) return fail("the handshake could not be sent");
        if (!until([&] { return log().find("match: state 2") != std::string::npos; }, std::chrono::seconds(120)))
            return fail("play never started");
        const auto thrown = message(XJMessagePlayerAction::kType);
        if (!thrown) return fail("the game never threw");

        result.startKb = residentKb(pid_);
        result.peakKb = result.startKb;
        const auto start = Clock::now();
        const auto end = start + std::chrono::seconds(options_.seconds);
        auto nextSample = start;
        const double velocity = (*thrown)["action"]["bvx"].GetDouble();
        const std::string padding(static_cast<std::size_t>(options_.kib) * 1024, 'x');
        while (Clock::now() < end && running()) {
            peer_.poll();
            if (flood) {
                const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
                // Paced to the rate; what the socket does not take yet waits in the peer.
                while (result.sent < static_cast<long>(elapsed * options_.rate) && peer_.unsent() < (1u << 20)) {
                    rapidjson::Document throwMessage;
                    throwMessage.CopyFrom(*thrown, throwMessage.GetAllocator());
                    auto& allocator = throwMessage.GetAllocator();
                    throwMessage["action"]["bvx"].SetDouble(velocity * (1.0 + 1e-6 * static_cast<double>(result.sent)));
                    const std::string pad = std::to_string(result.sent) + padding;
                    throwMessage.AddMember("pad", rapidjson::Value(pad.c_str(), allocator), allocator);
                    if (!send(throwMessage)) break;
                    ++result.sent;
                }
            }
            if (Clock::now() >= nextSample) {
                result.peakKb = std::max(result.peakKb, residentKb(pid_));
                nextSample += std::chrono::milliseconds(100);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!running()) return fail("the game ended during the run");
        result.endKb = residentKb(pid_);
        result.peakKb = std::max(result.peakKb, result.endKb);
        const std::string text = log();
        result.copies = occurrences(text, "a copy of one already received");
        result.refused = occurrences(text, "XJGameController: throw of");
        result.limit = occurrences(text, "as many as a match can bring");
        result.replayed = occurrences(text, "match: throw other");
        result.ok = true;
        return result;
    }

private:
    Result fail(const char* why) {
        std::fprintf(stderr, "peer_throw_flood: %s (log in %s)\n", why, dir_.c_str());
        return Result{};
    }

    std::string log() const { return readAll(dir_ + "/out.txt"); }

    bool running() {
        if (pid_ <= 0) return false;
        int raw = 0;
        if (::waitpid(pid_, &raw, WNOHANG) == pid_) pid_ = -1;
        return pid_ > 0;
    }
    void stop() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    bool until(const std::function<bool()>& done, std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline && running()) {
            peer_.poll();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    bool meet() {
        if (!until([&] { return peer_.accept(); }, std::chrono::seconds(120))) return false;
        if (!until([&] { return peer_.helloReceived().has_value(); }, std::chrono::seconds(60))) return false;
        const Hello theirs = *peer_.helloReceived();
        return peer_.sendHello(Hello{1, "mallory", "Mallory", theirs.group, theirs.attributes});
    }

    std::shared_ptr<rapidjson::Document> message(int type) {
        std::shared_ptr<rapidjson::Document> found;
        until(
            [&] {
                for (const auto& body : peer_.dataReceived()) {
                    auto document = XJMultiplayerMatch::decode(std::make_shared<XJMultiplayerMatch::Data>(body),
                                                               XJMultiplayerMatch::kDefaultMessageKey);
                    if (XJMessage::getType(document) == type) found = document;
                }
                return found != nullptr;
            },
            std::chrono::seconds(120));
        return found;
    }

    bool send(const rapidjson::Document& document) {
        const std::string text = varko::jsonToString(document);
        const auto cipher = varko::Cipher::encrypt(text.data(), text.size(), XJMultiplayerMatch::kDefaultMessageKey);
        return cipher && peer_.sendFrame(FrameType::DATA, *cipher);
    }

    const Options& options_;
    TestPeer peer_;
    std::string dir_;
    pid_t pid_ = -1;
};

void print(const char* name, const Result& r) {
    std::printf(
        "%-6s rss at play %7.1f MB  peak %7.1f MB  end %7.1f MB  sent %6ld  refusal lines %6zu  copies %6zu  "
        "limit lines %zu  replayed %zu\n",
        name, r.startKb / 1024.0, r.peakKb / 1024.0, r.endKb / 1024.0, r.sent, r.refused, r.copies, r.limit,
        r.replayed);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds")) options.seconds = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--rate")) options.rate = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--kib")) options.kib = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--only")) options.only = argv[i + 1];
    }
    if (!XJUtilities::isConnected()) {
        std::fprintf(stderr,
                     "peer_throw_flood: the game plays online only with a network interface besides loopback\n");
        return 1;
    }
    // As the tests run the game: offscreen, no sound device, the software rasteriser on two threads.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    ::setenv("LP_NUM_THREADS", "2", 0);
    std::printf("%d s, %d throws a second of %d KiB each\n", options.seconds, options.rate, options.kib);
    bool ok = true;
    for (const bool flood : {false, true}) {
        if (!options.only.empty() && options.only != (flood ? "flood" : "quiet")) continue;
        Run run(options);
        const Result result = run.play(flood);
        ok = ok && result.ok;
        if (result.ok) print(flood ? "flood" : "quiet", result);
        std::fflush(stdout);
    }
    return ok ? 0 : 1;
}
