// The promotional layer against a local HTTPS server, a fixed frame step and fingers through the GL
// view: when it shows, how the picture fits, what a touch does, how it ends, which downloads it
// refuses, and what a person sees.
#include "game/services/CInterstitial.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AsyncTaskPool.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/services/XJWeakNodeRef.h"
#include "tests/game/services/InterstitialFixture.h"
#include "tests/support/TestHttpServer.h"

namespace dk::test {
namespace {

constexpr RGBA kSky{30, 90, 200, 255};
constexpr RGBA kBall{240, 130, 30, 255};
constexpr RGBA kBar{250, 210, 40, 255};
constexpr RGBA kCorner{40, 40, 48, 255};
constexpr RGBA kWhite{255, 255, 255, 255};
constexpr RGBA kMenu{40, 160, 120, 255};

// A 1000 x 500 promotion: a ball on a blue sky, a call-to-action bar, and a closing cross in the
// top-right 100 x 100 corner.
std::string promotionPng() {
    return paintedPng(1000, 500, [](int x, int y) {
        if (x >= 900 && y < 100) {
            const int u = x - 900, v = y;
            const bool cross = u > 25 && u < 75 && (std::abs(u - v) < 6 || std::abs(u + v - 100) < 6);
            return cross ? kWhite : kCorner;
        }
        const int dx = x - 300, dy = y - 250;
        if (dx * dx + dy * dy < 150 * 150) {
            const bool seam = std::abs(dx) < 5 || std::abs(dy) < 5;
            return seam ? RGBA{60, 30, 10, 255} : kBall;
        }
        if (x >= 550 && x < 900 && y >= 360 && y < 430) return kBar;
        return kSky;
    });
}

// The names of the context's texture objects (they are handed out from the low end).
std::vector<GLuint> liveTextures() {
    std::vector<GLuint> names;
    for (GLuint name = 1; name < 4096; ++name) {
        if (glIsTexture(name)) names.push_back(name);
    }
    return names;
}

// Opens the gate when the test leaves, however it leaves, so no worker stays held.
struct OpenOnExit {
    Gate& gate;
    ~OpenOnExit() { gate.open(); }
};

class CInterstitialTest : public InterstitialTest {
protected:
    // Pictures asked for from now on wait on the picture worker until the gate opens.
    static void holdPictureWorker(Gate& gate) {
        AsyncTaskPool::getInstance()->enqueue(
            AsyncTaskPool::TaskType::Pictures, [](void*) {}, nullptr, [&gate] { gate.wait(std::chrono::seconds(60)); });
    }
    // Frames until every answer asked for so far has reached the engine thread (not its picture): the
    // client answers in the order asked, so a plain request asked now answers after them.
    bool answersDelivered() {
        serve("/plain", TestHttpServer::response(200, "OK", ""));
        auto* request = network::HttpRequest::create();
        request->setRequestType(network::HttpRequest::Type::GET);
        request->setUrl(server->url("/plain"));
        auto done = std::make_shared<bool>(false);
        request->setResponseCallback([done](network::HttpClient*, network::HttpResponse*) { *done = true; });
        network::HttpClient::getInstance()->send(request);
        return tickUntil([done] { return *done; });
    }

    // A layer on the fixture's scene whose picture is `path`, served with `png` first.
    CInterstitial* make(const std::string& path, int attempts, int impressions) {
        CInterstitial* layer = CInterstitial::create(server->url(path), attempts, impressions, scene);
        if (layer != nullptr) layer->clickCallback = [this] { ++clicks; };
        return layer;
    }
    // A layer whose picture has arrived.
    CInterstitial* loaded(const std::string& png, int attempts, int impressions) {
        servePicture("/promo.png", png);
        CInterstitial* layer = make("/promo.png", attempts, impressions);
        EXPECT_NE(layer, nullptr);
        if (layer == nullptr) return nullptr;
        EXPECT_TRUE(tickUntil([layer] { return layer->isLoaded(); }));
        return layer;
    }
    // A point given in the picture's own coordinates, on the screen.
    static Vec2 onScreen(CInterstitial* layer, Vec2 inPicture) {
        return layer->getPicture()->convertNodeToWorld(inPicture);
    }
    // Whether a tap at the screen's centre stops before the listener behind the scene.
    bool takesTouches() {
        const int before = reachedBehind;
        tap(Vec2(kWidth / 2, kHeight / 2));
        return reachedBehind == before;
    }

    int clicks = 0;
};

TEST_F(CInterstitialTest, StartsHiddenOnItsSceneOverABackdrop) {
    servePicture("/promo.png", promotionPng());
    CInterstitial* layer = make("/promo.png", 3, 1);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getParent(), scene.get());
    EXPECT_EQ(layer->getParentScene(), scene.get());
    EXPECT_EQ(layer->getLocalZOrder(), 100);
    EXPECT_EQ(layer->getGlobalZOrder(), 100.0f);
    EXPECT_EQ(layer->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(layer->getPosition(), Vec2::ZERO);
    EXPECT_EQ(layer->getContentSize(), Size(kWidth, kHeight));
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(layer->isLoaded());
    ASSERT_EQ(layer->getChildCount(), 1u);
    auto* backdrop = dynamic_cast<LayerColor*>(layer->getChildren().at(0));
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->getColor(), Color3B(0, 0, 0));
    EXPECT_EQ(backdrop->getOpacity(), 229);
    EXPECT_EQ(backdrop->getContentSize(), Size(kWidth, kHeight));
    // Hidden, it takes no touch.
    EXPECT_FALSE(takesTouches());

    // Without a scene it goes onto the running one.
    CInterstitial* onRunning = CInterstitial::create(server->url("/promo.png"), 1, 1, nullptr);
    ASSERT_NE(onRunning, nullptr);
    EXPECT_EQ(onRunning->getParent(), scene.get());
    EXPECT_EQ(onRunning->getParentScene(), scene.get());
    ASSERT_TRUE(tickUntil([&] { return layer->isLoaded() && onRunning->isLoaded(); }));
}

TEST_F(CInterstitialTest, ShowsAtTheConfiguredAttemptCountedOnlyOnceThePictureArrived) {
    struct Case {
        int numAttToShow;
        int shownAtAttempt;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}, Case{-2, 1}}) {
        SCOPED_TRACE(c.numAttToShow);
        const std::string path = "/p" + std::to_string(c.numAttToShow) + ".png";
        // The answer waits until the test lets it go, so attempts before it arrives can be made.
        auto gate = std::make_shared<Gate>();
        const std::string png = plainPng(40, 20, kSky);
        serve(path, [gate, png] {
            gate->wait(std::chrono::seconds(30));
            return TestReply{TestHttpServer::response(200, "OK", png)};
        });
        CInterstitial* layer = make(path, c.numAttToShow, 2);
        ASSERT_NE(layer, nullptr);
        for (int i = 0; i < 5; ++i) {
            layer->tryShow();
            tick();
        }
        EXPECT_EQ(layer->getAttempts(), 0) << "attempts before the picture are not counted";
        EXPECT_FALSE(layer->isVisible());
        gate->open();
        ASSERT_TRUE(tickUntil([layer] { return layer->isLoaded(); }));
        for (int attempt = 1; attempt <= c.shownAtAttempt; ++attempt) {
            layer->tryShow();
            EXPECT_EQ(layer->getAttempts(), attempt);
            EXPECT_EQ(layer->isVisible(), attempt == c.shownAtAttempt) << "attempt " << attempt;
        }
        // It stays up at further attempts until it is closed.
        layer->tryShow();
        EXPECT_TRUE(layer->isVisible());
        EXPECT_TRUE(takesTouches());
        layer->hide();
        layer->removeFromParent();
    }
}

TEST_F(CInterstitialTest, ThePictureFitsTheLayerWithTenPointsToSpareOnItsTighterSide) {
    struct Case {
        int w, h;
        float scale;
    };
    for (const Case c : {Case{1000, 500, 1.46f}, Case{2000, 500, 0.74f}, Case{100, 100, 7.3f}, Case{10, 1, 148.0f}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        CInterstitial* layer = loaded(plainPng(c.w, c.h, kSky), 1, 1);
        ASSERT_NE(layer, nullptr);
        Sprite* picture = layer->getPicture();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getParent(), layer);
        EXPECT_EQ(layer->getChildren().back(), picture) << "above the backdrop";
        EXPECT_EQ(picture->getContentSize(), Size(float(c.w), float(c.h)));
        EXPECT_NEAR(picture->getScaleX(), c.scale, 1e-4);
        EXPECT_NEAR(picture->getScaleY(), c.scale, 1e-4);
        EXPECT_EQ(picture->getAnchorPoint(), Vec2(0.5f, 0.5f));
        EXPECT_EQ(picture->getPosition(), Vec2(750, 375));
        layer->removeFromParent();
    }
}

TEST_F(CInterstitialTest, ATouchOnThePictureClosesItAndOnlyOutsideTheCornerClicks) {
    CInterstitial* layer = loaded(promotionPng(), 1, 100);
    ASSERT_NE(layer, nullptr);
    const float w = 1000, h = 500;
    struct Case {
        const char* what;
        bool inPicture;  // the point is in the picture's own coordinates, else on the screen
        Vec2 at;
        bool hides;
        bool clicks;
    };
    const Case cases[] = {
        {"close corner", true, {w - 50, h - 50}, true, false},
        {"corner's inner edge", true, {w - 99, h - 99}, true, false},
        {"centre", true, {w / 2, h / 2}, true, true},
        {"left of the corner", true, {w - 101, h - 50}, true, true},
        {"below the corner", true, {w - 50, h - 101}, true, true},
        {"bottom-left corner", true, {1, 1}, true, true},
        {"just left of the picture", true, {-1, 10}, false, false},
        {"just above the picture", true, {10, h + 1}, false, false},
        {"backdrop", false, {5, 5}, false, false},
        {"backdrop above the picture", false, {750, 746}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        layer->tryShow();
        ASSERT_TRUE(layer->isVisible());
        const int impressions = layer->getImpressions();
        const int clicksBefore = clicks;
        const int behind = reachedBehind;
        tap(c.inPicture ? onScreen(layer, c.at) : c.at);
        EXPECT_EQ(reachedBehind, behind) << "swallowed";
        EXPECT_EQ(layer->isVisible(), !c.hides);
        EXPECT_EQ(layer->getImpressions(), impressions + (c.hides ? 1 : 0));
        EXPECT_EQ(clicks, clicksBefore + (c.clicks ? 1 : 0));
        if (c.hides) {
            EXPECT_EQ(layer->getAttempts(), 0);
        }
        ASSERT_NE(layer->getPicture(), nullptr) << "closings left: the picture stays";
    }
    // A touch that begins on the picture but ends on the backdrop does nothing either.
    layer->tryShow();
    touch(0, Vec2(750, 375));
    touch(1, Vec2(5, 5));
    touch(2, Vec2(5, 5));
    EXPECT_TRUE(layer->isVisible());
}

TEST_F(CInterstitialTest, AfterTheLastImpressionItStaysHiddenAndTakesNoTouch) {
    CInterstitial* layer = loaded(promotionPng(), 2, 2);
    ASSERT_NE(layer, nullptr);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        layer->tryShow();
        EXPECT_FALSE(layer->isVisible()) << "attempts start again from zero after a closing";
        layer->tryShow();
        ASSERT_TRUE(layer->isVisible());
        tap(onScreen(layer, Vec2(500, 250)));
        EXPECT_FALSE(layer->isVisible());
        EXPECT_EQ(clicks, round);
    }
    EXPECT_EQ(layer->getImpressions(), 2);
    EXPECT_EQ(layer->getPicture(), nullptr);
    EXPECT_EQ(layer->getParent(), scene.get()) << "the layer itself stays";
    for (int i = 0; i < 6; ++i) {
        layer->tryShow();
        EXPECT_FALSE(layer->isVisible());
        EXPECT_EQ(layer->getAttempts(), 0);
    }
    // Even made visible by hand it has no listener left.
    layer->setShown(true);
    const int behind = reachedBehind;
    tap(Vec2(750, 375));
    EXPECT_EQ(reachedBehind, behind + 1);
    EXPECT_EQ(clicks, 2);
}

TEST_F(CInterstitialTest, NoImpressionsAllowedMeansNeverShown) {
    for (int impressions : {0, -1}) {
        SCOPED_TRACE(impressions);
        CInterstitial* layer = loaded(promotionPng(), 0, impressions);
        ASSERT_NE(layer, nullptr);
        for (int i = 0; i < 4; ++i) {
            layer->tryShow();
            tick();
            EXPECT_FALSE(layer->isVisible());
        }
        EXPECT_EQ(layer->getAttempts(), 0);
        EXPECT_FALSE(takesTouches());
        layer->removeFromParent();
    }
}

TEST_F(CInterstitialTest, AnyDownloadButAUsablePictureLeavesItInertForGood) {
    const std::string png = plainPng(40, 20, kSky);
    std::string padded = png;
    padded.append(6u * 1024u * 1024u, '\0');  // a valid picture, then bytes up to 6 MiB
    serve("/missing.png", TestHttpServer::response(404, "Not Found", png, {"Content-Type: image/png"}));
    serve("/error.png", TestHttpServer::response(500, "Server Error", png));
    serve("/moved.png", TestHttpServer::response(302, "Found", png));
    serve("/large.png", TestHttpServer::response(200, "OK", padded));
    serve("/wide.png", TestHttpServer::response(200, "OK", plainPng(4097, 1, kSky)));
    serve("/page.html", TestHttpServer::response(200, "OK", "<html>promo</html>", {"Content-Type: text/html"}));
    serve("/empty.png", TestHttpServer::response(200, "OK", ""));
    serve("/cut.png", TestHttpServer::response(200, "OK", png.substr(0, png.size() / 2)));
    serve("/reset.png", std::string("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"));
    servePicture("/good.png", png);

    const std::string plainHttp =
        "http://127.0.0.1:" + std::to_string(server->port()) + "/good.png";  // the picture, but in the clear
    const std::string refused[] = {
        server->url("/missing.png"),
        server->url("/error.png"),
        server->url("/moved.png"),
        server->url("/large.png"),
        server->url("/wide.png"),
        server->url("/page.html"),
        server->url("/empty.png"),
        server->url("/cut.png"),
        server->url("/reset.png"),
        plainHttp,
        "https://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()) + "/good.png",
        "ftp://127.0.0.1/good.png",
        "",
    };
    std::vector<CInterstitial*> layers;
    for (const std::string& url : refused) {
        CInterstitial* layer = CInterstitial::create(url, 0, 3, scene);
        ASSERT_NE(layer, nullptr) << url;
        layers.push_back(layer);
    }
    ASSERT_TRUE(settleDownloads());
    for (int frame = 0; frame < 3; ++frame) tick();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        SCOPED_TRACE(refused[i]);
        CInterstitial* layer = layers[i];
        EXPECT_FALSE(layer->isLoaded());
        EXPECT_EQ(layer->getPicture(), nullptr);
        for (int attempt = 0; attempt < 3; ++attempt) {
            layer->tryShow();
            EXPECT_FALSE(layer->isVisible());
        }
        EXPECT_EQ(layer->getAttempts(), 0);
    }
    EXPECT_EQ(reachedBehind, 0);
    tap(Vec2(750, 375));
    EXPECT_EQ(reachedBehind, 1) << "no inert layer takes a touch";
    // An address in the clear is refused before anything is sent: the answer comes at once.
    bool answered = false;
    CInterstitial::loadImage(plainHttp, [&answered](Image* image) {
        answered = true;
        EXPECT_EQ(image, nullptr);
    });
    EXPECT_TRUE(answered);

    // The same picture over https is used.
    CInterstitial* good = loaded(png, 0, 1);
    ASSERT_NE(good, nullptr);
    good->tryShow();
    EXPECT_TRUE(good->isVisible());
}

TEST_F(CInterstitialTest, APictureArrivingAfterItsLayerWentIsDropped) {
    auto gate = std::make_shared<Gate>();
    const std::string png = plainPng(40, 20, kSky);
    serve("/late.png", [gate, png] {
        gate->wait(std::chrono::seconds(30));
        return TestReply{TestHttpServer::response(200, "OK", png)};
    });
    {
        auto elsewhere = retained(Scene::create());
        CInterstitial* layer = CInterstitial::create(server->url("/late.png"), 1, 1, elsewhere);
        ASSERT_NE(layer, nullptr);
        AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_EQ(layer->getParent(), elsewhere.get());
        EXPECT_EQ(layer->getReferenceCount(), 1u) << "only its scene holds it";
    }  // the scene goes, and its layer with it
    AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    gate->open();
    ASSERT_TRUE(settleDownloads());
    tick();
}

// The picture is decoded on the picture worker: held there, it leaves every frame to be drawn, and
// it reaches the layer on a frame once the worker is free.
TEST_F(CInterstitialTest, FramesAreDrawnWhileThePictureDecodes) {
    Gate release;
    const OpenOnExit releaseOnExit{release};
    holdPictureWorker(release);
    servePicture("/promo.png", promotionPng());
    CInterstitial* layer = make("/promo.png", 1, 1);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(answersDelivered());

    // The answer is in and its picture waits for the worker: each frame shows the colour just set.
    LayerColor* backdrop = LayerColor::create(Color4B(kMenu.r, kMenu.g, kMenu.b, 255));
    scene->addChild(backdrop, -1);
    for (const RGBA colour : {kMenu, kSky, kBar, kCorner}) {
        backdrop->setColor(Color3B(colour.r, colour.g, colour.b));
        const std::uint32_t frames = director_->getTotalFrames();
        tick();
        EXPECT_EQ(director_->getTotalFrames(), frames + 1);
        const Frame& frame = view_->lastFrame();
        ASSERT_FALSE(frame.empty());
        EXPECT_TRUE(near(frame.at(5, 375), colour, 2)) << frame.at(5, 375);
        EXPECT_FALSE(layer->isLoaded());
    }
    release.open();
    ASSERT_TRUE(tickUntil([layer] { return layer->isLoaded(); }));
    ASSERT_NE(layer->getPicture(), nullptr);
    EXPECT_EQ(layer->getPicture()->getContentSize().width, 1000.0f);
}

// A layer that goes while its picture is on the worker is not touched when the picture is done: the
// picture made for it arrives after it and is let go with its frame, and the layer stays gone.
TEST_F(CInterstitialTest, ALayerGoneWhileItsPictureDecodesIsNotTouched) {
    Gate release;
    const OpenOnExit releaseOnExit{release};
    holdPictureWorker(release);
    servePicture("/promo.png", promotionPng());
    XJWeakNodeRef<CInterstitial> watched;
    {
        auto elsewhere = retained(Scene::create());
        CInterstitial* layer = CInterstitial::create(server->url("/promo.png"), 1, 1, elsewhere);
        ASSERT_NE(layer, nullptr);
        watched.reset(layer);
        ASSERT_TRUE(answersDelivered());
        AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_EQ(layer->getReferenceCount(), 1u) << "only its scene holds it";
    }  // the scene goes, and its layer with it
    AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_FALSE(watched) << "the layer went with its scene";
    const std::vector<GLuint> textures = liveTextures();
    const std::uint64_t uploaded = Texture2D::getUploadedBytesTotal();

    release.open();
    ASSERT_TRUE(settleDownloads());
    tick();
    EXPECT_GE(Texture2D::getUploadedBytesTotal() - uploaded, 1000u * 500u * 3u) << "the picture arrived after it";
    EXPECT_EQ(liveTextures(), textures) << "and nothing kept it";
    EXPECT_FALSE(watched) << "and stays gone";
}

TEST_F(CInterstitialTest, DrawsThePictureOverTheDimmedScene) {
    // A stand-in for the menu: a green screen with two pale buttons.
    scene->addChild(LayerColor::create(Color4B(kMenu.r, kMenu.g, kMenu.b, 255)));
    for (float y : {450.0f, 250.0f}) {
        LayerColor* button = LayerColor::create(Color4B(230, 240, 235, 255), 400, 120);
        button->setPosition(550, y);
        scene->addChild(button);
    }
    CInterstitial* layer = loaded(promotionPng(), 1, 1);
    ASSERT_NE(layer, nullptr);
    tick();
    Frame before = view_->lastFrame();
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(near(before.at(5, 375), kMenu, 2)) << before.at(5, 375);

    layer->tryShow();
    tick();
    const Frame& frame = view_->lastFrame();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("promo.png"));
    // Picture points (origin top-left) to screen pixels: scale 1.46 about the centre.
    auto screen = [](float px, float py) {
        return std::pair<int, int>{int(std::lround(750 + (px - 500) * 1.46f)),
                                   int(std::lround(375 + (250 - py) * 1.46f))};
    };
    struct Probe {
        const char* what;
        std::pair<int, int> at;
        RGBA expected;
    };
    const RGBA dimmedMenu{4, 16, 12, 255};
    const Probe probes[] = {
        {"sky", screen(500, 150), kSky},           {"ball", screen(230, 180), kBall},
        {"bar", screen(700, 395), kBar},           {"close corner", screen(910, 10), kCorner},
        {"cross", screen(950, 50), kWhite},        {"left margin: the dimmed menu", {8, 375}, dimmedMenu},
        {"right margin", {1492, 375}, dimmedMenu},
    };
    for (const Probe& p : probes) {
        // Colour only: what the backdrop leaves in the buffer's alpha nobody sees.
        RGBA got = frame.at(p.at.first, p.at.second);
        got.a = 255;
        EXPECT_TRUE(near(got, p.expected, 4)) << p.what << " " << got;
    }
}

}  // namespace
}  // namespace dk::test
