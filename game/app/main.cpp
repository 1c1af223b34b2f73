// Starts the game: the window, with one touch at a time (the first finger down, or the mouse), and
// the game's application object, which shows the loading scene and then the main menu. Closing the
// window, or leaving through the main menu's exit question, ends the process with 0; without a
// display to open the window on it ends with 1 after one line on stderr.
//
// The options, for checks of a running build, and the log lines they come with are listed in
// game/app/ScriptedRun.h, which also runs them.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/Director.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "game/app/AppDelegate.h"
#include "game/app/ScriptedRun.h"

namespace {

// The game's one application object, from program load to exit.
AppDelegate sharedApplication;

// The resource folder the search paths name, beside the executable.
std::filesystem::path resourceFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("res") : exe.parent_path() / "res";
}
}  // namespace

int main(int argc, char** argv) {
    const RunOptions options = parseRunOptions(argc, argv);
    if (!options.ok) {
        printRunUsage(argv[0]);
        return 2;
    }
    std::error_code error;
    const std::filesystem::path res = resourceFolder();
    if (!std::filesystem::is_directory(res, error)) {
        std::fprintf(stderr, "dunkora: no resources in %s (the build's \"resources\" target makes them)\n",
                     res.c_str());
        return 1;
    }

    // The platform's part of the launch: the window with the application's GL attributes, one touch
    // at a time, handed to the director.
    sharedApplication.initGLContextAttrs();
    const dk::Rect rect = options.windowWidth > 0
        ? dk::Rect(0, 0, float(options.windowWidth), float(options.windowHeight))
        : fieldWindowRect();
    dk::GLViewImpl* view = dk::GLViewImpl::createWithRect("Dunkora", rect);
    if (!view) {
        std::fprintf(stderr, "dunkora: no window could be opened: %s\n", dk::GLViewImpl::getOpenError().c_str());
        return 1;
    }
    view->setMultipleTouchEnabled(false);
    dk::Director::getInstance()->setGLView(view);

    if (options.fixedStep) dk::Director::getInstance()->setFixedDeltaTime(float(options.frameUpdates) / 60.0f);
    if (options.frameUpdates > 1) dk::Director::getInstance()->setClockStep(1.0f / 60.0f);
    if (options.clockScaled) {
        dk::Director::getInstance()->setClockScale(options.clockScale);
        dk::Director::getInstance()->setClockStep(1.0f / 60.0f);
    }
    ScriptedRun scriptedRun(options);
    scriptedRun.install();
    const int status = sharedApplication.run();
    if (status != 0) return status;
    return scriptedRun.failed() ? 1 : 0;
}
