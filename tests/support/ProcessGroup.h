#pragma once
// What /proc tells of processes a test started: whether one still runs, and whether anything of a
// process group does.
#include <dirent.h>
#include <sys/types.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace dk::test {

// The state letter of a process ('Z' for one that ended and waits to be reaped); 0 once it is gone,
// reaped.
inline char processState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line) || line.rfind(')') == std::string::npos || line.size() < line.rfind(')') + 3) return 0;
    return line[line.rfind(')') + 2];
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
        std::ifstream in(std::string("/proc/") + entry->d_name + "/stat");
        const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
