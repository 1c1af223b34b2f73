// Sprites from picture addresses: files of the game's own folders at once, https pictures on a later
// frame, everything else null; the pictures drawn for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/AsyncTaskPool.h"
#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/files/FileUtils.h"
#include "engine/core/files/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/support/XJNetworkUtils.h"
#include "game/match/support/XJUtilities.h"
#include "tests/support/FixtureGLView.h"
#include "tests/support/GLFixture.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestAppDelegate.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/TestPaths.h"

namespace dk::test {
namespace {

// A w x h PNG: left half `left`, right half `right`, opaque.
std::string twoColourPng(int w, int h, RGBA left, RGBA right) {
    // Pixels go row after row; columns below w / 2 take the left colour, e.g. w = 8 gives columns
    // 0 to 3 left and 4 to 7 right.
    PngSpec spec;
    spec.width = w;
    spec.height = h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const RGBA c = x < w / 2 ? left : right;
            // Alpha is always written as 255, whatever the colour's own alpha.
            spec.pixels.insert(spec.pixels.end(), {c.r, c.g, c.b, 255});
        }
    }
    const Bytes bytes = makePng(spec);
    return std::string(bytes.begin(), bytes.end());
}

class SpriteFromURLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Without the GL context that GLTest makes, nothing below can run.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(testCertificates().ok()) << testCertificates().error;
        // The director's clock reads _now, which only tick advances, so each frame sees 16 ms
        // however long the test really takes.
        Director::setClockSource([this] { return _now; });
        _app = std::make_unique<TestAppDelegate>();
        _director = Director::getInstance();
        // The view draws into the fixture's offscreen context, where lastFrame later reads the
        // pixels.
        _view.reset(FixtureGLView::create(gl()));
        _director->setGLView(_view);
        _director->setContentScaleFactor(1.0f);
        // GL state cached by an earlier test is dropped before the first draw.
        GLStateCache::invalidate();
        // The default viewport covers the whole offscreen surface.
        Camera::setDefaultViewport(experimental::Viewport(0, 0, float(gl().width()), float(gl().height())));

        const std::string root =
            makeTempDir(std::string("sprite-url-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Keeps its trailing slash: tests join it straight to file names, e.g. writable +
        // "photo.png".
        writable = root + "/writable/";
        resources = root + "/res";
        outside = root + "/outside";
        runtimeDir = root + "/runtime";
        // For the fixture's life, XDG_RUNTIME_DIR points into the test's folder; files under its
        // dunkora subfolder are accepted as the game's own.
        runtime = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", runtimeDir);
        FileUtils::getInstance()->setWritablePath(writable);
        // Relative names such as "pictures/res.png" are looked up under the res folder.
        FileUtils::getInstance()->setSearchPaths({resources});
        // Lets the client accept the stub's HTTPS certificate.
        UserDefault::getInstance()->setStringForKey(XJNetworkUtils::kCertificateAuthorityKey,
                                                    testCertificates().caFile);
    }

    void TearDown() override {
        // The stub and every kept sprite go before the director is ended.
        server.reset();
        kept.clear();
        if (_director) {
            // The director is ended and run one more loop before its view is released.
            _director->end();
            _director->mainLoop();
            _director = nullptr;
        }
        _view = nullptr;
        // Objects left in the autorelease pool are freed while the engine still exists.
        AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        // The fake clock is removed before the app delegate goes.
        Director::setClockSource(nullptr);
        _app.reset();
        runtime.reset();
        GLTest::TearDown();
    }

    void tick() {
        // Each frame advances the fake clock by 16 ms, about 60 frames a second.
        _now += std::chrono::milliseconds(16);
        _director->mainLoop();
    }

    // Frames until `done`, for at most a minute of real time.
    bool tickUntil(const std::function<bool()>& done) {
        // The limit is real time, not the fake clock.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    struct Result {
        bool called = false;
        // Counts calls, so a second answer for one request is caught.
        int calls = 0;
        Sprite* sprite = nullptr;
    };

    // Asks for a sprite; the sprite, when one comes, is retained until the test ends.
    std::shared_ptr<Result> ask(const std::string& url) {
        // Shared with the callback, so the result stays valid whichever outlives the other.
        auto result = std::make_shared<Result>();
        XJUtilities::spriteFromURL(url, [this, result](Sprite* sprite) {
            result->called = true;
            ++result->calls;
            result->sprite = sprite;
            // The RefPtr holds its own reference, so the sprite survives when the autorelease pool
            // is cleared after a frame.
            if (sprite != nullptr) kept.push_back(dk::retained(sprite));
        });
        return result;
    }

    std::string writable;
    std::string resources;
    std::string outside;
    std::string runtimeDir;
    std::unique_ptr<ScopedEnv> runtime;
    std::unique_ptr<TestHttpServer> server;
    std::vector<dk::RefPtr<Sprite>> kept;
    // Starts at the clock's epoch and moves only in tick.
    Director::Clock::time_point _now{};
    std::unique_ptr<TestAppDelegate> _app;
    Director* _director = nullptr;
    dk::RefPtr<FixtureGLView> _view;
};

TEST_F(SpriteFromURLTest, FilesOfTheGamesFoldersLoadBeforeTheCallReturns) {
    const std::string png = twoColourPng(8, 4, {255, 0, 0, 255}, {0, 0, 255, 255});
    writeFile(writable + "photo.png", png);
    writeFile(resources + "/pictures/res.png", png);
    writeFile(runtimeDir + "/dunkora/avatar0.png", png);
    writeFile(outside + "/stray.png", png);
    // Accepted: an absolute file in the writable folder, a name relative to the search path, the
    // same file by its absolute resource path, and a file under the runtime folder's dunkora
    // subfolder.
    const std::string accepted[] = {writable + "photo.png", "pictures/res.png", resources + "/pictures/res.png",
                                    runtimeDir + "/dunkora/avatar0.png"};
    for (const std::string& path : accepted) {
        SCOPED_TRACE(path);
        const auto result = ask(path);
        ASSERT_TRUE(result->called) << "answered before returning";
        EXPECT_EQ(result->calls, 1);
        ASSERT_NE(result->sprite, nullptr);
        // At content scale 1, set in SetUp, the sprite's content size is the picture's pixel size.
        EXPECT_EQ(result->sprite->getContentSize().width, 8.0f);
        EXPECT_EQ(result->sprite->getContentSize().height, 4.0f);
    }
    // Outside those folders, or leaving them, or another scheme: null, also at once.
    const std::string refused[] = {outside + "/stray.png",
                                   writable + "../outside/stray.png",
                                   "../outside/stray.png",
                                   "pictures/../../outside/stray.png",
                                   runtimeDir + "/dunkora/../../outside/stray.png",
                                   "file://" + writable + "photo.png",
                                   "http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()) + "/a.png",
                                   "ftp://127.0.0.1/a.png",
                                   writable + "missing.png",
                                   ""};
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        const auto result = ask(path);
        ASSERT_TRUE(result->called);
        EXPECT_EQ(result->calls, 1);
        EXPECT_EQ(result->sprite, nullptr);
    }
}

TEST_F(SpriteFromURLTest, HttpsPicturesArriveOnALaterFrameAndShowOnScreen) {
    const std::string local = twoColourPng(32, 16, {255, 0, 0, 255}, {0, 0, 255, 255});
    // Colours unlike the local picture's, so the two sprites can be told apart on screen.
    const std::string remote = twoColourPng(32, 16, {0, 200, 0, 255}, {255, 255, 0, 255});
    writeFile(writable + "photo.png", local);
    server = std::make_unique<TestHttpServer>(
        [remote](const RecordedRequest& r) {
            if (r.target == "/avatar.png") return TestReply{TestHttpServer::response(200, "OK", remote)};
            return TestReply{TestHttpServer::response(200, "OK", "<html><body>not a picture</body></html>",
                                                      {"Content-Type: text/html"})};
        },
        testCertificates().certFile, testCertificates().keyFile);
    ASSERT_TRUE(server->isListening());

    const auto downloaded = ask(server->url("/avatar.png"));
    const auto page = ask(server->url("/page.html"));
    EXPECT_FALSE(downloaded->called) << "a download answers on a later frame";
    // Frames have to run before either download is answered.
    ASSERT_TRUE(tickUntil([&] { return downloaded->called && page->called; }));
    EXPECT_EQ(downloaded->calls, 1);
    EXPECT_EQ(page->calls, 1);
    EXPECT_EQ(page->sprite, nullptr) << "an HTML page is no picture";
    ASSERT_NE(downloaded->sprite, nullptr);
    EXPECT_EQ(downloaded->sprite->getContentSize().width, 32.0f);

    // A local file answers at once, with no frames run.
    const auto file = ask(writable + "photo.png");
    ASSERT_NE(file->sprite, nullptr);

    Scene* scene = Scene::create();
    // The scene is drawn on the next tick.
    _director->runWithScene(scene);
    for (auto [sprite, x] : {std::pair{file->sprite, 200.0f}, std::pair{downloaded->sprite, 600.0f}}) {
        sprite->setAnchorPoint(Vec2(0, 0));
        // At scale 4 each 32 x 16 picture covers 128 x 64: the file spans x 200 to 328 and the
        // download x 600 to 728, each from y 300.
        sprite->setPosition(x, 300);
        sprite->setScale(4);  // 128 x 64
        scene->addChild(sprite);
    }
    tick();
    const Frame& frame = _view->lastFrame();
    ASSERT_FALSE(frame.empty());
    // Written out so a person can look at the frame.
    EXPECT_TRUE(frame.writePng("sprite_from_url.png"));
    struct Probe {
        const char* what;
        int x, y;
        RGBA expected;
    };
    // At x 230 and 300 the probes fall in the file's left half (200 to 264) and right half (264 to
    // 328), at 630 and 700 in the download's halves, and x 450 falls between the sprites, where
    // black is expected.
    const Probe probes[] = {
        {"file, left half", 230, 330, {255, 0, 0, 255}},     {"file, right half", 300, 330, {0, 0, 255, 255}},
        {"download, left half", 630, 330, {0, 200, 0, 255}}, {"download, right half", 700, 330, {255, 255, 0, 255}},
        {"between them", 450, 330, {0, 0, 0, 255}},
    };
    // near allows each channel to differ by up to 2.
    for (const Probe& p : probes) EXPECT_TRUE(near(frame.at(p.x, p.y), p.expected, 2)) << p.what << frame.at(p.x, p.y);
}

// A web picture is decoded on the picture worker: while that is held, frames go on and no sprite
// comes; once it is free the sprite arrives, on the engine thread.
TEST_F(SpriteFromURLTest, WebPicturesAreDecodedOffTheEngineThread) {
    const std::string remote = twoColourPng(32, 16, {0, 200, 0, 255}, {255, 255, 0, 255});
    // Any other path gets an empty 200 reply, the plain probe's answer.
    server = std::make_unique<TestHttpServer>(
        [remote](const RecordedRequest& r) {
            if (r.target == "/avatar.png") return TestReply{TestHttpServer::response(200, "OK", remote)};
            return TestReply{TestHttpServer::response(200, "OK", "")};
        },
        testCertificates().certFile, testCertificates().keyFile);
    ASSERT_TRUE(server->isListening());
    Gate release;
    struct OpenOnExit {
        Gate& gate;
        ~OpenOnExit() { gate.open(); }
    } releaseOnExit{release};
    // The queued task waits on the gate from a Pictures worker for up to 60 s, holding that worker
    // so the picture decode waits behind it.
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::Pictures, [](void*) {}, nullptr,
        [&release] { release.wait(std::chrono::seconds(60)); });

    const std::thread::id engine = std::this_thread::get_id();
    std::thread::id answeredOn;
    Sprite* sprite = nullptr;
    bool called = false;
    XJUtilities::spriteFromURL(server->url("/avatar.png"), [&](Sprite* made) {
        answeredOn = std::this_thread::get_id();
        called = true;
        sprite = made;
        if (made != nullptr) kept.push_back(dk::retained(made));
    });
    // The client answers in the order asked: once a plain request asked now has its answer, the
    // picture's answer is in too, waiting for the worker.
    auto* probe = network::HttpRequest::create();
    probe->setRequestType(network::HttpRequest::Type::GET);
    probe->setUrl(server->url("/plain"));
    bool probed = false;
    probe->setResponseCallback([&probed](network::HttpClient*, network::HttpResponse*) { probed = true; });
    network::HttpClient::getInstance()->send(probe);
    ASSERT_TRUE(tickUntil([&] { return probed; }));
    // Each tick adds exactly one frame: the engine thread keeps running while the decode waits.
    for (int i = 0; i < 5; ++i) {
        const std::uint32_t frames = _director->getTotalFrames();
        tick();
        EXPECT_EQ(_director->getTotalFrames(), frames + 1);
    }
    // No sprite while the worker is held.
    EXPECT_FALSE(called);
    release.open();
    ASSERT_TRUE(tickUntil([&] { return called; }));
    // The sprite is delivered on the engine thread, the one running the test.
    EXPECT_EQ(answeredOn, engine);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize().width, 32.0f);
}

}  // namespace
}  // namespace dk::test
