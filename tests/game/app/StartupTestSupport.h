#pragma once
// What the start-up tests stand on: the screen and resource tree of a launch at a chosen frame size
// (the search paths and content scale the application sets for it), a loading scene that records
// every progress it is shown and a texture cache whose images come back when the test says; and the
// launch itself, through the application object, with an analytics client that records what it is
// told.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/files/UserDefault.h"
#include "engine/platform/GLView.h"
#include "engine/platform/linux/FileUtilsLinux.h"
#include "engine/renderer/TextureCache.h"
#include "game/app/AppDelegate.h"
#include "game/app/XJLoaderScene.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJLocalization.h"
#include "game/services/Analytics.h"
#include "game/services/AnalyticsClient.h"
#include "tests/game/gui/GUITestScene.h"
#include "tests/support/FreePort.h"
#include "tests/support/RecordingAnalytics.h"
#include "tests/support/TestPaths.h"
#include "varko/multiplayer/linux/Rendezvous.h"

namespace startuptest {

// The build folder, which holds the generated "res" tree as the executable's folder does.
inline std::string buildDir() { return std::filesystem::path(matchtest::resDir()).parent_path().string(); }

// A director on an offscreen frame of the given size, laid out for 1500 x 750 points with no
// border, with the search paths and content scale the application picks for that frame, and the
// English texts.
class LaunchScreenTest : public guitest::GUISceneTest {
protected:
    LaunchScreenTest(int width, int height) : width_(width), height_(height) {}

    int contextWidth() const override { return width_; }
    int contextHeight() const override { return height_; }

    void SetUp() override {
        GUISceneTest::SetUp();
        if (HasFatalFailure()) return;
        files_ = dynamic_cast<dk::FileUtilsLinux*>(dk::FileUtils::getInstance());
        ASSERT_NE(files_, nullptr);
        savedBundle_ = files_->getBundlePath();
        files_->setBundlePath(buildDir());
        _view->setDesignResolutionSize(1500, 750, dk::ResolutionPolicy::NO_BORDER);
        VisibleRect::refresh();
        AppDelegate::setSearchPaths(_view);
        // A launch loads its sheets for its own search paths; frames kept from the standard ones
        // would point into the wrong pictures.
        dk::SpriteFrameCache::destroyInstance();
        XJLocalization::getInstance()->loadFile("en.json");
    }
    void TearDown() override {
        if (files_) files_->setBundlePath(savedBundle_);
        GUISceneTest::TearDown();
    }

    // Design points to frame pixels (y up), as the view maps them.
    dk::Vec2 toPixels(const dk::Vec2& point) const {
        const dk::Rect viewport = _view->getViewPortRect();
        return dk::Vec2(viewport.origin.x + point.x * _view->getScaleX(),
                        viewport.origin.y + point.y * _view->getScaleY());
    }

    int width_;
    int height_;
    dk::FileUtilsLinux* files_ = nullptr;
    std::string savedBundle_;
};

// A loading scene that keeps every progress it is asked to show.
class RecordingLoaderScene : public XJLoaderScene {
public:
    static RecordingLoaderScene* create() {
        auto scene = dk::RefPtr<RecordingLoaderScene>::adopt(new (std::nothrow) RecordingLoaderScene());
        if (!scene || !scene->init()) return nullptr;
        RecordingLoaderScene* made = scene.release();
        made->autorelease();
        return made;
    }
    void updateUI(float progress) override {
        shown.push_back(progress);
        XJLoaderScene::updateUI(progress);
    }
    std::vector<float> shown;
};

// A texture cache that keeps every image request until the test answers it.
class HeldTextureCache : public dk::TextureCache {
public:
    struct Request {
        std::string path;
        std::function<void(dk::Texture2D*)> callback;
    };

    void addImageAsync(const std::string& path, const std::function<void(dk::Texture2D*)>& callback) override {
        if (answerAtOnce) {
            callback(nullptr);
            return;
        }
        pending.push_back({path, callback});
    }
    void unbindImageAsync(const std::string&) override { pending.clear(); }

    // Answers the oldest request with the texture the director's cache makes of its file (null
    // when the file is missing or does not decode).
    std::string answerNext() {
        Request request = std::move(pending.front());
        pending.erase(pending.begin());
        request.callback(dk::Director::getInstance()->getTextureCache()->addImage(request.path));
        return request.path;
    }

    // Missing files: every request is answered without a texture before addImageAsync returns.
    bool answerAtOnce = false;
    std::vector<Request> pending;
};

// A launch on a frame of the given size, with a fresh settings folder and a recording analytics
// client; the application object is the process's application while the test runs.
class Launch : public LaunchScreenTest {
protected:
    Launch(int width, int height) : LaunchScreenTest(width, height) {}

    void SetUp() override {
        LaunchScreenTest::SetUp();
        if (HasFatalFailure()) return;
        dk::UserDefault::destroyInstance();
        files_->setWritablePath(dk::test::makeTempDir(std::string("launch-") +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                "/");
        // The launch makes the platform's multiplayer service: a search would meet at a free port,
        // never at the game's own.
        dk::UserDefault::getInstance()->setStringForKey(varko::multiplayer::kRendezvousSetting,
                                                        dk::test::loopbackAddress(dk::test::freePort()));
        setAnalyticsClient(analytics_);
        application_ = std::make_unique<AppDelegate>();
    }
    void TearDown() override {
        setAnalyticsClient(nullptr);
        LaunchScreenTest::TearDown();
        // Last: its end also ends the autorelease pools the fixture has just emptied.
        application_.reset();
        dk::UserDefault::destroyInstance();
    }

    std::shared_ptr<dk::test::RecordingAnalyticsClient> analytics_ =
        std::make_shared<dk::test::RecordingAnalyticsClient>();
    std::unique_ptr<AppDelegate> application_;
};

}  // namespace startuptest
