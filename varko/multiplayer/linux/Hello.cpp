/*
 * Encodes and decodes the body of a hello frame: a big-endian u16 version, a one-byte length and
 * the player id, a one-byte length and the alias, then big-endian u32 group and attributes.
 * Decoding reads through a Cursor that checks the remaining size before every read, so a short
 * body fails instead of reading past its end. A decoded hello also needs a valid player id, an
 * alias no longer than kMaxAliasBytes and no trailing bytes. helloMatches decides whether two
 * hellos can be paired.
 */
#include "varko/multiplayer/linux/Hello.h"

#include "varko/multiplayer/linux/PlayerAlias.h"

namespace varko::multiplayer {

namespace {

void putU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    putU16(out, static_cast<std::uint16_t>(value >> 16));
    putU16(out, static_cast<std::uint16_t>(value));
}

// Reads forward through a body; any read past its end fails for good.
class Cursor {
public:
    Cursor(const std::uint8_t* data, std::size_t size) : _data(data), _size(size) {}

    bool u8(std::uint8_t& value) {
        if (!has(1)) return false;
        value = _data[_at++];
        return true;
    }
    bool u16(std::uint16_t& value) {
        if (!has(2)) return false;
        value = static_cast<std::uint16_t>((_data[_at] << 8) | _data[_at + 1]);
        _at += 2;
        return true;
    }
    bool u32(std::uint32_t& value) {
        std::uint16_t high = 0, low = 0;
        // The whole four bytes are checked first, so when only 2 or 3 remain neither half is
        // consumed.
        if (!has(4) || !u16(high) || !u16(low)) return false;
        value = (std::uint32_t(high) << 16) | low;
        return true;
    }
    bool text(std::size_t length, std::string& value) {
        if (!has(length)) return false;
        value.assign(reinterpret_cast<const char*>(_data + _at), length);
        _at += length;
        return true;
    }
    bool atEnd() const { return _at == _size; }

private:
    // Every read checks before advancing, so `_at` never passes `_size` and the subtraction cannot
    // wrap.
    bool has(std::size_t count) const { return _size - _at >= count; }

    const std::uint8_t* _data;
    std::size_t _size;
    std::size_t _at = 0;
};

}  // namespace

bool isValidPlayerID(const std::string& playerID) {
    if (playerID.empty() || playerID.size() > kMaxPlayerIDBytes) return false;
    for (const char c : playerID) {
        // Only bytes from 0x21 to 0x7E pass: printable ASCII with no space or control character.
        if (c < 0x21 || c > 0x7E) return false;
    }
    return true;
}

std::vector<std::uint8_t> encodeHello(const Hello& hello) {
    const std::string alias = cleanAlias(hello.alias);
    std::vector<std::uint8_t> out;
    putU16(out, hello.version);
    out.push_back(static_cast<std::uint8_t>(hello.playerID.size()));
    out.insert(out.end(), hello.playerID.begin(), hello.playerID.end());
    // The length byte is taken from the cleaned alias, so it matches the bytes written after it.
    out.push_back(static_cast<std::uint8_t>(alias.size()));
    out.insert(out.end(), alias.begin(), alias.end());
    putU32(out, hello.group);
    putU32(out, hello.attributes);
    return out;
}

std::optional<Hello> decodeHello(const std::uint8_t* body, std::size_t size) {
    Cursor cursor(body, size);
    Hello hello;
    std::uint8_t idLength = 0, aliasLength = 0;
    if (!cursor.u16(hello.version) || !cursor.u8(idLength) || !cursor.text(idLength, hello.playerID)) {
        return std::nullopt;
    }
    if (!isValidPlayerID(hello.playerID)) return std::nullopt;
    // The length bound is checked before the text is read, so an overlong alias is refused even
    // when the body holds it.
    if (!cursor.u8(aliasLength) || aliasLength > kMaxAliasBytes || !cursor.text(aliasLength, hello.alias)) {
        return std::nullopt;
    }
    // With an empty alias and a one-byte id the body is exactly 13 bytes; a 14th byte fails atEnd.
    if (!cursor.u32(hello.group) || !cursor.u32(hello.attributes) || !cursor.atEnd()) return std::nullopt;
    // The alias is cleaned again on arrival, so what the peer sent is not kept as it stands.
    hello.alias = cleanAlias(hello.alias);
    return hello;
}

bool helloMatches(const Hello& local, const Hello& peer) {
    // Equal ids are refused, so a player never pairs with a hello carrying its own id.
    return local.version == peer.version && local.group == peer.group && local.attributes == peer.attributes &&
        local.playerID != peer.playerID;
}

}  // namespace varko::multiplayer
