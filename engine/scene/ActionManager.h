#pragma once
// Least stand-in for the action manager: it files actions by node, pauses and resumes a node's
// entry and removes actions. It does not step them.
#include <cstddef>
#include <vector>

#include "engine/core/Ref.h"

namespace dk {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ~ActionManager() override;

    // Retains the node (while it has an entry) and the action; an existing entry keeps its own
    // paused flag.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Queries for callers that need to see what is filed.
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    bool isTargetPaused(const Node* target) const;

private:
    struct Entry {
        Node* target;
        std::vector<Action*> actions;
        bool paused;
    };
    Entry* find(const Node* target);
    const Entry* find(const Node* target) const;
    void deleteEntry(std::size_t index);

    std::vector<Entry> _entries;  // in order of first filing
};

}  // namespace dk
