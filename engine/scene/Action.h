#pragma once
// Least stand-in for an action: something the action manager can file for a node. Stepping,
// durations and completion come with the real actions.
#include "engine/core/Ref.h"

namespace dk {

class Node;

class Action : public Ref {
public:
    static Action* create();

    virtual void startWithTarget(Node* target) {
        _originalTarget = target;
        _target = target;
    }
    Node* getTarget() const { return _target; }
    Node* getOriginalTarget() const { return _originalTarget; }

protected:
    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
};

}  // namespace dk
