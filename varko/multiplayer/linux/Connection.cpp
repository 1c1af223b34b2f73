/*
 * Carries one framed stream between an outgoing byte queue and a FrameReader. pump first writes
 * the unsent part of the queue, then reads into the reader; next hands out whole frames and closes
 * the connection once the reader reports a malformed stream or the peer ended in the middle of a
 * frame. An offset marks the bytes already sent, so the queue is only trimmed now and then instead
 * of on every write.
 */
#include "varko/multiplayer/linux/Connection.h"

#include <algorithm>
#include <array>

namespace varko::multiplayer {

bool Connection::pump() {
    if (!_socket.valid()) return false;
    const std::size_t queued = _out.size() - _outOffset;
    write();
    // The byte count is compared only while the socket is valid, because a failed write clears the
    // queue and would otherwise look like progress; for example, 100 bytes queued and 40 sent
    // leaves 60, so `wrote` is true.
    const bool wrote = _socket.valid() && _out.size() - _outOffset != queued;
    return read() || wrote;
}

bool Connection::send(FrameType type, const std::uint8_t* body, std::size_t size) {
    if (!_socket.valid() || size > kMaxFrameBody) return false;
    // Only unsent bytes count, plus the new header, type byte and body: with 1,048,000 bytes
    // waiting, a 600-byte body needs 605 more and is refused (1,048,605 > 1,048,576).
    if (_out.size() - _outOffset + kFrameHeaderBytes + 1 + size > kMaxQueuedBytes) return false;
    // The sent prefix is erased only once it is at least half the vector, so each byte is moved a
    // bounded number of times.
    if (_outOffset > 0 && _outOffset >= _out.size() / 2) {
        _out.erase(_out.begin(), _out.begin() + static_cast<std::ptrdiff_t>(_outOffset));
        _outOffset = 0;
    }
    return appendFrame(_out, type, body, size);
}

Connection::Next Connection::next(Frame& frame) {
    if (!_socket.valid()) return Next::ENDED;
    switch (_reader.next(frame)) {
        case FrameReader::Status::FRAME:
            return Next::FRAME;
        case FrameReader::Status::MALFORMED:
            close();
            return Next::ENDED;
        case FrameReader::Status::NEED_MORE:
            break;
    }
    // Reached only when no whole frame is buffered, so every frame the peer completed has already
    // been returned.
    if (_peerClosed) {
        // What is left is a frame the peer never finished.
        close();
        return Next::ENDED;
    }
    return Next::NONE;
}

void Connection::close() {
    _socket.close();
    _out.clear();
    _outOffset = 0;
}

void Connection::write() {
    while (_socket.valid() && _outOffset < _out.size()) {
        int error = 0;
        const std::ptrdiff_t sent = _socket.send(_out.data() + _outOffset, _out.size() - _outOffset, error);
        if (sent < 0) {
            close();
            return;
        }
        // Zero means the socket would block; the rest stays queued for the next pump.
        if (sent == 0) return;
        _outOffset += static_cast<std::size_t>(sent);
    }
    if (_outOffset == _out.size()) {
        _out.clear();
        _outOffset = 0;
    }
}

bool Connection::read() {
    bool moved = false;
    std::array<std::uint8_t, 16 * 1024> chunk;
    // Never asks for more than the reader's room, so append drops nothing; once a largest frame
    // fills the reader, reading waits until next takes frames out.
    while (_socket.valid() && !_peerClosed && _reader.room() > 0) {
        bool ended = false;
        int error = 0;
        const std::ptrdiff_t received =
            _socket.receive(chunk.data(), std::min(chunk.size(), _reader.room()), ended, error);
        if (received < 0) {
            // A reset may follow a complete bye: the frames already whole are still read.
            _peerClosed = true;
            return moved;
        }
        if (ended) {
            _peerClosed = true;
            return moved;
        }
        if (received == 0) return moved;
        _reader.append(chunk.data(), static_cast<std::size_t>(received));
        moved = true;
    }
    return moved;
}

}  // namespace varko::multiplayer
