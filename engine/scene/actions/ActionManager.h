#pragma once
// Keeps the running actions of every node and steps them once per frame, before any other per-frame
// update. Entries are kept per node in the order the nodes first got an action; the manager holds a
// reference to each filed node and action. Actions may add or remove actions of any node (their own
// included) while they step.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/core/base/Ref.h"
#include "engine/core/base/RefPtr.h"

struct dkCArray;

namespace dk {

class Action;
class Node;

class ActionManager : public Ref {
public:
    // One node's actions and where the stepping loop stands in them.
    struct TargetEntry {
        dkCArray* actions = nullptr;  // in the order added; one reference to each
        RefPtr<Node> target;
        std::int64_t actionIndex = 0;
        Action* currentAction = nullptr;
        bool currentActionSalvaged = false;  // removed during its own step; held until the step returns
        bool paused = false;
        TargetEntry* previous = nullptr;  // insertion order
        TargetEntry* next = nullptr;
    };

    ActionManager() = default;
    ~ActionManager() override;

    // Files and starts the action. A node's first action creates its entry with the given paused
    // flag; an existing entry keeps its own. Null action or node: ignored.
    void addAction(Action* action, Node* target, bool paused);
    // Removes (never stops) the action from the entry of its original target.
    void removeAction(Action* action);
    void removeActionAtIndex(std::int64_t index, TargetEntry* entry);
    void removeAllActionsFromTarget(Node* target);
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

    // What is filed, for callers that need to look.
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    bool isTargetPaused(const Node* target) const;

private:
    TargetEntry* find(const Node* target) const;
    void deleteTargetEntry(TargetEntry* entry);

    std::unordered_map<const Node*, std::unique_ptr<TargetEntry>> _table;  // owns the entries
    TargetEntry* _head = nullptr;
    TargetEntry* _tail = nullptr;
    TargetEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    // The entry update visits next; moved on when that entry is deleted under it.
    TargetEntry* _nextTarget = nullptr;
};

}  // namespace dk
