#pragma once
// Plays two actions one after the other. Longer sequences are left-nested pairs: (a, b, c) is
// ((a, b), c).
#include <cstddef>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/base/Vector.h"
#include "engine/scene/actions/ActionInterval.h"

namespace dk {

class Sequence : public ActionInterval {
public:
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    // The actions up to the first null argument: create(a, b, c, nullptr). Null when the first
    // action is null; a single action is paired with an empty action.
    template <class... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest) {
        const std::vector<FiniteTimeAction*> more{static_cast<FiniteTimeAction*>(rest)...};
        return createFromList(first, more);
    }
    // Null for an empty vector.
    static Sequence* create(const Vector<FiniteTimeAction*>& actions);

    // False, with a log line, when either action is null.
    bool initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    bool init(const Vector<FiniteTimeAction*>& actions);

    ~Sequence() override;

    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Sequence() = default;

private:
    static Sequence* createFromList(FiniteTimeAction* first, const std::vector<FiniteTimeAction*>& more);

    RefPtr<FiniteTimeAction> _actions[2];
    float _split = 0.0f;  // the first action's share of the duration
    int _last = -1;  // member updated last; -1 none yet
};

}  // namespace dk
