// The address of the network's authorisation page: every character the network wants escaped is
// written as %XX, UTF-8 letters byte by byte, and letters, digits and "_:;'" stay as they are.
#include "varko/share/LikeDialogAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using varko::LikeDialogAddress;

struct EscapeCase {
    std::string text;
    std::string escaped;
};

TEST(LikeDialogAddress, EscapesEveryListedCharacterAndUtf8AndKeepsTheRest) {
    const EscapeCase cases[] = {
        {"/", "%2F"},
        {"%", "%25"},
        {"&", "%26"},
        {"=", "%3D"},
        {"?", "%3F"},
        {"$", "%24"},
        {"#", "%23"},
        {"+", "%2B"},
        {"-", "%2D"},
        {"~", "%7E"},
        {"@", "%40"},
        {"<", "%3C"},
        {">", "%3E"},
        {"|", "%7C"},
        {"\\", "%5C"},
        {"*", "%2A"},
        {",", "%2C"},
        {".", "%2E"},
        {"(", "%28"},
        {")", "%29"},
        {"[", "%5B"},
        {"]", "%5D"},
        {"{", "%7B"},
        {"}", "%7D"},
        {"^", "%5E"},
        {"!", "%21"},
        {" ", "%20"},
        {"\"", "%22"},
        {"`", "%60"},
        {"\n", "%0A"},
        // A UTF-8 letter, byte by byte: "é" is C3 A9, "€" E2 82 AC.
        {"\xC3\xA9", "%C3%A9"},
        {"\xE2\x82\xAC", "%E2%82%AC"},
        // Left as they are.
        {"AZaz09", "AZaz09"},
        {"_:;'", "_:;'"},
        {"", ""},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(LikeDialogAddress::escape(c.text), c.escaped) << "text: " << c.text;
    }
}

TEST(LikeDialogAddress, BuildsTheAuthorisationPageWithBothParameters) {
    EXPECT_EQ(LikeDialogAddress::build("https://www.example.com", "1234", "https://game.example/liked?x=1&y"),
              "https://www.example.com/dialog/oauth?client_id=1234"
              "&redirect_uri=https:%2F%2Fgame%2Eexample%2Fliked%3Fx%3D1%26y");
    // A trailing slash of the base does not double the path's.
    EXPECT_EQ(LikeDialogAddress::build("http://127.0.0.1:8080/", "7", "r"),
              "http://127.0.0.1:8080/dialog/oauth?client_id=7&redirect_uri=r");
    // An id with query characters cannot add parameters of its own.
    EXPECT_EQ(LikeDialogAddress::build("https://n", "1&redirect_uri=evil", "r"),
              "https://n/dialog/oauth?client_id=1%26redirect_uri%3Devil&redirect_uri=r");
}

}  // namespace
