#pragma once
// Plays an inner interval action with remapped time: the progress passes through an easing curve
// before it reaches the inner action. The ease lasts exactly as long as its inner action.
#include "engine/core/base/RefPtr.h"
#include "engine/scene/actions/ActionInterval.h"

namespace dk {

class ActionEase : public ActionInterval {
public:
    // False for a null inner action.
    bool initWithAction(ActionInterval* action);

    ~ActionEase() override;

    // Logs and does nothing without a target or an inner action.
    void startWithTarget(Node* target) override;
    void stop() override;
    // The identity curve here.
    void update(float t) override;
    virtual ActionInterval* getInnerAction() const { return _inner; }

protected:
    ActionEase() = default;

    RefPtr<ActionInterval> _inner;
};

// An ease with a rate parameter.
class EaseRateAction : public ActionEase {
public:
    float getRate() const { return _rate; }
    void setRate(float rate) { _rate = rate; }

protected:
    EaseRateAction() = default;

    float _rate = 0.0f;
};

// An elastic ease with its period.
class EaseElastic : public ActionEase {
public:
    float getPeriod() const { return _period; }
    void setPeriod(float period) { _period = period; }

protected:
    EaseElastic() = default;

    float _period = 0.0f;
};

}  // namespace dk
