// Start-up as a player meets it: launches the built game (the dunkora beside this program's folder,
// or --game PATH) offscreen with a fresh settings folder, once per content scale (a 1500x750 window
// takes the high-resolution pictures, 1000x500 the standard ones), and lets it end a second after
// the main menu came on (--until=menu). Prints per run: wall time from launch to the first loading
// frame and to the first menu frame (the game logs each screen after drawing it), the CPU seconds of
// the process (user and system) up to the menu and in all, per thread (threads of one name summed),
// the peak resident memory at the menu and over the run, and the bytes of pixels the game decoded
// and uploaded before the menu. The machine's load goes beside the figures: wall times on a shared
// machine are noisy, CPU seconds and memory much less so.
//
// bench_startup [--game PATH] [--runs N] [--scale hd|sd]
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct ThreadTimes {
    std::string name;
    double seconds = 0;
};

struct Run {
    double loadingFrame = -1, menuFrame = -1, exited = -1;
    double cpuUser = 0, cpuSystem = 0, cpuAtMenu = -1;
    long peakKbAtMenu = -1, peakKb = 0;
    long long decoded = -1, uploaded = -1;
    std::map<int, ThreadTimes> threads;  // by thread id, the last figures seen
    int status = -1;
};

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// utime + stime of one thread, in seconds, and its name.
bool readThread(const std::filesystem::path& stat, ThreadTimes& out) {
    std::ifstream in(stat);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    out.name = text.substr(open + 1, close - open - 1);
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
        if (i == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    out.seconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return true;
}

void sampleThreads(pid_t pid, Run& run) {
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& entry : std::filesystem::directory_iterator(tasks, error)) {
        ThreadTimes t;
        if (readThread(entry.path() / "stat", t)) run.threads[std::atoi(entry.path().filename().c_str())] = t;
    }
}

double processCpu(pid_t pid) {
    ThreadTimes t;
    return readThread("/proc/" + std::to_string(pid) + "/stat", t) ? t.seconds : -1;
}

long peakKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

Run launch(const std::string& game, int width, int height) {
    Run run;
    char folder[] = "/tmp/dk-startup-XXXXXX";
    if (!mkdtemp(folder)) return run;
    const std::string home = folder;
    for (const char* sub : {"/data", "/cache", "/config", "/runtime"}) mkdir((home + sub).c_str(), 0700);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return run;
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 1);
        const std::string window = "--window=" + std::to_string(width) + "x" + std::to_string(height);
        execl(game.c_str(), game.c_str(), "--until=menu", window.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return run;
    }

    std::string pending;
    char buffer[4096];
    for (;;) {
        pollfd fd{pipeFds[0], POLLIN, 0};
        const int ready = poll(&fd, 1, 10);
        sampleThreads(pid, run);
        if (ready <= 0) continue;
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        const double now = seconds(start, Clock::now());
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            if (line == "scene: loading" && run.loadingFrame < 0) run.loadingFrame = now;
            if (line == "scene: menu" && run.menuFrame < 0) {
                run.menuFrame = now;
                run.cpuAtMenu = processCpu(pid);
                run.peakKbAtMenu = peakKb(pid);
            }
            unsigned long long decoded = 0, uploaded = 0;
            if (std::sscanf(line.c_str(), "startup: pixels decoded %llu bytes, uploaded %llu bytes", &decoded,
                            &uploaded) == 2) {
                run.decoded = static_cast<long long>(decoded);
                run.uploaded = static_cast<long long>(uploaded);
            }
        }
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.exited = seconds(start, Clock::now());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.cpuUser = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
    run.cpuSystem = static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
    run.peakKb = usage.ru_maxrss;
    std::filesystem::remove_all(home);
    return run;
}

std::string megabytes(long long bytes) {
    if (bytes < 0) return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

void report(const char* label, const Run& run) {
    std::printf("%s: load %s\n", label, loadAverage().c_str());
    if (run.status != 0) std::printf("  the game ended with status %d\n", run.status);
    std::printf("  wall: first loading frame %.3f s, first menu frame %.3f s, exit %.3f s\n", run.loadingFrame,
                run.menuFrame, run.exited);
    std::printf("  CPU: %.2f s (user %.2f + system %.2f), %.2f s by the first menu frame\n",
                run.cpuUser + run.cpuSystem, run.cpuUser, run.cpuSystem, run.cpuAtMenu);
    std::printf("  peak resident memory: %.1f MB at the menu, %.1f MB over the run\n", run.peakKbAtMenu / 1024.0,
                run.peakKb / 1024.0);
    std::printf("  pixels before the menu: decoded %s, uploaded %s\n", megabytes(run.decoded).c_str(),
                megabytes(run.uploaded).c_str());
    std::map<std::string, std::pair<double, int>> byName;
    for (const auto& [tid, t] : run.threads) {
        byName[t.name].first += t.seconds;
        ++byName[t.name].second;
    }
    std::vector<std::pair<std::string, std::pair<double, int>>> sorted(byName.begin(), byName.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
    std::printf("  CPU per thread (last seen):");
    for (const auto& [name, figures] : sorted) {
        if (figures.first < 0.005) continue;
        std::printf(" %s%s %.2f s;", name.c_str(),
                    figures.second > 1 ? (" x" + std::to_string(figures.second)).c_str() : "", figures.first);
    }
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::string game;
    std::string only;
    int runs = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--game" && i + 1 < argc) {
            game = argv[++i];
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--scale" && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--game PATH] [--runs N] [--scale hd|sd]\n", argv[0]);
            return 2;
        }
    }
    if (game.empty()) {
        std::error_code error;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
        game = (self.parent_path().parent_path() / "dunkora").string();
    }
    if (access(game.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "bench_startup: no game at %s (build the dunkora and resources targets)\n", game.c_str());
        return 1;
    }
    struct Scale {
        const char* key;
        const char* label;
        int width, height;
    };
    const Scale scales[] = {{"hd", "1500x750, high-resolution pictures", 1500, 750},
                            {"sd", "1000x500, standard pictures", 1000, 500}};
    bool failed = false;
    for (const Scale& scale : scales) {
        if (!only.empty() && only != scale.key) continue;
        for (int r = 0; r < runs; ++r) {
            const Run run = launch(game, scale.width, scale.height);
            report(scale.label, run);
            failed = failed || run.status != 0 || run.menuFrame < 0;
        }
    }
    return failed ? 1 : 0;
}
