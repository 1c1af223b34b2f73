// Arbitrary bytes as the header lines of an HTTP response and as lines of a cookie list: every line
// is taken or skipped, and the header text always starts with the status line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/network/HttpCookieJar.h"
#include "engine/network/HttpHeaderCollector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    dk::network::HttpHeaderCollector collector;
    dk::network::HttpCookieJar jar("unused");
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        collector.addLine(line.data(), line.size());
        dk::network::HttpCookie cookie;
        if (dk::network::HttpCookieJar::parseLine(line, cookie)) jar.store(cookie);
        start = end;
    }
    const long code = collector.getStatusCode();
    if (code != -1 && (code < 0 || code > 999)) std::abort();
    if (collector.headerText(code).rfind("HTTP/1.1 ", 0) != 0) std::abort();
    jar.findForUrl(text);
    (void)jar.toText();
    return 0;
}
