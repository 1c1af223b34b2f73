/*
 * Holds the request and turns the body into text once, on demand.
 */
#include "engine/network/HttpResponse.h"

#include "engine/network/HttpRequest.h"

namespace dk::network {

HttpResponse::HttpResponse(HttpRequest* request) : _request(request) {}

HttpResponse::~HttpResponse() = default;

const std::string& HttpResponse::getResponseDataString() {
    // The text is cached, so body bytes added after the first call are not reflected in it.
    if (!_dataStringMade) {
        _dataString.assign(_responseData.begin(), _responseData.end());
        _dataStringMade = true;
    }
    return _dataString;
}

}  // namespace dk::network
