/*
 * Files actions by target node: one entry per node in a vector, each holding the node's actions
 * and a paused flag. addAction creates entries as needed. removeAction and
 * removeAllActionsFromTarget remove them through deleteEntry, which drops the references the entry
 * held. The destructor deletes entries from the back until none are left.
 */
#include "engine/scene/ActionManager.h"

#include <algorithm>

#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

namespace dk {

ActionManager::~ActionManager() {
    while (!_entries.empty()) deleteEntry(_entries.size() - 1);
}

ActionManager::Entry* ActionManager::find(const Node* target) {
    for (Entry& e : _entries)
        if (e.target == target) return &e;
    return nullptr;
}

const ActionManager::Entry* ActionManager::find(const Node* target) const {
    for (const Entry& e : _entries)
        if (e.target == target) return &e;
    return nullptr;
}

void ActionManager::deleteEntry(std::size_t index) {
    // The entry leaves _entries before anything is released, so no release runs while the vector
    // still holds it.
    Entry entry = std::move(_entries[index]);
    _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(index));
    for (Action* a : entry.actions) a->release();
    entry.target->release();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry* entry = find(target);
    if (!entry) {
        target->retain();
        _entries.push_back(Entry{target, {}, paused});
        // This pointer stays valid only until the next push_back.
        entry = &_entries.back();
    }
    // Each call retains once, even for an action already filed, so a duplicate is stored and
    // released twice.
    action->retain();
    entry->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        Entry& e = _entries[i];
        // Entries are matched by the original target, which addAction set through startWithTarget.
        if (e.target != action->getOriginalTarget()) continue;
        auto it = std::find(e.actions.begin(), e.actions.end(), action);
        // Only the first matching entry is searched, and only one copy of the action is removed.
        if (it == e.actions.end()) return;
        e.actions.erase(it);
        action->release();
        // The entry goes when its last action does, which releases the node.
        if (e.actions.empty()) deleteEntry(i);
        return;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].target == target) {
            deleteEntry(i);
            return;
        }
    }
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Entry* e = find(target);
    return e ? e->actions.size() : 0;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const Entry* e = find(target);
    return e && e->paused;
}

}  // namespace dk
