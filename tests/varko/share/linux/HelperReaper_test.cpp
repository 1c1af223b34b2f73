// Ending a helper program's process group: whether the helper and what it started take the request
// to end or not, nothing of the group runs on and the helper is reaped; without a thread to give it
// its grace the group is killed at once and reaped by a later call; a helper still waited for when
// the game exits is killed then. Each call returns at once, whatever the helper does: a call that
// waits for it fails its check within a second rather than hang the run. Stand-ins are shell scripts,
// each a process group of its own, as the like dialog starts its helper; every wait ends on its
// condition, with a ceiling only a hang reaches.
#include "varko/share/linux/HelperReaper.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <functional>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "tests/support/ProcessGroup.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

extern char** environ;

namespace {

using dk::test::groupRuns;
using dk::test::processState;
using varko::HelperReaper;
using Clock = std::chrono::steady_clock;

constexpr auto kCeiling = std::chrono::seconds(60);
// How long a call to end may take. It only signals the group and hands the wait to a thread, so a
// call reaches this only by waiting for the helper, which is at least its grace when the helper
// ignores the request.
constexpr std::chrono::milliseconds kAtOnce = HelperReaper::kGrace / 2;

bool waitUntil(const std::function<bool()>& done) {
    const auto limit = Clock::now() + kCeiling;
    while (!done()) {
        if (Clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Runs the script in /bin/sh as the leader of a process group of its own; -1 when it cannot start.
pid_t startGroup(const std::string& script) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::string shell = "/bin/sh", command = "-c", text = script;
    char* argv[] = {shell.data(), command.data(), text.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, shell.c_str(), nullptr, &attributes, argv, environ) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// Says it is ready once SIGTERM no longer reaches what should ignore it.
std::string ready(const std::string& dir) {
    return "echo ready > '" + dir + "/tmp' && mv '" + dir + "/tmp' '" + dir + "/ready'";
}

// A helper that ignores the request to end, with a process of its own that ignores it too.
std::string ignoresTheRequest(const std::string& dir) {
    return "trap '' TERM; sleep 1000 & " + ready(dir) + "; while :; do sleep 1000; done";
}

// A helper that ends when asked but leaves behind a process it started, which does not.
std::string leavesAProcessBehind(const std::string& dir) {
    return "(trap '' TERM; " + ready(dir) + "; exec sleep 1000) & wait";
}

// Kills the group, should a check have failed with it still running (a group id in use goes to no
// other group).
struct KillOnExit {
    pid_t group;
    ~KillOnExit() {
        if (group > 0 && groupRuns(group)) kill(-group, SIGKILL);
    }
};

// Calls end on a thread of its own and says whether it returned within kAtOnce. A call that waits
// for the helper is freed by killing the helper's group, so the check fails then instead of hanging;
// one that still does not return is left behind.
testing::AssertionResult endReturnsAtOnce(pid_t helper) {
    std::promise<void> returned;
    std::future<void> call = returned.get_future();
    std::thread caller([helper, returned = std::move(returned)]() mutable {
        try {
            HelperReaper::end(helper);
            returned.set_value();
        } catch (...) {
            returned.set_exception(std::current_exception());
        }
    });
    if (call.wait_for(kAtOnce) == std::future_status::ready) {
        caller.join();
        try {
            call.get();
        } catch (const std::exception& error) {
            return testing::AssertionFailure() << "end threw: " << error.what();
        }
        return testing::AssertionSuccess();
    }
    kill(-helper, SIGKILL);
    const bool freed = call.wait_for(kCeiling) == std::future_status::ready;
    if (freed)
        caller.join();
    else
        caller.detach();
    return testing::AssertionFailure() << "end did not return within " << kAtOnce.count()
                                       << " ms: it waits for the helper"
                                       << (freed ? " (it returned once the helper's group was killed)"
                                                 : " (and still had not once the helper's group was killed)");
}

struct EndCase {
    const char* name;
    std::string (*script)(const std::string& dir);
};

TEST(HelperReaper, NothingOfTheGroupRunsOnAndTheHelperIsReapedWhetherItTakesTheRequestOrNot) {
    for (const EndCase& c : {EndCase{"ignores the request", ignoresTheRequest},
                             EndCase{"leaves a process behind", leavesAProcessBehind}}) {
        SCOPED_TRACE(c.name);
        const std::string dir = dk::test::makeTempDir("helper-reaper");
        const pid_t helper = startGroup(c.script(dir));
        ASSERT_GT(helper, 0);
        const KillOnExit cleanUp{helper};
        ASSERT_EQ(dk::test::waitForFile(dir + "/ready", "ready\n"), "ready\n");

        EXPECT_TRUE(endReturnsAtOnce(helper));
        EXPECT_TRUE(waitUntil([&] { return !groupRuns(helper); })) << "a process of the group runs on";
        EXPECT_TRUE(waitUntil([&] { return processState(helper) == 0; }))
            << "the helper was not reaped: state " << processState(helper);
    }
}

TEST(HelperReaper, WithoutAThreadTheGroupIsKilledAtOnceAndTheHelperReapedByALaterCall) {
    struct Restore {
        ~Restore() { HelperReaper::setThreadStarter(nullptr); }
    } restore;
    HelperReaper::setThreadStarter([](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "no thread");
    });
    const std::string dir = dk::test::makeTempDir("helper-reaper-no-thread");
    const pid_t first = startGroup(ignoresTheRequest(dir));
    ASSERT_GT(first, 0);
    const KillOnExit cleanUpFirst{first};
    ASSERT_EQ(dk::test::waitForFile(dir + "/ready", "ready\n"), "ready\n");

    EXPECT_TRUE(endReturnsAtOnce(first));
    // Killed without its grace, it waits to be reaped: nothing of ours waits for it yet.
    EXPECT_TRUE(waitUntil([&] { return !groupRuns(first); })) << "a process of the group runs on";
    EXPECT_EQ(processState(first), 'Z');

    // The next call reaps it on its way; its own helper has a thread again.
    HelperReaper::setThreadStarter(nullptr);
    const pid_t second = startGroup("exec sleep 1000");
    ASSERT_GT(second, 0);
    const KillOnExit cleanUpSecond{second};
    EXPECT_TRUE(endReturnsAtOnce(second));
    EXPECT_EQ(processState(first), 0) << "the first helper was not reaped";
    EXPECT_TRUE(waitUntil([&] { return processState(second) == 0 && !groupRuns(second); }));
}

TEST(HelperReaper, AHelperStillWaitedForWhenTheGameExitsIsKilled) {
    const std::string dir = dk::test::makeTempDir("helper-reaper-exit");
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    std::fflush(nullptr);
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        // The game: it exits while its helper's grace has not passed (the waiting thread never
        // gets to its end here); it tells the helper's id, then that end has returned.
        close(told[0]);
        HelperReaper::setThreadStarter([](std::function<void()>) {});
        const pid_t helper = startGroup(ignoresTheRequest(dir));
        if (helper > 0 && dk::test::waitForFile(dir + "/ready", "ready\n") == "ready\n") {
            if (write(told[1], &helper, sizeof helper) != sizeof helper) std::_Exit(2);
            HelperReaper::end(helper);
            if (write(told[1], "r", 1) != 1) std::_Exit(3);
            std::exit(0);
        }
        std::_Exit(1);
    }
    close(told[1]);
    // A game left running by a check that ends the test early would hold the run's output open. What
    // it tells is read until it is reaped: it ends as it would, not on a closed pipe.
    struct ReapOnExit {
        pid_t game;
        int told;
        bool reaped = false;
        ~ReapOnExit() {
            if (!reaped) {
                kill(game, SIGKILL);
                waitpid(game, nullptr, 0);
            }
            close(told);
        }
    } reapGame{game, told[0]};
    pid_t helper = -1;
    const ssize_t got = read(told[0], &helper, sizeof helper);
    bool returned = false;
    if (got == static_cast<ssize_t>(sizeof helper)) {
        pollfd said{told[0], POLLIN, 0};
        char byte = 0;
        returned = poll(&said, 1, static_cast<int>(kAtOnce.count())) == 1 && read(told[0], &byte, 1) == 1;
        // A game whose call waits for the helper is freed by killing the helper; the check fails.
        if (!returned) kill(-helper, SIGKILL);
    }
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof helper));
    const KillOnExit cleanUp{helper};
    EXPECT_TRUE(returned) << "end did not return within " << kAtOnce.count() << " ms: it waits for the helper";
    ASSERT_TRUE(waitUntil([&] { return processState(game) == 'Z'; }));
    int status = -1;
    ASSERT_EQ(waitpid(game, &status, 0), game);
    reapGame.reaped = true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(waitUntil([&] { return !groupRuns(helper); })) << "the helper outlived the game";
}

}  // namespace
