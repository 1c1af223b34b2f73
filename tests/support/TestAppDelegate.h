#pragma once
// The application object of engine tests: asks for the game's GL attributes and starts nothing.

#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"

namespace dk::test {

class TestAppDelegate : public dk::Application {
public:
    void initGLContextAttrs() override { dk::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8}); }
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

}  // namespace dk::test
