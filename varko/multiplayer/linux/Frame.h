#pragma once
// The layer's wire unit: a 4-byte big-endian length, then that many bytes, a type byte and its body.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace varko::multiplayer {

enum class FrameType : std::uint8_t {
    HELLO = 1,  // who is asking, for what (see Hello.h); the first frame each way
    DATA = 2,  // one match message; the body is the payload
    BYE = 3,  // the sender leaves the match; empty body
};

constexpr std::size_t kFrameHeaderBytes = 4;
// The largest length a frame may declare: the type byte and its body.
constexpr std::size_t kMaxFrameBytes = 64 * 1024;
constexpr std::size_t kMaxFrameBody = kMaxFrameBytes - 1;

struct Frame {
    FrameType type = FrameType::DATA;
    std::vector<std::uint8_t> body;
};

// Appends one whole frame to `out`; false (out untouched) when the body is too large.
bool appendFrame(std::vector<std::uint8_t>& out, FrameType type, const std::uint8_t* body, std::size_t size);

}  // namespace varko::multiplayer
