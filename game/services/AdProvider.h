#pragma once
// The ad network behind the facade's interstitial requests: it decides whether an interstitial of
// the kind comes up now and answers through the callback, once, whether one was shown. No platform
// this game ships on has one, so the facade answers every request itself. Main thread only.
#include <functional>
#include <memory>

class XJGameContext;

class AdProvider {
public:
    // The general interstitial most modes ask for, and the standard one of online matches.
    enum class Interstitial { general, standard };

    virtual ~AdProvider() = default;

    virtual void tryShowInterstitial(Interstitial kind, const std::shared_ptr<XJGameContext>& context,
                                     const std::function<void(bool)>& callback) = 0;
};
