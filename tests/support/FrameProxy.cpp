/*
 * Relays frames between two games. The constructor opens a nonblocking listener on a loopback port
 * the kernel picks. pump polls the listener and each live pair, accepts new connections, and gives
 * each one its own upstream connection. It then relays each live pair: relay cuts a side's bytes
 * into frames, passes each frame through the filter and records it, then queues the forwarded or
 * replacement bytes on the other side and sends what the socket takes. Pairs are never removed,
 * only marked dead, so a Record's pair index stays its position in _pairs.
 */
#include "tests/support/FrameProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tests/support/LoopbackSocket.h"
#include "varko/multiplayer/linux/FrameReader.h"

namespace dk::test {

using varko::multiplayer::Frame;
using varko::multiplayer::FrameReader;

// One side of a relayed connection: its socket, the frames it sends being cut, and what waits to be
// written to it.
struct Side {
    int fd = -1;
    FrameReader reader;
    FrameProxy::Bytes out;
};

struct FrameProxy::Pair {
    int index = 0;
    Side connector;  // accepted here
    Side listener;  // the upstream game
    bool live = true;
};

FrameProxy::FrameProxy(std::uint16_t upstreamPort) : _upstreamPort(upstreamPort) {
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopbackSocketAddress(0);
    socklen_t length = sizeof address;
    if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(_listener, 8) == 0 &&
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        // _port stays 0 when bind, listen or getsockname fails; the listener descriptor is still
        // kept and closed by the destructor.
        _port = ntohs(address.sin_port);
    }
}

FrameProxy::~FrameProxy() {
    for (auto& pair : _pairs) close(*pair);
    if (_listener >= 0) ::close(_listener);
}

std::size_t FrameProxy::livePairs() const {
    std::size_t live = 0;
    for (const auto& pair : _pairs) live += pair->live ? 1 : 0;
    return live;
}

void FrameProxy::pump(int timeoutMs) {
    // The result of poll is not looked at: it only bounds the wait. accept and relay cope with
    // nothing being ready, since every socket is nonblocking or sent to with MSG_DONTWAIT.
    std::vector<pollfd> fds = {{_listener, POLLIN, 0}};
    for (const auto& pair : _pairs) {
        if (!pair->live) continue;
        fds.push_back({pair->connector.fd, POLLIN, 0});
        fds.push_back({pair->listener.fd, POLLIN, 0});
    }
    ::poll(fds.data(), fds.size(), timeoutMs);
    accept();
    for (auto& pair : _pairs) {
        if (pair->live) relay(*pair);
    }
}

void FrameProxy::inject(Direction direction, const Bytes& bytes) {
    for (auto& pair : _pairs) {
        if (!pair->live) continue;
        Side& to = direction == Direction::TO_LISTENER ? pair->listener : pair->connector;
        to.out.insert(to.out.end(), bytes.begin(), bytes.end());
    }
}

void FrameProxy::cutAll() {
    for (auto& pair : _pairs) close(*pair);
}

void FrameProxy::accept() {
    while (true) {
        // Loops until accept4 fails, which on this nonblocking listener includes when no
        // connection is waiting.
        const int fd = ::accept4(_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        // The upstream game is on this machine: a blocking connect answers at once.
        const int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = loopbackSocketAddress(_upstreamPort);
        if (::connect(upstream, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(upstream);
            ::close(fd);
            continue;
        }
        ::fcntl(upstream, F_SETFL, O_NONBLOCK);
        setNoDelay(fd);
        setNoDelay(upstream);
        auto pair = std::make_unique<Pair>();
        pair->index = static_cast<int>(_pairs.size());
        pair->connector.fd = fd;
        pair->listener.fd = upstream;
        _pairs.push_back(std::move(pair));
    }
}

void FrameProxy::relay(Pair& pair) {
    for (Direction direction : {Direction::TO_LISTENER, Direction::TO_CONNECTOR}) {
        Side& from = direction == Direction::TO_LISTENER ? pair.connector : pair.listener;
        Side& to = direction == Direction::TO_LISTENER ? pair.listener : pair.connector;
        std::uint8_t chunk[16 * 1024];
        bool ended = false;
        // Each read is capped at what from.reader has room for; once that is 0 the rest stays in
        // the socket for a later pump.
        while (from.reader.room() > 0) {
            const ssize_t n = ::recv(from.fd, chunk, std::min(sizeof chunk, from.reader.room()), 0);
            if (n > 0) {
                from.reader.append(chunk, static_cast<std::size_t>(n));
            } else {
                // recv gives 0 when the peer has closed; an error other than EAGAIN or EWOULDBLOCK
                // also ends the pair, while EAGAIN only means nothing more to read now.
                ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                break;
            }
            Frame frame;
            FrameReader::Status status;
            while ((status = from.reader.next(frame)) == FrameReader::Status::FRAME) {
                const Verdict verdict = _filter ? _filter(direction, frame) : Verdict::forward();
                _records.push_back(Record{pair.index, direction, frame, verdict.kind});
                // The frame is recorded before the cut; both sockets are then closed at once, and
                // bytes still queued in either out buffer are never sent.
                if (verdict.kind == Verdict::Kind::CUT) {
                    close(pair);
                    return;
                }
                // DROP queues nothing. FORWARD writes the frame anew with appendFrame rather than
                // copying the bytes as they arrived.
                if (verdict.kind == Verdict::Kind::REPLACE) {
                    to.out.insert(to.out.end(), verdict.replacement.begin(), verdict.replacement.end());
                } else if (verdict.kind == Verdict::Kind::FORWARD) {
                    varko::multiplayer::appendFrame(to.out, frame.type, frame.body.data(), frame.body.size());
                }
            }
            if (status == FrameReader::Status::MALFORMED) ended = true;
            if (ended) break;
        }
        while (!to.out.empty()) {
            const ssize_t n = ::send(to.fd, to.out.data(), to.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            // A short send leaves the rest queued for the next pump; n <= 0 (buffer full or an
            // error) stops sending this round.
            if (n <= 0) break;
            to.out.erase(to.out.begin(), to.out.begin() + n);
        }
        // One side gone: the other is closed once what it was owed has been sent.
        if (ended) {
            close(pair);
            return;
        }
    }
}

void FrameProxy::close(Pair& pair) {
    if (!pair.live) return;
    pair.live = false;
    ::close(pair.connector.fd);
    ::close(pair.listener.fd);
}

}  // namespace dk::test
