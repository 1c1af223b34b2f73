// Starts the game's window. Until the game's own scenes exist, the window shows a gradient and a
// line of text; closing it ends the process with 0.
//
// Options, for checks of a running build:
//   --frames=N        end after N frames
//   --screenshot=PATH with --frames, write the last frame as a PNG before ending
#include <GLES2/gl2.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/Scene.h"
#include "engine/text/TextLine.h"

namespace {

struct Options {
    long frames = 0;
    std::string screenshot;
    bool ok = true;
};

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--frames=", 0) == 0) {
            char* end = nullptr;
            options.frames = std::strtol(arg.c_str() + 9, &end, 10);
            if (!end || *end != '\0' || options.frames <= 0) options.ok = false;
        } else if (arg.rfind("--screenshot=", 0) == 0 && arg.size() > 13) {
            options.screenshot = arg.substr(13);
        } else {
            options.ok = false;
        }
    }
    return options;
}

// The current colour buffer as a PNG, top row first.
bool writeFrame(const std::string& path) {
    dk::GLView* view = dk::Director::getInstance()->getOpenGLView();
    if (!view) return false;
    const int width = int(view->getFrameSize().width);
    const int height = int(view->getFrameSize().height);
    if (width <= 0 || height <= 0) return false;
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // GL rows run bottom-up: a negative stride writes them top-down.
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), -png_int_32(width * 4), nullptr) != 0;
}

// Stand-in for the game's application delegate: the start-up that the game's own delegate
// replaces once its loader and menus exist.
class PreviewAppDelegate : public dk::Application {
public:
    explicit PreviewAppDelegate(Options options) : _options(std::move(options)) {}

    void initGLContextAttrs() override { dk::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8}); }

    bool applicationDidFinishLaunching() override {
        dk::Director* director = dk::Director::getInstance();
        director->setDisplayStats(false);
        director->setAnimationInterval(1.0f / 60);
        director->getOpenGLView()->setDesignResolutionSize(1500, 750, dk::ResolutionPolicy::NO_BORDER);

        dk::Scene* scene = dk::Scene::create();
        if (!scene) return false;
        dk::LayerGradient* gradient = dk::LayerGradient::create();
        if (gradient) {
            gradient->initWithColor(dk::Color4B(255, 140, 0, 255), dk::Color4B(40, 20, 90, 255), dk::Vec2(0, -1));
            scene->addChild(gradient);
        }

        const dk::Rect visible = director->getOpenGLView()->getVisibleRect();
        if (dk::TextLine* line = dk::TextLine::create("Dunkora", "DejaVu Sans", 96, dk::Color3B(255, 255, 255))) {
            line->setPosition(visible.origin.x + visible.size.width / 2, visible.origin.y + visible.size.height / 2);
            scene->addChild(line);
        }

        if (_options.frames > 0) {
            director->getEventDispatcher()->addCustomListener(dk::Director::EVENT_AFTER_DRAW, [this](dk::EventCustom*) {
                if (++_drawn != _options.frames) return;
                if (!_options.screenshot.empty() && !writeFrame(_options.screenshot)) {
                    dk::log("screenshot: cannot write %s", _options.screenshot.c_str());
                    _failed = true;
                }
                dk::Director::getInstance()->end();
            });
        }
        director->runWithScene(scene);
        return true;
    }

    void applicationDidEnterBackground() override {
        dk::Director::getInstance()->stopAnimation();
        dk::Director::getInstance()->getEventDispatcher()->dispatchCustom("APP_ENTER_BACKGROUND");
    }

    void applicationWillEnterForeground() override {
        dk::Director::getInstance()->startAnimation();
        dk::Director::getInstance()->getEventDispatcher()->dispatchCustom("APP_ENTER_FOREGROUND");
    }

    bool failed() const { return _failed; }

private:
    Options _options;
    long _drawn = 0;
    bool _failed = false;
};

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    if (!options.ok) {
        std::fprintf(stderr, "usage: %s [--frames=N [--screenshot=PATH]]\n", argv[0]);
        return 2;
    }
    PreviewAppDelegate app(options);
    const int status = app.run();
    if (status != 0) return status;
    return app.failed() ? 1 : 0;
}
