/*
 * Parses header lines one at a time into a status code, status text and an ordered list of
 * name/value fields. A status line clears the fields, so after redirects only the last response's
 * fields remain. An indented line is appended to the previous field's value. headerText rebuilds
 * one block from the stored text and fields, using a status code the caller passes in.
 */
#include "engine/network/HttpHeaderCollector.h"

#include <string_view>

namespace dk::network {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void HttpHeaderCollector::addLine(const char* data, std::size_t length) {
    if (data == nullptr) return;
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.empty()) return;

    if (line.substr(0, 5) == "HTTP/") {
        // "HTTP/<version> <three digits>[ <text>]"
        const std::size_t space = line.find(' ');
        // Needs the space plus three digits. For "HTTP/1.1 200 OK" the space is at 8, the code is
        // "200", line[12] is a space and the text is "OK"; "HTTP/1.1 2000" fails the check below.
        if (space == std::string_view::npos || line.size() < space + 4) return;
        const std::string_view code = line.substr(space + 1, 3);
        if (!isDigit(code[0]) || !isDigit(code[1]) || !isDigit(code[2])) return;
        if (line.size() > space + 4 && line[space + 4] != ' ') return;
        _statusCode = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
        _statusText = std::string(trim(line.size() > space + 4 ? line.substr(space + 5) : std::string_view()));
        // Discarding the fields here is what drops an interim or redirect response's fields.
        _fields.clear();
        return;
    }
    // A folded line that arrives before any field has nothing to extend and is dropped.
    if (isBlank(line.front())) {
        // A folded continuation of the previous field's value.
        if (!_fields.empty()) {
            const std::string_view more = trim(line);
            if (!more.empty()) {
                std::string& value = _fields.back().second;
                if (!value.empty()) value += ' ';
                value += more;
            }
        }
        return;
    }
    // The name ends at the first colon, so "Host: a:80" gives the value "a:80"; duplicate names
    // are all kept in order.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view name = trim(line.substr(0, colon));
    if (name.empty()) return;
    _fields.emplace_back(std::string(name), std::string(trim(line.substr(colon + 1))));
}

// The version is always written as 1.1, whatever the status line said.
std::string HttpHeaderCollector::headerText(long statusCode) const {
    std::string text = "HTTP/1.1 " + std::to_string(statusCode) + ' ' + _statusText;
    for (const Field& field : _fields) {
        text += '\n';
        text += field.first;
        text += ": ";
        text += field.second;
    }
    return text;
}

}  // namespace dk::network
