#pragma once
// The social network client's sharing delegate: turns the outcome of a share into one call of the
// service's pending completion, true when the share completed, false when it failed or was
// cancelled. The completion is cleared right after the call, so a later report finds nothing; with
// none pending a report does nothing. Main thread only.
#include <string>

namespace varko {

class SocialService;

class FBServiceHelper {
public:
    // Not owned; null makes every report do nothing.
    explicit FBServiceHelper(SocialService* service) : service(service) {}

    void didCompleteWithResults();
    // The client's description of the failure is not passed on.
    void didFailWithError(const std::string& error);
    void sharerDidCancel();

    SocialService* service = nullptr;

private:
    void report(bool completed);
};

}  // namespace varko
