/*
 * Resolves the game's per-user data, cache and temporary folders from the XDG variables, falling
 * back to HOME and then to the password database. Only absolute paths are accepted. Of the three,
 * only the temporary folder is created here.
 */
#include "engine/platform/linux/UserFolders.h"

#include <cerrno>
#include <cstdlib>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dk {

namespace {

// Relative or empty values are ignored; the result is empty when neither source gives an absolute
// path.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    if (const passwd* pw = ::getpwuid(::getuid())) {
        if (pw->pw_dir != nullptr && pw->pw_dir[0] == '/') return pw->pw_dir;
    }
    return std::string();
}

// Empty when neither the variable nor a home folder gives an absolute path.
std::string baseFolder(const char* variable, const char* fallbackBelowHome) {
    const char* value = std::getenv(variable);
    std::string base;
    if (value != nullptr && value[0] == '/') {
        base = value;
    } else {
        std::string home = homeFolder();
        if (home.empty()) return std::string();
        base = home + fallbackBelowHome;
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}

}  // namespace

std::string userDataFolder() {
    std::string base = baseFolder("XDG_DATA_HOME", "/.local/share");
    return base.empty() ? base : base + "/dunkora";
}

std::string userCachesFolder() {
    std::string base = baseFolder("XDG_CACHE_HOME", "/.cache");
    return base.empty() ? base : base + "/dunkora";
}

std::string userTemporaryFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        std::string folder = runtime;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        folder += "/dunkora";
        // If the runtime folder cannot be made, the /tmp fallback is used.
        if (createPrivateFolder(folder)) return folder;
    }
    // An unpredictable name, so no other user can prepare the folder in advance.
    static const std::string fallback = [] {
        // mkdtemp fills in the Xs and creates the folder with mode 0700. The outcome, failure
        // included, is kept for the rest of the process.
        char name[] = "/tmp/dunkora-XXXXXX";
        return ::mkdtemp(name) != nullptr ? std::string(name) : std::string();
    }();
    return fallback;
}

bool createPrivateFolder(const std::string& path) {
    if (path.empty()) return false;
    // Each prefix from the first component on is made in turn, and the search starts at 1 to skip
    // the root: "/a/b" tries "/a" and then "/a/b". Existing parents are accepted with whatever
    // mode they have.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat st;
    // EEXIST can mean a file, so the path is confirmed to be a directory.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace dk
