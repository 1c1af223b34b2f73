// The hello's bytes, what a peer's hello may hold, the alias rules, and which hellos meet.
#include "varko/multiplayer/linux/Hello.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "varko/multiplayer/linux/PlayerAlias.h"

namespace {

using namespace varko::multiplayer;
using Bytes = std::vector<std::uint8_t>;

// Builds a hello body by hand. It holds the version as 2 big-endian bytes, a length byte and the
// id, a length byte and the alias, then group and attributes as 4 big-endian bytes each.
Bytes helloBytes(std::uint16_t version, const std::string& id, const std::string& alias, std::uint32_t group,
                 std::uint32_t attributes) {
    Bytes out = {std::uint8_t(version >> 8), std::uint8_t(version), std::uint8_t(id.size())};
    out.insert(out.end(), id.begin(), id.end());
    out.push_back(std::uint8_t(alias.size()));
    out.insert(out.end(), alias.begin(), alias.end());
    for (std::uint32_t v : {group, attributes}) {
        for (int shift : {24, 16, 8, 0}) out.push_back(std::uint8_t(v >> shift));
    }
    return out;
}

TEST(LinuxHello, WrittenByteForByte) {
    // Fields in order: version, player id, alias, group, attributes.
    const Hello hello{1, "a1b2", "Ann", 33, 0x01020304};
    // The encoder's bytes must equal the hand-built ones, which pins helloBytes' layout as the
    // wire format.
    EXPECT_EQ(encodeHello(hello), helloBytes(1, "a1b2", "Ann", 33, 0x01020304));
    const Bytes bytes = encodeHello(hello);
    const auto back = decodeHello(bytes.data(), bytes.size());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->version, 1);
    EXPECT_EQ(back->playerID, "a1b2");
    EXPECT_EQ(back->alias, "Ann");
    EXPECT_EQ(back->group, 33u);
    EXPECT_EQ(back->attributes, 0x01020304u);
}

TEST(LinuxHello, PeerHellosBreakingARuleAreRefused) {
    const Bytes good = helloBytes(1, "peer", "Bea", 33, 0);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes trailing = good;
    trailing.push_back(0);
    Bytes longAlias = helloBytes(1, "peer", std::string(33, 'a'), 33, 0);
    // A good hello one byte short, or with one byte extra, is refused: the body must end exactly
    // at the attributes. Ids must be 1 to 64 bytes of printable ASCII without spaces. An alias
    // over 32 bytes is refused on arrival, not cut. The last case claims a 200-byte id with only
    // one byte present.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"cut short", Bytes(good.begin(), good.end() - 1)},
        {"a byte after it", trailing},
        {"empty id", helloBytes(1, "", "Bea", 33, 0)},
        {"id of 65 bytes", helloBytes(1, std::string(65, 'i'), "Bea", 33, 0)},
        {"space in the id", helloBytes(1, "pe er", "Bea", 33, 0)},
        {"control character in the id", helloBytes(1, "pe\ner", "Bea", 33, 0)},
        {"non-ASCII id", helloBytes(1, "p\xC3\xA9", "Bea", 33, 0)},
        {"alias of 33 bytes", longAlias},
        {"id length past the end", Bytes{0, 1, 200, 'a'}},
    };
    for (const Case& c : cases) EXPECT_FALSE(decodeHello(c.bytes.data(), c.bytes.size()).has_value()) << c.name;
    EXPECT_TRUE(decodeHello(good.data(), good.size()).has_value());
    // 64 bytes is the longest id accepted, and an empty alias with group 0 is fine.
    const Bytes longestId = helloBytes(1, std::string(64, '~'), "", 0, 0);
    EXPECT_TRUE(decodeHello(longestId.data(), longestId.size()).has_value());
}

TEST(LinuxHello, AliasesTravelCleaned) {
    struct Case {
        std::string alias;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Ann", "Ann"},
        {"A\tn\x7Fn\n", "Ann"},
        {"A\xC2\x85nn", "Ann"},  // C1 control NEL
        {"Zo\xC3\xAB", "Zo\xC3\xAB"},
        {"bad\xFF\xC3(", "bad("},  // invalid bytes dropped
        {"\xED\xA0\x80x", "x"},  // a surrogate is not UTF-8
        {"\xC0\xAFx", "x"},  // an overlong form neither
        {std::string(40, 'a'), std::string(32, 'a')},
        // Cut at a code-point boundary: 31 bytes and a 2-byte letter do not fit in 32.
        {std::string(31, 'a') + "\xC3\xA9", std::string(31, 'a')},
        {std::string(28, 'a') + "\xF0\x9F\x8F\x80", std::string(28, 'a') + "\xF0\x9F\x8F\x80"},
        // Format characters: a right-to-left override shows the rest reversed, zero-width ones hide.
        {"Ann\xE2\x80\xAEtfel", "Anntfel"},
        {"A\xE2\x80\x8Bn\xE2\x80\x8Cn\xE2\x81\xA0", "Ann"},
        {"\xE2\x81\xA7x\xE2\x80\xAA\xE2\x80\x8E", "x"},
        {"\xEF\xBB\xBF"
         "Bo\xF3\xA0\x81\xBF",
         "Bo"},
        {"Zo\xE2\x80\xA8\xE2\x80\xA9", "Zo"},  // line and paragraph separators
    };
    // Each alias is checked twice: cleaned directly, and after an encode and decode. The 40-byte
    // case decodes although 33 bytes are refused on arrival, so encodeHello must already send the
    // cleaned, shortened alias.
    for (const Case& c : cases) {
        EXPECT_EQ(cleanAlias(c.alias), c.expected) << c.alias;
        const Bytes sent = encodeHello(Hello{1, "id", c.alias, 0, 0});
        const auto received = decodeHello(sent.data(), sent.size());
        ASSERT_TRUE(received.has_value()) << c.alias;
        EXPECT_EQ(received->alias, c.expected);
    }
    // A peer that sends control characters itself has them removed on arrival.
    const Bytes raw = helloBytes(1, "peer", "B\x1B[2Jea", 0, 0);
    // Only the control byte goes; the printable bytes after it stay.
    EXPECT_EQ(decodeHello(raw.data(), raw.size())->alias, "B[2Jea");
}

TEST(LinuxHello, OnlySameVersionGroupAndAttributesOfTwoPlayersMeet) {
    const Hello local{1, "me", "", 33, 0};
    struct Case {
        const char* name;
        Hello peer;
        bool meets;
    };
    const std::vector<Case> cases = {
        {"same search", {1, "you", "", 33, 0}, true},
        {"another group", {1, "you", "", 65, 0}, false},
        {"other attributes", {1, "you", "", 33, 4}, false},
        {"another version", {2, "you", "", 33, 0}, false},
        {"the local player's own id", {1, "me", "", 33, 0}, false},
    };
    // A peer meets the local player only with the same version, group and attributes and a
    // different id. Every alias here is empty.
    for (const Case& c : cases) EXPECT_EQ(helloMatches(local, c.peer), c.meets) << c.name;
}

}  // namespace
