#pragma once
// Ends a helper program the game started, with every process of its process group, without the
// game ever waiting for it: the group is asked to end (SIGTERM) and the call returns at once; a
// thread of its own waits a short grace for the helper, kills what is left of the group (SIGKILL)
// and reaps the helper. A helper still waited for when the game exits is killed then.
#include <sys/types.h>

#include <chrono>
#include <functional>

namespace varko {

class HelperReaper {
public:
    // How long a helper has to end once asked.
    static constexpr std::chrono::milliseconds kGrace{2000};

    // Runs a function on a thread of its own and returns at once; throws (std::system_error, as
    // std::thread does) when no thread can be had.
    using ThreadStarter = std::function<void(std::function<void()>)>;

    // `leader` is a child of this process that leads its own process group. Without a thread to
    // wait for it, the group is killed at once and the helper is reaped by a later call once it
    // has ended.
    static void end(pid_t leader);

    // Replaces how the waiting thread is started, so a check can refuse it; an empty function puts
    // std::thread back. Not while end runs.
    static void setThreadStarter(ThreadStarter starter);
};

}  // namespace varko
