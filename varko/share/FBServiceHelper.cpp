#include "varko/share/FBServiceHelper.h"

#include <functional>
#include <utility>

#include "varko/share/SocialService.h"

namespace varko {

void FBServiceHelper::didCompleteWithResults() { report(true); }

void FBServiceHelper::didFailWithError(const std::string&) { report(false); }

void FBServiceHelper::sharerDidCancel() { report(false); }

void FBServiceHelper::report(bool completed) {
    if (service == nullptr || !service->shareCallback) return;
    // Taken out first: the completion may start another share and set a new one.
    std::function<void(bool)> callback = std::move(service->shareCallback);
    service->shareCallback = nullptr;
    callback(completed);
}

}  // namespace varko
