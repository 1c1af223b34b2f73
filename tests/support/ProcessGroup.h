#pragma once
// What /proc tells of processes a test started: whether one still runs, and whether anything of a
// process group does.
#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace dk::test {

// A process's stat line; empty once it is gone (also while it goes: a read can fail then).
inline std::string processStat(const std::string& pid) {
    const int file = ::open(("/proc/" + pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return {};
    char bytes[1024];
    const ssize_t n = ::read(file, bytes, sizeof bytes);
    ::close(file);
    return n > 0 ? std::string(bytes, static_cast<std::size_t>(n)) : std::string();
}

// The state letter of a process ('Z' for one that ended and waits to be reaped); 0 once it is gone,
// reaped.
inline char processState(pid_t pid) {
    const std::string stat = processStat(std::to_string(pid));
    const std::size_t name = stat.rfind(')');
    if (name == std::string::npos || stat.size() < name + 3) return 0;
    return stat[name + 2];
}

// Runs: neither ended nor gone.
inline bool processRuns(pid_t pid) {
    const char state = processState(pid);
    return state != 0 && state != 'Z';
}

// Whether any process of the group still runs; those that ended and wait for their parent to reap
// them do not count.
inline bool groupRuns(pid_t group) {
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return true;
    bool running = false;
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;  // processes only
        const std::string stat = processStat(entry->d_name);
        const std::size_t name = stat.rfind(')');
        if (name == std::string::npos) continue;
        char state = 0;
        int parent = 0, processGroup = 0;
        if (std::sscanf(stat.c_str() + name + 1, " %c %d %d", &state, &parent, &processGroup) == 3 &&
            processGroup == group && state != 'Z') {
            running = true;
        }
    }
    closedir(proc);
    return running;
}

}  // namespace dk::test
