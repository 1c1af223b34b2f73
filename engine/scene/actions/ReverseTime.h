#pragma once
// Plays a copy of an action backwards in time.
#include "engine/core/base/RefPtr.h"
#include "engine/scene/actions/ActionInterval.h"

namespace dk {

class ReverseTime : public ActionInterval {
public:
    // Works on a clone: the caller's action is never changed. Null when the action is null or cannot
    // be cloned.
    static ReverseTime* create(const FiniteTimeAction* action);
    // False, with a log line, for a null action or the one already held.
    bool initWithAction(FiniteTimeAction* action);

    ~ReverseTime() override;

    ReverseTime* clone() const override;
    // A clone of the held action.
    FiniteTimeAction* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    ReverseTime() = default;

private:
    RefPtr<FiniteTimeAction> _other;
};

}  // namespace dk
