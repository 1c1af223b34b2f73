/*
 * Writes one frame in the layout that FrameReader parses.
 */
#include "varko/multiplayer/linux/Frame.h"

namespace varko::multiplayer {

bool appendFrame(std::vector<std::uint8_t>& out, FrameType type, const std::uint8_t* body, std::size_t size) {
    if (size > kMaxFrameBody) return false;
    // The length counts the type byte and the body, so an empty body is written as length 1; a
    // 3-byte body gives header 00 00 00 04, the type, then the body, 8 bytes in all.
    const auto length = static_cast<std::uint32_t>(size + 1);
    out.reserve(out.size() + kFrameHeaderBytes + length);
    out.push_back(static_cast<std::uint8_t>(length >> 24));
    out.push_back(static_cast<std::uint8_t>(length >> 16));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(type));
    if (size > 0) out.insert(out.end(), body, body + size);
    return true;
}

}  // namespace varko::multiplayer
