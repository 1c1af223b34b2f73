#pragma once
// What came back for one request: whether the exchange completed, the status code, the header text
// and the body, or the reason it failed. Built and read on the engine thread.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/RefPtr.h"

namespace dk::network {

class HttpRequest;

class HttpResponse : public Ref {
public:
    // Retains the request until the response goes.
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;
    HttpResponse(const HttpResponse&) = delete;
    HttpResponse& operator=(const HttpResponse&) = delete;

    // Borrowed by the caller; the response holds the reference.
    HttpRequest* getHttpRequest() const { return _request; }

    // True when the exchange completed, whatever the status code.
    bool isSucceed() const { return _succeeded; }
    void setSucceed(bool succeeded) { _succeeded = succeeded; }

    const std::vector<char>& getResponseData() const { return _responseData; }
    std::vector<char>& getResponseData() { return _responseData; }
    // The body as text, made once on first use.
    const std::string& getResponseDataString();

    // "HTTP/1.1 <code> <text>", then one "Name: value" line per field, without a final newline.
    const std::vector<char>& getResponseHeader() const { return _responseHeader; }
    std::vector<char>& getResponseHeader() { return _responseHeader; }

    // The status code, or -1 when the exchange failed.
    std::int64_t getResponseCode() const { return _responseCode; }
    void setResponseCode(std::int64_t code) { _responseCode = code; }

    // Set only when the exchange failed.
    const std::string& getErrorBuffer() const { return _errorText; }
    void setErrorBuffer(const std::string& text) { _errorText = text; }

private:
    RefPtr<HttpRequest> _request;
    bool _succeeded = false;
    std::vector<char> _responseData;
    std::vector<char> _responseHeader;
    std::int64_t _responseCode = 0;
    std::string _errorText;
    std::string _dataString;
    bool _dataStringMade = false;
};

}  // namespace dk::network
