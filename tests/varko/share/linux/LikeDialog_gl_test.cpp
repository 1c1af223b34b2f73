// The like dialog with a real web view: the game's window on a private Xvfb (SDL's x11 driver), the
// helper program's WebKitGTK view over it, pages served by the test on 127.0.0.1. The game runs on a
// fixed step of 1/60 s, so "1.0 s later" is the game's time; every wait ends on its condition, with
// a ceiling only a hang reaches.
#include "varko/share/linux/LikeDialog.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/files/UserDefault.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ProcessGroup.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedPrivateStore.h"
#include "tests/support/TestAppDelegate.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XWindowFinder.h"
#include "tests/support/XvfbDisplay.h"
#include "varko/share/linux/HelperReaper.h"

// Last: Xlib's macros (None, Bool, Status...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using dk::test::RecordedRequest;
using dk::test::TestHttpServer;
using dk::test::TestReply;
using varko::HelperReaper;
using varko::LikeDialog;

constexpr float kStep = 1.0f / 60.0f;
constexpr int kWindowWidth = 600;
constexpr int kWindowHeight = 340;
constexpr int kCloseSide = 32;

std::string page(const std::string& body) {
    return TestHttpServer::response(
        200, "OK", "<!DOCTYPE html><html><body style='margin:8px;background:#fff'>" + body + "</body></html>",
        {"Content-Type: text/html; charset=utf-8"});
}

// A script that sends the page events one after another, each a turn of the page's event loop after
// the one before, so no navigation replaces the one before it.
std::string events(const std::vector<std::string>& names) {
    std::string script = "<script>var names=[";
    for (const std::string& name : names) script += "'" + name + "',";
    script +=
        "];var i=0;function next(){if(i<names.length){location.href='event:'+names[i++];setTimeout(next,100);}}"
        "window.onload=function(){setTimeout(next,0);};</script>";
    return script;
}

// Rows of the liked button's blue, 60 pixels wide.
std::string blueRows(int rows) {
    return "<div style='width:60px;height:" + std::to_string(rows) + "px;background:rgb(45,64,119)'></div>";
}

class LikeDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { xvfb_ = new dk::test::XvfbDisplay(); }
    static void TearDownTestSuite() {
        delete xvfb_;
        xvfb_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(xvfb_->ok()) << xvfb_->error();
        store_ = std::make_unique<dk::test::ScopedPrivateStore>("like-dialog");
        server_ = std::make_unique<TestHttpServer>([this](const RecordedRequest& request) { return serve(request); });
        ASSERT_TRUE(server_->isListening());
        dk::UserDefault::getInstance()->setStringForKey(LikeDialog::kAddressKey, server_->url(""));
        LikeDialog::setHelperPath(dk::test::buildDir() + "/dunkora-webview");

        app_ = std::make_unique<dk::test::TestAppDelegate>();
        app_->initGLContextAttrs();
        view_ = dk::GLViewImpl::createWithRect("like-dialog-test", dk::Rect(0, 0, kWindowWidth, kWindowHeight));
        ASSERT_NE(view_, nullptr) << SDL_GetError();
        keepView_ = dk::retained(view_);
        director_ = dk::Director::getInstance();
        director_->setGLView(view_);
        director_->setFixedDeltaTime(kStep);
        director_->runWithScene(dk::Scene::create());
        tick();
        ASSERT_TRUE(director_->getVisibleSize().equals(dk::Size(kWindowWidth, kWindowHeight)));
    }

    void TearDown() override {
        dialog_ = nullptr;
        if (director_ != nullptr) {
            director_->end();
            director_->mainLoop();
        }
        keepView_ = nullptr;
        dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        gate_.open();
        server_.reset();
        LikeDialog::setHelperPath({});
        store_.reset();
    }

    TestReply serve(const RecordedRequest& request) {
        std::string body;
        bool hold = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            body = page_;
            hold = holdAnswer_;
        }
        if (hold) gate_.wait(std::chrono::seconds(120));
        return {body};
    }

    void setPage(const std::string& reply, bool hold = false) {
        std::lock_guard<std::mutex> lock(mutex_);
        page_ = reply;
        holdAnswer_ = hold;
    }

    dk::Sprite* closePicture() {
        std::vector<unsigned char> white(kCloseSide * kCloseSide * 4, 255);
        auto* texture = new dk::Texture2D();
        texture->initWithData(white.data(), static_cast<std::int64_t>(white.size()),
                              dk::Texture2D::PixelFormat::RGBA8888, kCloseSide, kCloseSide,
                              dk::Size(kCloseSide, kCloseSide));
        dk::Sprite* sprite = dk::Sprite::createWithTexture(texture);
        texture->release();
        return sprite;
    }

    // Makes and shows a dialog whose callback records every call.
    void open(const std::string& applicationId = "4242", const std::string& redirect = "https://game.example/liked") {
        dialog_ =
            dk::RefPtr<LikeDialog>(LikeDialog::create([this](bool liked) { calls_.push_back(liked); }, closePicture()));
        ASSERT_NE(dialog_, nullptr);
        helper_ = dialog_->helperProcess();
        ASSERT_GT(helper_, 0);
        dialog_->show(applicationId, redirect);
    }

    void tick() {
        director_->mainLoop();
        gameTime_ += kStep;
        // Leaves the processor to the helper and WebKit now and then; no wait depends on it.
        SDL_Delay(1);
    }

    bool pumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(90)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            tick();
        }
        return true;
    }

    // A real click at the X server, at a point of the game's window given in window pixels (y down).
    void clickAt(int x, int y) {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(static_cast<SDL_Window*>(view_->getEAGLView()), &wx, &wy);
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        XTestFakeMotionEvent(display, -1, wx + x, wy + y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
        XCloseDisplay(display);
    }

    // The close button's centre in window pixels: the web view's top-left corner.
    int closeX() const { return static_cast<int>(kWindowWidth * 0.05f); }
    int closeY() const { return static_cast<int>(kWindowHeight * 0.05f); }

    // The helper is reaped and no process it started (WebKit's) still runs; those are init's to reap.
    bool helperGone() const { return dk::test::processState(helper_) == 0 && !dk::test::groupRuns(helper_); }
    bool removed() const { return dialog_->getParent() == nullptr; }

    static dk::test::XvfbDisplay* xvfb_;
    std::unique_ptr<dk::test::ScopedPrivateStore> store_;
    std::unique_ptr<TestHttpServer> server_;
    std::unique_ptr<dk::test::TestAppDelegate> app_;
    dk::GLViewImpl* view_ = nullptr;
    dk::RefPtr<dk::GLViewImpl> keepView_;
    dk::Director* director_ = nullptr;
    dk::RefPtr<LikeDialog> dialog_;
    pid_t helper_ = -1;
    std::vector<bool> calls_;
    float gameTime_ = 0.0f;
    std::mutex mutex_;
    std::string page_;
    bool holdAnswer_ = false;
    dk::test::Gate gate_;
};

dk::test::XvfbDisplay* LikeDialogTest::xvfb_ = nullptr;

TEST_F(LikeDialogTest, LoadsTheAuthorisationPageAndALikeThenTheCloseButtonGivesTrueOnce) {
    setPage(page(events({"edge.create"})));
    open("4242", "https://game.example/liked?x=1");
    ASSERT_TRUE(pumpUntil([&] { return dialog_->isLiked(); })) << "the page's like never arrived";
    const std::vector<RecordedRequest> requests = server_->requests();
    ASSERT_FALSE(requests.empty());
    // WebKit writes escaped unreserved characters ("-", ".", "~") plainly again, as the address
    // means the same; the escaping itself is checked in LikeDialogAddress_test.
    EXPECT_EQ(requests[0].target, "/dialog/oauth?client_id=4242&redirect_uri=https:%2F%2Fgame.example%2Fliked%3Fx%3D1");
    EXPECT_FALSE(dialog_->isSpinnerRunning()) << "a finished load stops the spinner";

    // Inside the web view's square, where its window leaves a hole for the button.
    clickAt(closeX() + 6, closeY() + 6);
    ASSERT_TRUE(pumpUntil([&] { return !calls_.empty() && removed(); }));
    EXPECT_EQ(calls_, std::vector<bool>{true});
    // Nothing more comes: a second dismiss finds no callback.
    dialog_->dismiss();
    for (int i = 0; i < 30; ++i) tick();
    EXPECT_EQ(calls_, std::vector<bool>{true});
}

TEST_F(LikeDialogTest, ALikeTakenBackThenTheCloseButtonGivesFalse) {
    setPage(page(events({"edge.create", "edge.remove"})));
    open();
    ASSERT_TRUE(pumpUntil([&] { return dialog_->pageEventsRead() == 2; }));
    EXPECT_FALSE(dialog_->isLiked());
    // Outside the web view, on the part of the button over the backdrop.
    clickAt(closeX() - 6, closeY() - 6);
    ASSERT_TRUE(pumpUntil([&] { return !calls_.empty() && removed(); }));
    EXPECT_EQ(calls_, std::vector<bool>{false});
}

TEST_F(LikeDialogTest, OtherPageEventsAreNeitherLoadedNorActedOn) {
    // What the web view loads, as its helper writes it down.
    const std::string loads = dk::test::makeTempDir("like-dialog-loads") + "/loads";
    dk::test::ScopedEnv trace("DUNKORA_WEBVIEW_TRACE", loads);
    const std::string longName(5000, 'x');
    setPage(page(events({"edge.create", "edge.create.extra", "EDGE.REMOVE", "edge.remove " + longName, "xfbml.render2",
                         "xfbml.render"})));
    open();
    // The last event is a render: once it is read, every other one has been seen, and only the
    // first like and the render were acted on. A page that went away (an event address loaded in
    // its place fails) dismisses the dialog instead.
    ASSERT_TRUE(pumpUntil([&] { return dialog_->isCheckPending() || !calls_.empty(); }));
    EXPECT_TRUE(calls_.empty()) << "the dialog was dismissed while the page sent its events";
    EXPECT_EQ(dialog_->pageEventsRead(), 2);
    EXPECT_TRUE(dialog_->isLiked());
    // Every load the view started, committed or gave up is the authorisation page's: it is written
    // down before the view reads the page's next event.
    const std::string lines = dk::test::readFile(loads);
    const std::string authorisation = server_->url("/dialog/oauth?");
    std::size_t started = 0;
    std::size_t at = 0;
    for (std::size_t end = lines.find('\n'); end != std::string::npos; at = end + 1, end = lines.find('\n', at)) {
        const std::string line = lines.substr(at, end - at);
        const std::size_t space = line.find(' ');
        ASSERT_NE(space, std::string::npos) << line;
        EXPECT_EQ(line.compare(space + 1, authorisation.size(), authorisation), 0) << "loaded: " << line;
        started += line.compare(0, space, "started") == 0;
    }
    EXPECT_EQ(started, 1u) << lines;
    EXPECT_EQ(server_->requests().size(), 1u) << "the page was asked for more than once";
    dialog_->dismiss();
    EXPECT_EQ(calls_, std::vector<bool>{true});
}

struct CheckCase {
    int rows;
    bool liked;
};

TEST_F(LikeDialogTest, ARenderedPageIsCheckedOneSecondLaterAndALikedOneDismisses) {
    for (const CheckCase c : {CheckCase{3, true}, CheckCase{2, false}}) {
        SCOPED_TRACE("rows of the button's blue: " + std::to_string(c.rows));
        calls_.clear();
        setPage(page(blueRows(c.rows) + events({"xfbml.render"})));
        open();
        ASSERT_TRUE(pumpUntil([&] { return dialog_->isCheckPending(); }));
        const float renderedAt = gameTime_;
        EXPECT_FALSE(dialog_->isSpinnerRunning()) << "the render stops the spinner";
        const int checksBefore = dialog_->checksAnswered();
        ASSERT_TRUE(pumpUntil([&] { return dialog_->checksAnswered() > checksBefore; }));
        const float answeredAt = gameTime_;
        EXPECT_GE(answeredAt - renderedAt, LikeDialog::kCheckDelaySeconds - kStep);
        if (c.liked) {
            ASSERT_TRUE(pumpUntil([&] { return removed(); }));
            EXPECT_EQ(calls_, std::vector<bool>{true});
        } else {
            for (int i = 0; i < 60; ++i) tick();
            EXPECT_TRUE(calls_.empty()) << "a page with two rows of blue is not liked";
            EXPECT_FALSE(removed());
            dialog_->dismiss();
            EXPECT_EQ(calls_, std::vector<bool>{false});
            ASSERT_TRUE(pumpUntil([&] { return removed(); }));
        }
        dialog_ = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return helperGone(); }));
    }
}

TEST_F(LikeDialogTest, ALoadThatFailsDismissesWithFalse) {
    dk::UserDefault::getInstance()->setStringForKey(LikeDialog::kAddressKey,
                                                    "http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()));
    open();
    ASSERT_TRUE(pumpUntil([&] { return !calls_.empty() && removed(); }));
    EXPECT_EQ(calls_, std::vector<bool>{false});
}

TEST_F(LikeDialogTest, DestroyingTheDialogWhileItLoadsCallsNothingAndStopsTheHelper) {
    setPage(page(events({"edge.create"})), /*hold=*/true);
    // What the callback is given is kept apart from the dialog, and outlives it.
    const auto given = std::make_shared<std::vector<bool>>();
    dialog_ =
        dk::RefPtr<LikeDialog>(LikeDialog::create([given](bool liked) { given->push_back(liked); }, closePicture()));
    ASSERT_NE(dialog_, nullptr);
    helper_ = dialog_->helperProcess();
    ASSERT_GT(helper_, 0);
    dialog_->show("4242", "https://game.example/liked");
    ASSERT_TRUE(pumpUntil([&] { return server_->connectionCount() > 0; })) << "the page was never asked for";
    // The scene's reference and the test's are the last ones: the dialog is destroyed here.
    dialog_->removeFromParent();
    dialog_ = nullptr;
    EXPECT_TRUE(given->empty()) << "destroying the dialog called its callback";
    // Gone with the dialog: nothing is left to call it.
    EXPECT_EQ(given.use_count(), 1) << "the callback outlived the dialog";
    // The helper, and WebKit's processes, which end on the same signal a moment later.
    EXPECT_TRUE(pumpUntil([&] { return helperGone(); })) << "a process of the helper still runs or was not reaped";
}

TEST_F(LikeDialogTest, AHelperThatIgnoresTheRequestToEndHoldsNoFrameAndIsKilledAndReaped) {
    // A stand-in for the helper that ignores SIGTERM and never reads its socket.
    const std::string dir = dk::test::makeTempDir("like-dialog-stuck-helper");
    const std::string stuck = dir + "/dunkora-webview";
    dk::test::writeFile(stuck,
                        "#!/bin/sh\ntrap '' TERM\necho ready > '" + dir + "/tmp' && mv '" + dir + "/tmp' '" + dir +
                            "/ready'\nwhile :; do sleep 1000; done\n");
    ASSERT_EQ(chmod(stuck.c_str(), 0755), 0);
    LikeDialog::setHelperPath(stuck);
    // The reaper's thread is started here once the test has looked: what is checked is where the
    // destructor returns, not a race with the helper's grace.
    std::function<void()> reaper;
    struct Restore {
        pid_t& helper;
        ~Restore() {
            HelperReaper::setThreadStarter(nullptr);
            if (helper > 0 && dk::test::groupRuns(helper)) kill(-helper, SIGKILL);
        }
    } restore{helper_};
    HelperReaper::setThreadStarter([&reaper](std::function<void()> wait) { reaper = std::move(wait); });
    open();
    // Frames pass meanwhile, which also let go of the dialog's autoreleased reference.
    ASSERT_TRUE(pumpUntil([&] { return dk::test::readFile(dir + "/ready") == "ready\n"; }));

    // Should destroying the dialog wait for its helper, only this ends the wait, and the checks
    // below fail.
    dk::test::Gate returned;
    bool killed = false;
    std::thread watchdog([&] {
        if (returned.wait(std::chrono::seconds(60))) return;
        killed = true;
        kill(-helper_, SIGKILL);
    });
    dialog_->removeFromParent();
    dialog_ = nullptr;
    returned.open();
    watchdog.join();
    EXPECT_FALSE(killed) << "destroying the dialog waited for its helper";
    EXPECT_TRUE(dk::test::processRuns(helper_)) << "the helper did not outlive the dialog's destruction";

    // Given its grace, it is killed and reaped.
    ASSERT_TRUE(reaper) << "nothing was left to end the helper";
    std::thread waiting(reaper);
    const bool gone = pumpUntil([&] { return helperGone(); });
    // Else the reaper may wait for it still: this ends that wait.
    if (!gone) kill(-helper_, SIGKILL);
    waiting.join();
    EXPECT_TRUE(gone) << "the helper was not killed and reaped";
}

bool inShape(const dk::test::XWindowPlace& place, int x, int y) {
    for (const auto& box : place.shape) {
        if (x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height) return true;
    }
    return false;
}

TEST_F(LikeDialogTest, TheWebViewSitsInsetOverTheGameWindowAndFollowsItsMovesAndSize) {
    setPage(page("<p>A page</p>"));
    open();
    auto* window = static_cast<SDL_Window*>(view_->getEAGLView());
    // Where the web view's window belongs for the game window's place now: inset 5 % on each side.
    const auto placedOverGame = [&](dk::test::XWindowPlace& place) {
        int wx = 0, wy = 0, ww = 0, wh = 0;
        SDL_GetWindowPosition(window, &wx, &wy);
        SDL_GetWindowSize(window, &ww, &wh);
        // The shape reaches the server after the window's place: both are waited for.
        return dk::test::findViewableWindow("Dunkora", place) && place.x == wx + std::lround(ww * 0.05) &&
            place.y == wy + std::lround(wh * 0.05) && place.width == std::lround(ww * 0.9) &&
            place.height == std::lround(wh * 0.9) && !inShape(place, place.width - 1, place.height - 1);
    };
    dk::test::XWindowPlace place;
    ASSERT_TRUE(pumpUntil([&] { return placedOverGame(place); })) << "at " << place.x << "," << place.y;
    // Rounded corners, and a hole for the quarter of the round close button over the view.
    const int radius = kCloseSide / 2;
    struct Point {
        int x, y;
        bool inView;
        const char* where;
    };
    for (const Point& p : {Point{place.width / 2, place.height / 2, true, "the middle"},
                           Point{place.width - 1, place.height - 1, false, "the bottom right rounded corner"},
                           Point{0, place.height - 1, false, "the bottom left rounded corner"},
                           Point{radius / 2, radius / 2, false, "under the button"},
                           Point{radius - 2, 2, false, "under the button's edge by the top"},
                           Point{2, radius - 2, false, "under the button's edge by the left"},
                           Point{radius - 3, radius - 3, true, "beside the round button, in the square around it"},
                           Point{radius + 1, 2, true, "past the button by the top"},
                           Point{2, radius + 1, true, "past the button by the left"}}) {
        EXPECT_EQ(inShape(place, p.x, p.y), p.inView) << p.where << " (" << p.x << ", " << p.y << ")";
    }

    SDL_SetWindowPosition(window, 23, 41);
    SDL_SetWindowSize(window, 500, 300);
    ASSERT_TRUE(pumpUntil([&] { return placedOverGame(place); })) << "at " << place.x << "," << place.y;
    EXPECT_TRUE(calls_.empty());
}

// One pixel of the screen, as the X server shows it.
unsigned long screenPixel(int x, int y) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return ~0UL;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    XCloseDisplay(display);
    if (image == nullptr) return ~0UL;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// Whether some pixel of the square is white, as the spinner's are.
bool whiteIn(int x, int y, int side) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, side, side, AllPlanes, ZPixmap);
    XCloseDisplay(display);
    if (image == nullptr) return false;
    bool white = false;
    for (int j = 0; j < side && !white; ++j) {
        for (int i = 0; i < side && !white; ++i) white = (XGetPixel(image, i, j) & 0xFFFFFF) == 0xFFFFFF;
    }
    XDestroyImage(image);
    return white;
}

TEST_F(LikeDialogTest, TheViewIsDarkUntilThePageArrivesAndAPageWithoutABackgroundIsWhite) {
    // The helper's window gets a colour of its own through GTK's style sheet for the user: where it
    // shows, WebKit has not painted the view yet.
    constexpr unsigned long kUnpainted = 0xFF00FF;
    const std::string config = dk::test::makeTempDir("like-dialog-gtk-config");
    dk::test::writeFile(config + "/gtk-3.0/gtk.css", "window { background-color: rgb(255, 0, 255); }\n");
    dk::test::ScopedEnv style("XDG_CONFIG_HOME", config);
    setPage(TestHttpServer::response(200, "OK", "<!DOCTYPE html><html><body><p>A page</p></body></html>",
                                     {"Content-Type: text/html; charset=utf-8"}),
            true);
    open();
    // Right of the spinner, below the page's text; and whether GTK has drawn the window, which it
    // shows by the spinner in its middle (before that the screen shows what lay there).
    const auto look = [](unsigned long& pixel, bool& drawn) {
        dk::test::XWindowPlace place;
        if (!dk::test::findViewableWindow("Dunkora", place)) return false;
        drawn = whiteIn(place.x + place.width / 2 - 20, place.y + place.height / 2 - 20, 41);
        pixel = screenPixel(place.x + place.width * 3 / 4, place.y + place.height * 3 / 4);
        return true;
    };
    unsigned long pixel = ~0UL;
    bool drawn = false;
    // However late WebKit first paints the empty view, what it paints is dark: the white spinner
    // shows on it.
    ASSERT_TRUE(pumpUntil([&] { return look(pixel, drawn) && drawn && pixel != kUnpainted; }))
        << "WebKit never painted the view: " << std::hex << pixel;
    EXPECT_EQ(pixel, 0UL) << std::hex << pixel;
    gate_.open();
    ASSERT_TRUE(pumpUntil([&] { return look(pixel, drawn) && pixel == 0xFFFFFF; })) << std::hex << pixel;
    EXPECT_TRUE(calls_.empty());
}

TEST_F(LikeDialogTest, AMissingHelperDismissesWithFalse) {
    LikeDialog::setHelperPath(dk::test::buildDir() + "/no-such-helper");
    auto dialog = dk::RefPtr<LikeDialog>(LikeDialog::create([this](bool liked) { calls_.push_back(liked); }));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->helperProcess(), -1);
    dialog->show("1", "r");
    ASSERT_TRUE(pumpUntil([&] { return dialog->getParent() == nullptr; }));
    EXPECT_EQ(calls_, std::vector<bool>{false});
}

}  // namespace
