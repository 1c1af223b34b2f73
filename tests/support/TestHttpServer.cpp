/*
 * Serves HTTP/1.1 on loopback for client tests. The constructor optionally loads a TLS context,
 * binds a port the kernel chooses and starts a thread in run. run accepts one connection at a time
 * and hands it to serve, which reads the header, then the body up to Content-Length, records the
 * request under a mutex and writes the handler's reply. A pipe, polled both by run and by
 * Stream::waitReadable, lets the destructor wake the thread so it can be joined.
 */
#include "tests/support/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace dk::test {

namespace {

// Compares header names equal regardless of ASCII case. The unsigned char cast keeps tolower
// defined for bytes above 127.
bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Drops spaces and tabs at both ends, plus a carriage return at the end, so " gzip\t\r" becomes
// "gzip".
std::string trim(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
    return text.substr(begin, end - begin);
}

// Plain or TLS reads and writes on one accepted socket.
class Stream {
public:
    Stream(int fd, SSL* ssl, int wakeFd) : _fd(fd), _ssl(ssl), _wakeFd(wakeFd) {}

    // Waits (up to ten seconds) until the socket has something or the server stops.
    bool waitReadable(int timeoutMs = 10000) {
        // TLS may hold decrypted bytes inside the SSL object that poll on the socket cannot see,
        // so those count as readable first.
        if (_ssl != nullptr && SSL_pending(_ssl) > 0) return true;
        pollfd fds[2] = {{_fd, POLLIN, 0}, {_wakeFd, POLLIN, 0}};
        const int n = ::poll(fds, 2, timeoutMs);
        // Returns false on timeout, on a poll error, or when a byte is on the wake pipe. The stop
        // signal wins even when the socket has data too.
        return n > 0 && (fds[1].revents & POLLIN) == 0;
    }

    long read(char* buffer, std::size_t size) {
        if (!waitReadable()) return -1;
        if (_ssl != nullptr) return SSL_read(_ssl, buffer, static_cast<int>(size));
        return ::recv(_fd, buffer, size, 0);
    }

    bool write(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            long n = 0;
            if (_ssl != nullptr) {
                n = SSL_write(_ssl, bytes.data() + done, static_cast<int>(bytes.size() - done));
            } else {
                // MSG_NOSIGNAL turns a closed peer into an error result instead of SIGPIPE. A
                // short send loops to send the rest.
                n = ::send(_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            }
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int _fd;
    SSL* _ssl;
    int _wakeFd;
};

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) return value;
    }
    return std::string();
}

int RecordedRequest::countHeaders(const std::string& name) const {
    int n = 0;
    for (const auto& field : headers) n += sameName(field.first, name) ? 1 : 0;
    return n;
}

void Gate::open() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
    }
    _opened.notify_all();
}

bool Gate::wait(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(_mutex);
    // The predicate form absorbs spurious wakeups. Once the gate is open, every later wait returns
    // true at once.
    return _opened.wait_for(lock, limit, [this] { return _open; });
}

TestHttpServer::TestHttpServer(Handler handler, const std::string& certFile, const std::string& keyFile)
    : _handler(std::move(handler)) {
    // A client that hangs up early must not end the test process.
    ::signal(SIGPIPE, SIG_IGN);
    // If the certificate or key fails to load, the constructor returns with _port still 0, so
    // isListening is false and no thread starts.
    if (!certFile.empty()) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        if (ctx == nullptr || SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
            if (ctx != nullptr) SSL_CTX_free(ctx);
            return;
        }
        _tls = ctx;
    }
    if (::pipe(_wakePipe) != 0) return;
    _listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listenFd < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a port, and getsockname reads the chosen port back.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(_listenFd, 16) != 0 ||
        ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    _port = ntohs(address.sin_port);
    _thread = std::thread([this] { run(); });
}

TestHttpServer::~TestHttpServer() {
    // Setting _stop alone cannot interrupt a poll that has no timeout. The byte written to the
    // pipe wakes run's poll and any Stream poll in serve. Because nothing reads that byte, every
    // later poll sees it too.
    _stop = true;
    if (_wakePipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(_wakePipe[1], &byte, 1);
    }
    if (_thread.joinable()) _thread.join();
    if (_listenFd >= 0) ::close(_listenFd);
    for (int fd : _wakePipe) {
        if (fd >= 0) ::close(fd);
    }
    if (_tls != nullptr) SSL_CTX_free(static_cast<SSL_CTX*>(_tls));
}

std::string TestHttpServer::url(const std::string& path) const {
    return std::string(_tls != nullptr ? "https" : "http") + "://127.0.0.1:" + std::to_string(_port) + path;
}

std::vector<RecordedRequest> TestHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

std::string TestHttpServer::response(int code, const std::string& text, const std::string& body,
                                     const std::vector<std::string>& fields) {
    // For example, response(404, "Not Found", "no") gives "HTTP/1.1 404 Not
    // Found\r\nContent-Length: 2\r\nConnection: close\r\n\r\nno".
    std::string out = "HTTP/1.1 " + std::to_string(code) + " " + text + "\r\n";
    bool hasLength = false;
    for (const std::string& field : fields) {
        out += field + "\r\n";
        // The field name is the text before the first colon. A field without a colon is compared
        // whole.
        if (sameName(field.substr(0, field.find(':')), "Content-Length")) hasLength = true;
    }
    if (!hasLength) out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    return out + body;
}

int TestHttpServer::closedPort() {
    // Binds to port 0 without listening and closes at once, returning the port the kernel picked.
    // Returns 0 when binding or reading the port back failed.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

void TestHttpServer::run() {
    while (!_stop) {
        pollfd fds[2] = {{_listenFd, POLLIN, 0}, {_wakePipe[0], POLLIN, 0}};
        // Blocks without a timeout. A poll failure or the wake byte ends the loop, and a failed
        // accept just waits again.
        if (::poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN) != 0) break;
        const int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Counted before serving, so connections that never complete a request are included.
        ++_connections;
        serve(fd);
        ::close(fd);
    }
}

void TestHttpServer::serve(int fd) {
    SSL* ssl = nullptr;
    if (_tls != nullptr) {
        ssl = SSL_new(static_cast<SSL_CTX*>(_tls));
        // A ten-second receive timeout bounds the handshake for a client that connects and never
        // speaks.
        timeval limit{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        if (ssl == nullptr || SSL_set_fd(ssl, fd) != 1 || SSL_accept(ssl) != 1) {
            // A client that refuses the certificate ends here.
            ERR_clear_error();
            if (ssl != nullptr) SSL_free(ssl);
            return;
        }
    }
    Stream stream(fd, ssl, _wakePipe[0]);

    std::string data;
    char buffer[16384];
    std::size_t headerEnd = std::string::npos;
    // Collects data until the blank line that ends the header, or until 1 MiB has arrived. With no
    // terminator, nothing is recorded and the connection just closes.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos && data.size() < (1u << 20)) {
        const long n = stream.read(buffer, sizeof buffer);
        if (n <= 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    if (headerEnd != std::string::npos) {
        RecordedRequest request;
        const std::string head = data.substr(0, headerEnd);
        std::size_t lineStart = 0;
        bool first = true;
        while (lineStart <= head.size()) {
            std::size_t lineEnd = head.find("\r\n", lineStart);
            if (lineEnd == std::string::npos) lineEnd = head.size();
            const std::string line = head.substr(lineStart, lineEnd - lineStart);
            if (first) {
                const std::size_t a = line.find(' ');
                // For "GET /a HTTP/1.1", the method is "GET" and the target is the text between
                // the first and second spaces, "/a".
                const std::size_t b = line.find(' ', a + 1);
                request.method = line.substr(0, a);
                if (a != std::string::npos) request.target = line.substr(a + 1, b - a - 1);
                first = false;
            } else {
                const std::size_t colon = line.find(':');
                if (colon != std::string::npos) {
                    request.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
                }
            }
            lineStart = lineEnd + 2;
        }
        // A missing or non-numeric Content-Length reads as 0, so the body is whatever arrived
        // along with the header.
        const std::size_t length = std::strtoul(request.header("Content-Length").c_str(), nullptr, 10);
        std::string body = data.substr(headerEnd + 4);
        while (body.size() < length) {
            const long n = stream.read(buffer, sizeof buffer);
            if (n <= 0) break;
            body.append(buffer, static_cast<std::size_t>(n));
        }
        request.body = body;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // The request is recorded before the handler runs, so a handler waiting on a Gate does
            // not hide it from requests().
            _requests.push_back(request);
        }
        const TestReply reply = _handler ? _handler(request) : TestReply{response(200, "OK", ""), false};
        if (stream.write(reply.bytes) && reply.holdOpen) {
            // Silent until the client gives up (or the server stops).
            while (stream.waitReadable(120000)) {
                if (stream.read(buffer, sizeof buffer) <= 0) break;
            }
        }
    }
    if (ssl != nullptr) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    ::shutdown(fd, SHUT_RDWR);
}

}  // namespace dk::test
