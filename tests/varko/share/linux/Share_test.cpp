// Sharing on the desktop, end to end: the text lands on the X clipboard (under a private Xvfb when
// the test has no display), the picture is read on the background queue and written as share.png in
// the writable folder, and every source the game must not read leaves the text to be shared alone.
#include "varko/share/Share.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "tests/support/FileUtilsFixture.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/ScopedShareNotice.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XvfbDisplay.h"
#include "varko/share/SharePicture.h"
#include "varko/share/linux/SharePictureLoader.h"
#include "varko/share/linux/ShareSheetLinux.h"

namespace {

using dk::test::Bytes;
using dk::test::RecordedRequest;
using dk::test::TestHttpServer;
using dk::test::TestReply;

// Copies the bytes unchanged, zeros included, into a std::string, since writeFile and the test
// server take the PNG data as text.
std::string asText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Builds a square PNG of side by side pixels, each the same opaque red; the tests tell pictures
// apart by width and check that the first decoded byte is 220.
Bytes redSquare(int side) {
    dk::test::PngSpec spec;
    spec.width = side;
    spec.height = side;
    // Four RGBA bytes per pixel, so a side of 8 gives 8 * 8 * 4 = 256 bytes of pixel data.
    for (int i = 0; i < side * side; ++i) spec.pixels.insert(spec.pixels.end(), {220, 20, 20, 255});
    return dk::test::makePng(spec);
}

// Holds the two arguments of one share callback, so a test can check them after the queue has run.
struct Outcome {
    varko::Share::Result result;
    varko::Share::Error error;
};

class ShareTest : public dk::test::FileUtilsFixture {
protected:
    // One Xvfb display serves the whole suite; SetUp only checks that it came up.
    static void SetUpTestSuite() { display_ = std::make_unique<dk::test::XvfbDisplay>(); }
    static void TearDownTestSuite() { display_.reset(); }

    void SetUp() override {
        FileUtilsFixture::SetUp();
        // Without a display the clipboard cannot work, so each test stops here and reports the
        // display's own error.
        ASSERT_TRUE(display_->ok()) << display_->error();
        // A fresh temporary folder per test keeps a share.png from an earlier test from being
        // mistaken for this one's; the trailing slash matters because picturePath joins the file
        // name without a separator.
        writable = makeWritable();
        fu->setWritablePath(writable);
        fu->setSearchPaths({root + "/res"});
        // Both pictures lie under the search path, so "www/promo.png" and "pictures/badge.png"
        // resolve against root/res; their sides, 8 and 4, show which one was written.
        dk::test::writeFile(at("res/www/promo.png"), asText(redSquare(8)));
        dk::test::writeFile(at("res/pictures/badge.png"), asText(redSquare(4)));
        // HTTPS fetches then trust the test certificate authority; TearDown sets the name back to
        // empty so the shared client does not carry it into other tests.
        dk::network::HttpClient::getInstance()->setCertificateFileName(dk::test::testCertificates().caFile);
    }
    void TearDown() override {
        dk::network::HttpClient::getInstance()->setCertificateFileName("");
        FileUtilsFixture::TearDown();
    }

    std::string makeWritable() { return dk::test::makeTempDir("share-writable") + "/"; }

    // Shares and runs the main queue until the callback has come.
    Outcome share(const std::string& text, const std::string& image) {
        // A marker: if the share writes nothing to the clipboard, clipboard() still returns this
        // text and the test notices.
        SDL_SetClipboardText("(nothing yet)");
        std::optional<Outcome> outcome;
        int calls = 0;
        varko::Share::share({text, image, "https://store.example/dunkora"},
                            [&](const varko::Share::Result& result, const varko::Share::Error& error) {
                                ++calls;
                                outcome = Outcome{result, error};
                            });
        // The callback must come later through the main queue; had it run inside share, outcome
        // would already be set here.
        EXPECT_FALSE(outcome) << "the callback ran inside the call";
        // Pumps the scheduler in 10 ms engine steps with short real sleeps, so a background
        // picture read can finish and post its result back; 60 seconds bounds a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!outcome && std::chrono::steady_clock::now() < deadline) {
            dk::Director::getInstance()->getScheduler()->update(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Five more updates after the callback give a stray second callback a chance to show up in
        // calls, which must stay at 1.
        for (int i = 0; i < 5; ++i) dk::Director::getInstance()->getScheduler()->update(0.01f);
        EXPECT_EQ(calls, 1);
        // On a timeout a default Outcome comes back, and the failed count above already marks the
        // test.
        return outcome.value_or(Outcome{});
    }

    std::string clipboard() {
        // SDL_GetClipboardText returns a buffer the caller must release with SDL_free, so the text
        // is copied first; a null result becomes an empty string.
        char* text = SDL_GetClipboardText();
        std::string copy = text != nullptr ? text : "";
        SDL_free(text);
        return copy;
    }

    // kPictureFile is appended straight to writable, which already ends with a slash.
    std::string picturePath() const { return writable + varko::ShareSheetLinux::kPictureFile; }

    // The written picture, decoded; null when there is none.
    std::shared_ptr<varko::SharePicture> writtenPicture() const {
        const std::string bytes = dk::test::readFile(picturePath());
        // Decoding, not just checking that the file exists, proves the bytes are a whole picture;
        // the cast only gives the decoder the unsigned byte type it takes.
        return varko::SharePicture::decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    }

    // This test's writable folder with its trailing slash; one case further down points fu
    // elsewhere and restores it from here.
    std::string writable;
    static std::unique_ptr<dk::test::XvfbDisplay> display_;
};

// Static member, set in SetUpTestSuite and reset in TearDownTestSuite.
std::unique_ptr<dk::test::XvfbDisplay> ShareTest::display_;

// With an empty picture source the share goes to the clipboard alone: activityType is "clipboard"
// and no share.png is written.
TEST_F(ShareTest, TheTextLandsOnTheClipboardAndTheCallbackReportsIt) {
    const Outcome outcome = share("I scored 12345 points in Dunkora! Can you beat that?", "");
    EXPECT_TRUE(outcome.result.completed);
    EXPECT_EQ(outcome.result.activityType, "clipboard");
    EXPECT_FALSE(outcome.error.isError()) << outcome.error.message;
    EXPECT_EQ(clipboard(), "I scored 12345 points in Dunkora! Can you beat that?");
    EXPECT_FALSE(fu->isFileExist(picturePath()));
}

TEST_F(ShareTest, AResourcePictureIsWrittenAsShareDotPng) {
    // The file is removed before each source, so each pass checks its own write and not the one
    // left by the pass before.
    for (const std::string source : {"www/promo.png", "pictures/badge.png"}) {
        fu->removeFile(picturePath());
        const Outcome outcome = share("with a picture", source);
        EXPECT_TRUE(outcome.result.completed) << source;
        EXPECT_EQ(clipboard(), "with a picture");
        auto picture = writtenPicture();
        ASSERT_TRUE(picture) << source;
        // Width 8 means promo.png and 4 means badge.png, the sides written in SetUp.
        EXPECT_EQ(picture->width, source == "www/promo.png" ? 8 : 4);
        EXPECT_EQ(picture->rgba[0], 220);
    }
}

TEST_F(ShareTest, FilesInsideTheGamesFoldersAreReadAndOthersRefused) {
    dk::test::writeFile(writable + "mine.png", asText(redSquare(6)));
    const std::string outside = dk::test::makeTempDir("share-outside") + "/private.png";
    dk::test::writeFile(outside, asText(redSquare(5)));
    // A link inside the writable folder that leads outside it.
    const std::string link = writable + "link.png";
    // symlink returns 0 on success; the link's own path lies inside writable but it resolves
    // outside, so a check on the spelled path alone would let it through.
    ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);

    // This accepted share leaves share.png behind, which each refused share in the loop below must
    // remove.
    const Outcome inside = share("inside", "file://" + writable + "mine.png");
    EXPECT_TRUE(inside.result.completed);
    ASSERT_TRUE(writtenPicture());
    EXPECT_EQ(writtenPicture()->width, 6);

    for (const std::string& source : {"file://" + outside, outside, "file://" + link, link}) {
        const Outcome refused = share("text alone", source);
        // A refused picture still completes the share: the text goes out alone.
        EXPECT_TRUE(refused.result.completed) << source;
        EXPECT_EQ(clipboard(), "text alone") << source;
        // The file of the earlier share is gone: nothing shows a picture the text does not go with.
        EXPECT_FALSE(fu->isFileExist(picturePath())) << source;
    }
}

// A TLS test server answering every request with a 3-pixel PNG; a width of 3 proves the written
// file came from it.
TEST_F(ShareTest, AnHttpsPictureIsFetchedAndWritten) {
    const auto& certs = dk::test::testCertificates();
    ASSERT_TRUE(certs.ok()) << certs.error;
    const std::string body = asText(redSquare(3));
    TestHttpServer server([&](const RecordedRequest&) { return TestReply{TestHttpServer::response(200, "OK", body)}; },
                          certs.certFile, certs.keyFile);
    ASSERT_TRUE(server.isListening());
    const Outcome outcome = share("from the web", server.url("/promo.png"));
    EXPECT_TRUE(outcome.result.completed);
    // Exactly one request reached the server, and it was a GET.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    auto picture = writtenPicture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 3);
}

// Each source is refused before anything is read: plain http, a data URI, an asset library
// address, and a relative path that climbs out of the resources with "..".
TEST_F(ShareTest, PlainHttpDataAndLibraryAddressesAreRefusedUnread) {
    // No certificate files are given, so this server speaks plain HTTP.
    TestHttpServer server([](const RecordedRequest&) { return TestReply{TestHttpServer::response(200, "OK", "")}; });
    ASSERT_TRUE(server.isListening());
    const std::string sources[] = {server.url("/promo.png"),
                                   "data:image/png;base64,iVBORw0KGgo=", "assets-library://asset/asset.PNG?id=1",
                                   "www/../../../etc/passwd"};
    for (const std::string& source : sources) {
        const Outcome outcome = share("text alone", source);
        EXPECT_TRUE(outcome.result.completed) << source;
        EXPECT_EQ(clipboard(), "text alone") << source;
        EXPECT_FALSE(fu->isFileExist(picturePath())) << source;
    }
    // No connection at all shows the plain-http address was turned down before any network access.
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(ShareTest, AnOversizedOrFailedHttpsAnswerLeavesTheTextAlone) {
    const auto& certs = dk::test::testCertificates();
    ASSERT_TRUE(certs.ok()) << certs.error;
    // Appended to a valid PNG, kMaxBytes + 1 bytes push the body past the limit, so it must be
    // refused by size even though it starts with a readable picture.
    const std::string huge(varko::SharePictureLoader::kMaxBytes + 1, 'x');
    const std::string png = asText(redSquare(3));
    TestHttpServer server(
        [&](const RecordedRequest& request) {
            // Three failures: a body over the limit, an error status, and a 200 whose body is not
            // a picture.
            if (request.target == "/huge.png") return TestReply{TestHttpServer::response(200, "OK", png + huge)};
            // A valid PNG under a 404 must still be refused: the status decides, not the content.
            if (request.target == "/gone.png") return TestReply{TestHttpServer::response(404, "Not Found", png)};
            return TestReply{TestHttpServer::response(200, "OK", "<html>not a picture</html>")};
        },
        certs.certFile, certs.keyFile);
    ASSERT_TRUE(server.isListening());
    for (const std::string path : {"/huge.png", "/gone.png", "/page.html"}) {
        const Outcome outcome = share("text alone", server.url(path));
        EXPECT_TRUE(outcome.result.completed) << path;
        EXPECT_EQ(clipboard(), "text alone") << path;
        EXPECT_FALSE(fu->isFileExist(picturePath())) << path;
    }
}

// With video shut down the clipboard cannot be written; present is called directly and answers
// synchronously, with no queue pumped.
TEST_F(ShareTest, WithoutTheWindowTheShareFailsAndSaysSo) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::optional<Outcome> outcome;
    varko::ShareSheetLinux::present("no window", nullptr,
                                    [&](const varko::Share::Result& r, const varko::Share::Error& e) {
                                        outcome = Outcome{r, e};
                                    });
    // The video comes back for the fixture's tear-down; a busy X server can refuse a first try.
    bool restored = false;
    // Up to 50 tries, 20 ms apart.
    for (int i = 0; i < 50 && !restored; ++i) {
        restored = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!restored) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(restored) << SDL_GetError();
    // Checked only after video is back, because a failing ASSERT returns at once and would
    // otherwise leave video shut for TearDown.
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->result.completed);
    EXPECT_TRUE(outcome->result.activityType.empty());
    // The failure is reported as not completed, with no activity and the code kClipboardFailed.
    EXPECT_EQ(outcome->error.code, varko::ShareSheetLinux::kClipboardFailed);
}

TEST_F(ShareTest, TheNoticeIsToldWhereEachSuccessfulShareWentBeforeTheCallback) {
    // Both outlive the notices that write into them: the guard below goes first.
    std::vector<std::string> told;
    std::vector<std::string> order;
    // The scoped notice installs the function for its lifetime; told is declared before it so that
    // it is destroyed after it.
    const dk::test::ScopedShareNotice notice([&told](const std::string& pictureFile) { told.push_back(pictureFile); });
    share("text alone", "");
    share("with a picture", "www/promo.png");
    // A picture that cannot be read leaves the text alone, and the notice says so.
    share("unreadable picture", "www/missing.png");
    // One notice per successful share, in order: empty for text alone, the bare file name
    // "share.png" for the written picture, and empty for the missing resource.
    ASSERT_EQ(told, (std::vector<std::string>{"", "share.png", ""}));

    // A share that fails tells the callback, not the notice.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Replaces the function installed above with one that records into order, while the scoped
    // guard still owns the installation.
    dk::test::ScopedShareNotice::set([&order](const std::string&) { order.push_back("notice"); });
    // The outcome is known as present returns, which is why order can be checked right after video
    // comes back without pumping the scheduler.
    varko::ShareSheetLinux::present("no window", nullptr, [&](const varko::Share::Result&, const varko::Share::Error&) {
        order.push_back("callback");
    });
    bool restored = false;
    for (int i = 0; i < 50 && !restored; ++i) {
        restored = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!restored) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(restored) << SDL_GetError();
    // Only the callback ran: a failed share gives no notice.
    EXPECT_EQ(order, std::vector<std::string>{"callback"});
    // With the window, the notice comes first.
    order.clear();
    varko::ShareSheetLinux::present("window", nullptr, [&](const varko::Share::Result&, const varko::Share::Error&) {
        order.push_back("callback");
    });
    // Both came inside the call to present, the notice first.
    EXPECT_EQ(order, (std::vector<std::string>{"notice", "callback"}));
}

TEST_F(ShareTest, TheNoticeNamesThePictureOnlyWhenItWasWritten) {
    std::vector<std::string> told;
    const dk::test::ScopedShareNotice notice([&told](const std::string& pictureFile) { told.push_back(pictureFile); });
    // Each case makes writing share.png fail in its own way, then undoes it so the follow-up share
    // can succeed.
    struct Case {
        const char* what;
        std::function<bool()> block;  // makes writing share.png fail
        std::function<void()> unblock;
    };
    // A folder path under a new temporary folder whose "gone" subfolder is never created.
    const std::string missing = dk::test::makeTempDir("share-missing") + "/gone/";
    const Case cases[] = {
        {"a folder in the way", [this] { return fu->createDirectory(picturePath()); },
         [this] { fu->removeDirectory(picturePath()); }},
        {"no settings folder",
         [this, missing] {
             // picturePath() still builds from the fixture's writable member, which is why unblock
             // can set fu back to it.
             fu->setWritablePath(missing);
             return true;
         },
         [this] { fu->setWritablePath(writable); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        told.clear();
        // If blocking failed, the case would test nothing, so it stops here.
        ASSERT_TRUE(c.block());
        ::testing::internal::CaptureStdout();
        // Standard output is captured around this share alone so its log line can be searched.
        const Outcome failed = share("picture not written", "www/promo.png");
        const std::string log = ::testing::internal::GetCapturedStdout();
        // Undone straight away so the second share below can write the picture.
        c.unblock();
        // The text went out: the line says so, and names no file that is not there.
        EXPECT_EQ(clipboard(), "picture not written");
        // The notice gets an empty name because no file was written, though the text did reach the
        // clipboard.
        EXPECT_EQ(told, std::vector<std::string>{""});
        // The text went out, yet the share reports failure with kPictureNotWritten.
        EXPECT_FALSE(failed.result.completed);
        EXPECT_EQ(failed.error.code, varko::ShareSheetLinux::kPictureNotWritten);
        EXPECT_NE(log.find("share: the picture could not be written"), std::string::npos) << log;

        // Once unblocked, a second share writes the picture and the notice names share.png,
        // showing the case left nothing in the way.
        share("picture written", "www/promo.png");
        EXPECT_EQ(told, (std::vector<std::string>{"", "share.png"}));
        EXPECT_TRUE(writtenPicture());
    }
}

}  // namespace
