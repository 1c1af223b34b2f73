#pragma once
// The game's application object: how the game starts (design resolution, search paths and content
// scale, the platform services, the loading scene and its resources), and what it does when the
// window goes to the background and comes back. The program holds one, for its whole run.
#include <vector>

#include "engine/core/math/Size.h"
#include "engine/platform/Application.h"
#include "game/app/XJLoader.h"

namespace dk {
class GLView;
}

// Every screen of the game is laid out in these points.
extern const dk::Size designResolutionSize;

class AppDelegate : public dk::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    // Statistics off, 60 frames a second, the design resolution with no border, search paths, the
    // platform services, the "resolution_device" event, the resources behind the loading scene and
    // the random seed. False only when no window could be made.
    bool applicationDidFinishLaunching() override;
    // The director stops drawing, "APP_ENTER_BACKGROUND" goes out and the sound pauses.
    void applicationDidEnterBackground() override;
    // The director draws again, "APP_ENTER_FOREGROUND" goes out and the sound resumes.
    void applicationWillEnterForeground() override;
    // 8 bits a colour channel and alpha, 24-bit depth, 8-bit stencil.
    void initGLContextAttrs() override;

    // A frame at least 1500 pixels wide searches "res/hd", "res/sd", "res" at content scale 2;
    // a narrower one "res/sd", "res" at scale 1.
    static void setSearchPaths(dk::GLView* view);
    // The texts of the device language, then the loading scene and the loader, which shows the main
    // menu once everything is in.
    static void loadResources();
    // What the game loads at start-up, in the order it is handed to the loader.
    static std::vector<XJLoader::Resource> startupResources();
};
