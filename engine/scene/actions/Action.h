#pragma once
// Base of everything that changes a node over time. Actions are filed with the action manager under
// the node they were started on and stepped once per frame; composites step their members themselves.
#include <cstdint>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/scene/Clonable.h"

namespace dk {

class Node;

class Action : public Ref, public Clonable {
public:
    static constexpr int INVALID_TAG = -1;

    ~Action() override = default;

    virtual std::string getDescription() const;
    // A fresh, unstarted action with the same parameters, autoreleased; null where a class cannot copy
    // itself.
    Action* clone() const override { return nullptr; }
    // A new action playing the opposite change, autoreleased; null where there is none.
    virtual Action* reverse() const { return nullptr; }
    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    // Forgets the target; the original target stays.
    virtual void stop();
    // dt in seconds.
    virtual void step(float dt);
    // t is the progress, 0 to 1.
    virtual void update(float t);

    // Not retained (the action manager retains the node); borrowed, null when stopped. Engine thread only.
    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* target) { _originalTarget = target; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    std::uint32_t getFlags() const { return _flags; }
    void setFlags(std::uint32_t flags) { _flags = flags; }

protected:
    Action() = default;

    Node* _originalTarget = nullptr;  // where the manager files the action; kept after stop
    Node* _target = nullptr;  // null while not running
    int _tag = INVALID_TAG;
    std::uint32_t _flags = 0;
};

}  // namespace dk
