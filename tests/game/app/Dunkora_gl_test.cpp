// The built game under the offscreen driver: it opens into a local match on the classic field, draws
// frames, writes a screenshot, is played with the mouse, and ends with 0 when asked to or when its
// window is closed.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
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

TEST(DunkoraExecutable, RunsFramesWritesAScreenshotAndEndsWithZero) {
    const std::string shot = dk::test::outputPath("dunkora-120-frames.png");
    unlink(shot.c_str());
    const auto run =
        dk::test::runProcess(DK_GAME_EXECUTABLE, {"--frames=120", "--screenshot=" + shot}, std::chrono::seconds(120));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    Picture picture;
    ASSERT_TRUE(readPng(shot, &picture)) << shot;
    // The window takes the field's 2:1 shape.
    ASSERT_GT(picture.width, 0);
    EXPECT_EQ(picture.width, picture.height * 2);
    // The match on the first field of the catalogue has been set up.
    EXPECT_NE(run.out.find("match: clock 9000"), std::string::npos) << run.out;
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
    const pid_t pid = dk::test::startProcess(DK_GAME_EXECUTABLE, {}, "/dev/null");
    ASSERT_GT(pid, 0);
    // Only once SDL listens for the request does it become the window's quit event.
    for (int i = 0; i < 3000 && !catches(pid, SIGTERM); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // SDL turns the termination request into the same quit event that closing the window sends.
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(dk::test::waitForProcess(pid, std::chrono::seconds(60)), 0);
}

TEST(DunkoraExecutable, UnknownOptionsAreRefused) {
    for (const char* bad : {"--frames=0", "--frames=x", "--what", "--screenshot="}) {
        const auto run = dk::test::runProcess(DK_GAME_EXECUTABLE, {bad}, std::chrono::seconds(30));
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_NE(run.err.find("usage"), std::string::npos) << bad;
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

// Pixels inside the box (fractions of the picture) whose colour passes the test.
template <class Pass>
int count(const Picture& p, double x0, double y0, double x1, double y1, Pass pass) {
    int n = 0;
    for (int y = int(y0 * p.height); y < int(y1 * p.height); ++y)
        for (int x = int(x0 * p.width); x < int(x1 * p.width); ++x) n += pass(p.at(x, y));
    return n;
}

// A player drags the mouse up to an aim point and lets go: the ball drops through the hoop, the
// score counts it, and the clock runs.
TEST(DunkoraExecutable, TheFirstMatchIsPlayedWithTheMouse) {
    const std::string shot = dk::test::outputPath("first_match.png");
    unlink(shot.c_str());
    const auto run = dk::test::runProcess(
        DK_GAME_EXECUTABLE, {"--frames=480", "--screenshot=" + shot, "--scripted-throw"}, std::chrono::seconds(240));
    ASSERT_EQ(run.status, 0) << run.out << run.err;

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
    const std::regex basket("match: basket, ball 0, clean [01], score ([0-9]+)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.out, m, basket)) << run.out;
    EXPECT_GT(std::stoi(m[1].str()), 0);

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

}  // namespace
