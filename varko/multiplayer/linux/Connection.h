#pragma once
// One framed TCP connection to a peer: frames queued for sending (at most kMaxQueuedBytes waiting),
// frames cut from what arrives. Engine thread only; nothing here blocks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "varko/multiplayer/linux/Frame.h"
#include "varko/multiplayer/linux/FrameReader.h"
#include "varko/multiplayer/linux/Socket.h"

namespace varko::multiplayer {

class Connection {
public:
    static constexpr std::size_t kMaxQueuedBytes = 1024 * 1024;

    enum class Next { FRAME, NONE, ENDED };

    explicit Connection(Socket socket) : _socket(std::move(socket)) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Writes what is queued, then reads what has arrived, as far as the socket goes without
    // blocking and the reader has room. True when any byte moved.
    bool pump();
    // Queues one frame; false when the connection has ended, the body is too large or the queue
    // would pass its limit.
    bool send(FrameType type, const std::uint8_t* body, std::size_t size);
    // The next whole frame received. ENDED once the stream is over: closed by the peer (after the
    // frames it completed), failed, malformed, or closed here.
    Next next(Frame& frame);

    bool hasQueuedOutput() const { return _outOffset < _out.size(); }
    bool hasEnded() const { return !_socket.valid(); }
    void close();

private:
    void write();
    bool read();

    Socket _socket;
    FrameReader _reader;
    std::vector<std::uint8_t> _out;
    std::size_t _outOffset = 0;  // where the unsent bytes start
    bool _peerClosed = false;  // the peer's end of the stream has been read
};

}  // namespace varko::multiplayer
