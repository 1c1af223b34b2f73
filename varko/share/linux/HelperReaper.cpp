#include "varko/share/linux/HelperReaper.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/base/Log.h"

namespace varko {

namespace {

// How often the waiting thread looks whether the helper has ended.
constexpr auto kLookInterval = std::chrono::milliseconds(10);

HelperReaper::ThreadStarter& threadStarter() {
    static HelperReaper::ThreadStarter starter;
    return starter;
}

// Helpers asked to end and not reaped yet.
struct Waiting {
    std::mutex lock;
    std::vector<pid_t> watched;  // a thread waits for each; killed if the game exits first
    std::vector<pid_t> unwatched;  // no thread could be had: killed already, reaped by a later call
};

void killWatchedAtExit();

// Never destroyed: waiting threads may still use it while the game exits.
Waiting& waiting() {
    static Waiting* const instance = [] {
        std::atexit(killWatchedAtExit);
        return new Waiting();
    }();
    return *instance;
}

void killWatchedAtExit() {
    Waiting& w = waiting();
    const std::lock_guard<std::mutex> lock(w.lock);
    for (const pid_t leader : w.watched) kill(-leader, SIGKILL);
}

void forget(std::vector<pid_t>& list, pid_t leader) { std::erase(list, leader); }

// Whether the helper has ended (or is no longer ours to wait for), without reaping it: until it is
// reaped its process id, and so its group's, goes to no other process.
bool hasEnded(pid_t leader) {
    siginfo_t info{};
    int result = 0;
    do {
        result = waitid(P_PID, static_cast<id_t>(leader), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (result < 0 && errno == EINTR);
    return result != 0 || info.si_pid != 0;
}

void watch(pid_t leader) {
    const auto deadline = std::chrono::steady_clock::now() + HelperReaper::kGrace;
    while (!hasEnded(leader) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(kLookInterval);
    // What is left of the group goes now: a helper that ignored the request, or the processes it
    // started, which were asked with it. The helper is not reaped yet, so the group is still its.
    kill(-leader, SIGKILL);
    {
        Waiting& w = waiting();
        const std::lock_guard<std::mutex> lock(w.lock);
        forget(w.watched, leader);
    }
    int status = 0;
    while (waitpid(leader, &status, 0) < 0 && errno == EINTR) {
    }
}

// Reaps the helpers killed without a thread that have ended; called with the lock held.
void reapEndedUnwatched(Waiting& w) {
    std::erase_if(w.unwatched, [](pid_t leader) {
        int status = 0;
        pid_t reaped = 0;
        do {
            reaped = waitpid(leader, &status, WNOHANG);
        } while (reaped < 0 && errno == EINTR);
        return reaped != 0;  // reaped, or no longer ours to wait for
    });
}

}  // namespace

void HelperReaper::setThreadStarter(ThreadStarter starter) { threadStarter() = std::move(starter); }

void HelperReaper::end(pid_t leader) {
    if (leader <= 0) return;
    Waiting& w = waiting();
    {
        const std::lock_guard<std::mutex> lock(w.lock);
        reapEndedUnwatched(w);
        w.watched.push_back(leader);
    }
    kill(-leader, SIGTERM);
    try {
        if (const ThreadStarter& start = threadStarter())
            start([leader] { watch(leader); });
        else
            std::thread([leader] { watch(leader); }).detach();
    } catch (const std::exception& error) {
        static std::once_flag told;
        std::call_once(told, [&error] { dk::log("HelperReaper: no thread to wait for a helper (%s)", error.what()); });
        // Nothing can give it its grace: it goes now, and a later call reaps it.
        kill(-leader, SIGKILL);
        const std::lock_guard<std::mutex> lock(w.lock);
        forget(w.watched, leader);
        w.unwatched.push_back(leader);
    }
}

}  // namespace varko
