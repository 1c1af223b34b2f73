#include "game/match/support/XJMatchServices.h"

namespace {

class NoServices : public XJMatchServices {
public:
    bool isLoggedIn() const override { return false; }
    std::string getPlayerId() const override { return {}; }
    void showRewardedVideo(bool /*flag*/, const std::function<void(bool)>& callback) override {
        // The reward is reported as granted synchronously, inside this call.
        if (callback) callback(true);
    }
    void submitFieldScore(int /*fieldType*/, std::int64_t /*score*/) override {}
    void onTripleMultiplier() override {}
};

XJMatchServices*& registered() {
    static XJMatchServices* services = nullptr;
    return services;
}

}  // namespace

XJMatchServices* XJMatchServices::get() {
    static NoServices none;
    return registered() ? registered() : &none;
}

void XJMatchServices::set(XJMatchServices* services) { registered() = services; }
