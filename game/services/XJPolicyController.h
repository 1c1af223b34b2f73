#pragma once
// A pacing rule: satisfied once enough events were counted, or a time-out has passed, or both, and
// then it calls its callback. The time-out runs as a keyed timer on the utilities' scheduler target,
// keyed by the policy's name. Main thread only.
#include <functional>
#include <string>

class XJPolicyController {
public:
    // countThreshold 0: counting never satisfies the rule; timeout 0 (seconds): no timer. In OR mode
    // either condition satisfies the rule, otherwise both must hold. With useLastShown the time-out
    // runs from the time stored under name + "_last_shown" instead of from now. Starts with reset.
    XJPolicyController(const std::string& name, int countThreshold, bool orMode, bool useLastShown, float timeout);
    // Cancels a pending time-out, so a timer never reaches a policy that is gone.
    ~XJPolicyController();
    XJPolicyController(const XJPolicyController&) = delete;
    XJPolicyController& operator=(const XJPolicyController&) = delete;

    // Starts the rule over: clears it and starts the time-out; nothing once disabled.
    void reset();
    // Cancels the time-out; the count and both reached flags go back to zero.
    void clear();
    // Calls satisfiedCallback when the rule holds and the policy is not disabled.
    void notify();
    bool isSatisfied() const;
    // Final: cleared, nothing counts or times out any more and the rule never holds.
    void disable();
    // One more event; from the threshold on, every event calls notify.
    void countEvent();

    // The store key of the last-shown time (seconds since the epoch, a double).
    std::string lastShownKey() const { return name + "_last_shown"; }

    std::function<void()> resetCallback;
    std::function<void()> satisfiedCallback;
    bool timeoutReached = false;
    bool countReached = false;
    bool disabled = false;
    int count = 0;
    int countThreshold;
    float timeout;
    std::string timerKey;
    bool orMode;
    bool useLastShown;
    std::string name;

private:
    void cancelTimer();
};
