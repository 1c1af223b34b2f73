// The desktop's opener as the game starts it: an opener that stays in the foreground (as a browser
// started by xdg-open may) does not hold the game, runs in a session of its own and is reaped when
// it ends, by a later call when no thread could be had to wait for it; a desktop without an opener
// is told once.
#include "engine/platform/linux/DesktopURLOpener.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace {

using dk::DesktopURLOpener;
using dk::test::ScopedEnv;
using Clock = std::chrono::steady_clock;

// Only a hang reaches it.
constexpr auto kCeiling = std::chrono::seconds(60);

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// The session id of a running process, field 6 of its stat line; -1 when it is gone.
long sessionOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string state;
    long parent = 0, group = 0, session = -1;
    rest >> state >> parent >> group >> session;
    return session;
}

TEST(DesktopURLOpener, AnOpenerInTheForegroundDoesNotHoldTheGameAndIsReapedWhenItEnds) {
    const std::string dir = dk::test::makeTempDir("opener-foreground");
    const std::string fifo = dir + "/release";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Says it started, then stays until the test releases it (or, should the caller wait for it,
    // until its own limit, so a waiting caller fails instead of hanging).
    dk::test::writeFile(dir + "/xdg-open",
                        "#!/bin/sh\n"
                        "echo \"$$ $1\" > '" +
                            dir + "/started.tmp' && mv '" + dir + "/started.tmp' '" + dir +
                            "/started'\n"
                            "timeout 20 cat '" +
                            fifo +
                            "' > /dev/null\n"
                            "echo done > '" +
                            dir + "/finished'\n");
    chmod((dir + "/xdg-open").c_str(), 0755);
    const char* path = std::getenv("PATH");
    ScopedEnv fake("PATH", dir + ":" + (path ? path : ""));

    ASSERT_TRUE(DesktopURLOpener::open("https://example.org/page"));
    EXPECT_FALSE(exists(dir + "/finished")) << "open waited for the opener";

    const std::string started = dk::test::waitForFile(
        dir + "/started", [](const std::string& text) { return !text.empty(); }, kCeiling);
    std::istringstream words(started);
    pid_t pid = 0;
    std::string argument;
    words >> pid >> argument;
    ASSERT_GT(pid, 0) << started;
    EXPECT_EQ(argument, "https://example.org/page");
    if (!exists(dir + "/finished")) {
        // Out of the game's session: a terminal's Ctrl-C for the game does not reach the browser.
        EXPECT_EQ(sessionOf(pid), pid);
    }

    // Released, it ends, and nothing is left of it: not even a zombie waiting to be reaped.
    const auto limit = Clock::now() + kCeiling;
    int writer = -1;
    while (writer < 0 && !exists(dir + "/finished") && Clock::now() < limit) {
        writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // fails until the opener reads it
        if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (writer >= 0) close(writer);
    EXPECT_EQ(dk::test::waitForFile(dir + "/finished", "done\n", kCeiling), "done\n");
    while (exists("/proc/" + std::to_string(pid)) && Clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(exists("/proc/" + std::to_string(pid))) << "the opener was not reaped";
}

// The state letter of a process ('Z' for one that ended and waits to be reaped); 0 when it is gone.
char stateOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line) || line.rfind(')') == std::string::npos) return 0;
    return line[line.rfind(')') + 2];
}

TEST(DesktopURLOpener, WithoutAThreadToReapItTheOpenerIsReapedByALaterCall) {
    const std::string dir = dk::test::makeTempDir("opener-no-thread");
    // Writes its process id to a file named after the address's last part, then ends.
    dk::test::writeFile(
        dir + "/xdg-open",
        "#!/bin/sh\necho $$ > '" + dir + "/tmp' && mv '" + dir + "/tmp' '" + dir + "/started-'\"${1##*/}\"\n");
    chmod((dir + "/xdg-open").c_str(), 0755);
    const char* path = std::getenv("PATH");
    ScopedEnv fake("PATH", dir + ":" + (path ? path : ""));
    struct Restore {
        ~Restore() { DesktopURLOpener::setThreadStarter(nullptr); }
    } restore;
    DesktopURLOpener::setThreadStarter([](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "no thread");
    });

    bool opened = false;
    EXPECT_NO_THROW(opened = DesktopURLOpener::open("https://example.org/first"));
    EXPECT_TRUE(opened) << "the opener was started all the same";
    const auto started = [](const std::string& text) { return !text.empty() && text.back() == '\n'; };
    const pid_t first = pid_t(std::atol(dk::test::waitForFile(dir + "/started-first", started, kCeiling).c_str()));
    ASSERT_GT(first, 0);
    // Ended, it waits to be reaped: nothing of ours waits for it yet.
    const auto limit = Clock::now() + kCeiling;
    while (stateOf(first) != 'Z' && stateOf(first) != 0 && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(stateOf(first), 'Z');

    // The next call reaps it on its way; its own opener has a thread again.
    DesktopURLOpener::setThreadStarter(nullptr);
    EXPECT_TRUE(DesktopURLOpener::open("https://example.org/second"));
    EXPECT_EQ(stateOf(first), 0) << "the first opener was not reaped";
    const pid_t second = pid_t(std::atol(dk::test::waitForFile(dir + "/started-second", started, kCeiling).c_str()));
    ASSERT_GT(second, 0);
    while (stateOf(second) != 0 && Clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(stateOf(second), 0) << "the second opener was not reaped";
}

TEST(DesktopURLOpener, ADesktopWithoutAnOpenerIsToldOnce) {
    ScopedEnv empty("PATH", dk::test::makeTempDir("opener-none"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(DesktopURLOpener::open("https://example.org/a"));
    EXPECT_FALSE(DesktopURLOpener::open("mailto:someone@example.org"));
    const std::string output = testing::internal::GetCapturedStdout();
    const std::string line = "openURL: xdg-open could not be started";
    const auto first = output.find(line);
    EXPECT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find(line, first + 1), std::string::npos) << output;
    // A refused address is still said every time.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(DesktopURLOpener::open("file:///etc/passwd"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("openURL: refused address"), std::string::npos);
}

}  // namespace
