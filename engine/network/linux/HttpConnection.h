#pragma once
// One HTTP exchange over libcurl, performed synchronously on the calling thread. Only http and
// https are spoken, also after a redirect; certificates and host names are always verified.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dk::network {

class HttpConnection {
public:
    // The largest response (body and header lines together) taken; a larger one fails.
    static constexpr std::size_t kMaxResponseBytes = 8u * 1024u * 1024u;

    // The library's process-wide set-up; call once on the engine thread before any worker uses it.
    static void globalInit();

    // What to send. An empty method leaves the library's default (GET).
    std::string method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    const std::vector<char>* body = nullptr;  // sent when set
    long connectTimeoutSeconds = 30;
    long readTimeoutSeconds = 60;  // the transfer ends when nothing arrives for this long
    long totalTimeoutSeconds = 0;  // the whole exchange, connecting included; 0: no limit
    // The largest response (body and header lines) this exchange takes; at most kMaxResponseBytes.
    std::size_t maxResponseBytes = kMaxResponseBytes;
    bool httpsOnly = false;  // refuse plain http, also where a redirect leads
    std::string caFile;  // certificate authorities to trust instead of the system's; empty: the system's
    std::string cookie;  // "name=value" sent as the Cookie field; empty: none
    bool collectCookies = false;

    // Runs the exchange and fills what came back.
    void perform();

    // Failed before a complete response arrived; errorText says why.
    bool connectionFailed = false;
    std::string errorText;
    long statusCode = -1;
    std::string headerText;  // see HttpHeaderCollector::headerText
    std::vector<char> responseData;
    std::vector<std::string> cookieLines;  // Netscape-format lines of the cookies the response set
};

}  // namespace dk::network
