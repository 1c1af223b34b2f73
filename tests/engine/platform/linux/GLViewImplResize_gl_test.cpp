// A real window resized as a window manager would resize it, under a private Xvfb with SDL's x11
// driver: the picture laid out for the design resolution is scaled whole into each new size, with
// bars where the shapes differ, and a click lands on a button where it is drawn now. The frames are
// written as window_resized_400x400.png and window_resized_600x200.png.
#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Widget.h"
#include "tests/support/GLFixture.h"
#include "tests/support/TestAppDelegate.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using dk::test::Frame;
using dk::test::RGBA;

// The window, keeping the frame it draws before showing it.
class CapturingView : public dk::GLViewImpl {
public:
    static CapturingView* create(const dk::Rect& rect) {
        auto* view = new (std::nothrow) CapturingView();
        if (view && view->initWithRect("dk-resize-test", rect)) {
            view->autorelease();
            return view;
        }
        delete view;
        return nullptr;
    }
    void swapBuffers() override {
        const dk::Size& size = getFrameSize();
        last.width = int(size.width);
        last.height = int(size.height);
        last.pixels.assign(std::size_t(last.width) * std::size_t(last.height) * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, last.width, last.height, GL_RGBA, GL_UNSIGNED_BYTE, last.pixels.data());
        GLViewImpl::swapBuffers();
    }
    Frame last;

private:
    CapturingView() = default;
};

const RGBA kBackground{40, 60, 160, 255};
const RGBA kButton{220, 40, 40, 255};
const RGBA kBar{0, 0, 0, 255};

class WindowResize : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display_ = std::make_unique<dk::test::XvfbDisplay>(); }
    static void TearDownTestSuite() { display_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(display_->ok()) << display_->error();
        app_ = std::make_unique<dk::test::TestAppDelegate>();
        app_->initGLContextAttrs();
        // The game's shape: a 2:1 window for its 1500 x 750 design.
        view_ = dk::retained(CapturingView::create(dk::Rect(0, 0, 480, 240)));
        ASSERT_NE(view_, nullptr) << SDL_GetError();
        director_ = dk::Director::getInstance();
        director_->setGLView(view_.get());
        view_->setDesignResolutionSize(1500, 750, dk::ResolutionPolicy::NO_BORDER);

        // A blue field over the design area and a red 300 x 150 button near its bottom right.
        dk::Scene* scene = dk::Scene::create();
        scene->addChild(dk::LayerColor::create(dk::Color4B(40, 60, 160, 255), 1500, 750));
        button_ = dk::ui::Widget::create();
        button_->setAnchorPoint(dk::Vec2::ZERO);
        button_->setContentSize(dk::Size(300, 150));
        button_->setPosition(dk::Vec2(1050, 150));
        button_->addChild(dk::LayerColor::create(dk::Color4B(220, 40, 40, 255), 300, 150));
        button_->setTouchEnabled(true);
        button_->setClickCallback([this](dk::Ref*) { ++clicks_; });
        scene->addChild(button_);
        director_->runWithScene(scene);
        frame();
    }
    void TearDown() override {
        if (director_) {
            director_->end();
            director_->mainLoop();
        }
        view_ = nullptr;
        dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        app_.reset();
    }

    void frame() { director_->mainLoop(); }
    SDL_Window* window() const { return static_cast<SDL_Window*>(view_->getEAGLView()); }

    // Resizes the window at the X server and runs frames until the view has the new size.
    void resizeTo(int width, int height) {
        SDL_SetWindowSize(window(), width, height);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (view_->getFrameSize() != dk::Size(float(width), float(height)) &&
               std::chrono::steady_clock::now() < deadline) {
            frame();
            SDL_Delay(5);
        }
        ASSERT_EQ(view_->getFrameSize(), dk::Size(float(width), float(height))) << "the resize never arrived";
        // The surface follows the window at the next frame; the one after is drawn at the new size.
        frame();
        frame();
        ASSERT_EQ(view_->last.width, width);
        ASSERT_EQ(view_->last.height, height);
    }

    // A left click at window coordinates (top-left origin), through SDL's queue as the server sends it.
    void click(int x, int y) {
        for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = SDL_GetWindowID(window());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
        frame();
    }

    // Where a design point is drawn now, in GL pixels (bottom-left origin).
    dk::Vec2 drawnAt(dk::Vec2 design) const {
        const dk::Rect& vp = view_->getViewPortRect();
        return dk::Vec2(vp.origin.x + design.x * view_->getScaleX(), vp.origin.y + design.y * view_->getScaleY());
    }

    static std::unique_ptr<dk::test::XvfbDisplay> display_;
    std::unique_ptr<dk::test::TestAppDelegate> app_;
    dk::RefPtr<CapturingView> view_;
    dk::Director* director_ = nullptr;
    dk::ui::Widget* button_ = nullptr;
    int clicks_ = 0;
};

std::unique_ptr<dk::test::XvfbDisplay> WindowResize::display_;

TEST_F(WindowResize, ThePictureIsScaledWholeIntoEachSizeAndClicksFollowIt) {
    // On the first window the design fills it: the button's centre (1200, 225) is drawn at 0.32.
    ASSERT_EQ(view_->last.width, 480);
    EXPECT_TRUE(dk::test::near(view_->last.at(384, 72), kButton, 8)) << view_->last.at(384, 72);

    const struct {
        int width, height;
        float scale;
        int barX, barY;  // a pixel of a bar
        const char* picture;
    } sizes[] = {
        // Taller than 2:1: the 400 x 200 picture between bars above and below.
        {400, 400, 400.0f / 1500.0f, 200, 50, "window_resized_400x400.png"},
        // Wider: between bars left and right.
        {600, 200, 200.0f / 750.0f, 50, 100, "window_resized_600x200.png"},
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.picture);
        resizeTo(size.width, size.height);
        const Frame& shot = view_->last;
        EXPECT_TRUE(shot.writePng(size.picture));

        EXPECT_NEAR(view_->getScaleX(), size.scale, 1e-4f);
        EXPECT_EQ(view_->getScaleX(), view_->getScaleY()) << "the same scale on both axes";
        EXPECT_EQ(view_->getVisibleSize(), dk::Size(1500, 750)) << "the whole design stays in view";
        EXPECT_EQ(view_->getVisibleOrigin(), dk::Vec2::ZERO);
        EXPECT_EQ(dk::Director::getInstance()->getWinSize(), dk::Size(1500, 750));

        // The bars, the field's four corners and the button, where the scaled picture puts them.
        EXPECT_TRUE(dk::test::near(shot.at(size.barX, size.barY), kBar, 8)) << shot.at(size.barX, size.barY);
        for (const dk::Vec2& corner : {dk::Vec2(8, 8), dk::Vec2(1492, 8), dk::Vec2(8, 742), dk::Vec2(1492, 742)}) {
            const dk::Vec2 at = drawnAt(corner);
            EXPECT_TRUE(dk::test::near(shot.at(int(at.x), int(at.y)), kBackground, 8))
                << corner.x << "," << corner.y << ": " << shot.at(int(at.x), int(at.y));
        }
        const dk::Vec2 centre = drawnAt(dk::Vec2(1200, 225));
        EXPECT_TRUE(dk::test::near(shot.at(int(centre.x), int(centre.y)), kButton, 8))
            << shot.at(int(centre.x), int(centre.y));
        // Just outside the button's edges the field shows: the button is its own size, scaled.
        const dk::Vec2 left = drawnAt(dk::Vec2(1040, 225));
        EXPECT_TRUE(dk::test::near(shot.at(int(left.x), int(left.y)), kBackground, 8));
        const dk::Vec2 above = drawnAt(dk::Vec2(1200, 310));
        EXPECT_TRUE(dk::test::near(shot.at(int(above.x), int(above.y)), kBackground, 8));

        // A click where the button is drawn now presses it; one in a bar presses nothing.
        clicks_ = 0;
        click(int(std::lround(centre.x)), size.height - int(std::lround(centre.y)));
        EXPECT_EQ(clicks_, 1);
        click(size.barX, size.height - size.barY);
        EXPECT_EQ(clicks_, 1);
    }
}

}  // namespace
