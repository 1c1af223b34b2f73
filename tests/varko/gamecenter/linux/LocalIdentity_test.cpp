// The local player's id and display name.
#include "varko/gamecenter/linux/LocalIdentity.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using varko::gamecenter::cleanAlias;

// Each draw overwrites the "old" text in place and must return 0; twenty draws that all pass
// isLocalPlayerID and leave twenty entries in the set show that no two of them repeat.
TEST(VarkoGameCenterLocalIdentity, DrawnIdsAreThirtyTwoHexDigitsAndDiffer) {
    std::set<std::string> ids;
    for (int i = 0; i < 20; ++i) {
        std::string id = "old";
        ASSERT_EQ(varko::gamecenter::drawLocalPlayerID(id), 0);
        EXPECT_TRUE(varko::gamecenter::isLocalPlayerID(id)) << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 20u);
}

// An id must be exactly 32 characters, each from 0-9 or a-f: any uppercase letter, 31 or 33
// characters, a 'g', or the empty string all fail.
TEST(VarkoGameCenterLocalIdentity, OnlyThirtyTwoLowercaseHexDigitsAreAnId) {
    const struct {
        const char* text;
        bool isID;
    } cases[] = {
        {"0123456789abcdef0123456789abcdef", true},  {"0123456789ABCDEF0123456789abcdef", false},
        {"0123456789abcdef0123456789abcde", false},  {"0123456789abcdef0123456789abcdef0", false},
        {"0123456789abcdeg0123456789abcdef", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(varko::gamecenter::isLocalPlayerID(c.text), c.isID) << c.text;
}

// Controls and invalid bytes are dropped before the 32-byte cut, which never splits a code point:
// 31 x plus the 2-byte é would be 33, so é goes; 28 x plus the 4-byte ball is exactly 32, so the
// ball stays and z goes; ten leading newlines still leave all 32 x.
TEST(VarkoGameCenterLocalIdentity, AliasLosesControlsAndBrokenBytesAndIsCutAtACodePoint) {
    const std::string e = "\xc3\xa9";  // é, 2 bytes
    const std::string ball = "\xf0\x9f\x8f\x80";  // U+1F3C0, 4 bytes
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"Ann", "Ann"},
        {"A\tn\nn\r\x7f", "Ann"},
        {std::string("A\0nn", 4), "Ann"},
        {"A\xc2\x85nn", "Ann"},  // U+0085, a C1 control
        {"A\xc2\xa0nn", "A\xc2\xa0nn"},  // U+00A0 is no control
        {"A\xffn\xc3n", "Ann"},  // bytes that are not UTF-8
        {"A\xc0\xafn", "An"},  // overlong '/'
        {"A\xed\xa0\x80n", "An"},  // a surrogate
        {std::string(31, 'x') + e, std::string(31, 'x')},
        {std::string(30, 'x') + e + "y", std::string(30, 'x') + e},
        {std::string(29, 'x') + ball, std::string(29, 'x')},
        {std::string(28, 'x') + ball + "z", std::string(28, 'x') + ball},
        {std::string(40, 'x'), std::string(32, 'x')},
        {std::string(10, '\n') + std::string(32, 'x'), std::string(32, 'x')},
        {"\x01\x02", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cleanAlias(c.text), c.expected) << c.text;
}

}  // namespace
