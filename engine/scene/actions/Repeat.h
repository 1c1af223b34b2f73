#pragma once
// Plays an action a fixed number of times. A frame that jumps over whole repetitions completes
// each of them before the current one continues.
#include <cstdint>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/actions/ActionInterval.h"

namespace dk {

class Repeat : public ActionInterval {
public:
    // Null for a null action.
    // The inner action is retained.
    static Repeat* create(FiniteTimeAction* action, std::uint32_t times);
    bool initWithAction(FiniteTimeAction* action, std::uint32_t times);

    ~Repeat() override;

    Repeat* clone() const override;
    Repeat* reverse() const override;
    bool isDone() const override { return _total == _times; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    FiniteTimeAction* getInnerAction() const { return _innerAction; }

protected:
    Repeat() = default;

private:
    std::uint32_t _times = 0;
    std::uint32_t _total = 0;  // repetitions completed
    float _nextDt = 0.0f;  // progress at which the current repetition ends
    bool _actionInstant = false;
    RefPtr<FiniteTimeAction> _innerAction;
};

}  // namespace dk
