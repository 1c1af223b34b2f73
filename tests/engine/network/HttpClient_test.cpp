// The HTTP client against a raw-socket server on 127.0.0.1: order and thread of the answers, what
// goes over the wire, what comes back, and the limits that end a transfer.
#include "engine/network/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/RefPtr.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/TestPaths.h"

namespace dk::network {
namespace {

using test::RecordedRequest;
using test::TestHttpServer;
using test::TestReply;

// What a callback saw, copied out of the response.
struct Answer {
    // Set first in the callback; the waits below poll this flag to know the answer has come.
    bool arrived = false;
    bool succeeded = false;
    std::int64_t code = 0;
    std::string body;
    std::string header;
    std::string error;
    std::string tag;
    // The id of the thread that ran the callback, compared with the test thread's id to show where
    // answers are delivered.
    std::thread::id thread;
};

// The engine thread's loop, reduced to running what other threads posted; no clock time passes.
bool pumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    // Wall-clock deadline so a transfer that never answers fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Answers are delivered through the scheduler on this thread, so a callback can only fire
        // inside this call.
        Director::getInstance()->getScheduler()->update(0.0f);
        // A short sleep keeps the loop from spinning while the worker thread does the transfer.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Builds a request whose callback copies every response field into answer so the test can check
// them after the callback returns; when order is given, each answer also appends its tag,
// recording the sequence of delivery.
HttpRequest* makeRequest(HttpRequest::Type type, const std::string& url, Answer* answer,
                         std::vector<std::string>* order = nullptr) {
    HttpRequest* request = HttpRequest::create();
    request->setRequestType(type);
    request->setUrl(url);
    request->setResponseCallback([answer, order](HttpClient*, HttpResponse* response) {
        answer->arrived = true;
        answer->succeeded = response->isSucceed();
        answer->code = response->getResponseCode();
        // Body and header come back as byte buffers and are copied into strings for easy
        // comparison.
        answer->body.assign(response->getResponseData().begin(), response->getResponseData().end());
        answer->header.assign(response->getResponseHeader().begin(), response->getResponseHeader().end());
        answer->error = response->getErrorBuffer();
        // The tag is read from the request reached through the response, so this also checks that
        // the response carries its request.
        answer->tag = response->getHttpRequest()->getTag();
        answer->thread = std::this_thread::get_id();
        if (order != nullptr) order->push_back(answer->tag);
    });
    return request;
}

// Sends one request and waits for its answer.
Answer exchange(HttpRequest::Type type, const std::string& url, const std::vector<std::string>& headers = {},
                const std::string& data = {}) {
    // The callback writes through a pointer to this local, so it has to stay alive until the wait
    // below has seen the answer arrive.
    Answer answer;
    HttpRequest* request = makeRequest(type, url, &answer);
    request->setHeaders(headers);
    // An empty string passes a size of 0, which means no request data.
    request->setRequestData(data.data(), data.size());
    HttpClient::getInstance()->send(request);
    // EXPECT rather than ASSERT because this helper returns a value; on a timeout the failure
    // names the url.
    EXPECT_TRUE(pumpUntil([&] { return answer.arrived; })) << url;
    return answer;
}

// The client is one per process: every test leaves its settings as it found them.
class HttpClientTest : public ::testing::Test {
protected:
    // The client is a process-wide singleton, so every setting a test may change is put back here:
    // 60 s read timeout, 30 s connect timeout, and no cookie or certificate file.
    void TearDown() override {
        HttpClient* client = HttpClient::getInstance();
        client->setReadTimeout(60);
        client->setConnectTimeout(30);
        client->setCookieFileName("");
        client->setCertificateFileName("");
    }
};

TEST_F(HttpClientTest, RequestsRunInOrderAndAnswerOnTheEngineThreadInTheSameOrder) {
    TestHttpServer server([](const RecordedRequest& r) {
        // The body echoes the target, so each answer can be matched to the request it belongs to.
        return TestReply{TestHttpServer::response(200, "OK", "reply to " + r.target)};
    });
    ASSERT_TRUE(server.isListening());
    std::vector<std::string> order;
    Answer answers[3];
    const char* tags[3] = {"first", "second", "third"};
    // All three requests are queued before any pumping, so the client holds several at once.
    for (int i = 0; i < 3; ++i) {
        HttpRequest* request =
            makeRequest(HttpRequest::Type::GET, server.url(std::string("/") + tags[i]), &answers[i], &order);
        request->setTag(tags[i]);
        HttpClient::getInstance()->send(request);
    }
    // Nothing has been pumped yet and callbacks only fire from the scheduler, so no answer can
    // have arrived.
    EXPECT_FALSE(answers[0].arrived) << "send returns before anything is delivered";
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 3; }));

    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
    // The server records requests in the order it received them, so the matching targets show the
    // client sent them in the order they were queued.
    const std::vector<RecordedRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].target, std::string("/") + tags[i]);
        // Each callback ran on the test thread, which is the thread pumping the scheduler.
        EXPECT_EQ(answers[i].thread, std::this_thread::get_id());
        EXPECT_EQ(answers[i].body, std::string("reply to /") + tags[i]);
    }
}

TEST_F(HttpClientTest, ErrorStatusIsAnAnswerAndAnUnreachableHostIsAFailure) {
    TestHttpServer server(
        [](const RecordedRequest&) { return TestReply{TestHttpServer::response(404, "Not Found", "<h1>gone</h1>")}; });
    ASSERT_TRUE(server.isListening());
    const Answer missing = exchange(HttpRequest::Type::GET, server.url("/missing"));
    // A 404 still counts as succeeded: the transfer completed, and the HTTP status goes in the
    // code.
    EXPECT_TRUE(missing.succeeded);
    EXPECT_EQ(missing.code, 404);
    EXPECT_EQ(missing.body, "<h1>gone</h1>");
    EXPECT_TRUE(missing.error.empty());

    const Answer closed =
        exchange(HttpRequest::Type::GET, "http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()) + "/x");
    EXPECT_FALSE(closed.succeeded);
    // A transport failure reports code -1, no body and a non-empty error message shorter than 256
    // bytes.
    EXPECT_EQ(closed.code, -1);
    EXPECT_FALSE(closed.error.empty());
    EXPECT_LT(closed.error.size(), 256u);
    EXPECT_TRUE(closed.body.empty());
}

TEST_F(HttpClientTest, HeaderTextIsTheStatusLineAndOneLinePerField) {
    TestHttpServer server([](const RecordedRequest& r) {
        if (r.target == "/two") {
            // The X-Two value arrives padded with blanks on both sides and is expected back as "b
            // c", so surrounding blanks are trimmed.
            return TestReply{"HTTP/1.1 201 Created\r\nX-One: a\r\nX-Two:  b c \r\nContent-Length: 0\r\n\r\n"};
        }
        return TestReply{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"};
    });
    ASSERT_TRUE(server.isListening());
    const Answer one = exchange(HttpRequest::Type::GET, server.url("/one"));
    // The header text is the status line and each field joined by a single "\n", without carriage
    // returns or the blank line that ends the headers.
    EXPECT_EQ(one.header, "HTTP/1.1 200 OK\nContent-Length: 5");
    EXPECT_EQ(one.body, "hello");
    const Answer two = exchange(HttpRequest::Type::GET, server.url("/two"));
    EXPECT_EQ(two.code, 201);
    EXPECT_EQ(two.header, "HTTP/1.1 201 Created\nX-One: a\nX-Two: b c\nContent-Length: 0");
}

TEST_F(HttpClientTest, BodyGoesOnlyWithPostAndPutThatHaveData) {
    TestHttpServer server([](const RecordedRequest&) { return TestReply{TestHttpServer::response(200, "OK", "")}; });
    ASSERT_TRUE(server.isListening());
    struct Case {
        HttpRequest::Type type;
        std::string data;
        std::string method;
        std::string body;
    };
    // GET and DELETE never carry the data even when it is set; POST with empty data sends no body;
    // UNKNOWN goes out as GET.
    const Case cases[] = {
        {HttpRequest::Type::GET, "ignored", "GET", ""},
        {HttpRequest::Type::POST, "", "POST", ""},
        {HttpRequest::Type::POST, "a=1&b=2", "POST", "a=1&b=2"},
        {HttpRequest::Type::PUT, "put body", "PUT", "put body"},
        {HttpRequest::Type::DELETE, "ignored", "DELETE", ""},
        {HttpRequest::Type::UNKNOWN, "ignored", "GET", ""},
    };
    for (const Case& c : cases) {
        const Answer answer = exchange(c.type, server.url("/m"), {}, c.data);
        EXPECT_TRUE(answer.succeeded) << c.method;
    }
    const std::vector<RecordedRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(cases[i].method + " with \"" + cases[i].data + "\"");
        EXPECT_EQ(seen[i].method, cases[i].method);
        EXPECT_EQ(seen[i].body, cases[i].body);
        const std::string length = seen[i].header("Content-Length");
        // Content-Length may be left out, but when present it must match the body; no
        // Transfer-Encoding means the body is never sent chunked.
        EXPECT_TRUE(length.empty() || length == std::to_string(cases[i].body.size())) << length;
        EXPECT_EQ(seen[i].countHeaders("Transfer-Encoding"), 0);
    }
}

TEST_F(HttpClientTest, HeaderLinesSplitAtTheFirstColonAndLineBreaksAreRefused) {
    TestHttpServer server([](const RecordedRequest&) { return TestReply{TestHttpServer::response(200, "OK", "")}; });
    ASSERT_TRUE(server.isListening());
    const Answer sent = exchange(
        HttpRequest::Type::POST, server.url("/h"),
        {"Content-type:application/json; charset=utf-8", "X-Time:12:30", "X-Solo", ":nameless", "", "X-Empty:"}, "{}");
    EXPECT_TRUE(sent.succeeded);
    ASSERT_EQ(server.requests().size(), 1u);
    const RecordedRequest seen = server.requests()[0];
    EXPECT_EQ(seen.header("Content-type"), "application/json; charset=utf-8");
    // Counted under a different case from the one sent, so a count of one also shows the client
    // added no second Content-Type for the POST body.
    EXPECT_EQ(seen.countHeaders("Content-Type"), 1);
    EXPECT_EQ(seen.header("X-Time"), "12:30");
    EXPECT_EQ(seen.header("X-Solo"), "X-Solo");
    EXPECT_EQ(seen.countHeaders("X-Empty"), 1);
    EXPECT_EQ(seen.header("X-Empty"), "");
    EXPECT_EQ(seen.countHeaders(""), 0);

    // Each forged value carries a CR, an LF or a lone CR; one such line makes the whole request
    // fail, even beside a valid header.
    for (const std::string& forged :
         {std::string("X-A: 1\r\nX-Injected: 1"), std::string("X-B: 2\nGET / HTTP/1.1"), std::string("X-C: 3\r")}) {
        const Answer refused = exchange(HttpRequest::Type::GET, server.url("/forged"), {"X-Fine: 1", forged});
        EXPECT_FALSE(refused.succeeded);
        EXPECT_EQ(refused.code, -1);
        EXPECT_FALSE(refused.error.empty());
    }
    // The one request is the POST above; none of the forged requests left the client.
    EXPECT_EQ(server.requests().size(), 1u) << "a refused request never reaches the server";
}

TEST_F(HttpClientTest, ServerThatStallsAfterTheHeadersFailsAfterTheReadTimeout) {
    TestHttpServer server([](const RecordedRequest&) {
        // Content-Length promises 100 bytes but only four follow, so the client keeps waiting for
        // the rest.
        return TestReply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart", true};
    });
    ASSERT_TRUE(server.isListening());
    // With a one-second read timeout, the 900 ms lower bound allows for clock slack and the 20 s
    // upper bound shows the 60 s default was not used.
    HttpClient::getInstance()->setReadTimeout(1);
    const auto start = std::chrono::steady_clock::now();
    const Answer stalled = exchange(HttpRequest::Type::GET, server.url("/stall"));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(stalled.succeeded);
    EXPECT_EQ(stalled.code, -1);
    EXPECT_FALSE(stalled.error.empty());
    EXPECT_TRUE(stalled.body.empty()) << "a failed transfer hands back no partial body";
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::seconds(20));
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreSpokenAlsoAfterARedirect) {
    // A local file with known contents: if any refused URL were read, "local secret" would show up
    // in the body.
    const std::string secret = test::makeTempDir("http-file") + "/secret.txt";
    test::writeFile(secret, "local secret");
    TestHttpServer server([&](const RecordedRequest& r) {
        // An ftp address on this very server: a client that followed it would connect a second time.
        if (r.target == "/to-ftp")
            return TestReply{
                TestHttpServer::response(302, "Found", "", {"Location: ftp://" + r.header("Host") + "/x"})};
        if (r.target == "/to-file") {
            return TestReply{TestHttpServer::response(302, "Found", "", {"Location: file://" + secret})};
        }
        // A relative Location, resolved against the same server, so this redirect stays on plain
        // HTTP.
        if (r.target == "/to-http") return TestReply{TestHttpServer::response(301, "Moved", "", {"Location: /final"})};
        return TestReply{TestHttpServer::response(200, "OK", "final body", {"X-Final: yes"})};
    });
    ASSERT_TRUE(server.isListening());
    // A regression would wait for an ftp greeting that never comes: keep that short.
    HttpClient::getInstance()->setReadTimeout(2);

    // Three addresses use a refused scheme directly, and two are HTTP pages that redirect to ftp
    // and file.
    for (const std::string& url : {"file://" + secret, server.url("/to-ftp"), server.url("/to-file"),
                                   std::string("ftp://127.0.0.1/x"), std::string("gopher://127.0.0.1/")}) {
        const Answer refused = exchange(HttpRequest::Type::GET, url);
        EXPECT_FALSE(refused.succeeded) << url;
        EXPECT_EQ(refused.code, -1) << url;
        EXPECT_EQ(refused.body.find("local secret"), std::string::npos) << url;
    }
    // The direct file, ftp and gopher addresses open no connection to this server, so the two
    // counted are the redirecting requests themselves.
    EXPECT_EQ(server.connectionCount(), 2) << "one connection per redirecting request, none for the targets";
    const Answer followed = exchange(HttpRequest::Type::GET, server.url("/to-http"));
    EXPECT_TRUE(followed.succeeded);
    EXPECT_EQ(followed.code, 200);
    EXPECT_EQ(followed.body, "final body");
    // rfind with position 0 is a prefix check: the header text must begin with the final status
    // line.
    EXPECT_EQ(followed.header.rfind("HTTP/1.1 200 OK\n", 0), 0u) << followed.header;
    EXPECT_NE(followed.header.find("X-Final: yes"), std::string::npos);
    EXPECT_EQ(followed.header.find("Location"), std::string::npos) << "only the final response's fields";
}

TEST_F(HttpClientTest, ResponsesAbove8MiBFail) {
    const std::string big(9u * 1024u * 1024u, 'x');
    // A body just under 8 MiB, which must still come through whole.
    const std::string fits(8u * 1024u * 1024u - 4096u, 'y');
    TestHttpServer server([&](const RecordedRequest& r) {
        if (r.target == "/big") return TestReply{TestHttpServer::response(200, "OK", big)};
        if (r.target == "/big-unannounced") {
            // No Content-Length, with the body ended by closing the connection, so the limit has
            // to be enforced while reading and not only from an announced length.
            return TestReply{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big};
        }
        return TestReply{TestHttpServer::response(200, "OK", fits)};
    });
    ASSERT_TRUE(server.isListening());
    for (const char* path : {"/big", "/big-unannounced"}) {
        const Answer tooBig = exchange(HttpRequest::Type::GET, server.url(path));
        EXPECT_FALSE(tooBig.succeeded) << path;
        EXPECT_EQ(tooBig.code, -1) << path;
        // Going over the limit hands back no partial body.
        EXPECT_TRUE(tooBig.body.empty()) << path;
        EXPECT_FALSE(tooBig.error.empty()) << path;
    }
    const Answer fitting = exchange(HttpRequest::Type::GET, server.url("/fits"));
    EXPECT_TRUE(fitting.succeeded);
    EXPECT_EQ(fitting.body.size(), fits.size());
}

TEST_F(HttpClientTest, CertificatesAreVerifiedAgainstTheConfiguredAuthority) {
    const test::TestCertificates& certs = test::testCertificates();
    ASSERT_TRUE(certs.ok()) << certs.error;
    TestHttpServer server([](const RecordedRequest&) { return TestReply{TestHttpServer::response(200, "OK", "tls")}; },
                          certs.certFile, certs.keyFile);
    ASSERT_TRUE(server.isListening());
    HttpClient* client = HttpClient::getInstance();

    // otherCaFile is an authority that did not sign the server's certificate, so verification
    // fails and the answer is a failure with code -1.
    client->setCertificateFileName(certs.otherCaFile);
    const Answer untrusted = exchange(HttpRequest::Type::GET, server.url("/"));
    EXPECT_FALSE(untrusted.succeeded);
    EXPECT_EQ(untrusted.code, -1);

    // Same server and certificate; only the trusted authority changes, and now the transfer
    // succeeds.
    client->setCertificateFileName(certs.caFile);
    const Answer trusted = exchange(HttpRequest::Type::GET, server.url("/"));
    EXPECT_TRUE(trusted.succeeded) << trusted.error;
    EXPECT_EQ(trusted.body, "tls");
}

// A legacy target: a member function receives the answer, and the request keeps the target alive.
class Receiver : public Ref {
public:
    // Counts deliveries so the test can wait for exactly one.
    void onResponse(HttpClient*, HttpResponse* response) {
        ++calls;
        code = response->getResponseCode();
    }
    int calls = 0;
    std::int64_t code = 0;
};

TEST_F(HttpClientTest, RequestsWithoutCallbackRunAndLegacyTargetsAnswer) {
    TestHttpServer server([](const RecordedRequest& r) {
        return TestReply{TestHttpServer::response(r.target == "/legacy" ? 202 : 200, "OK", "")};
    });
    ASSERT_TRUE(server.isListening());
    // A null request is accepted and sends nothing: the server records only the two requests
    // below.
    HttpClient::getInstance()->send(nullptr);

    // A request with no callback still goes out; it is recorded before the legacy one.
    auto* silent = HttpRequest::create();
    silent->setRequestType(HttpRequest::Type::GET);
    silent->setUrl(server.url("/silent"));
    HttpClient::getInstance()->send(silent);

    auto receiver = dk::RefPtr<Receiver>::adopt(new Receiver());
    auto* legacy = HttpRequest::create();
    legacy->setRequestType(HttpRequest::Type::GET);
    legacy->setUrl(server.url("/legacy"));
    legacy->setResponseCallback(receiver, static_cast<HttpResponseSelector>(&Receiver::onResponse));
    // The count of two shows the request keeps its own reference to the target alongside the
    // test's.
    EXPECT_EQ(receiver->getReferenceCount(), 2u);
    HttpClient::getInstance()->send(legacy);
    // Only the legacy target signals arrival, so the wait is on its call count.
    ASSERT_TRUE(pumpUntil([&] { return receiver->calls == 1; }));
    EXPECT_EQ(receiver->code, 202);
    const std::vector<RecordedRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].target, "/silent");
    EXPECT_EQ(seen[1].target, "/legacy");
}

TEST_F(HttpClientTest, ClientHoldsTheRequestUntilItsCallbackHasReturned) {
    TestHttpServer server([](const RecordedRequest&) { return TestReply{TestHttpServer::response(200, "OK", "")}; });
    ASSERT_TRUE(server.isListening());
    Answer answer;
    // Built with new and adopted rather than from create, so the test holds the only reference and
    // the counts below are exact.
    auto request = dk::RefPtr<HttpRequest>::adopt(new HttpRequest());
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(server.url("/held"));
    request->setTag("held");
    std::uint32_t countInCallback = 0;
    request->setResponseCallback([&](HttpClient*, HttpResponse* response) {
        // The count is read from inside the callback, while the client is still delivering.
        countInCallback = response->getHttpRequest()->getReferenceCount();
        answer.arrived = true;
    });
    HttpClient::getInstance()->send(request);
    ASSERT_TRUE(pumpUntil([&] { return answer.arrived; }));
    // Ours, the client's and the response's.
    EXPECT_EQ(countInCallback, 3u);
    // Once the callback has returned, the client and the response have let go, leaving only the
    // test's reference.
    EXPECT_EQ(request->getReferenceCount(), 1u);
}

TEST_F(HttpClientTest, CookiesAreInertWithoutAFileNameAndKeptInNetscapeFormatWithOne) {
    TestHttpServer server([](const RecordedRequest&) {
        return TestReply{TestHttpServer::response(200, "OK", "", {"Set-Cookie: session=abc123; Path=/"})};
    });
    ASSERT_TRUE(server.isListening());
    HttpClient* client = HttpClient::getInstance();

    // The first response sets a cookie, but with no file name the second request sends none.
    exchange(HttpRequest::Type::GET, server.url("/a"));
    exchange(HttpRequest::Type::GET, server.url("/b"));
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].countHeaders("Cookie"), 0) << "no file name: nothing kept, nothing sent";

    const std::string file = test::makeTempDir("http-cookies") + "/cookies.txt";
    // With a file name set, the cookie from the /c response goes out with the /d request.
    client->setCookieFileName(file);
    exchange(HttpRequest::Type::GET, server.url("/c"));
    exchange(HttpRequest::Type::GET, server.url("/d"));
    ASSERT_EQ(server.requests().size(), 4u);
    EXPECT_EQ(server.requests()[3].header("Cookie"), "session=abc123");

    const std::string text = test::readFile(file);
    EXPECT_EQ(text.rfind("# Netscape HTTP Cookie File\n", 0), 0u) << text;
    // A Netscape cookie line holds tab-separated domain, subdomain flag, path, secure flag, expiry
    // (0 for a session cookie), name and value.
    EXPECT_NE(text.find("\n127.0.0.1\tTRUE\t/\tFALSE\t0\tsession\tabc123\n"), std::string::npos) << text;

    // Clearing the file name turns cookies off again, so /e sends no Cookie header.
    client->setCookieFileName("");
    exchange(HttpRequest::Type::GET, server.url("/e"));
    EXPECT_EQ(server.requests()[4].countHeaders("Cookie"), 0);
}

}  // namespace
}  // namespace dk::network
