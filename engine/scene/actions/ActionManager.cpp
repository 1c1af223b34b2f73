#include "engine/scene/actions/ActionManager.h"

#include <new>

#include "engine/core/base/CArray.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/Action.h"

namespace dk {

namespace {
constexpr std::int64_t kInitialCapacity = 4;
}

ActionManager::~ActionManager() {
    while (_head) {
        TargetEntry* entry = _head;
        removeAllActionsFromTarget(entry->target);
        // Only the entry being stepped survives the call above; that cannot happen here, but never loop.
        if (_head == entry) deleteTargetEntry(entry);
    }
}

ActionManager::TargetEntry* ActionManager::find(const Node* target) const {
    auto it = _table.find(target);
    return it == _table.end() ? nullptr : it->second.get();
}

void ActionManager::deleteTargetEntry(TargetEntry* entry) {
    // Unlinked first, so whatever the releases below set off never finds the entry half torn down.
    if (_nextTarget == entry) _nextTarget = entry->next;
    if (entry->previous)
        entry->previous->next = entry->next;
    else
        _head = entry->next;
    if (entry->next)
        entry->next->previous = entry->previous;
    else
        _tail = entry->previous;
    const auto it = _table.find(entry->target);
    std::unique_ptr<TargetEntry> owned = std::move(it->second);
    _table.erase(it);
    if (_currentTarget == entry) _currentTarget = nullptr;

    // The entry goes first, then its actions, then the node.
    dkCArray* actions = entry->actions;
    RefPtr<Node> target = std::move(entry->target);
    owned.reset();
    dkCArray::free(&actions);
    target = nullptr;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    TargetEntry* entry = find(target);
    if (!entry) {
        std::unique_ptr<TargetEntry> made(new (std::nothrow) TargetEntry());
        if (!made) return;
        made->actions = dkCArray::create(kInitialCapacity);
        if (!made->actions) return;
        entry = made.get();
        entry->target.reset(target);
        entry->paused = paused;
        entry->previous = _tail;
        if (_tail)
            _tail->next = entry;
        else
            _head = entry;
        _tail = entry;
        _table.emplace(target, std::move(made));
    }
    if (!dkCArray::append(entry->actions, action)) return;
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    TargetEntry* entry = find(action->getOriginalTarget());
    if (!entry) return;
    const std::int64_t index = dkCArray::indexOf(entry->actions, action);
    if (index >= 0) removeActionAtIndex(index, entry);
}

void ActionManager::removeActionAtIndex(std::int64_t index, TargetEntry* entry) {
    if (!entry || index < 0 || index >= entry->actions->count) return;
    Action* action = static_cast<Action*>(entry->actions->items[index]);
    if (action == entry->currentAction && !entry->currentActionSalvaged) {
        // Still stepping: keep it alive until its step returns.
        action->retain();
        entry->currentActionSalvaged = true;
    }
    dkCArray::removeAt(entry->actions, index, true);
    // The loop increments next and so continues with the element that followed.
    if (entry->actionIndex >= index) --entry->actionIndex;
    if (entry->actions->count == 0) {
        if (_currentTarget == entry)
            _currentTargetSalvaged = true;
        else
            deleteTargetEntry(entry);
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    TargetEntry* entry = find(target);
    if (!entry) return;
    if (entry->currentAction && dkCArray::contains(entry->actions, entry->currentAction) &&
        !entry->currentActionSalvaged) {
        entry->currentAction->retain();
        entry->currentActionSalvaged = true;
    }
    dkCArray::removeAll(entry->actions);
    if (_currentTarget == entry)
        _currentTargetSalvaged = true;
    else
        deleteTargetEntry(entry);
}

void ActionManager::pauseTarget(Node* target) {
    if (TargetEntry* entry = find(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (TargetEntry* entry = find(target)) entry->paused = false;
}

void ActionManager::update(float dt) {
    for (TargetEntry* entry = _head; entry;) {
        _currentTarget = entry;
        _currentTargetSalvaged = false;
        if (!entry->paused) {
            // The count is read afresh: steps may add or remove actions of this node.
            for (entry->actionIndex = 0; entry->actionIndex < entry->actions->count; ++entry->actionIndex) {
                entry->currentAction = static_cast<Action*>(entry->actions->items[entry->actionIndex]);
                if (!entry->currentAction) continue;
                entry->currentActionSalvaged = false;
                entry->currentAction->step(dt);
                if (entry->currentActionSalvaged) {
                    // Removed during its step: drop the reference taken at removal.
                    entry->currentAction->release();
                } else if (entry->currentAction->isDone()) {
                    entry->currentAction->stop();
                    Action* finished = entry->currentAction;
                    entry->currentAction = nullptr;
                    removeAction(finished);
                }
                entry->currentAction = nullptr;
            }
        }
        // Read only now: entries deleted or added during the steps are already linked in or out.
        _nextTarget = entry->next;
        if (_currentTargetSalvaged && entry->actions->count == 0) {
            deleteTargetEntry(entry);
        } else if (entry->target->getReferenceCount() == 1) {
            // Nobody but the manager holds the node: let it go with its actions.
            deleteTargetEntry(entry);
        }
        entry = _nextTarget;
    }
    _currentTarget = nullptr;
    _nextTarget = nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const TargetEntry* entry = find(target);
    return entry ? static_cast<std::size_t>(entry->actions->count) : 0;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const TargetEntry* entry = find(target);
    return entry && entry->paused;
}

}  // namespace dk
