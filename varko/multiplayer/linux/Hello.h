#pragma once
// The first frame each way: who the sender is and which search it belongs to.
//
// Body: protocol version (2 bytes), player id length (1 byte, 1 to kMaxPlayerIDBytes) and the id
// (visible ASCII), alias length (1 byte, at most 32) and the alias (UTF-8), player group (4 bytes),
// player attributes (4 bytes); integers big-endian, nothing after.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varko::multiplayer {

constexpr std::uint16_t kProtocolVersion = 1;
constexpr std::size_t kMaxPlayerIDBytes = 64;

struct Hello {
    std::uint16_t version = kProtocolVersion;
    std::string playerID;
    std::string alias;
    std::uint32_t group = 0;
    std::uint32_t attributes = 0;
};

// Whether the id may travel in a hello.
bool isValidPlayerID(const std::string& playerID);

// The body of a hello; the alias goes out cleaned (PlayerAlias.h). The id must be valid.
std::vector<std::uint8_t> encodeHello(const Hello& hello);
// A hello read from the peer; nothing when the body breaks any rule above. The alias comes back
// cleaned.
std::optional<Hello> decodeHello(const std::uint8_t* body, std::size_t size);

// Whether two hellos may meet: same version, group and attributes, and two different players.
bool helloMatches(const Hello& local, const Hello& peer);

}  // namespace varko::multiplayer
