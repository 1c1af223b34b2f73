#pragma once
// A peer written by hand for the multiplayer layer's TCP protocol, standing in for the other game:
// it listens on a port of 127.0.0.1 (the game connects and says hello first) or connects to a game
// that listens (and says hello first), answers or sends hellos, sends frames of its choosing and
// records the frames it receives. No thread: the test polls it in its own loop.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "varko/multiplayer/linux/Frame.h"
#include "varko/multiplayer/linux/FrameReader.h"
#include "varko/multiplayer/linux/Hello.h"

namespace dk::test {

class TestPeer {
public:
    using Bytes = std::vector<std::uint8_t>;

    TestPeer() = default;
    ~TestPeer();
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    // Listening side: binds a free port (or the one given); 0 when it cannot.
    std::uint16_t listen(std::uint16_t port = 0);
    // Takes the next connection waiting, closing the current one; true when there was one. Counts
    // every connection accepted.
    bool accept();
    // Connecting side: true once connected.
    bool connect(std::uint16_t port);

    // Sends raw bytes: what the socket does not take now waits, whole, for the next send or poll,
    // so frames are never cut. False once the connection is gone.
    bool send(const Bytes& bytes);
    // Bytes still waiting to go out.
    std::size_t unsent() const { return _out.size(); }
    bool sendFrame(varko::multiplayer::FrameType type, const Bytes& body);
    bool sendHello(const varko::multiplayer::Hello& hello);
    // Reads what has arrived into `frames`; marks the connection ended when the game closed it or
    // sent something that is not a frame.
    void poll();
    // The hello the game sent, once it has.
    std::optional<varko::multiplayer::Hello> helloReceived() const;
    // The bodies of the data frames received on the current connection, in order.
    std::vector<Bytes> dataReceived() const;
    void close();

    bool connected() const { return _fd >= 0 && !ended; }
    int accepted = 0;
    bool ended = false;
    std::vector<varko::multiplayer::Frame> frames;  // of the current connection

private:
    int _listener = -1;
    int _fd = -1;
    varko::multiplayer::FrameReader _reader;
    Bytes _out;

    bool flush();
};

}  // namespace dk::test
