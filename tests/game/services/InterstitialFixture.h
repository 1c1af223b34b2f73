#pragma once
// A director on the offscreen context (1500 x 750 points, one point a pixel) with a plain scene
// running, an HTTPS test server whose answers a test sets per path, a fixed 16 ms frame step, and
// fingers injected through the GL view.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/core/files/UserDefault.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/support/XJNetworkUtils.h"
#include "game/services/CInterstitial.h"
#include "tests/support/FixtureGLView.h"
#include "tests/support/GLFixture.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TestAppDelegate.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestHttpServer.h"

namespace dk::test {

// A w x h PNG painted by `paint` (x, y from the top-left), opaque.
inline std::string paintedPng(int w, int h, const std::function<RGBA(int, int)>& paint) {
    PngSpec spec;
    spec.width = w;
    spec.height = h;
    spec.pixels.reserve(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const RGBA c = paint(x, y);
            spec.pixels.insert(spec.pixels.end(), {c.r, c.g, c.b, 255});
        }
    }
    const Bytes bytes = makePng(spec);
    return std::string(bytes.begin(), bytes.end());
}

inline std::string plainPng(int w, int h, RGBA colour) {
    return paintedPng(w, h, [colour](int, int) { return colour; });
}

class InterstitialTest : public GLTest {
protected:
    static constexpr float kWidth = 1500;
    static constexpr float kHeight = 750;

    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(testCertificates().ok()) << testCertificates().error;
        Director::setClockSource([this] { return now_; });
        app_ = std::make_unique<TestAppDelegate>();
        director_ = Director::getInstance();
        view_ = retained(FixtureGLView::create(gl()));
        director_->setGLView(view_);
        director_->setContentScaleFactor(1.0f);
        GLStateCache::invalidate();  // resets the matrix stacks: the projection comes after
        view_->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::NO_BORDER);
        Camera::setDefaultViewport(experimental::Viewport(0, 0, float(gl().width()), float(gl().height())));
        UserDefault::getInstance()->setStringForKey(XJNetworkUtils::kCertificateAuthorityKey,
                                                    testCertificates().caFile);

        server = std::make_unique<TestHttpServer>(
            [this](const RecordedRequest& request) {
                std::function<TestReply()> answer;
                {
                    std::lock_guard<std::mutex> lock(answersMutex_);
                    const auto found = answers_.find(request.target);
                    if (found != answers_.end()) answer = found->second;
                }
                if (answer) return answer();
                return TestReply{TestHttpServer::response(404, "Not Found", "")};
            },
            testCertificates().certFile, testCertificates().keyFile);
        ASSERT_TRUE(server->isListening());

        scene = retained(Scene::create());
        director_->runWithScene(scene);
        tick();

        // Touches nobody claimed end up here, after the scene graph.
        auto* behind = EventListenerTouchOneByOne::create();
        behind->onTouchBegan = [this](Touch*, Event*) {
            ++reachedBehind;
            return false;
        };
        director_->getEventDispatcher()->addListenerWithPriority(behind, 1);
    }

    void TearDown() override {
        server.reset();
        scene = nullptr;
        if (director_) {
            director_->end();
            director_->mainLoop();
            director_ = nullptr;
        }
        view_ = nullptr;
        AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        Director::setClockSource(nullptr);
        app_.reset();
        GLTest::TearDown();
    }

    // The server answers `path` with these bytes from now on.
    void serve(const std::string& path, const std::string& bytes) {
        serve(path, [bytes] { return TestReply{bytes}; });
    }
    void serve(const std::string& path, std::function<TestReply()> answer) {
        std::lock_guard<std::mutex> lock(answersMutex_);
        answers_[path] = std::move(answer);
    }
    void servePicture(const std::string& path, const std::string& png) {
        serve(path, TestHttpServer::response(200, "OK", png, {"Content-Type: image/png"}));
    }

    void tick() {
        now_ += std::chrono::milliseconds(16);
        director_->mainLoop();
    }

    // Frames until `done`, for at most a minute of real time.
    bool tickUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Frames until every download asked for so far has answered: the client answers in the order
    // asked, so a probe asked now answers after them.
    bool settleDownloads() {
        serve("/probe", TestHttpServer::response(200, "OK", ""));
        auto answered = std::make_shared<bool>(false);
        CInterstitial::loadImage(server->url("/probe"), [answered](Image*) { *answered = true; });
        return tickUntil([answered] { return *answered; });
    }

    // One finger in design points, origin at the bottom-left; the view takes them top-left first.
    void touch(int phase, Vec2 at) {
        const intptr_t id = 3;
        const float x = at.x, y = kHeight - at.y;
        switch (phase) {
            case 0:
                view_->handleTouchesBegin(1, &id, &x, &y);
                break;
            case 1:
                view_->handleTouchesMove(1, &id, &x, &y);
                break;
            default:
                view_->handleTouchesEnd(1, &id, &x, &y);
                break;
        }
    }
    void tap(Vec2 at) {
        touch(0, at);
        touch(2, at);
    }

    std::unique_ptr<TestHttpServer> server;
    RefPtr<Scene> scene;
    int reachedBehind = 0;
    Director* director_ = nullptr;
    RefPtr<FixtureGLView> view_;

private:
    Director::Clock::time_point now_{};
    std::unique_ptr<TestAppDelegate> app_;
    std::mutex answersMutex_;
    std::map<std::string, std::function<TestReply()>> answers_;
};

}  // namespace dk::test
