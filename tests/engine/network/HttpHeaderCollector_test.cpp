// Header lines as the connection reads them, turned into the status and the fields of the final
// response and into the response's header text.
#include "engine/network/HttpHeaderCollector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dk::network {
namespace {

// Feeds each line to the collector in order, with its length taken from size(), and returns the
// filled collector by value.
HttpHeaderCollector collect(const std::vector<std::string>& lines) {
    HttpHeaderCollector collector;
    for (const std::string& line : lines) collector.addLine(line.data(), line.size());
    return collector;
}

// Each case's expected header text is the status line rebuilt from code and reason, then one
// "Name: value" line per kept field, joined by '\n' with no trailing newline.
TEST(HttpHeaderCollector, FinalResponseGivesStatusTextAndFields) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        long code;
        std::string text;  // header text for that code
    };
    // The last two cases end without the blank line that closes a header block, and one uses bare
    // '\n' endings. So fields must be kept without an end-of-block line, and either line ending
    // must be stripped.
    const Case cases[] = {
        {"one field",
         {"HTTP/1.1 200 OK\r\n", "Content-Length: 5\r\n", "\r\n"},
         200,
         "HTTP/1.1 200 OK\nContent-Length: 5"},
        {"status text of several words, blanks around values",
         {"HTTP/1.1 404 Not Found\r\n", "X-A:\t  spaced  \r\n", "Empty:\r\n", "\r\n"},
         404,
         "HTTP/1.1 404 Not Found\nX-A: spaced\nEmpty: "},
        {"interim and redirect responses are dropped",
         {"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 302 Found\r\n", "Location: /b\r\n", "\r\n",
          "HTTP/1.1 200 OK\r\n", "X-Final: 1\r\n", "\r\n"},
         200,
         "HTTP/1.1 200 OK\nX-Final: 1"},
        {"a folded value joins the field before",
         {"HTTP/1.1 200 OK\r\n", "X-Long: a\r\n", "  b\r\n", "\r\n"},
         200,
         "HTTP/1.1 200 OK\nX-Long: a b"},
        {"lines without a colon or a name are skipped",
         {"HTTP/1.1 200 OK\r\n", "garbage\r\n", ": no name\r\n", "X-Ok: yes\r\n"},
         200,
         "HTTP/1.1 200 OK\nX-Ok: yes"},
        {"no reason phrase", {"HTTP/2 204\r\n", "X-A: 1\r\n"}, 204, "HTTP/1.1 204 \nX-A: 1"},
        {"value keeps later colons",
         {"HTTP/1.1 200 OK\n", "X-Time: 12:30:01\n"},
         200,
         "HTTP/1.1 200 OK\nX-Time: 12:30:01"},
    };
    for (const Case& c : cases) {
        // Tags any failure inside this iteration with the case's name.
        SCOPED_TRACE(c.name);
        const HttpHeaderCollector collector = collect(c.lines);
        EXPECT_EQ(collector.getStatusCode(), c.code);
        // headerText rebuilds the status line with "HTTP/1.1" whatever version arrived. For
        // example, "HTTP/2 204" with no reason gives "HTTP/1.1 204 ", with the trailing space left
        // by the empty reason.
        EXPECT_EQ(collector.headerText(c.code), c.text);
    }
}

// Each bad status line comes after a valid 201 block with one field. Expecting the 201 code, its
// text and a single field shows that a malformed status line neither starts a new response nor is
// kept as a field. The bad lines have a letter in the code, no code, two digits, four digits, or
// no space after the code.
TEST(HttpHeaderCollector, MalformedStatusLinesChangeNothing) {
    for (const std::string& bad : {std::string("HTTP/1.1 2x0 OK"), std::string("HTTP/1.1"), std::string("HTTP/1.1 20"),
                                   std::string("HTTP/1.1 2000 OK"), std::string("HTTP/1.1 200OK")}) {
        SCOPED_TRACE(bad);
        const HttpHeaderCollector collector = collect({"HTTP/1.1 201 Created", "X-A: 1", bad});
        EXPECT_EQ(collector.getStatusCode(), 201);
        EXPECT_EQ(collector.getStatusText(), "Created");
        ASSERT_EQ(collector.getFields().size(), 1u);
    }
    // With no lines at all, the status code stays at -1.
    EXPECT_EQ(collect({}).getStatusCode(), -1);
    HttpHeaderCollector nothing;
    // A null pointer with a nonzero length must leave the collector untouched.
    nothing.addLine(nullptr, 10);
    EXPECT_EQ(nothing.getStatusCode(), -1);
}

}  // namespace
}  // namespace dk::network
