#include "tests/support/XvfbDisplay.h"

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestPaths.h"

// SDL's x11 video opens a D-Bus connection whose library keeps a buffer until its own shutdown,
// which SDL never calls: that one is not ours to report. Only programs with an X display link this.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace dk::test {

XvfbDisplay::XvfbDisplay() : XvfbDisplay(true, "640x480x24") {}

XvfbDisplay::XvfbDisplay(bool sdlVideo, const std::string& screen) : sdlVideo_(sdlVideo) {
    if (sdlVideo_) {
        if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
            hadDriver_ = true;
            oldDriver_ = driver;
        }
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    start(screen);
}

void XvfbDisplay::start(const std::string& screen) {
    if (const char* given = std::getenv("DISPLAY"); given != nullptr && given[0] != '\0') {
        display_ = given;
        if (startVideo()) return;
    }
    // Xvfb picks a free display and writes its number to the descriptor given.
    const std::string out = makeTempDir("xvfb") + "/display";
    server_ = startProcess("/usr/bin/Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", screen}, out,
                           "/dev/null");
    if (server_ < 0) {
        error_ = "Xvfb could not be started (is the xvfb package installed?)";
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string number;
    while (number.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(out, std::ios::binary);
        const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The number is whole once the server has written its newline.
        const std::size_t end = raw.find('\n');
        if (end != std::string::npos) number = raw.substr(0, end);
    }
    if (number.empty()) {
        error_ = "Xvfb did not report a display";
        return;
    }
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    setDisplay_ = true;
    if (!startVideo()) error_ = std::string("SDL's x11 video did not start: ") + SDL_GetError();
}

bool XvfbDisplay::startVideo() {
    if (!sdlVideo_) return true;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

XvfbDisplay::~XvfbDisplay() {
    if (sdlVideo_ && SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (server_ > 0) {
        kill(server_, SIGTERM);
        int status = 0;
        waitpid(server_, &status, 0);
    }
    // The display is gone: nothing later in the process should try to open it.
    if (setDisplay_) unsetenv("DISPLAY");
    if (!sdlVideo_) return;
    if (hadDriver_) {
        setenv("SDL_VIDEODRIVER", oldDriver_.c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
}

}  // namespace dk::test
