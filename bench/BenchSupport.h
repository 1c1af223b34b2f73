#pragma once
// What the plain benchmark programs share: the protocol's environment, an offscreen GL view of the
// protocol's size, and the clocks they report (wall, whole process, the calling thread, resident
// memory). Header only: every benchmark is one executable of one source file.

#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/core/math/Rect.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"
#include "engine/platform/linux/GLViewImpl.h"

namespace dk::bench {

constexpr float kSurfaceWidth = 1500.0f;
constexpr float kSurfaceHeight = 750.0f;

// Offscreen Mesa with two rasteriser threads and no ES 3 features, unless the caller chose otherwise.
inline void useProtocolEnvironment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// The application object the director expects; the benchmark drives the frames itself.
class BenchApp : public dk::Application {
public:
    void initGLContextAttrs() override { dk::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8}); }
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// The director's view on a 1500 x 750 offscreen surface without vsync; null (after a message) when
// no context can be made.
inline dk::GLViewImpl* openSurface(const char* name) {
    dk::Director* director = dk::Director::getInstance();
    dk::GLViewImpl* view = dk::GLViewImpl::createWithRect(name, dk::Rect(0, 0, kSurfaceWidth, kSurfaceHeight));
    if (!view) {
        std::fprintf(stderr, "%s: no offscreen GL view\n", name);
        return nullptr;
    }
    director->setGLView(view);
    SDL_GL_SetSwapInterval(0);
    view->setDesignResolutionSize(kSurfaceWidth, kSurfaceHeight, dk::ResolutionPolicy::NO_BORDER);
    director->setDisplayStats(false);
    return view;
}

inline double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// User plus system time of every thread of the process (the driver's rasteriser threads included).
inline double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// User plus system time of the calling thread only: what the engine and the driver's front end cost,
// and much less disturbed by other work on the machine than the wall clock.
inline double threadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Minor page faults of the whole process so far: storage the process (or the driver in it) touches
// for the first time, as fresh allocations do.
inline long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

inline double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Resident memory of the process in kilobytes, 0 when it cannot be read.
inline long residentKilobytes() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return 0;
    long pages = 0, resident = 0;
    const int read = std::fscanf(file, "%ld %ld", &pages, &resident);
    std::fclose(file);
    if (read != 2) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace dk::bench
