// What the start-up decides without drawing: the search paths and content scale a frame gets, and
// how the loader names a sheet's image and property list.
#include "game/app/AppDelegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/files/FileUtils.h"
#include "engine/platform/GLView.h"
#include "game/app/XJLoader.h"

namespace {

// A view that only has a frame size.
class FrameOnlyView : public dk::GLView {
public:
    explicit FrameOnlyView(float width, float height) { setFrameSize(width, height); }
    void end() override {}
    bool isReady() override { return true; }
    void swapBuffers() override {}
    void setKeyboardVisible(bool) override {}
};

TEST(AppDelegateSearchPaths, AWideFrameSearchesTheHighResolutionTreeFirstAtScaleTwo) {
    struct Case {
        float width;
        std::vector<std::string> paths;
        float scale;
    };
    const Case cases[] = {
        {1500.0f, {"res/hd", "res/sd", "res"}, 2.0f},
        {2560.0f, {"res/hd", "res/sd", "res"}, 2.0f},
        {1499.0f, {"res/sd", "res"}, 1.0f},
        {1024.0f, {"res/sd", "res"}, 1.0f},
    };
    dk::FileUtils* files = dk::FileUtils::getInstance();
    const std::vector<std::string> saved = files->getOriginalSearchPaths();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto view = dk::RefPtr<FrameOnlyView>::adopt(new FrameOnlyView(c.width, 750.0f));
        // The other answer first, so a scale left from before cannot pass for this one.
        dk::Director::getInstance()->setContentScaleFactor(c.scale == 2.0f ? 1.0f : 2.0f);
        AppDelegate::setSearchPaths(view.get());
        EXPECT_EQ(files->getOriginalSearchPaths(), c.paths);
        EXPECT_EQ(dk::Director::getInstance()->getContentScaleFactor(), c.scale);
    }
    files->setSearchPaths(saved);
}

TEST(XJLoaderNames, TheExtensionIsReplacedFromTheFirstDot) {
    struct Case {
        const char* path;
        const char* extension;
        const char* expected;
    };
    const Case cases[] = {
        {"menu.plist", ".webp", "menu.webp"},
        {"menu.webp", ".plist", "menu.plist"},
        {"shaders/greyScale.fsh", ".plist", "shaders/greyScale.plist"},
        // Everything after the first dot goes, however many there are.
        {"gameplay.sheet.plist", ".png", "gameplay.png"},
        {"noextension", ".png", "noextension.png"},
        {"", ".png", ".png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XJLoader::replaceExtension(c.path, c.extension), c.expected) << c.path << " + " << c.extension;
    }
}

}  // namespace
