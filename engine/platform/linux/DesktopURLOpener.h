#pragma once
// Hands a web or mail address to the desktop's opener (xdg-open) without a shell. The application
// facade's openURL and the game's utilities both go through it.
#include <functional>
#include <string>

namespace dk {

class DesktopURLOpener {
public:
    // Runs a function on a thread of its own and returns at once; throws (std::system_error, as
    // std::thread does) when no thread can be had.
    using ThreadStarter = std::function<void(std::function<void()>)>;

    // http://, https:// or mailto: (any case), no leading "-", no control characters or blanks.
    static bool isOpenable(const std::string& url);
    // Starts xdg-open with the address as its only argument and returns without waiting for it
    // (a thread reaps it when it ends; when no thread can be had, a later call reaps it once it
    // has ended); false when refused or not started. The first failure to start it is logged,
    // later ones are not.
    static bool open(const std::string& url);
    // Replaces how the reaping thread is started, so a check can refuse it; an empty function puts
    // std::thread back. Not while open runs.
    static void setThreadStarter(ThreadStarter starter);
};

}  // namespace dk
