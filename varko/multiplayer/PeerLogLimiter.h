#pragma once
// Holds the lines that a peer's messages make the game log to a few a second, whatever the peer
// sends. A line written for a peer opens a second in which the same line from that peer is only
// counted; when the second is over the count is written once ("<line> (repeated N times)") and a
// new second of counting begins, so a line that keeps repeating is written once and then only its
// count, once a second. A second with no repeat ends the line: it is new again. Each peer has room for kLinesPerPeer lines in their second; a further line is
// counted with the peer's other lines and reported the same way. Peers are independent; when more
// than kPeers have lines, the one heard from least recently is forgotten, its counts written first.
// Lines go out through dk::log. Engine thread only. Once a peer has its place nothing is allocated
// for a line that is only counted.
#include <array>
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace varko::multiplayer {

class PeerLogLimiter {
public:
    static constexpr double kWindowSeconds = 1.0;
    static constexpr std::size_t kLinesPerPeer = 8;
    static constexpr std::size_t kPeers = 8;
    // What is kept of a line to know it again and to repeat it with its count: lines that agree in
    // this many bytes are the same line.
    static constexpr std::size_t kLineBytes = 256;

    // The line as dk::log writes it, unless it is a repeat; `now` in seconds of a clock that does
    // not go back (a clock that does closes every second).
    void log(double now, std::string_view peer, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void vlog(double now, std::string_view peer, const char* format, va_list args)
        __attribute__((format(printf, 4, 0)));
    // Writes the counts of the seconds that are over at `now`.
    void tick(double now);
    // Forgets every peer, line and count, writing nothing.
    void clear();

    // The game's own limiter, at engine time: the scheduler's frame time, counted as the layer's
    // sockets count it (nothing passes while the director is paused; the background ticks go on).
    // Its counts are written at the update in which their second ends.
    static PeerLogLimiter& shared();

private:
    struct Line {
        double opened = 0.0;
        std::size_t repeats = 0;
        std::size_t length = 0;
        bool open = false;
        std::array<char, kLineBytes> text{};
    };
    struct Peer {
        std::string id;
        bool used = false;
        double heard = 0.0;
        std::array<Line, kLinesPerPeer> lines;
        // Lines for which the peer had no room left, counted since `othersOpened`.
        std::size_t others = 0;
        double othersOpened = 0.0;
    };

    Peer& place(double now, std::string_view peer);
    // Writes what is counted and closes the seconds that are over (every one with `all`).
    static void close(Peer& peer, double now, bool all);

    std::array<Peer, kPeers> _peers;
};

// A line caused by the message of `peer`, through the shared limiter at the engine time.
void logFromPeer(std::string_view peer, const char* format, ...) __attribute__((format(printf, 2, 3)));
void vlogFromPeer(std::string_view peer, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

}  // namespace varko::multiplayer
