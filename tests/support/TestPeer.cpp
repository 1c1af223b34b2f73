/*
 * Plays one side of the multiplayer TCP protocol from a test loop, without threads. Outgoing bytes
 * queue in _out, and flush hands the socket as much as it takes. poll flushes, reads whatever has
 * arrived into a FrameReader and appends each complete frame to frames. close resets all
 * per-connection state, while the listener lives until destruction.
 */
#include "tests/support/TestPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "tests/support/LoopbackSocket.h"

namespace dk::test {

using varko::multiplayer::Frame;
using varko::multiplayer::FrameReader;
using varko::multiplayer::FrameType;

TestPeer::~TestPeer() {
    close();
    if (_listener >= 0) ::close(_listener);
}

std::uint16_t TestPeer::listen(std::uint16_t port) {
    // A second listen replaces the first. SO_REUSEADDR lets a fixed port be bound again right
    // after an earlier socket on it closed. Returns 0 on failure.
    if (_listener >= 0) ::close(_listener);
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = loopbackSocketAddress(port);
    socklen_t length = sizeof address;
    if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(_listener, 8) != 0 ||
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(_listener);
        _listener = -1;
        return 0;
    }
    return ntohs(address.sin_port);
}

bool TestPeer::accept() {
    if (_listener < 0) return false;
    // The listener is non-blocking, so this returns false at once when no one is waiting, and the
    // current connection is kept.
    const int fd = ::accept4(_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return false;
    close();
    _fd = fd;
    setNoDelay(_fd);
    ++accepted;
    return true;
}

bool TestPeer::connect(std::uint16_t port) {
    close();
    // This socket is blocking, so connect returns only once the handshake is done. Later sends and
    // reads pass MSG_DONTWAIT instead.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopbackSocketAddress(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    _fd = fd;
    setNoDelay(_fd);
    return true;
}

bool TestPeer::send(const Bytes& bytes) {
    if (_fd < 0 || ended) return false;
    _out.insert(_out.end(), bytes.begin(), bytes.end());
    return flush();
}

bool TestPeer::flush() {
    std::size_t at = 0;
    while (_fd >= 0 && !ended && at < _out.size()) {
        const ssize_t n = ::send(_fd, _out.data() + at, _out.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            at += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            ended = true;
        }
    }
    _out.erase(_out.begin(), _out.begin() + static_cast<std::ptrdiff_t>(at));
    return _fd >= 0 && !ended;
}

bool TestPeer::sendFrame(FrameType type, const Bytes& body) {
    Bytes out;
    if (!varko::multiplayer::appendFrame(out, type, body.data(), body.size())) return false;
    return send(out);
}

bool TestPeer::sendHello(const varko::multiplayer::Hello& hello) {
    return sendFrame(FrameType::HELLO, varko::multiplayer::encodeHello(hello));
}

void TestPeer::poll() {
    flush();
    std::uint8_t chunk[16 * 1024];
    while (_fd >= 0 && !ended) {
        const ssize_t n = ::recv(_fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            std::size_t at = 0;
            while (at < static_cast<std::size_t>(n)) {
                // Feeds at most the reader's room, then drains every complete frame before feeding
                // more, so a chunk bigger than that room goes in as pieces.
                const std::size_t take = std::min(static_cast<std::size_t>(n) - at, _reader.room());
                _reader.append(chunk + at, take);
                at += take;
                Frame frame;
                FrameReader::Status status;
                while ((status = _reader.next(frame)) == FrameReader::Status::FRAME) frames.push_back(frame);
                if (status == FrameReader::Status::MALFORMED) {
                    ended = true;
                    return;
                }
            }
        } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            ended = true;
        } else {
            return;
        }
    }
}

std::optional<varko::multiplayer::Hello> TestPeer::helloReceived() const {
    for (const Frame& frame : frames) {
        if (frame.type == FrameType::HELLO)
            return varko::multiplayer::decodeHello(frame.body.data(), frame.body.size());
    }
    return std::nullopt;
}

std::vector<TestPeer::Bytes> TestPeer::dataReceived() const {
    std::vector<Bytes> out;
    for (const Frame& frame : frames) {
        if (frame.type == FrameType::DATA) out.push_back(frame.body);
    }
    return out;
}

void TestPeer::close() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
    // Clearing ended and frames makes the next connection start fresh, while the accepted count is
    // kept.
    ended = false;
    frames.clear();
    _reader = FrameReader();
    _out.clear();
}

}  // namespace dk::test
