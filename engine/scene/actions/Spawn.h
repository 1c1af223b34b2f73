#pragma once
// Plays two actions at once; the shorter one is padded with a delay so one progress drives both.
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/actions/ActionInterval.h"

namespace dk {

class Spawn : public ActionInterval {
public:
    static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    // The actions up to the first null argument, folded like a sequence's.
    template <class... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest) {
        const std::vector<FiniteTimeAction*> more{static_cast<FiniteTimeAction*>(rest)...};
        return createFromList(first, more);
    }

    // False, with a log line, when either action is null.
    bool initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    ~Spawn() override;

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Spawn() = default;

private:
    static Spawn* createFromList(FiniteTimeAction* first, const std::vector<FiniteTimeAction*>& more);

    RefPtr<FiniteTimeAction> _one;
    RefPtr<FiniteTimeAction> _two;
};

}  // namespace dk
