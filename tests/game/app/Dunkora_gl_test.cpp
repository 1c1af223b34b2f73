// The built game under the offscreen driver: it opens on the loading scene, goes on to the main menu,
// whose quick match starts (after the tutorial of a fresh installation) a local match on the classic
// field, draws frames, writes a screenshot, is played with the mouse, and ends with 0 when asked to or
// when its window is closed.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/app/OnlineGameProcess.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // top row first
    const unsigned char* at(int x, int y) const { return rgba.data() + (std::size_t(y) * width + x) * 4; }
};

bool readPng(const std::string& path, Picture* out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    out->width = int(image.width);
    out->height = int(image.height);
    out->rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr) != 0;
}

// The screens the game logged ("scene: NAME"), in order.
std::vector<std::string> scenes(const std::string& out) {
    std::vector<std::string> names;
    const std::regex line("scene: ([a-z]+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1].str());
    return names;
}

TEST(DunkoraExecutable, RunsFramesWritesAScreenshotAndEndsWithZero) {
    const std::string shot = dk::test::outputPath("dunkora-120-frames.png");
    unlink(shot.c_str());
    const auto run =
        dk::test::runProcess(dk::test::gameExecutable(), {"--frames=120", "--fixed-step", "--screenshot=" + shot},
                             std::chrono::seconds(120));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    Picture picture;
    ASSERT_TRUE(readPng(shot, &picture)) << shot;
    // The window takes the field's 2:1 shape.
    ASSERT_GT(picture.width, 0);
    EXPECT_EQ(picture.width, picture.height * 2);
    // The game opens on the loading scene.
    const std::vector<std::string> shown = scenes(run.out);
    ASSERT_FALSE(shown.empty()) << run.out;
    EXPECT_EQ(shown.front(), "loading");
}

// Pixels inside the box (fractions of the picture) whose colour passes the test.
template <class Pass>
int count(const Picture& p, double x0, double y0, double x1, double y1, Pass pass) {
    int n = 0;
    for (int y = int(y0 * p.height); y < int(y1 * p.height); ++y)
        for (int x = int(x0 * p.width); x < int(x1 * p.width); ++x) n += pass(p.at(x, y));
    return n;
}

// The same in design points of the 1500 x 750 screen (y up), for a 2:1 picture.
template <class Pass>
int countPoints(const Picture& p, double x0, double y0, double x1, double y1, Pass pass) {
    return count(p, x0 / 1500, 1.0 - y1 / 750, x1 / 1500, 1.0 - y0 / 750, pass);
}

// The box of design points (x0, y0, x1, y1) holding every light pixel of the box given; all -1 for none.
std::vector<double> lightBox(const Picture& p, double x0, double y0, double x1, double y1) {
    std::vector<double> box{1e9, 1e9, -1e9, -1e9};
    const double scale = p.width / 1500.0;
    for (int y = int((750 - y1) * scale); y < int((750 - y0) * scale); ++y)
        for (int x = int(x0 * scale); x < int(x1 * scale); ++x) {
            const unsigned char* c = p.at(x, y);
            if (c[0] < 200 || c[1] < 200 || c[2] < 200) continue;
            box = {std::min(box[0], x / scale), std::min(box[1], 750 - (y + 1) / scale),
                   std::max(box[2], (x + 1) / scale), std::max(box[3], 750 - y / scale)};
        }
    if (box[0] > box[2]) return {-1, -1, -1, -1};
    return box;
}

// A wide window shows the high-resolution pictures, a narrow one the standard ones; both lay the
// loading scene and the menu out alike in points.
TEST(DunkoraExecutable, TheLoadingSceneThenTheMenuAtBothContentScales) {
    struct Run {
        const char* scale;
        const char* window;
    };
    auto light = [](const unsigned char* c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; };
    auto logo = [](const unsigned char* c) { return c[2] > c[0] + 10 && c[2] > 30; };
    auto orange = [](const unsigned char* c) { return c[0] > 180 && c[1] > 60 && c[1] < 200 && c[2] < 90; };
    std::vector<std::vector<double>> texts;
    for (const Run r : {Run{"hd", "1500x750"}, Run{"sd", "1000x500"}}) {
        SCOPED_TRACE(r.scale);
        std::filesystem::create_directories(dk::test::outputPath(r.scale));
        const std::string loading = dk::test::outputPath(std::string(r.scale) + "/loading.png");
        const std::string menu = dk::test::outputPath(std::string(r.scale) + "/menu.png");
        unlink(loading.c_str());
        unlink(menu.c_str());

        // Mid-way: a quarter of a second after the bar first moved; it cannot end before half a second
        // after the last resource is in.
        auto run = dk::test::runProcess(
            dk::test::gameExecutable(),
            {"--until=progress", "--fixed-step", std::string("--window=") + r.window, "--screenshot=" + loading},
            std::chrono::seconds(120));
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(scenes(run.out), std::vector<std::string>{"loading"}) << run.out;
        Picture picture;
        ASSERT_TRUE(readPng(loading, &picture)) << loading;
        ASSERT_EQ(picture.width, r.scale == std::string("hd") ? 1500 : 1000);
        // The bar's frame around 150 .. 1350 x 346.875 .. 403.125 points, its start filled.
        EXPECT_GT(countPoints(picture, 140, 355, 148, 395, light), 0) << "the frame's left side";
        EXPECT_GT(countPoints(picture, 1352, 355, 1360, 395, light), 0) << "the frame's right side";
        EXPECT_GT(countPoints(picture, 152, 355, 160, 395, light), 10) << "the bar has started";
        EXPECT_GT(countPoints(picture, 150, 415, 1350, 470, logo), 200) << "the logo on the bar";
        EXPECT_GT(countPoints(picture, 144, 300, 300, 338, light), 30) << "LOADING...";
        EXPECT_GT(countPoints(picture, 1250, 300, 1356, 338, light), 20) << "the percentage";
        texts.push_back(lightBox(picture, 140, 290, 600, 340));

        run = dk::test::runProcess(
            dk::test::gameExecutable(),
            {"--until=menu", "--fixed-step", std::string("--window=") + r.window, "--screenshot=" + menu},
            std::chrono::seconds(120));
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(scenes(run.out), (std::vector<std::string>{"loading", "menu"})) << run.out;
        ASSERT_TRUE(readPng(menu, &picture)) << menu;
        EXPECT_GT(countPoints(picture, 550, 300, 950, 450, orange), 500) << "the quick match entry's ball";
    }
    // "LOADING..." covers the same points on both.
    ASSERT_EQ(texts.size(), 2u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(texts[0][i], texts[1][i], 2.5) << i;
}

// Whether the process has its own handler for the signal yet (the caught mask in /proc).
bool catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (signal - 1)) & 1u;
    }
    return false;
}

TEST(DunkoraExecutable, ClosingTheWindowEndsWithZero) {
    const pid_t pid = dk::test::startProcess(dk::test::gameExecutable(), {}, "/dev/null");
    ASSERT_GT(pid, 0);
    // Only once SDL listens for the request does it become the window's quit event.
    for (int i = 0; i < 3000 && !catches(pid, SIGTERM); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // SDL turns the termination request into the same quit event that closing the window sends.
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(dk::test::waitForProcess(pid, std::chrono::seconds(60)), 0);
}

// Without a display to show a window on, the game says so once on its error output and ends; it
// draws offscreen only when that driver is asked for by name, as these checks do.
TEST(DunkoraExecutable, WithoutADisplayItSaysSoAndEndsWithAnError) {
    const std::string dir = dk::test::makeTempDir("no-display");
    // :99999 names no X server, and there is no Wayland display and no driver asked for.
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = dk::test::startProcess(
        "/usr/bin/env",
        {"-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", "DISPLAY=:99999", dk::test::gameExecutable()}, dir + "/out",
        dir + "/err");
    ASSERT_GT(pid, 0);
    const int status = dk::test::waitForProcess(pid, std::chrono::seconds(60));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::ifstream outFile(dir + "/out"), errFile(dir + "/err");
    const std::string out((std::istreambuf_iterator<char>(outFile)), std::istreambuf_iterator<char>());
    const std::string err((std::istreambuf_iterator<char>(errFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 1) << out << err;
    const std::string line = "dunkora: no window could be opened: ";
    const auto first = err.find(line);
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find(line, first + 1), std::string::npos) << err;
    EXPECT_EQ(out.find("frame time"), std::string::npos) << "no frame was drawn: " << out;
    std::printf("ended after %.2f s\n", seconds);
}

// Escape on the menu asks whether to quit; its EXIT ends the game as closing the window does.
TEST(DunkoraExecutable, TheExitQuestionsExitEndsWithZero) {
    const auto run = dk::test::runProcess(dk::test::gameExecutable(),
                                          {"--back-on-menu", "--answer-dialogs", "--fixed-step", "--window=750x375"},
                                          std::chrono::seconds(120));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(scenes(run.out), (std::vector<std::string>{"loading", "menu"})) << run.out;
    const auto back = run.out.find("menu: scripted back key");
    const auto question = run.out.find("dialog: EXIT | Do you really want to quit the game?");
    const auto exit = run.out.find("dialog: scripted click on \"EXIT\"");
    ASSERT_NE(back, std::string::npos) << run.out;
    ASSERT_NE(question, std::string::npos) << run.out;
    ASSERT_NE(exit, std::string::npos) << run.out;
    EXPECT_LT(back, question);
    EXPECT_LT(question, exit);
}

TEST(DunkoraExecutable, UnknownOptionsAreRefused) {
    const std::vector<std::vector<std::string>> refused = {
        {"--frames=0"},
        {"--frames=x"},
        {"--what"},
        {"--screenshot="},
        {"--window=0x500"},
        {"--window=800"},
        {"--window=axb"},
        {"--scripted-online="},
        {"--scripted-online=-1"},
        {"--scripted-online=2x"},
        {"--until="},
        {"--until=menu:0"},
        {"--until=:2"},
        {"--until=menu:x"},
        {"--leave-window="},
        {"--leave-window=minimize"},
        {"--fixed-step", "--frame-updates=0"},
        {"--fixed-step", "--frame-updates=61"},
        {"--fixed-step", "--frame-updates=2x"},
        // Updates are counted out of a fixed frame only.
        {"--frame-updates=4"},
        // Each script acts on the menu in its own way.
        {"--scripted-throw", "--scripted-online=1"},
        {"--back-on-menu", "--scripted-throw"},
        {"--scripted-online=1", "--back-on-menu"},
    };
    for (const auto& bad : refused) {
        const auto run = dk::test::runProcess(dk::test::gameExecutable(), bad, std::chrono::seconds(30));
        EXPECT_EQ(run.status, 2) << bad.front();
        EXPECT_NE(run.err.find("usage"), std::string::npos) << bad.front();
    }
}

// The values of every log line "match: <what> <number>", in order.
std::vector<int> logged(const std::string& out, const std::string& what) {
    std::vector<int> values;
    const std::regex line("match: " + what + " (-?[0-9]+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        values.push_back(std::stoi((*it)[1].str()));
    return values;
}

// On a fresh installation a player clicks the menu's quick match and the first field, skips the
// tutorial that comes first, then drags the mouse up to an aim point and lets go: the ball drops
// through the hoop, the score counts it, and the clock runs.
TEST(DunkoraExecutable, TheFirstMatchIsPlayedWithTheMouse) {
    const std::string shot = dk::test::outputPath("first_match.png");
    unlink(shot.c_str());
    // A settings folder of its own: nothing says the tutorial was ever played.
    dk::test::ScopedEnv fresh("XDG_DATA_HOME", dk::test::makeTempDir("first-match-data"));
    const auto run = dk::test::runProcess(
        dk::test::gameExecutable(),
        // Half the default window: the standard pictures, a quarter of the pixels to draw.
        {"--until=throws", "--fixed-step", "--window=750x375", "--screenshot=" + shot, "--scripted-throw"},
        std::chrono::seconds(240));
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    EXPECT_EQ(scenes(run.out), (std::vector<std::string>{"loading", "menu", "tutorial", "waiting", "match"}))
        << run.out;
    const auto click = run.out.find("menu: scripted click on the quick match");
    ASSERT_NE(click, std::string::npos) << run.out;
    const auto skip = run.out.find("tutorial: scripted click on skip");
    ASSERT_NE(skip, std::string::npos) << run.out;
    EXPECT_LT(click, skip);
    EXPECT_LT(skip, run.out.find("scene: match"));
    EXPECT_NE(run.out.find("match: scripted throw released"), std::string::npos) << run.out;
    const std::vector<int> states = logged(run.out, "state");
    EXPECT_NE(std::find(states.begin(), states.end(), 2), states.end()) << run.out;
    // The clock counts down from the field's 90 seconds (a clean basket gives five back).
    const std::vector<int> clock = logged(run.out, "clock");
    ASSERT_GE(clock.size(), 3u) << run.out;
    EXPECT_EQ(clock.front(), 9000);
    int ticksDown = 0;
    for (size_t i = 1; i < clock.size(); ++i) ticksDown += clock[i] < clock[i - 1];
    EXPECT_GE(ticksDown, 2) << run.out;
    EXPECT_LT(*std::min_element(clock.begin(), clock.end()), 8900) << run.out;
    // One basket, worth points.
    const std::vector<int> scores = logged(run.out, "score");
    ASSERT_FALSE(scores.empty()) << run.out;
    EXPECT_GT(scores.back(), 0);

    Picture picture;
    ASSERT_TRUE(readPng(shot, &picture)) << shot;
    ASSERT_EQ(picture.width, picture.height * 2);
    auto orange = [](const unsigned char* c) { return c[0] > 180 && c[1] > 60 && c[1] < 170 && c[2] < 90; };
    auto light = [](const unsigned char* c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; };
    auto drawn = [](const unsigned char* c) { return c[0] + c[1] + c[2] > 60; };
    // The classic hoop's front rim point is at (330, 420) of the 1500 x 750 field: the board
    // stands left of it, the rim runs along it and the net hangs below it.
    const double rimX = 330.0 / 1500, rimY = 1.0 - 420.0 / 750;
    EXPECT_GT(count(picture, rimX - 0.06, rimY - 0.17, rimX - 0.045, rimY + 0.04, drawn), 40) << "backboard";
    EXPECT_GT(count(picture, rimX - 0.05, rimY - 0.01, rimX + 0.005, rimY + 0.01, drawn), 20) << "rim";
    EXPECT_GT(count(picture, rimX - 0.04, rimY + 0.01, rimX, rimY + 0.09, light), 20) << "net";
    // The ball, resting after the basket or waiting for the next throw.
    EXPECT_GT(count(picture, 0, 0, 1, 1, orange), 200) << "ball";
    // The score: text at the top left.
    EXPECT_GT(count(picture, 0, 0, 0.25, 0.15, light), 30) << "score";
}

// A busy machine runs several updates in a frame: the one that ends a match and the one that leaves
// it for the results (the scene's cover fades in for 0.15 s) can fall in the same frame, and the log
// must still tell the end, before the results, at the game time it came. Frames of 60 updates, a
// second of game time each, make that frame unless the match ended in the last updates of one: such
// a run, which shows nothing, is played again. The online entry alone meets nobody and plays its
// substitute opponent to the end. The game refuses online play where no interface but loopback is
// up: it runs in a network of its own, which has one, so the check runs on any machine.
TEST(DunkoraExecutable, AMatchThatEndsInABusyFrameIsLoggedBeforeItsResults) {
    constexpr double kFrameSeconds = 1.0;
    bool oneFrame = false;
    for (int run = 0; run < 4 && !oneFrame; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::string dir;
        const pid_t pid = onlinetest::startOnlineGame(
            "busy-frames", dk::test::freePort(), "Alice",
            {"--window=400x200", "--scripted-online=1", "--until=results", "--fixed-step", "--frame-updates=60"}, {},
            dir, /*ownNetwork=*/true);
        ASSERT_GT(pid, 0);
        const int status = dk::test::waitForProcess(pid, std::chrono::seconds(300));
        const std::string out = dk::test::readFile(dir + "/out.txt");
        const char* noNetwork =
            "the game's own network could not be made: it needs root or user namespaces, and iproute2's ip\n";
        ASSERT_EQ(status, 0) << (out.empty() ? noNetwork : "") << out << dk::test::readFile(dir + "/err.txt");
        ASSERT_NE(out.find("is connected: 1"), std::string::npos) << out;

        const auto timeUp = out.find("match: state 3");
        const auto finished = out.find("match: finished");
        const auto results = out.find("scene: results");
        ASSERT_NE(timeUp, std::string::npos) << out;
        ASSERT_NE(finished, std::string::npos) << out;
        ASSERT_NE(results, std::string::npos) << out;
        EXPECT_LT(timeUp, finished);
        EXPECT_LT(finished, results);
        const double timeUpAt = onlinetest::gameTimeAfter(out, "match: state 3");
        const double finishedAt = onlinetest::gameTimeAfter(out, "match: finished");
        const double resultsAt = onlinetest::gameTimeAfter(out, "scene: results");
        EXPECT_GT(finishedAt, timeUpAt) << out;
        EXPECT_LE(finishedAt, resultsAt) << out;
        // The screen is logged as the frame ends, the end of the match at its own update.
        EXPECT_NEAR(std::fmod(resultsAt + 0.005, kFrameSeconds), 0.005, 0.006) << out;
        oneFrame = std::ceil((finishedAt - 0.005) / kFrameSeconds) == std::round(resultsAt / kFrameSeconds);
        // The score is logged as it changes, in the update of the basket.
        EXPECT_NE(out.find("match: score "), std::string::npos) << out;
    }
    EXPECT_TRUE(oneFrame) << "no run ended its match and showed its results in one frame";
}

}  // namespace
