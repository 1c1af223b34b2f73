/*
 * Creates autoreleased requests and stores the body bytes and the callback target.
 */
#include "engine/network/HttpRequest.h"

#include <new>

namespace dk::network {

HttpRequest* HttpRequest::create() {
    // On allocation failure this returns null instead of throwing, and only a made request is
    // autoreleased.
    auto* request = new (std::nothrow) HttpRequest();
    if (request != nullptr) request->autorelease();
    return request;
}

HttpRequest::~HttpRequest() = default;

void HttpRequest::setRequestData(const char* data, std::size_t length) {
    // A null pointer or zero length empties any earlier body.
    if (data == nullptr || length == 0) {
        _requestData.clear();
        return;
    }
    _requestData.assign(data, data + length);
}

void HttpRequest::setResponseCallback(Ref* target, HttpResponseSelector selector) {
    _target.reset(target);
    _selector = selector;
}

}  // namespace dk::network
