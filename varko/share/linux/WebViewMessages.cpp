/*
 * Encodes game-to-helper frames and placements, and turns the helper's frames back into messages
 * and notes. Every 32-bit value goes big-endian through putU32 and getU32. WebViewFrameReader
 * keeps unread bytes in _buffer from _start onward: feed compacts and appends, and next cuts one
 * whole frame at a time.
 */
#include "varko/share/linux/WebViewMessages.h"

#include <algorithm>

namespace varko {

namespace {

// Most significant byte first: 0x01020304 becomes the bytes 01 02 03 04.
void putU32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The caller must ensure that at + 4 does not pass in.size(); no bounds are checked here.
std::uint32_t getU32(const std::string& in, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(in[at + i]);
    return value;
}

// Seven 4-byte fields, in the order placementBody writes them.
constexpr std::size_t kPlacementSize = 7 * 4;

}  // namespace

std::string WebViewMessages::frame(std::uint8_t type, const std::string& body) {
    // The header length counts the type byte, so the body is clipped to kMaxFrame - 1 to keep it
    // within what the reader accepts: a 5000-byte body is cut to 4095, with a header of 4096.
    const std::size_t length = std::min(body.size(), kMaxFrame - 1);
    std::string out;
    out.reserve(5 + length);
    putU32(out, static_cast<std::uint32_t>(length + 1));
    out.push_back(static_cast<char>(type));
    out.append(body, 0, length);
    return out;
}

std::string WebViewMessages::placementBody(const WebViewPlacement& p) {
    std::string out;
    // The signed fields go through as their two's-complement bits, so x = -1 is sent as FFFFFFFF
    // and readPlacement's cast restores it.
    for (const std::uint32_t v :
         {p.gameWindow, static_cast<std::uint32_t>(p.x), static_cast<std::uint32_t>(p.y),
          static_cast<std::uint32_t>(p.width), static_cast<std::uint32_t>(p.height), p.holeWidth, p.holeHeight}) {
        putU32(out, v);
    }
    return out;
}

bool WebViewMessages::readPlacement(const std::string& body, WebViewPlacement& p) {
    // A body of any other length is rejected, and p is left untouched on every failure, because
    // read is copied out only at the end.
    if (body.size() != kPlacementSize) return false;
    WebViewPlacement read;
    read.gameWindow = getU32(body, 0);
    read.x = static_cast<std::int32_t>(getU32(body, 4));
    read.y = static_cast<std::int32_t>(getU32(body, 8));
    read.width = static_cast<std::int32_t>(getU32(body, 12));
    read.height = static_cast<std::int32_t>(getU32(body, 16));
    read.holeWidth = getU32(body, 20);
    read.holeHeight = getU32(body, 24);
    // Sides must be 1 to 32768, and the hole sizes at most 10000, the whole dialog in
    // ten-thousandths.
    constexpr std::int32_t kMaxSide = 1 << 15;
    if (read.width <= 0 || read.height <= 0 || read.width > kMaxSide || read.height > kMaxSide) return false;
    if (read.holeWidth > 10000 || read.holeHeight > 10000) return false;
    p = read;
    return true;
}

WebViewNote WebViewMessages::noteOf(const WebViewMessage& message) {
    switch (message.type) {
        case kEvent:
            if (message.body == "edge.create") return WebViewNote::Liked;
            if (message.body == "edge.remove") return WebViewNote::Unliked;
            if (message.body == "xfbml.render") return WebViewNote::Rendered;
            return WebViewNote::Ignored;
        case kLoaded:
            // These frames carry no body, so any body marks the stream as not understood.
            return message.body.empty() ? WebViewNote::Loaded : WebViewNote::Broken;
        case kFailed:
            return message.body.empty() ? WebViewNote::Failed : WebViewNote::Broken;
        case kChecked:
            if (message.body == std::string(1, '\1')) return WebViewNote::LooksLiked;
            if (message.body == std::string(1, '\0')) return WebViewNote::LooksNotLiked;
            return WebViewNote::Broken;
        default:
            return WebViewNote::Broken;
    }
}

bool WebViewFrameReader::feed(const char* bytes, std::size_t count) {
    if (_broken) return false;
    // Frames already handed out are dropped before the buffer grows.
    if (_start > 0) {
        _buffer.erase(0, _start);
        _start = 0;
    }
    _buffer.append(bytes, count);
    return true;
}

bool WebViewFrameReader::next(WebViewMessage& message) {
    if (_broken || _buffer.size() - _start < 4) return false;
    const std::uint32_t length = getU32(_buffer, _start);
    // A valid length is at least 1 because of the type byte. Anything else breaks the stream for
    // good and frees its buffer.
    if (length == 0 || length > WebViewMessages::kMaxFrame) {
        _broken = true;
        _buffer.clear();
        _start = 0;
        return false;
    }
    // A partial frame is left in place for a later feed; _start does not move.
    if (_buffer.size() - _start - 4 < length) return false;
    message.type = static_cast<std::uint8_t>(_buffer[_start + 4]);
    // Header 00 00 00 03, then type and two body bytes: the body is 2 bytes long and _start
    // advances by 7.
    message.body.assign(_buffer, _start + 5, length - 1);
    _start += 4 + length;
    return true;
}

}  // namespace varko
