#pragma once
// A man in the middle for the multiplayer layer's TCP frames, for tests of two games: it listens on a
// free port of 127.0.0.1, and for each connection it accepts it connects to the game listening at
// the upstream port, then relays whole frames both ways. It records every frame, lets a filter
// forward, drop, replace or cut on each, and injects raw bytes. No thread: the test pumps it in its
// own loop.
//
// Set up: the listening game's rendezvous is the upstream port, the connecting game's is the
// proxy's port; the listening game searches first (a connection that finds no upstream is closed,
// and its game tries again).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "varko/multiplayer/linux/Frame.h"

namespace dk::test {

class FrameProxy {
public:
    using Bytes = std::vector<std::uint8_t>;

    // TO_LISTENER: from the game that connected to the proxy; TO_CONNECTOR: the other way.
    enum class Direction { TO_LISTENER, TO_CONNECTOR };

    struct Verdict {
        enum class Kind { FORWARD, DROP, REPLACE, CUT };
        Kind kind = Kind::FORWARD;
        Bytes replacement;  // REPLACE: raw bytes sent instead of the frame

        static Verdict forward() { return {}; }
        static Verdict drop() { return {Kind::DROP, {}}; }
        static Verdict replace(Bytes bytes) { return {Kind::REPLACE, std::move(bytes)}; }
        static Verdict cut() { return {Kind::CUT, {}}; }
    };
    using Filter = std::function<Verdict(Direction, const varko::multiplayer::Frame&)>;

    struct Record {
        int pair;  // which accepted connection, from 0
        Direction direction;
        varko::multiplayer::Frame frame;
        Verdict::Kind verdict;
    };

    explicit FrameProxy(std::uint16_t upstreamPort);
    ~FrameProxy();
    FrameProxy(const FrameProxy&) = delete;
    FrameProxy& operator=(const FrameProxy&) = delete;

    std::uint16_t port() const { return _port; }
    void setFilter(Filter filter) { _filter = std::move(filter); }

    // Accepts, relays what has arrived and sends what it can; waits at most timeoutMs for the first
    // socket to become ready.
    void pump(int timeoutMs = 0);
    // Raw bytes queued towards that side of every live pair.
    void inject(Direction direction, const Bytes& bytes);
    // Closes both sides of every live pair at once.
    void cutAll();

    const std::vector<Record>& records() const { return _records; }
    std::size_t livePairs() const;

private:
    struct Pair;

    void accept();
    void relay(Pair& pair);
    void close(Pair& pair);

    std::uint16_t _upstreamPort;
    std::uint16_t _port = 0;
    int _listener = -1;
    Filter _filter;
    std::vector<std::unique_ptr<Pair>> _pairs;
    std::vector<Record> _records;
};

}  // namespace dk::test
