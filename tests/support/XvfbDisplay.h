#pragma once
// An X display for tests that need a real one (the clipboard): the display the test was given, or
// else a private Xvfb server this object starts and stops. SDL's video then runs on its x11 driver.
#include <sys/types.h>

#include <string>

namespace dk::test {

class XvfbDisplay {
public:
    // Starts SDL's video on the x11 driver, on $DISPLAY when it opens, else on a new Xvfb.
    XvfbDisplay();
    // With sdlVideo false, only the display: $DISPLAY, else a new Xvfb of the screen size given
    // ("WxHxDEPTH"), for programs the test starts while its own drawing stays offscreen.
    XvfbDisplay(bool sdlVideo, const std::string& screen);
    // Stops SDL's video and the server it started.
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& display() const { return display_; }

private:
    void start(const std::string& screen);
    bool startVideo();

    pid_t server_ = -1;
    std::string display_;
    std::string error_;
    std::string oldDriver_;
    bool hadDriver_ = false;
    bool sdlVideo_ = true;
    bool setDisplay_ = false;  // $DISPLAY names the server this object started
};

}  // namespace dk::test
