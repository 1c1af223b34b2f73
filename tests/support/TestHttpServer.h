#pragma once
// A raw-socket HTTP/1.1 server on 127.0.0.1 for tests of the HTTP client: it takes one connection at
// a time on its own thread, records each request and answers with the exact bytes a handler gives,
// optionally over TLS with a certificate and key from files.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace dk::test {

struct RecordedRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;  // in arrival order, names as sent
    std::string body;

    // The value of the first field of that name (case-insensitive); empty when there is none.
    std::string header(const std::string& name) const;
    int countHeaders(const std::string& name) const;
};

struct TestReply {
    std::string bytes;  // sent exactly as given
    // Keep the connection open after the bytes, until the client closes it.
    bool holdOpen = false;
};

// A one-way switch a handler can wait on, so a test decides when an answer leaves.
class Gate {
public:
    void open();
    // True once open; false when the time ran out first.
    bool wait(std::chrono::milliseconds limit);

private:
    std::mutex _mutex;
    std::condition_variable _opened;
    bool _open = false;
};

class TestHttpServer {
public:
    using Handler = std::function<TestReply(const RecordedRequest&)>;

    // Listens on a free port of 127.0.0.1; with a certificate and key file it speaks TLS.
    explicit TestHttpServer(Handler handler, const std::string& certFile = {}, const std::string& keyFile = {});
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool isListening() const { return _port > 0; }
    int port() const { return _port; }
    // "http://127.0.0.1:<port>" or "https://..." followed by the path.
    std::string url(const std::string& path) const;
    // Every request read so far, in order.
    std::vector<RecordedRequest> requests() const;
    // Connections accepted so far, including those that never sent a whole request.
    int connectionCount() const { return _connections.load(); }

    // "HTTP/1.1 <code> <text>", the fields given, Content-Length (unless a field sets it),
    // "Connection: close", an empty line, then the body.
    static std::string response(int code, const std::string& text, const std::string& body,
                                const std::vector<std::string>& fields = {});
    // A port of 127.0.0.1 that nothing listens on (it was just bound and released).
    static int closedPort();

private:
    void run();
    void serve(int fd);

    Handler _handler;
    void* _tls = nullptr;  // SSL_CTX
    int _listenFd = -1;
    int _wakePipe[2] = {-1, -1};
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::atomic<int> _connections{0};
    mutable std::mutex _mutex;
    std::vector<RecordedRequest> _requests;
    std::thread _thread;
};

}  // namespace dk::test
