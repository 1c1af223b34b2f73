#pragma once
// Gathers the header lines of one exchange as the connection reads them. A status line starts a new
// response, so after redirects and interim (1xx) answers only the final response's status and
// fields remain.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace dk::network {

class HttpHeaderCollector {
public:
    using Field = std::pair<std::string, std::string>;

    // One line as received, line break included or not.
    void addLine(const char* data, std::size_t length);

    // -1 until a status line was read.
    long getStatusCode() const { return _statusCode; }
    const std::string& getStatusText() const { return _statusText; }
    const std::vector<Field>& getFields() const { return _fields; }

    // "HTTP/1.1 <code> <text>", then "Name: value" per field in arrival order, lines joined by '\n'
    // with none after the last.
    std::string headerText(long statusCode) const;

private:
    long _statusCode = -1;
    std::string _statusText;
    std::vector<Field> _fields;
};

}  // namespace dk::network
