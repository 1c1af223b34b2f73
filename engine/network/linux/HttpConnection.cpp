/*
 * Runs one blocking libcurl transfer set up from the connection's public fields. A single
 * TransferState is handed to the header, body and progress callbacks, which count received bytes
 * against one limit, collect header lines and track how long nothing has moved. perform resets the
 * outputs and sets the options. After the transfer it either turns a failure into errorText or
 * fills in the status, the header text and the cookie lines.
 */
#include "engine/network/linux/HttpConnection.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>

#include "engine/network/HttpHeaderCollector.h"

namespace dk::network {

namespace {

using Clock = std::chrono::steady_clock;

// The most redirects followed before the transfer fails.
constexpr long kMaxRedirects = 10;

// What the callbacks share during one perform.
struct TransferState {
    CURL* curl = nullptr;
    HttpHeaderCollector headers;
    std::vector<char>* body = nullptr;
    std::size_t received = 0;
    // perform lowers this to the caller's maxResponseBytes when that is smaller.
    std::size_t limit = HttpConnection::kMaxResponseBytes;
    // Moved forward by each accepted chunk and by upload progress; the progress callback measures
    // idleness from it.
    Clock::time_point lastActivity;
    curl_off_t lastUploaded = 0;
    std::chrono::seconds idleLimit{60};
    bool tooLarge = false;
    bool idle = false;
};

// Compares against the room left instead of computing received + more, so the sum cannot overflow.
// received never exceeds limit, so the subtraction cannot wrap. With limit 100 and received 90, a
// 20-byte chunk fails. Header and body bytes share the same total.
bool fits(TransferState& state, std::size_t more) {
    if (more > state.limit - state.received) {
        state.tooLarge = true;
        return false;
    }
    state.received += more;
    state.lastActivity = Clock::now();
    return true;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& state = *static_cast<TransferState*>(user);
    const std::size_t n = size * count;
    // Returning fewer bytes than given makes libcurl abort with a write error; tooLarge lets
    // perform report the size instead.
    if (!fits(state, n)) return 0;
    state.headers.addLine(data, n);
    return n;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& state = *static_cast<TransferState*>(user);
    const std::size_t n = size * count;
    if (!fits(state, n)) return 0;
    state.body->insert(state.body->end(), data, data + n);
    return n;
}

// Called about once a second even while nothing moves: ends a transfer that stays silent longer
// than the read time-out. The clock starts once the connection (and its TLS handshake) stands;
// until then the connect time-out governs.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
    auto& state = *static_cast<TransferState*>(user);
    const Clock::time_point now = Clock::now();
    curl_off_t connected = 0;
    curl_off_t handshaken = 0;
    char* scheme = nullptr;
    curl_easy_getinfo(state.curl, CURLINFO_CONNECT_TIME_T, &connected);
    curl_easy_getinfo(state.curl, CURLINFO_APPCONNECT_TIME_T, &handshaken);
    curl_easy_getinfo(state.curl, CURLINFO_SCHEME, &scheme);
    const bool secure = scheme != nullptr && curl_strequal(scheme, "https");
    // Until the connection stands, while an https handshake is pending, or while the upload
    // advances, the idle clock restarts.
    if (connected == 0 || (secure && handshaken == 0) || uploaded != state.lastUploaded) {
        state.lastUploaded = uploaded;
        state.lastActivity = now;
        return 0;
    }
    // With a 60 s limit and the last activity at t=0, the transfer is aborted at t=60 by a nonzero
    // return.
    if (now - state.lastActivity >= state.idleLimit) {
        state.idle = true;
        return 1;
    }
    return 0;
}

}  // namespace

void HttpConnection::globalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }

void HttpConnection::perform() {
    // Every output is reset first, so a reused connection never shows the previous exchange's
    // results.
    connectionFailed = false;
    errorText.clear();
    statusCode = -1;
    headerText.clear();
    responseData.clear();
    cookieLines.clear();

    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        connectionFailed = true;
        errorText = "the HTTP library could not start a transfer";
        return;
    }
    // libcurl writes its message here during perform, so the buffer must outlive
    // curl_easy_perform.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    TransferState state;
    state.curl = curl;
    state.body = &responseData;
    // A zero or negative read time-out becomes 1 s, not unlimited.
    state.idleLimit = std::chrono::seconds(readTimeoutSeconds > 0 ? readTimeoutSeconds : 1);
    state.lastActivity = Clock::now();
    state.limit = std::min(maxResponseBytes, kMaxResponseBytes);

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    const char* protocols = httpsOnly ? "https" : "http,https";
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Makes libcurl handle time-outs without signals, which worker threads require.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    if (totalTimeoutSeconds > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT, totalTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    // Lets libcurl refuse up front when the announced length exceeds the limit.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(state.limit));
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
    // Without this the progress callback, and with it the idle time-out, is never called.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    // GET is set explicitly. Any other method except POST is sent as a custom request, and a POST
    // or any method with a body also sends POST fields. For example, a PUT with a body uses both,
    // while a DELETE without one uses only the custom method.
    if (method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (!method.empty()) {
        if (method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (body != nullptr || method == "POST") {
            // Without data the library would read the body from standard input.
            static const char kNothing[] = "";
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            // libcurl does not copy POSTFIELDS, so the body must stay valid until perform returns.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body != nullptr ? body->data() : kNothing);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(body != nullptr ? body->size() : 0));
        }
    }

    curl_slist* fields = nullptr;
    // No "Expect: 100-continue" round trip before larger bodies.
    fields = curl_slist_append(fields, "Expect:");
    for (const auto& [name, value] : headers) {
        // "Name;" is the library's way of sending a field with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        // When appending fails, that field is skipped and the list built so far is kept.
        if (curl_slist* more = curl_slist_append(fields, line.c_str())) fields = more;
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, fields);
    if (!cookie.empty()) curl_easy_setopt(curl, CURLOPT_COOKIE, cookie.c_str());
    // An empty file name turns on libcurl's cookie engine without reading any file.
    if (collectCookies) curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");

    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) {
        connectionFailed = true;
        // Checked first because an oversize abort also surfaces as a plain write error.
        if (state.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            errorText = "the response is larger than " + std::to_string(state.limit) + " bytes";
        } else if (state.idle) {
            errorText = "no data arrived for " + std::to_string(state.idleLimit.count()) + " s";
        } else if (errorBuffer[0] != '\0') {
            errorText = errorBuffer;
        } else {
            errorText = curl_easy_strerror(result);
        }
        // Any partial body is dropped; statusCode stays -1 and headerText stays empty.
        responseData.clear();
    } else {
        long code = -1;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        statusCode = code;
        // The code libcurl reports replaces whatever the collector parsed.
        headerText = state.headers.headerText(code);
        if (collectCookies) {
            curl_slist* list = nullptr;
            if (curl_easy_getinfo(curl, CURLINFO_COOKIELIST, &list) == CURLE_OK) {
                // Each entry is copied before the list, which the caller owns, is freed.
                for (curl_slist* item = list; item != nullptr; item = item->next) cookieLines.emplace_back(item->data);
                curl_slist_free_all(list);
            }
        }
    }
    // Freed only here because libcurl reads the list throughout the transfer.
    curl_slist_free_all(fields);
    curl_easy_cleanup(curl);
}

}  // namespace dk::network
