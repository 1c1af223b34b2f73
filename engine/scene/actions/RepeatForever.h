#pragma once
// Restarts an interval action endlessly, carrying each cycle's overshoot into the next so the
// cycles keep to the clock. Never done: it ends only when removed, and then its inner action is not
// stopped. Inside a sequence or spawn it contributes no time and changes nothing.
#include "engine/core/base/RefPtr.h"
#include "engine/scene/actions/ActionInterval.h"

namespace dk {

class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    // False, with a log line, for a null action. The duration stays 0.
    bool initWithAction(ActionInterval* action);

    ~RepeatForever() override;

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    ActionInterval* getInnerAction() const { return _innerAction; }

protected:
    RepeatForever() = default;

private:
    RefPtr<ActionInterval> _innerAction;
};

}  // namespace dk
