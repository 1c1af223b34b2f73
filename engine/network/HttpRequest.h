#pragma once
// What a caller asks of the HTTP client: method, address, body, header lines and where the answer
// goes. The caller fills it on the engine thread before sending it and leaves it alone until its
// callback has run: the client's worker reads it meanwhile.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/RefPtr.h"

namespace dk::network {

class HttpClient;
class HttpResponse;

// The older way of answering: a member function of a Ref target.
using HttpResponseSelector = void (Ref::*)(HttpClient*, HttpResponse*);
using HttpResponseCallback = std::function<void(HttpClient*, HttpResponse*)>;

class HttpRequest : public Ref {
public:
    enum class Type : std::int32_t {
        GET = 0,
        POST = 1,
        PUT = 2,
        DELETE = 3,
        UNKNOWN = 4,
    };

    // Autoreleased.
    static HttpRequest* create();

    // Made and read on the engine thread; the worker only reads it while the client holds it.
    HttpRequest() = default;
    ~HttpRequest() override;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    void setRequestType(Type type) { _type = type; }
    Type getRequestType() const { return _type; }

    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }

    // The body, sent with POST and PUT only.
    void setRequestData(const char* data, std::size_t length);
    const std::vector<char>& getRequestData() const { return _requestData; }

    void setTag(const std::string& tag) { _tag = tag; }
    const std::string& getTag() const { return _tag; }

    // The target is retained until it is replaced or the request goes.
    void setResponseCallback(Ref* target, HttpResponseSelector selector);
    // Takes precedence over a target and selector.
    void setResponseCallback(const HttpResponseCallback& callback) { _callback = callback; }
    const HttpResponseCallback& getCallback() const { return _callback; }
    // Retained by the request; borrowed by the caller.
    Ref* getTarget() const { return _target; }
    HttpResponseSelector getSelector() const { return _selector; }

    // Not owned.
    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }

    // Each "Name:value"; the name ends at the first colon.
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

private:
    Type _type = Type::UNKNOWN;
    std::string _url;
    std::vector<char> _requestData;
    std::string _tag;
    RefPtr<Ref> _target;
    HttpResponseSelector _selector = nullptr;
    HttpResponseCallback _callback;
    void* _userData = nullptr;
    std::vector<std::string> _headers;
};

}  // namespace dk::network
