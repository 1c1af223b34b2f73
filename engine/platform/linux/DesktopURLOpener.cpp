#include "engine/platform/linux/DesktopURLOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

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

}  // namespace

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
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace dk
