// One exchange's own limits: a size cap below the connection's, a limit on the whole exchange, and
// secure addresses only.
#include "engine/network/linux/HttpConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/TestHttpServer.h"

namespace {

using dk::network::HttpConnection;
using dk::test::RecordedRequest;
using dk::test::TestHttpServer;
using dk::test::TestReply;

// globalInit runs once, before any test in this suite builds a connection.
class HttpConnectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { HttpConnection::globalInit(); }
};

// A 1000-byte body fits under a 1200-byte cap but not under a 600-byte one. On failure the partial
// data must be discarded and the error text must name the cap.
TEST_F(HttpConnectionTest, AnAnswerLargerThanTheExchangesCapFails) {
    const std::string body(1000, 'x');
    TestHttpServer server([&](const RecordedRequest&) { return TestReply{TestHttpServer::response(200, "OK", body)}; });
    ASSERT_TRUE(server.isListening());
    for (std::size_t cap : {std::size_t(1200), std::size_t(600)}) {
        // A fresh connection for each cap, so nothing from the first exchange carries into the
        // second.
        HttpConnection connection;
        connection.url = server.url("/x");
        connection.maxResponseBytes = cap;
        connection.perform();
        if (cap == 1200) {
            EXPECT_FALSE(connection.connectionFailed) << connection.errorText;
            EXPECT_EQ(connection.responseData.size(), body.size());
        } else {
            EXPECT_TRUE(connection.connectionFailed);
            EXPECT_TRUE(connection.responseData.empty());
            EXPECT_NE(connection.errorText.find("600"), std::string::npos) << connection.errorText;
        }
    }
}

// The server promises 100000 bytes, sends 7 and keeps the socket open. The 60-second read limit
// would not fire within the 30-second bound below, so a failure inside it must come from the
// 1-second limit on the whole exchange.
TEST_F(HttpConnectionTest, TheWholeExchangeEndsAtItsTimeLimitLongBeforeTheReadLimit) {
    TestHttpServer server([&](const RecordedRequest&) {
        // Headers promising more than ever comes, and the connection held open.
        return TestReply{"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\npartial", true};
    });
    ASSERT_TRUE(server.isListening());
    HttpConnection connection;
    connection.url = server.url("/slow");
    connection.readTimeoutSeconds = 60;
    connection.totalTimeoutSeconds = 1;
    const auto start = std::chrono::steady_clock::now();
    connection.perform();
    EXPECT_TRUE(connection.connectionFailed);
    // Thirty seconds leaves wide slack over the 1-second limit while staying far below the
    // 60-second read limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

// The test server speaks plain http. A connection count of 0 shows the exchange is refused before
// any socket reaches the server, not after a reply.
TEST_F(HttpConnectionTest, AnHttpsOnlyExchangeRefusesPlainHttp) {
    TestHttpServer server([](const RecordedRequest&) { return TestReply{TestHttpServer::response(200, "OK", "hi")}; });
    ASSERT_TRUE(server.isListening());
    HttpConnection connection;
    connection.url = server.url("/x");
    connection.httpsOnly = true;
    connection.perform();
    EXPECT_TRUE(connection.connectionFailed);
    EXPECT_EQ(server.connectionCount(), 0);
}

}  // namespace
