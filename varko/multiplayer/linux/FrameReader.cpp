/*
 * Buffers the peer's bytes and parses frames from the front, with an offset marking what has been
 * returned. Each check runs as soon as enough bytes are there, so a bad length or type is refused
 * before its body arrives, and the malformed flag then sticks.
 */
#include "varko/multiplayer/linux/FrameReader.h"

#include <algorithm>

namespace varko::multiplayer {

void FrameReader::append(const std::uint8_t* data, std::size_t size) {
    // Cutting to room() keeps the unread bytes within kCapacity, one largest frame with its
    // header.
    size = std::min(size, room());
    if (size == 0) return;
    if (_offset > 0) {
        // Keeps the buffer within its capacity: the bytes already read go first.
        _buffer.erase(_buffer.begin(), _buffer.begin() + static_cast<std::ptrdiff_t>(_offset));
        _offset = 0;
    }
    _buffer.insert(_buffer.end(), data, data + size);
}

FrameReader::Status FrameReader::next(Frame& frame) {
    if (_malformed) return Status::MALFORMED;
    if (buffered() < kFrameHeaderBytes) return Status::NEED_MORE;
    const std::uint8_t* head = _buffer.data() + _offset;
    const std::uint32_t length = (std::uint32_t(head[0]) << 24) | (std::uint32_t(head[1]) << 16) |
        (std::uint32_t(head[2]) << 8) | std::uint32_t(head[3]);
    // Checked from the header alone: 00 01 00 01 declares 65,537, above the 65,536 limit, and is
    // refused without waiting for the body.
    if (length == 0 || length > kMaxFrameBytes) {
        _malformed = true;
        return Status::MALFORMED;
    }
    if (buffered() < kFrameHeaderBytes + 1) return Status::NEED_MORE;
    const std::uint8_t type = head[kFrameHeaderBytes];
    if (type != std::uint8_t(FrameType::HELLO) && type != std::uint8_t(FrameType::DATA) &&
        type != std::uint8_t(FrameType::BYE)) {
        _malformed = true;
        return Status::MALFORMED;
    }
    // A bye declares only its type byte.
    if (type == std::uint8_t(FrameType::BYE) && length != 1) {
        _malformed = true;
        return Status::MALFORMED;
    }
    if (buffered() < kFrameHeaderBytes + length) return Status::NEED_MORE;
    const std::uint8_t* body = head + kFrameHeaderBytes + 1;
    frame.type = static_cast<FrameType>(type);
    // The body is the declared length less the type byte.
    frame.body.assign(body, body + (length - 1));
    _offset += kFrameHeaderBytes + length;
    // When everything is read the buffer is emptied, so the next append has no prefix to erase.
    if (_offset == _buffer.size()) {
        _buffer.clear();
        _offset = 0;
    }
    return Status::FRAME;
}

}  // namespace varko::multiplayer
