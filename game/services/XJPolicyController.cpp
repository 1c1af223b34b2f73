/*
 * Implements the pacing rule: reset starts a keyed one-shot timer whose firing sets the time-out
 * flag, countEvent sets the count flag, and each path calls notify, which runs the callback once
 * isSatisfied holds. clear and disable stop the timer, and the destructor cancels it because the
 * timer's callback captures this.
 */
#include "game/services/XJPolicyController.h"

#include <cstdint>

#include "engine/core/files/UserDefault.h"
#include "game/match/support/XJUtilities.h"

namespace {

// The shortest wait once the remaining time has already passed.
constexpr float kOverdueDelay = 0.1f;

}  // namespace

XJPolicyController::XJPolicyController(const std::string& name, int countThreshold, bool orMode, bool useLastShown,
                                       float timeout)
    : countThreshold(countThreshold), timeout(timeout), orMode(orMode), useLastShown(useLastShown), name(name) {
    reset();
}

XJPolicyController::~XJPolicyController() { cancelTimer(); }

void XJPolicyController::cancelTimer() {
    if (timerKey.empty()) return;
    XJUtilities::unschedule(timerKey);
    timerKey.clear();
}

void XJPolicyController::reset() {
    if (disabled) return;
    clear();
    float delay = timeout;
    if (timeout != 0 && useLastShown) {
        const double lastShown = dk::UserDefault::getInstance()->getDoubleForKey(lastShownKey().c_str(), 0.0);
        // No stored time means the policy was never shown, so the time-out counts as already
        // passed; no timer starts and resetCallback is not called.
        if (lastShown == 0) {
            timeoutReached = true;
            notify();
            return;
        }
        const double now = static_cast<double>(XJUtilities::currentTimeSeconds());
        // Remaining wait: timeout 60 with the last showing 50 seconds ago gives 10; 90 seconds ago
        // gives -30, raised to 0.1.
        delay = static_cast<float>(timeout - (now - lastShown));
        if (delay < 0) delay = kOverdueDelay;
    }
    if (timeout != 0) {
        timerKey = name + "_timeout";
        // A timer still pending under this key is replaced, not merely re-timed.
        XJUtilities::unschedule(timerKey);
        XJUtilities::timeout(delay, timerKey, [this] {
            timeoutReached = true;
            notify();
        });
    }
    if (resetCallback) resetCallback();
}

void XJPolicyController::clear() {
    if (timeout != 0) cancelTimer();
    count = 0;
    timeoutReached = false;
    countReached = false;
}

void XJPolicyController::notify() {
    if (isSatisfied() && satisfiedCallback) satisfiedCallback();
}

bool XJPolicyController::isSatisfied() const {
    if (disabled) return false;
    return orMode ? (timeoutReached || countReached) : (timeoutReached && countReached);
}

void XJPolicyController::disable() {
    // Cleared before timeout is zeroed, since clear cancels the timer only while timeout is
    // non-zero.
    clear();
    countThreshold = 0;
    timeout = 0;
    disabled = true;
}

void XJPolicyController::countEvent() {
    if (countThreshold == 0) return;
    ++count;
    if (count >= countThreshold) {
        countReached = true;
        notify();
    }
}
