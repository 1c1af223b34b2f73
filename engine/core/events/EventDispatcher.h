#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/events/EventListener.h"

namespace dk {

class Event;
class EventCustom;
class EventListenerCustom;
class Node;

// The one registry through which every event reaches its listeners. Listeners have a fixed priority
// (lower first; negative ones before the scene graph, positive ones after) or belong to a node (the
// node drawn on top hears first). Lists are sorted lazily per id at dispatch time, and every change
// made from inside a dispatch waits until the outermost dispatch ends, so no list being walked ever
// changes length under the walk and no group a walk holds is deleted before it ends. Listeners are retained while registered; nodes and events never are.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // Disabled at construction: every dispatch returns at once until enabled.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    // Refused (nothing changes) for a null or unavailable listener, one already registered, or a null
    // node. The listener stays paused until its node runs.
    void addListenerForNode(EventListener* listener, Node* node);
    // Refused likewise, and for priority 0, which marks node listeners.
    void addListenerWithPriority(EventListener* listener, int fixedPriority);
    // A custom listener registered with fixed priority 1; returned (autoreleased) even when refused.
    EventListenerCustom* addCustomListener(const std::string& eventName,
                                           const std::function<void(EventCustom*)>& callback);

    // Harmless for null, unknown or already removed listeners.
    void removeEventListener(EventListener* listener);
    void removeListenersForTarget(Node* target, bool recursive = false);
    // Every listener except those filed under the internal ids.
    void removeAllListeners();

    void pauseListenersForTarget(Node* target, bool recursive = false);
    void resumeListenersForTarget(Node* target, bool recursive = false);
    // The node and everything below it must be re-ranked before the next dispatch.
    void setDirtyForNode(Node* node);

    void dispatchEvent(Event* event);
    void dispatchCustom(const std::string& eventName, void* userData = nullptr);

private:
    using ListenerList = std::vector<EventListener*>;

    // The listeners filed under one id.
    class ListenerGroup {
    public:
        void push(EventListener* listener);
        void clearNodeListeners();
        void clearFixedListeners();
        bool empty() const;

        std::unique_ptr<ListenerList> fixedListeners;
        std::unique_ptr<ListenerList> sceneGraphListeners;
        // Index of the first fixed listener whose priority is 0 or more (valid after a sort).
        std::ptrdiff_t negativeCount = 0;
    };

    enum DirtyFlag : std::uint32_t {
        DIRTY_NONE = 0,
        DIRTY_FIXED_PRIORITY = 1,
        DIRTY_SCENE_GRAPH = 2,
    };

    // Answers true to stop the walk.
    using Visitor = std::function<bool(EventListener*)>;

    void addListener(EventListener* listener);
    void registerListener(EventListener* listener);
    void setDirty(const EventListener::ListenerID& id, std::uint32_t flags);
    void associateNode(Node* node, EventListener* listener);
    void dissociateNode(Node* node, EventListener* listener);
    void removeListenersForId(const EventListener::ListenerID& id);
    void releasePendingAdditions(const std::function<bool(EventListener*)>& match, bool clearNode);
    void applyDirtyNodes();
    void sortListeners(const EventListener::ListenerID& id);
    void sortFixedListeners(const EventListener::ListenerID& id);
    void sortNodeListeners(const EventListener::ListenerID& id, Node* root);
    void rankNodes(Node* node, bool isRoot);
    void walkListeners(ListenerGroup* group, const Visitor& visitor);
    void walkListenersByCamera(ListenerGroup* group, const Visitor& visitor);
    void dispatchTouchEvent(Event* event);
    void flushPendingListeners(Event* event);
    void purgeUnregistered(const EventListener::ListenerID& id);
    void cleanRemovedListeners();
    using GroupMap = std::unordered_map<EventListener::ListenerID, std::unique_ptr<ListenerGroup>>;
    void deleteGroup(GroupMap::iterator it);
    ListenerGroup* findGroup(const EventListener::ListenerID& id) const;
    const ListenerList* nodeListeners(Node* node) const;

    GroupMap _listenerMap;
    std::unordered_map<EventListener::ListenerID, std::uint32_t> _priorityDirtyFlagMap;
    std::unordered_map<Node*, std::unique_ptr<ListenerList>> _nodeListenersMap;
    std::unordered_map<Node*, int> _nodePriorityMap;
    std::unordered_map<float, std::vector<Node*>> _globalZOrderNodeMap;
    ListenerList _toAddedListeners;
    ListenerList _toRemovedListeners;
    std::set<Node*> _dirtyNodes;
    int _inDispatch = 0;
    bool _isEnabled = false;
    int _nodePriorityIndex = 0;
    std::set<std::string> _internalCustomListenerIDs;
};

}  // namespace dk
