#include "engine/platform/linux/DesktopURLOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>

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
    // xdg-open hands the address to the desktop and returns at once; waiting for it reaps it.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        log("openURL: xdg-open could not be started");
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace dk
