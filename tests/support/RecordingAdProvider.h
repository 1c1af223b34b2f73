#pragma once
// An ad network that records every interstitial request the facade passes on and answers it at
// once, not shown, as the platform without one does, or keeps the answer for the test to give;
// installed on the facade for the life of the scoped holder.
#include <functional>
#include <memory>
#include <vector>

#include "game/services/AdProvider.h"
#include "game/services/ExternalService.h"

namespace dk::test {

class RecordingAdProvider : public AdProvider {
public:
    struct Request {
        Interstitial kind;
        std::shared_ptr<XJGameContext> context;
        // Set only while the answer is kept.
        std::function<void(bool)> callback;
    };

    void tryShowInterstitial(Interstitial kind, const std::shared_ptr<XJGameContext>& context,
                             const std::function<void(bool)>& callback) override {
        if (!answerAtOnce) {
            requests.push_back({kind, context, callback});
            return;
        }
        requests.push_back({kind, context, nullptr});
        if (callback) callback(false);
    }

    bool answerAtOnce = true;
    std::vector<Request> requests;
};

class ScopedRecordingAdProvider {
public:
    ScopedRecordingAdProvider() : saved_(ExternalService::getInstance()->adService) {
        ExternalService::getInstance()->adService = provider_;
    }
    ~ScopedRecordingAdProvider() { ExternalService::getInstance()->adService = saved_; }
    ScopedRecordingAdProvider(const ScopedRecordingAdProvider&) = delete;
    ScopedRecordingAdProvider& operator=(const ScopedRecordingAdProvider&) = delete;

    RecordingAdProvider* operator->() const { return provider_.get(); }

private:
    std::shared_ptr<AdProvider> saved_;
    std::shared_ptr<RecordingAdProvider> provider_ = std::make_shared<RecordingAdProvider>();
};

}  // namespace dk::test
