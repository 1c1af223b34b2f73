/*
 * Runs the rating dialogue: countMatch feeds a policy that holds after five matches, tryRate then
 * opens the opinion question, and each answer leads to the store review, the feedback mail or
 * nothing. Every path ends in continuePending, which runs the caller's callback. Choosing the
 * store review or answering no marks the game rated for good, while "later" only disables the
 * policy for this run.
 */
#include "game/services/XJRateController.h"

#include <utility>

#include "engine/core/files/UserDefault.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"

namespace {

constexpr char kRatedKey[] = "xj_rated_v_1";
constexpr char kPolicyName[] = "rate_pol";
constexpr int kMatchesBeforeAsking = 5;

std::string title(const char* key) { return XJUtilities::localize(key, true); }

}  // namespace

XJRateController* XJRateController::getInstance() {
    static XJRateController* instance = new XJRateController();
    return instance;
}

XJRateController::XJRateController() : rated_(dk::UserDefault::getInstance()->getBoolForKey(kRatedKey, false)) {
    // Five matches, OR mode, no time-out: the rule holds from the fifth countMatch on, and here
    // only tryRate checks it, since no satisfied callback is set.
    if (!rated_) policy_ = std::make_shared<XJPolicyController>(kPolicyName, kMatchesBeforeAsking, true, false, 0.0f);
}

void XJRateController::countMatch() {
    if (!rated_ && policy_) policy_->countEvent();
}

void XJRateController::tryRate(const std::function<void()>& callback) {
    if (rated_ || !policy_ || !policy_->isSatisfied()) {
        if (callback) callback();
        return;
    }
    pendingCallback_ = callback;
    // The lambdas capture this; the instance is never destroyed, so the pointer stays valid until
    // the alert closes.
    showAlert(title(XJTextKeys::menu_opinion), std::string(), title(XJTextKeys::yes), title(XJTextKeys::no),
              [this](int result) { onOpinion(result); });
}

void XJRateController::showAlert(const std::string& titleText, const std::string& message,
                                 const std::string& firstButton, const std::string& secondButton,
                                 const std::function<void(int)>& callback) {
    XJAlert* alert = XJAlert::create();
    if (!alert) {
        // Answered as an alert closed unanswered, so whoever waits on it goes on.
        if (callback) callback(-1);
        return;
    }
    alert->initWithTitle(titleText, message);
    alert->addButton(firstButton, nullptr);
    if (secondButton.empty()) {
        alert->addCancelButton();
    } else {
        alert->addButton(secondButton, nullptr);
    }
    alert->onDismiss = [callback](int result) {
        if (callback) callback(result);
    };
    // The alert is autoreleased: the running scene keeps it while it is open.
    alert->show(true, nullptr);
}

void XJRateController::onOpinion(int result) {
    // 0 is the first button (yes) and leads to the rate prompt; 1 (no) marks the game rated and
    // offers feedback; -1 leaves the policy satisfied, so the next tryRate asks again.
    if (result == 0) {
        showRateAlert();
    } else if (result == 1) {
        setRated();
        tryGetFeedback();
    } else {
        continuePending();
    }
}

void XJRateController::showRateAlert() {
    showAlert(title(XJTextKeys::menu_rate), XJUtilities::localize(XJTextKeys::rate_message),
              title(XJTextKeys::rate_yes), title(XJTextKeys::rate_later), [this](int result) {
                  if (result == 0) {
                      rateNow();
                  } else if (result == 1 && policy_) {
                      // Not again in this run; the next launch counts anew.
                      policy_->disable();
                  }
                  continuePending();
              });
}

void XJRateController::tryGetFeedback() {
    showAlert(title(XJTextKeys::dialog_feedback_t), XJUtilities::localize(XJTextKeys::dialog_feedback_d),
              title(XJTextKeys::dialog_send_feedback), std::string(), [this](int result) {
                  // With an empty second text the other button is Cancel, so only index 0 means
                  // send.
                  if (result == 0) XJUtilities::openFeedbackMail();
                  continuePending();
              });
}

void XJRateController::setRated() {
    rated_ = true;
    if (policy_) policy_->disable();
    dk::UserDefault* store = dk::UserDefault::getInstance();
    // Flushed at once so that on the next launch the constructor reads the flag and builds no
    // policy.
    store->setBoolForKey(kRatedKey, true);
    store->flush();
}

void XJRateController::rateNow() {
    setRated();
    XJUtilities::requestStoreReview();
}

void XJRateController::continuePending() {
    // Taken out before the call: a continuation that asks again replaces the pending one while this
    // one runs, and none runs twice.
    const std::function<void()> callback = std::exchange(pendingCallback_, nullptr);
    if (callback) callback();
}
