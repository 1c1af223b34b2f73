// The match-event web client against a local HTTPS stub whose certificate a test authority signed:
// the events' wire form, what a reply yields, the 5 s answer, and picture downloads.
#include "game/match/support/XJNetworkUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/files/FileUtils.h"
#include "engine/core/files/UserDefault.h"
#include "engine/renderer/images/Image.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/TestPaths.h"

namespace {

using dk::test::Gate;
using dk::test::RecordedRequest;
using dk::test::TestHttpServer;
using dk::test::TestReply;
using Data = XJNetworkUtils::ExpectedTimeData;

// The director's scheduler; updating it is how these tests let work posted to the engine thread
// run and let engine timers advance.
dk::Scheduler* scheduler() { return dk::Director::getInstance()->getScheduler(); }

// Runs what other threads posted to the engine thread, without letting clock time pass.
bool pumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    // The limit is real time on the steady clock, while the scheduler is given zero elapsed time,
    // so pumping alone never brings an engine timer, such as the 5 s answer, closer to firing.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // Returns false instead of looping forever, so callers wrap it in ASSERT_TRUE and an
        // answer that never comes fails the test rather than hanging it.
        if (std::chrono::steady_clock::now() > deadline) return false;
        scheduler()->update(0.0f);
        // A short sleep gives the client's and the stub's threads time to progress between polls.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Only the group, the player count and the bot permission are set; the group is sent with a
// prefix, e.g. "amateur" goes out as "dunkora_amateur".
XJMultiplayerRequest matchRequest(const std::string& group, int maxPlayers, bool allowBot) {
    XJMultiplayerRequest request;
    request.group = group;
    request.maxPlayers = maxPlayers;
    request.allowBot = allowBot;
    return request;
}

std::string json(int code, const std::string& body) {
    // Only code 200 gets the reason phrase "OK"; every other code gets "Status".
    return TestHttpServer::response(code, code == 200 ? "OK" : "Status", body, {"Content-Type: application/json"});
}

// Every answer a start event gave.
struct Answers {
    // Each delivered answer in arrival order, so a test sees both whether the callback ran and how
    // many times.
    std::vector<Data> list;
    // The tests pass this through std::ref, so the client's stored callback appends to this object
    // and not to a copy of it.
    void operator()(const Data& d) { list.push_back(d); }
};

// Checks every member; the trailing ones default to zero, the value a reply that does not carry
// them yields.
void expectData(const Data& d, std::int32_t eta, bool allowBot, std::int32_t maxEta = 0, std::int32_t maxBotEta = 0,
                std::int32_t botEta = 0, std::int32_t minPlayers = 0, std::int32_t maxPlayers = 0) {
    EXPECT_EQ(d.eta, eta);
    EXPECT_EQ(d.allowBot, allowBot);
    EXPECT_EQ(d.maxEta, maxEta);
    EXPECT_EQ(d.maxBotEta, maxBotEta);
    EXPECT_EQ(d.botEta, botEta);
    EXPECT_EQ(d.minPlayers, minPlayers);
    EXPECT_EQ(d.maxPlayers, maxPlayers);
}

// Each test keeps its settings in a folder of its own and talks to its own stub, which trusts only
// the test authority.
class XJNetworkUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops the test before anything else if the test authority's files could not be made.
        ASSERT_TRUE(dk::test::testCertificates().ok()) << dk::test::testCertificates().error;
        // Both singletons are dropped, and UserDefault is made again only after the writable path
        // points at this test's own folder.
        dk::UserDefault::destroyInstance();
        dk::FileUtils::destroyInstance();
        // The folder is named after the test, e.g. "net-RepliesOverTheWire", and the trailing
        // slash is added here.
        dk::FileUtils::getInstance()->setWritablePath(
            dk::test::makeTempDir(std::string("net-") +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "/");
        // The client is given the test authority's certificate file, which is what lets it accept
        // the stub's certificate.
        dk::UserDefault::getInstance()->setStringForKey(XJNetworkUtils::kCertificateAuthorityKey,
                                                        dk::test::testCertificates().caFile);
    }

    void TearDown() override {
        // The stub is stopped before the settings and file singletons are destroyed.
        server.reset();
        dk::UserDefault::destroyInstance();
        dk::FileUtils::destroyInstance();
    }

    // Starts the stub and points the service address setting at it.
    void serve(TestHttpServer::Handler handler) {
        const dk::test::TestCertificates& certs = dk::test::testCertificates();
        // The stub serves HTTPS with the certificate and key the test authority signed.
        server = std::make_unique<TestHttpServer>(std::move(handler), certs.certFile, certs.keyFile);
        ASSERT_TRUE(server->isListening());
        // url("") gives the stub's base address; the client takes the service address from this
        // setting, so it has to be set before any event is sent.
        dk::UserDefault::getInstance()->setStringForKey(XJNetworkUtils::kServiceAddressKey, server->url(""));
    }

    // Only requests to the event path count, so drain probes and picture downloads are left out.
    std::vector<RecordedRequest> events() const {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& r : server->requests()) {
            if (r.target == XJNetworkUtils::kEventPath) out.push_back(r);
        }
        return out;
    }

    // Everything sent before this has been answered and delivered once this returns: the client
    // answers in order.
    void drain() {
        bool done = false;
        // The picture is never looked at: any answer, null or not, shows the queue has passed this
        // point.
        XJNetworkUtils::getInstance()->loadImage(server->url("/drain"), [&](dk::Image*) { done = true; });
        ASSERT_TRUE(pumpUntil([&] { return done; }));
    }

    // Replaced per stub; resetting it stops the stub.
    std::unique_ptr<TestHttpServer> server;
};

TEST_F(XJNetworkUtilsTest, StartEventCarriesItsJsonAndOneHeaderAndReadsTheReply) {
    serve([](const RecordedRequest&) { return TestReply{json(200, "{\"eta\":45}")}; });
    XJNetworkUtils* net = XJNetworkUtils::getInstance();
    // Only the number's range, 1 to 100000000 inclusive, is checked; the number is then reused in
    // the expected id and body.
    const std::uint64_t n = net->getAnonymousNumber();
    EXPECT_GE(n, 1u);
    EXPECT_LE(n, 100000000u);
    // With no sign-in the id is "p" followed by that number, e.g. 42 gives "p42".
    EXPECT_EQ(net->getPlayerId(), "p" + std::to_string(n)) << "nobody is signed in";
    EXPECT_EQ(XJNetworkUtils::getInstance()->getPlayerId(), net->getPlayerId()) << "one number per run";

    Answers answers;
    // The call only sends; the answer needs the engine thread to be pumped.
    net->expectedTimeForMatch(matchRequest("amateur", 2, true), std::ref(answers));
    EXPECT_TRUE(answers.list.empty()) << "returns at once";
    ASSERT_TRUE(pumpUntil([&] { return !answers.list.empty(); }));
    ASSERT_EQ(answers.list.size(), 1u);
    // The reply sets only eta, so allowBot stays the request's true and every other member stays
    // zero.
    expectData(answers.list[0], 45, true);

    const std::vector<RecordedRequest> seen = events();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    // The members come in exactly this order, and the group carries the "dunkora_" prefix.
    EXPECT_EQ(
        seen[0].body,
        "{\"event\":\"start\",\"id\":\"p" + std::to_string(n) + "\",\"group\":\"dunkora_amateur\",\"players\":2}");
    // Exactly one Content-Type header goes out with the event.
    EXPECT_EQ(seen[0].countHeaders("Content-Type"), 1);
    EXPECT_EQ(seen[0].header("Content-type"), "application/json; charset=utf-8");

    // The timer that lost the race does nothing.
    scheduler()->update(6.0f);
    EXPECT_EQ(answers.list.size(), 1u);
}

TEST_F(XJNetworkUtilsTest, RepliesOverTheWire) {
    struct Case {
        int code;
        std::string body;
        bool requestAllows;
        bool expectAllow;
        std::int32_t expectEta;
    };
    // Each case gives status, reply and the request's permission; a 500 or a body that is not JSON
    // leaves eta at -1 and allowBot as the request had it, e.g. the 500 case gives true although
    // its body says false.
    const Case cases[] = {
        {200, "{\"eta\":45,\"allowBot\":1}", true, true, 45},
        {200, "{\"eta\":45,\"allowBot\":false}", true, false, 45},
        {200, "{\"allowBot\":true}", false, true, -1},
        {500, "{\"eta\":45,\"allowBot\":false}", true, true, -1},
        {200, "<html><body>busy</body></html>", false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.body);
        // A fresh stub for each case, so events() starts from zero for it; the old stub is
        // destroyed as it is replaced.
        server = std::make_unique<TestHttpServer>(
            [c](const RecordedRequest&) { return TestReply{json(c.code, c.body)}; },
            dk::test::testCertificates().certFile, dk::test::testCertificates().keyFile);
        ASSERT_TRUE(server->isListening());
        // The new stub listens on its own address, so the setting is updated for every case.
        dk::UserDefault::getInstance()->setStringForKey(XJNetworkUtils::kServiceAddressKey, server->url(""));
        Answers answers;
        XJNetworkUtils::getInstance()->expectedTimeForMatch(matchRequest("pro", 2, c.requestAllows), std::ref(answers));
        ASSERT_TRUE(pumpUntil([&] { return !answers.list.empty(); }));
        ASSERT_EQ(answers.list.size(), 1u);
        expectData(answers.list[0], c.expectEta, c.expectAllow);
        // Exactly one event reached this case's stub.
        ASSERT_EQ(events().size(), 1u);
    }
}

TEST(XJNetworkUtilsReply, WhatAReplyYields) {
    // Forty nested arrays inside the object, far past the four levels of the "nested within the
    // limit" case, which is still read.
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    // The padding alone is kMaxReplyBytes, so the whole body is larger than the cap and is refused
    // although it is well formed.
    const std::string big = "{\"eta\":45,\"pad\":\"" + std::string(XJNetworkUtils::kMaxReplyBytes, 'x') + "\"}";
    struct Case {
        const char* name;
        bool succeeded;
        std::int64_t code;
        std::string body;
        bool requestAllows;
        Data expected;
    };
    // Members not given default to zero, as in expectData.
    auto data = [](std::int32_t eta, bool allow, std::int32_t maxEta = 0, std::int32_t maxBotEta = 0,
                   std::int32_t botEta = 0, std::int32_t minPlayers = 0, std::int32_t maxPlayers = 0) {
        return Data{eta, allow, maxEta, maxBotEta, botEta, minPlayers, maxPlayers};
    };
    // Read from the cases: any 2xx status counts, 3xx and 5xx do not; the body must be one JSON
    // object, whitespace around it allowed; allowBot is taken only as a JSON boolean, otherwise
    // the request's value stays; numbers are taken only as 32-bit integers, negatives included;
    // whenever eta is not taken it is -1, e.g. a 302 reply holding eta 45 still gives -1.
    const Case cases[] = {
        {"every member", true, 200,
         "{\"eta\":30,\"allowBot\":true,\"maxEta\":90,\"maxBotEta\":60,\"botEta\":20,\"minPlayers\":2,"
         "\"maxPlayers\":4}",
         false, data(30, true, 90, 60, 20, 2, 4)},
        {"eta only", true, 200, "{\"eta\":45}", false, data(45, false)},
        {"negative eta", true, 200, " {\"eta\":-3} \n", true, data(-3, true)},
        {"other 2xx", true, 201, "{\"eta\":7}", true, data(7, true)},
        {"allowBot as a number", true, 200, "{\"allowBot\":1}", true, data(-1, true)},
        {"allowBot as text", true, 200, "{\"allowBot\":\"false\"}", true, data(-1, true)},
        {"not 32-bit integers", true, 200, "{\"eta\":4.5,\"maxEta\":3000000000,\"botEta\":\"7\",\"minPlayers\":null}",
         false, data(-1, false)},
        {"an array", true, 200, "[{\"eta\":45}]", false, data(-1, false)},
        {"trailing text", true, 200, "{\"eta\":45}x", false, data(-1, false)},
        {"cut short", true, 200, "{\"eta\":45", false, data(-1, false)},
        {"empty", true, 200, "", true, data(-1, true)},
        {"error status", true, 500, "{\"eta\":45}", false, data(-1, false)},
        {"redirect status", true, 302, "{\"eta\":45}", false, data(-1, false)},
        {"failed exchange", false, -1, "{\"eta\":45}", true, data(-1, true)},
        {"nested within the limit", true, 200, "{\"eta\":45,\"extra\":{\"a\":[1,[2]]}}", false, data(45, false)},
        {"nested too deep", true, 200, "{\"eta\":45,\"extra\":" + deep + "}", false, data(-1, false)},
        {"larger than the cap", true, 200, big, false, data(-1, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The body is handed over as raw bytes, the form a response buffer holds.
        const std::vector<char> body(c.body.begin(), c.body.end());
        // Static: no client, stub or network is involved.
        const Data d = XJNetworkUtils::readExpectedTime(c.succeeded, c.code, body, c.requestAllows);
        expectData(d, c.expected.eta, c.expected.allowBot, c.expected.maxEta, c.expected.maxBotEta, c.expected.botEta,
                   c.expected.minPlayers, c.expected.maxPlayers);
    }
}

TEST_F(XJNetworkUtilsTest, LateReplyIsIgnoredAfterTheTimerGaveTheDefaults) {
    // Shared with the stub's handler, which runs on the stub's own thread.
    auto gate = std::make_shared<Gate>();
    serve([gate](const RecordedRequest& r) {
        // Only the event is held, for up to 30 s; the later drain probe is answered at once.
        if (r.target == XJNetworkUtils::kEventPath) gate->wait(std::chrono::seconds(30));
        return TestReply{json(200, "{\"eta\":45,\"allowBot\":false}")};
    });
    Answers answers;
    XJNetworkUtils::getInstance()->expectedTimeForMatch(matchRequest("amateur", 2, true), std::ref(answers));
    // The event is known to be at the stub before scheduler time is moved.
    ASSERT_TRUE(pumpUntil([&] { return events().size() == 1; }));
    // 4.9 s of scheduler time is just short of the 5 s deadline.
    scheduler()->update(4.9f);
    EXPECT_TRUE(answers.list.empty()) << "nothing before 5 s";
    // Another 0.2 s makes 5.1 s, past the deadline: the defaults arrive, eta -1 and the request's
    // allowBot.
    scheduler()->update(0.2f);
    ASSERT_EQ(answers.list.size(), 1u);
    expectData(answers.list[0], -1, true);

    // Opening the gate lets the held reply out; drain waits until it has been delivered.
    gate->open();
    drain();
    EXPECT_EQ(answers.list.size(), 1u) << "the reply that came after 6 s is ignored";
}

TEST_F(XJNetworkUtilsTest, TwoStartEventsInOneGroupAreEachAnsweredOnce) {
    auto gate = std::make_shared<Gate>();
    // Counted atomically because the stub's handler may run on more than one thread.
    auto count = std::make_shared<std::atomic<int>>(0);
    serve([gate, count](const RecordedRequest& r) {
        // Only the second event is held; each reply's eta is ten times the count, so the first
        // reply says 10.
        if (r.target == XJNetworkUtils::kEventPath && ++*count == 2) gate->wait(std::chrono::seconds(30));
        return TestReply{json(200, "{\"eta\":" + std::to_string(10 * count->load()) + "}")};
    });
    Answers first;
    Answers second;
    XJNetworkUtils::getInstance()->expectedTimeForMatch(matchRequest("amateur", 2, false), std::ref(first));
    XJNetworkUtils::getInstance()->expectedTimeForMatch(matchRequest("amateur", 2, true), std::ref(second));
    // Waiting for both at the stub shows the second was sent while the first was being answered.
    ASSERT_TRUE(pumpUntil([&] { return !first.list.empty() && events().size() == 2; }));
    expectData(first.list[0], 10, false);
    EXPECT_TRUE(second.list.empty());

    // The second event's reply is held back: its own timer answers it.
    scheduler()->update(5.1f);
    ASSERT_EQ(second.list.size(), 1u);
    expectData(second.list[0], -1, true);
    EXPECT_EQ(first.list.size(), 1u);

    gate->open();
    drain();
    // After the late reply and more scheduler time, neither the first's timer nor the second's
    // reply adds an answer.
    scheduler()->update(6.0f);
    EXPECT_EQ(first.list.size(), 1u);
    EXPECT_EQ(second.list.size(), 1u);
}

TEST_F(XJNetworkUtilsTest, WithoutAnHttpsAddressTheDefaultsComeAtOnce) {
    // A plain-http stub: an address of that scheme is not used either.
    TestHttpServer plain([](const RecordedRequest&) { return TestReply{json(200, "{\"eta\":45}")}; });
    ASSERT_TRUE(plain.isListening());
    // Three addresses that are not used: empty, the plain stub's own http address, and a scheme
    // with no host.
    for (const std::string& address : {std::string(), plain.url(""), std::string("https://")}) {
        SCOPED_TRACE(address);
        dk::UserDefault::getInstance()->setStringForKey(XJNetworkUtils::kServiceAddressKey, address);
        Answers answers;
        XJNetworkUtils::getInstance()->expectedTimeForMatch(matchRequest("amateur", 2, true), std::ref(answers));
        ASSERT_TRUE(pumpUntil([&] { return !answers.list.empty(); }));
        ASSERT_EQ(answers.list.size(), 1u);
        // The defaults come at once: eta -1 and the request's allowBot.
        expectData(answers.list[0], -1, true);
        // An end event to the same address is not sent either, as the request count below shows.
        XJNetworkUtils::getInstance()->endMatch(matchRequest("amateur", 2, true), XJNetworkUtils::REASON_PLAY);
    }
    bool drained = false;
    // A picture download over plain http is still made, so the drain probe is the one request this
    // stub sees.
    XJNetworkUtils::getInstance()->loadImage(plain.url("/drain"), [&](dk::Image*) { drained = true; });
    ASSERT_TRUE(pumpUntil([&] { return drained; }));
    ASSERT_EQ(plain.requests().size(), 1u) << "no event reached the plain server";
    EXPECT_EQ(plain.requests()[0].target, "/drain");
}

TEST_F(XJNetworkUtilsTest, EndEventsNameTheirCause) {
    // Every reply is an error; the end events are all sent and compared regardless.
    serve([](const RecordedRequest&) { return TestReply{json(500, "not read")}; });
    // Reason codes paired with the cause each sends: 1 is play, 2 is bot, and 0, 3 and -1 all send
    // exit.
    const std::pair<int, const char*> reasons[] = {{1, "play"}, {2, "bot"}, {0, "exit"}, {3, "exit"}, {-1, "exit"}};
    for (const auto& [reason, cause] : reasons) {
        // The cast lets codes that name no reason, such as 3 and -1, reach the client.
        XJNetworkUtils::getInstance()->endMatch(matchRequest("street", 4, true),
                                                static_cast<XJNetworkUtils::Reason>(reason));
    }
    // endMatch takes no callback, so the drain probe is what shows every event has gone out.
    drain();
    const std::vector<RecordedRequest> seen = events();
    ASSERT_EQ(seen.size(), std::size(reasons));
    const std::string id = XJNetworkUtils::getInstance()->getPlayerId();
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // In the order sent; an end body carries the cause where a start body carries the player
        // count.
        EXPECT_EQ(seen[i].body,
                  std::string("{\"event\":\"end\",\"id\":\"") + id + "\",\"group\":\"dunkora_street\",\"cause\":\"" +
                      reasons[i].second + "\"}");
        EXPECT_EQ(seen[i].header("Content-type"), "application/json; charset=utf-8");
    }
}

TEST_F(XJNetworkUtilsTest, GroupNamesAreEscapedInTheJson) {
    // The group a"b\c followed by a newline has to come out as JSON escapes: quote as \",
    // backslash as \\, newline as \n.
    const std::string body = XJNetworkUtils::getInstance()->startEventBody(matchRequest("a\"b\\c\n", 3, false));
    EXPECT_NE(body.find("\"group\":\"dunkora_a\\\"b\\\\c\\n\",\"players\":3}"), std::string::npos) << body;
}

TEST_F(XJNetworkUtilsTest, ImagesDecodeOnlyFromPngJpegAndWebp) {
    dk::test::PngSpec spec;
    spec.width = 3;
    spec.height = 2;
    // 3 x 2 pixels at 4 bytes each, all 0x80.
    spec.pixels.assign(3 * 2 * 4, 0x80);
    const dk::test::Bytes png = dk::test::makePng(spec);
    const dk::test::Bytes jpeg = dk::test::makeJpeg(4, 4, true, dk::test::Bytes(16, 0x40));
    const dk::test::Bytes webp = dk::test::makeWebp(5, 3, false, dk::test::Bytes(5 * 3 * 3, 0x20));
    // A gzipped PNG: valid bytes of a picture inside, yet the client has to answer null for it.
    const dk::test::Bytes gz = dk::test::gzipped(png);
    // A few dozen bytes each, declaring a gigabyte of pixels.
    const dk::test::Bytes jpegBomb = dk::test::progressiveJpegHeader(16384, 16384);
    const dk::test::Bytes webpBomb = dk::test::oneColourLosslessWebp(16384, 16384);
    auto text = [](const dk::test::Bytes& b) { return std::string(b.begin(), b.end()); };
    // Unknown paths get an HTML page with a text/html header, the "/page.html" case.
    serve([&](const RecordedRequest& r) {
        if (r.target == "/a.png") return TestReply{TestHttpServer::response(200, "OK", text(png))};
        if (r.target == "/a.jpg") return TestReply{TestHttpServer::response(200, "OK", text(jpeg))};
        if (r.target == "/a.webp") return TestReply{TestHttpServer::response(200, "OK", text(webp))};
        if (r.target == "/a.gz") return TestReply{TestHttpServer::response(200, "OK", text(gz))};
        if (r.target == "/bomb.jpg") return TestReply{TestHttpServer::response(200, "OK", text(jpegBomb))};
        if (r.target == "/bomb.webp") return TestReply{TestHttpServer::response(200, "OK", text(webpBomb))};
        if (r.target == "/missing.png") return TestReply{TestHttpServer::response(404, "Not Found", "")};
        if (r.target == "/bad.png") {
            // Only the first 40 bytes of the PNG: a picture cut short.
            return TestReply{TestHttpServer::response(200, "OK", text(png).substr(0, 40))};
        }
        return TestReply{TestHttpServer::response(200, "OK", "<!DOCTYPE html><html><body>hello</body></html>",
                                                  {"Content-Type: text/html"})};
    });
    struct Case {
        std::string path;
        int width;  // 0: null expected
        int height;
    };
    // Only the three real pictures decode, each at its own size; every other body gives null.
    const Case cases[] = {{"/a.png", 3, 2},     {"/a.jpg", 4, 4},    {"/a.webp", 5, 3},
                          {"/page.html", 0, 0}, {"/a.gz", 0, 0},     {"/missing.png", 0, 0},
                          {"/bad.png", 0, 0},   {"/bomb.jpg", 0, 0}, {"/bomb.webp", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        bool called = false;
        int width = -1;
        int height = -1;
        XJNetworkUtils::getInstance()->loadImage(server->url(c.path), [&](dk::Image* image) {
            // Fails if the same download answers twice.
            EXPECT_FALSE(called) << "called once";
            called = true;
            // A null image is recorded as 0 x 0.
            width = image != nullptr ? image->getWidth() : 0;
            height = image != nullptr ? image->getHeight() : 0;
        });
        ASSERT_TRUE(pumpUntil([&] { return called; }));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    bool called = false;
    // Nothing listens on this port: a failed connection also answers, with null.
    XJNetworkUtils::getInstance()->loadImage(
        "https://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()) + "/x.png", [&](dk::Image* image) {
            called = true;
            EXPECT_EQ(image, nullptr);
        });
    ASSERT_TRUE(pumpUntil([&] { return called; }));
}

}  // namespace
