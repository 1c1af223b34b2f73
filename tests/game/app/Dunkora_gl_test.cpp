// The built game under the offscreen driver: it draws frames, writes a screenshot, and ends with 0
// when asked to or when its window is closed.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestPaths.h"

extern char** environ;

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

pid_t start(const std::vector<std::string>& args) {
    std::vector<std::string> all{DK_GAME_EXECUTABLE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// The exit status, or -1 when the process did not end normally within the time.
int waitFor(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

TEST(DunkoraExecutable, RunsFramesWritesAScreenshotAndEndsWithZero) {
    const std::string shot = dk::test::outputPath("dunkora-120-frames.png");
    unlink(shot.c_str());
    const pid_t pid = start({"--frames=120", "--screenshot=" + shot});
    ASSERT_GT(pid, 0);
    ASSERT_EQ(waitFor(pid, std::chrono::seconds(120)), 0);

    Picture picture;
    ASSERT_TRUE(readPng(shot, &picture)) << shot;
    ASSERT_GT(picture.width, 0);
    ASSERT_GT(picture.height, 0);
    // The gradient runs from orange at the top to deep blue at the bottom.
    const unsigned char* top = picture.at(picture.width / 2, 2);
    const unsigned char* bottom = picture.at(picture.width / 2, picture.height - 3);
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 60);
    EXPECT_LT(bottom[0], 80);
    EXPECT_GT(bottom[2], 60);
    // The line of white text sits in the middle.
    int white = 0;
    for (int y = picture.height / 2 - 40; y < picture.height / 2 + 40; ++y)
        for (int x = picture.width / 4; x < picture.width * 3 / 4; ++x) {
            const unsigned char* p = picture.at(x, y);
            if (p[0] > 230 && p[1] > 230 && p[2] > 230) ++white;
        }
    EXPECT_GT(white, 200);
    for (int x = 0; x < picture.width; x += 7) {
        const unsigned char* edge = picture.at(x, 2);
        EXPECT_FALSE(edge[0] > 230 && edge[1] > 230 && edge[2] > 230) << "no text at the top edge, x " << x;
    }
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
    const pid_t pid = start({});
    ASSERT_GT(pid, 0);
    // Only once SDL listens for the request does it become the window's quit event.
    for (int i = 0; i < 3000 && !catches(pid, SIGTERM); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // SDL turns the termination request into the same quit event that closing the window sends.
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(waitFor(pid, std::chrono::seconds(60)), 0);
}

TEST(DunkoraExecutable, UnknownOptionsAreRefused) {
    for (const char* bad : {"--frames=0", "--frames=x", "--what", "--screenshot="}) {
        const pid_t pid = start({bad});
        ASSERT_GT(pid, 0);
        EXPECT_EQ(waitFor(pid, std::chrono::seconds(30)), 2) << bad;
    }
}

}  // namespace
