// Ending a helper program's process group: whether the helper and what it started take the request
// to end or not, nothing of the group runs on and the helper is reaped; without a thread to give it
// its grace the group is killed at once and reaped by a later call; a helper still waited for when
// the game exits is killed then. Stand-ins are shell scripts, each a process group of its own, as the
// like dialog starts its helper; every wait ends on its condition, with a ceiling only a hang reaches.
#include "varko/share/linux/HelperReaper.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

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

        HelperReaper::end(helper);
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

    EXPECT_NO_THROW(HelperReaper::end(first));
    // Killed without its grace, it waits to be reaped: nothing of ours waits for it yet.
    EXPECT_TRUE(waitUntil([&] { return !groupRuns(first); })) << "a process of the group runs on";
    EXPECT_EQ(processState(first), 'Z');

    // The next call reaps it on its way; its own helper has a thread again.
    HelperReaper::setThreadStarter(nullptr);
    const pid_t second = startGroup("exec sleep 1000");
    ASSERT_GT(second, 0);
    const KillOnExit cleanUpSecond{second};
    HelperReaper::end(second);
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
        // gets to its end here).
        close(told[0]);
        HelperReaper::setThreadStarter([](std::function<void()>) {});
        const pid_t helper = startGroup(ignoresTheRequest(dir));
        if (helper > 0 && dk::test::waitForFile(dir + "/ready", "ready\n") == "ready\n") {
            if (write(told[1], &helper, sizeof helper) != sizeof helper) std::_Exit(2);
            HelperReaper::end(helper);
            std::exit(0);
        }
        std::_Exit(1);
    }
    close(told[1]);
    pid_t helper = -1;
    const ssize_t got = read(told[0], &helper, sizeof helper);
    close(told[0]);
    ASSERT_TRUE(waitUntil([&] { return processState(game) == 'Z'; }));
    int status = -1;
    ASSERT_EQ(waitpid(game, &status, 0), game);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof helper));
    const KillOnExit cleanUp{helper};
    EXPECT_TRUE(waitUntil([&] { return !groupRuns(helper); })) << "the helper outlived the game";
}

}  // namespace
