/*
 * A state machine stepped by poll. It first connects to the rendezvous; a failure, a timeout, or a
 * connection to itself switches it to listening there, and if binding fails it waits kRetrySeconds
 * and connects again. On the connecting side the outgoing connection sends our hello and waits for
 * the peer's. On the listening side accepted connections queue in _waiting until their hello
 * arrives, and only a matching one is answered. helloOf serves both sides by reading one frame,
 * and _deadline is the single timeout of whichever phase is current.
 */
#include "varko/multiplayer/linux/MatchSearch.h"

#include <netinet/in.h>

#include <cstring>
#include <utility>

#include "engine/core/base/Log.h"

namespace varko::multiplayer {

namespace {

// The port sits in a different field for each family, so the storage is copied into the matching
// struct. ntohs then turns it from network order into a host number for the log.
unsigned portOf(const SocketAddress& address) {
    if (address.family() == AF_INET6) {
        sockaddr_in6 v6{};
        std::memcpy(&v6, &address.storage, sizeof v6);
        return ntohs(v6.sin6_port);
    }
    sockaddr_in v4{};
    std::memcpy(&v4, &address.storage, sizeof v4);
    return ntohs(v4.sin_port);
}

}  // namespace

MatchSearch::MatchSearch(const SocketAddress& rendezvous, Hello local)
    : _rendezvous(rendezvous), _local(std::move(local)), _helloBody(encodeHello(_local)) {}

std::optional<MatchSearch::Found> MatchSearch::poll(double now) {
    // The first poll starts connecting, so constructing a search opens no socket, and the first
    // deadline is measured from the time of that poll.
    if (!_started) {
        _started = true;
        startConnecting(now);
    }
    switch (_phase) {
        case Phase::WAIT:
            if (now >= _deadline) startConnecting(now);
            return std::nullopt;
        case Phase::CONNECT: {
            int error = 0;
            const Socket::Progress progress = _connecting.connectProgress(error);
            if (progress == Socket::Progress::PENDING) {
                // An address that never answers is treated like one that refuses.
                if (now >= _deadline) {
                    _connecting.close();
                    startListening(now);
                }
                return std::nullopt;
            }
            if (progress == Socket::Progress::FAILED) {
                _connecting.close();
                startListening(now);
                return std::nullopt;
            }
            if (_connecting.isConnectedToItself()) {
                // Closed quietly it would hold the port in TIME_WAIT for a minute, and the listener
                // could not have it.
                _connecting.abort();
                startListening(now);
                return std::nullopt;
            }
            _outgoing = std::make_shared<Connection>(std::move(_connecting));
            _outgoing->send(FrameType::HELLO, _helloBody.data(), _helloBody.size());
            _phase = Phase::HANDSHAKE;
            _deadline = now + kHelloSeconds;
            // The handshake is stepped in this same poll, so a reply already waiting is taken at
            // once.
            return pollHandshake(now);
        }
        case Phase::HANDSHAKE:
            return pollHandshake(now);
        case Phase::LISTEN:
            return pollListener(now);
    }
    return std::nullopt;
}

void MatchSearch::startConnecting(double now) {
    int error = 0;
    switch (Socket::connect(_rendezvous, _connecting, error)) {
        case Socket::Progress::FAILED:
            // An immediate failure means nobody can be reached there, so the search tries to
            // listen straight away instead of waiting.
            startListening(now);
            return;
        case Socket::Progress::DONE:
        case Socket::Progress::PENDING:
            // A connection made at once is taken up by the next poll like a pending one.
            _phase = Phase::CONNECT;
            _deadline = now + kConnectSeconds;
            return;
    }
}

void MatchSearch::startListening(double now) {
    int error = 0;
    _listener = Socket::listen(_rendezvous, error);
    if (!_listener.valid()) {
        // Said once: the search tries again every kRetrySeconds.
        if (!_listenFailed) {
            dk::log("Match search: nobody answers at port %u and it cannot be listened on (%s); trying again",
                    portOf(_rendezvous), std::strerror(error));
        }
        _listenFailed = true;
        retryLater(now);
        return;
    }
    if (_listenFailed) dk::log("Match search: listening at port %u again", portOf(_rendezvous));
    _listenFailed = false;
    _phase = Phase::LISTEN;
}

void MatchSearch::retryLater(double now) {
    _connecting.close();
    _outgoing.reset();
    _phase = Phase::WAIT;
    _deadline = now + kRetrySeconds;
}

std::optional<Hello> MatchSearch::helloOf(Connection& connection, bool& refused) {
    refused = false;
    // Only the first frame is read. A first frame that is not a hello, or a hello that does not
    // decode, is refused just like a mismatched one.
    connection.pump();
    Frame frame;
    switch (connection.next(frame)) {
        case Connection::Next::NONE:
            return std::nullopt;
        case Connection::Next::ENDED:
            refused = true;
            return std::nullopt;
        case Connection::Next::FRAME:
            break;
    }
    std::optional<Hello> peer;
    if (frame.type == FrameType::HELLO) peer = decodeHello(frame.body.data(), frame.body.size());
    if (!peer || !helloMatches(_local, *peer)) {
        refused = true;
        return std::nullopt;
    }
    return peer;
}

std::optional<MatchSearch::Found> MatchSearch::pollHandshake(double now) {
    bool refused = false;
    auto peer = helloOf(*_outgoing, refused);
    if (peer) {
        // After a match the search holds no socket; the service then drops it.
        Found found{std::move(_outgoing), std::move(*peer)};
        _outgoing.reset();
        _phase = Phase::WAIT;
        return found;
    }
    // A refusal, or silence past kHelloSeconds, sends the search to WAIT, and from there it
    // connects again after kRetrySeconds. It does not listen, because the connect showed that
    // something already listens there.
    if (refused || now >= _deadline) retryLater(now);
    return std::nullopt;
}

std::optional<MatchSearch::Found> MatchSearch::pollListener(double now) {
    for (Socket accepted = _listener.accept(); accepted.valid(); accepted = _listener.accept()) {
        // Closed at once beyond the limit: the searcher behind it tries again.
        if (_waiting.size() >= kMaxWaiting) continue;
        _waiting.push_back(Waiting{std::make_shared<Connection>(std::move(accepted)), now + kHelloSeconds});
    }
    // An index loop is used because entries are erased in place; i advances only when an entry is
    // kept. For example, with [A, B] where A is refused, A is erased and i stays at 0, so B is
    // checked next.
    for (std::size_t i = 0; i < _waiting.size();) {
        bool refused = false;
        auto peer = helloOf(*_waiting[i].connection, refused);
        // The peer is answered only if our hello could be queued. If the send fails, the matching
        // peer is closed like a refused one.
        if (peer && _waiting[i].connection->send(FrameType::HELLO, _helloBody.data(), _helloBody.size())) {
            Found found{std::move(_waiting[i].connection), std::move(*peer)};
            // Matched: the port closes, and whoever else waits is turned away.
            _waiting.clear();
            _listener.close();
            _phase = Phase::WAIT;
            return found;
        }
        if (peer || refused || now >= _waiting[i].deadline) {
            _waiting[i].connection->close();
            _waiting.erase(_waiting.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    return std::nullopt;
}

}  // namespace varko::multiplayer
