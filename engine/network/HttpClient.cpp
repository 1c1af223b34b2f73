/*
 * Runs the HTTP client. send retains each request and queues it. A detached worker takes requests
 * one by one and performs each through an HttpConnection. It then queues the outcome and has the
 * scheduler call deliverOne on the engine thread, which builds the response, runs the callback and
 * releases the request. Separate mutexes guard the request queue, the outcome queue, the
 * scheduler, the timeouts and the file names, and only the worker touches the cookie jar.
 */
#include "engine/network/HttpClient.h"

#include <new>
#include <thread>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/Log.h"
#include "engine/network/HttpCookieJar.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/network/linux/HttpConnection.h"

namespace dk::network {

namespace {

// The size of the error text a failed request reports, terminating zero included.
constexpr std::size_t kErrorBufferSize = 256;

// Any other type value gives an empty method string, which goes to the connection as it is.
const char* methodName(HttpRequest::Type type) {
    switch (type) {
        case HttpRequest::Type::GET:
            return "GET";
        case HttpRequest::Type::POST:
            return "POST";
        case HttpRequest::Type::PUT:
            return "PUT";
        case HttpRequest::Type::DELETE:
            return "DELETE";
        default:
            return "";
    }
}

bool holdsLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

HttpClient* HttpClient::getInstance() {
    // A function-local static is set up once even when first calls race. The nothrow new yields
    // null on allocation failure instead of throwing.
    static HttpClient* instance = new (std::nothrow) HttpClient();
    return instance;
}

HttpClient::HttpClient() {
    // The connection layer's global setup runs before the worker can open any connection.
    HttpConnection::globalInit();
    followDirectorScheduler();
}

void HttpClient::followDirectorScheduler() {
    Director* director = Director::getInstance();
    Scheduler* current = director != nullptr ? director->getScheduler() : nullptr;
    std::lock_guard<std::mutex> lock(_schedulerMutex);
    // Comparing first skips the reset, and its retain, while the director still holds the same
    // scheduler.
    if (current == _scheduler) return;
    _scheduler.reset(current);
}

// Never runs: the client outlives every caller.
HttpClient::~HttpClient() = default;

void HttpClient::send(HttpRequest* request) {
    if (request == nullptr) return;
    // The scheduler is taken again on every send, so the response goes to whichever director is
    // current when the request is sent.
    followDirectorScheduler();
    // The flag is read and written only on the engine thread, so it needs no lock, and the worker
    // starts with the first request.
    if (!_workerStarted) startWorker();
    // The request is retained before it is queued, so it lives on after the caller drops its
    // references until deliverOne releases it.
    request->retain();
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _requests.push_back(request);
    }
    _sleepCondition.notify_one();
}

void HttpClient::startWorker() {
    std::thread([this] { workerLoop(); }).detach();
    _workerStarted = true;
}

void HttpClient::workerLoop() {
    for (;;) {
        HttpRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestMutex);
            // The predicate covers spurious wake-ups and any request queued before the worker
            // began to wait.
            _sleepCondition.wait(lock, [this] { return !_requests.empty(); });
            request = _requests.front();
            _requests.pop_front();
        }
        // Reference counts belong to the engine thread: the request's reference from send travels
        // with its outcome, and the response object is made at delivery.
        Outcome outcome;
        outcome.request = request;
        // The transfer runs without the request lock held, so send can keep queueing meanwhile.
        perform(request, outcome);
        {
            std::lock_guard<std::mutex> lock(_responseMutex);
            _responses.push_back(std::move(outcome));
        }
        std::lock_guard<std::mutex> lock(_schedulerMutex);
        // One deliverOne is scheduled for each queued outcome, and each call takes the oldest, so
        // callbacks run in send order.
        if (_scheduler != nullptr) _scheduler->runOnEngineThread([this] { deliverOne(); });
    }
}

void HttpClient::perform(HttpRequest* request, Outcome& outcome) {
    HttpConnection connection;
    connection.method = methodName(request->getRequestType());
    connection.url = request->getUrl();
    {
        std::lock_guard<std::mutex> lock(_timeoutMutex);
        connection.connectTimeoutSeconds = _connectTimeout;
        connection.readTimeoutSeconds = _readTimeout;
    }
    for (const std::string& line : request->getHeaders()) {
        // A line break inside a field would let the caller's text forge further fields or requests.
        if (holdsLineBreak(line)) {
            // Nothing is sent. The callback sees this as a failure with code -1.
            outcome.succeeded = false;
            outcome.code = -1;
            outcome.error = "a header line holds a line break";
            return;
        }
        // The line is split at the first colon, so the value keeps any later colons and its
        // leading space: "Host: a:80" gives "Host" and " a:80".
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if (!line.empty()) connection.headers.emplace_back(line, line);
        } else if (colon > 0) {
            // A field needs a name: ":value" would go out malformed.
            connection.headers.emplace_back(line.substr(0, colon), line.substr(colon + 1));
        }
    }
    const HttpRequest::Type type = request->getRequestType();
    // The body pointer stays valid through the transfer because the request is still retained.
    if ((type == HttpRequest::Type::POST || type == HttpRequest::Type::PUT) && !request->getRequestData().empty()) {
        connection.body = &request->getRequestData();
    }

    std::string cookieFileName;
    {
        std::lock_guard<std::mutex> lock(_fileNameMutex);
        cookieFileName = _cookieFileName;
        connection.caFile = _certificateFileName;
    }
    if (!cookieFileName.empty()) {
        // The jar is rebuilt only when the file name changes, so stored cookies stay in memory
        // between requests.
        if (!_cookieJar || _cookieJar->getFileName() != cookieFileName) {
            _cookieJar = std::make_unique<HttpCookieJar>(cookieFileName);
        }
        if (const HttpCookie* cookie = _cookieJar->findForUrl(connection.url)) {
            // A secure cookie never travels in the clear.
            if (!cookie->secure || connection.url.rfind("https://", 0) == 0) {
                connection.cookie = cookie->name + "=" + cookie->value;
            }
        }
        connection.collectCookies = true;
    }

    connection.perform();

    // Only a failed connection counts as unsuccessful. Otherwise succeeded is true whatever the
    // status, 404 included.
    if (connection.connectionFailed) {
        outcome.succeeded = false;
        outcome.code = -1;
        // Cut to 255 characters, which leaves room for the terminating zero within
        // kErrorBufferSize.
        outcome.error = connection.errorText.substr(0, kErrorBufferSize - 1);
        return;
    }
    outcome.succeeded = true;
    outcome.code = connection.statusCode;
    outcome.header = std::move(connection.headerText);
    outcome.data = std::move(connection.responseData);
    if (!cookieFileName.empty() && !connection.cookieLines.empty()) {
        bool stored = false;
        for (const std::string& line : connection.cookieLines) {
            HttpCookie cookie;
            // A line that does not parse is skipped and the response is unaffected.
            if (!HttpCookieJar::parseLine(line, cookie)) continue;
            cookie.tailMatch = true;
            _cookieJar->store(cookie);
            stored = true;
        }
        // The file is written only if at least one cookie was stored. A failed write is logged and
        // does not fail the response.
        if (stored && !_cookieJar->writeFile()) {
            dk::log("HttpClient: the cookie file %s could not be written", cookieFileName.c_str());
        }
    }
}

void HttpClient::deliverOne() {
    Outcome outcome;
    {
        std::lock_guard<std::mutex> lock(_responseMutex);
        // An empty queue makes a surplus call do nothing.
        if (_responses.empty()) return;
        outcome = std::move(_responses.front());
        _responses.pop_front();
    }
    HttpRequest* request = outcome.request;
    // If the allocation fails the callback is skipped, but the request is still released below.
    const auto response = RefPtr<HttpResponse>::adopt(new (std::nothrow) HttpResponse(request));
    if (response != nullptr) {
        response->setSucceed(outcome.succeeded);
        response->setResponseCode(outcome.code);
        response->getResponseHeader().assign(outcome.header.begin(), outcome.header.end());
        response->getResponseData() = std::move(outcome.data);
        if (!outcome.succeeded) response->setErrorBuffer(outcome.error);
        // A set callback wins. The target and selector pair is used only when there is no callback
        // and both are set.
        if (const HttpResponseCallback& callback = request->getCallback()) {
            callback(this, response);
        } else if (request->getTarget() != nullptr && request->getSelector() != nullptr) {
            (request->getTarget()->*request->getSelector())(this, response);
        }
    }
    // Balances the retain taken in send, and comes after the callback has returned.
    request->release();
}

void HttpClient::setConnectTimeout(int seconds) {
    std::lock_guard<std::mutex> lock(_timeoutMutex);
    _connectTimeout = seconds;
}

int HttpClient::getConnectTimeout() {
    std::lock_guard<std::mutex> lock(_timeoutMutex);
    return _connectTimeout;
}

void HttpClient::setReadTimeout(int seconds) {
    std::lock_guard<std::mutex> lock(_timeoutMutex);
    _readTimeout = seconds;
}

int HttpClient::getReadTimeout() {
    std::lock_guard<std::mutex> lock(_timeoutMutex);
    return _readTimeout;
}

// The worker copies the name for each request and rebuilds its jar when the name differs.
void HttpClient::setCookieFileName(const std::string& fileName) {
    std::lock_guard<std::mutex> lock(_fileNameMutex);
    _cookieFileName = fileName;
}

std::string HttpClient::getCookieFileName() {
    std::lock_guard<std::mutex> lock(_fileNameMutex);
    return _cookieFileName;
}

void HttpClient::setCertificateFileName(const std::string& fileName) {
    std::lock_guard<std::mutex> lock(_fileNameMutex);
    _certificateFileName = fileName;
}

std::string HttpClient::getCertificateFileName() {
    std::lock_guard<std::mutex> lock(_fileNameMutex);
    return _certificateFileName;
}

}  // namespace dk::network
