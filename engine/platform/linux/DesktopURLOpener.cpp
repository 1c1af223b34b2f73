#include "engine/platform/linux/DesktopURLOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/base/Log.h"

extern char** environ;

namespace dk {

namespace {

bool startsWithNoCase(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

DesktopURLOpener::ThreadStarter& threadStarter() {
    static DesktopURLOpener::ThreadStarter starter;
    return starter;
}

// Openers whose reaping thread could not be started. Each call to open reaps those that have
// ended, without waiting for the others.
std::mutex pendingLock;
std::vector<pid_t> pendingOpeners;

void reapEndedOpeners() {
    const std::lock_guard<std::mutex> lock(pendingLock);
    std::erase_if(pendingOpeners, [](pid_t pid) {
        int status = 0;
        pid_t reaped = 0;
        do {
            reaped = waitpid(pid, &status, WNOHANG);
        } while (reaped < 0 && errno == EINTR);
        return reaped != 0;  // reaped, or no longer ours to wait for
    });
}

void reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

void DesktopURLOpener::setThreadStarter(ThreadStarter starter) { threadStarter() = std::move(starter); }

bool DesktopURLOpener::isOpenable(const std::string& url) {
    if (url.empty() || url[0] == '-') return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) return false;
    }
    const bool web =
        (startsWithNoCase(url, "http://") && url.size() > 7) || (startsWithNoCase(url, "https://") && url.size() > 8);
    const bool mail = startsWithNoCase(url, "mailto:") && url.size() > 7;
    return web || mail;
}

bool DesktopURLOpener::open(const std::string& url) {
    reapEndedOpeners();
    if (!isOpenable(url)) {
        log("openURL: refused address");
        return false;
    }
    // Some desktops run the browser in the foreground of xdg-open, so the game never waits for it:
    // the opener runs in a session of its own and a thread of ours reaps it whenever it ends.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return false;
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, "xdg-open", nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        // Said once: a desktop without an opener stays without one for the whole run.
        static std::once_flag told;
        std::call_once(told, [error] { log("openURL: xdg-open could not be started (%s)", std::strerror(error)); });
        return false;
    }
    try {
        if (const ThreadStarter& start = threadStarter())
            start([pid] { reap(pid); });
        else
            std::thread([pid] { reap(pid); }).detach();
    } catch (const std::exception& error) {
        // The opener runs on all the same; a later call reaps it, once it has ended.
        static std::once_flag told;
        std::call_once(told, [&error] { log("openURL: no thread to reap the opener (%s)", error.what()); });
        const std::lock_guard<std::mutex> lock(pendingLock);
        pendingOpeners.push_back(pid);
    }
    return true;
}

}  // namespace dk
