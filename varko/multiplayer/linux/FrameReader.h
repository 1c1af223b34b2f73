#pragma once
// Cuts received bytes into frames. The bytes come from the peer, who is not trusted: a declared
// length of zero or above the frame limit, an unknown type or a bye with a body makes the stream
// malformed for good. It never buffers more than one largest frame with its header.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "varko/multiplayer/linux/Frame.h"

namespace varko::multiplayer {

class FrameReader {
public:
    enum class Status { FRAME, NEED_MORE, MALFORMED };

    static constexpr std::size_t kCapacity = kFrameHeaderBytes + kMaxFrameBytes;

    // How many bytes append takes now.
    std::size_t room() const { return kCapacity - buffered(); }
    // Takes at most room() bytes; the rest is ignored.
    void append(const std::uint8_t* data, std::size_t size);
    // The next whole frame into `frame`, if there is one.
    Status next(Frame& frame);
    // Bytes received and not yet returned as a frame.
    std::size_t buffered() const { return _buffer.size() - _offset; }
    bool isMalformed() const { return _malformed; }

private:
    std::vector<std::uint8_t> _buffer;
    std::size_t _offset = 0;  // where the unread bytes start
    bool _malformed = false;
};

}  // namespace varko::multiplayer
