#pragma once
// Decides when to ask the player's opinion of the game and leads from there to the store review or
// to a feedback mail. The question is paced by a policy counting matches in this run; once the game
// is rated (stored under "xj_rated_v_1") it is never asked again. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "game/services/XJPolicyController.h"

class XJRateController {
public:
    // The one instance, built on the first call and never destroyed.
    static XJRateController* getInstance();

    XJRateController(const XJRateController&) = delete;
    XJRateController& operator=(const XJRateController&) = delete;

    // One match more towards the question; nothing once rated.
    void countMatch();
    // Asks the opinion question when the game is not rated and enough matches were counted;
    // `callback` then runs once when the question's path ends (also when an alert of the path
    // cannot be made). Otherwise it runs at once.
    void tryRate(const std::function<void()>& callback);
    // One alert with two buttons (the second text empty: the standard Cancel button), shown
    // animated on the running scene; `callback` learns the close result: the button's index, or -1
    // for the back key or a tap outside the box, or -1 at once when no alert can be made. Texts are
    // shown as given.
    static void showAlert(const std::string& title, const std::string& message, const std::string& firstButton,
                          const std::string& secondButton, const std::function<void(int)>& callback);
    void showRateAlert();
    void tryGetFeedback();
    // Stored and final: the policy stops and no question is asked again.
    void setRated();
    // Rated, then the platform's store review.
    void rateNow();

    bool isRated() const { return rated_; }
    const std::shared_ptr<XJPolicyController>& getPolicy() const { return policy_; }

protected:
    // Reads the rated flag; the pacing policy exists only while the game is not rated.
    XJRateController();
    virtual ~XJRateController() = default;

private:
    void onOpinion(int result);
    void continuePending();

    bool rated_ = false;
    std::shared_ptr<XJPolicyController> policy_;
    std::function<void()> pendingCallback_;
};
