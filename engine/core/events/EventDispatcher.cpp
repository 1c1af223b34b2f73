/*
 * Routes events to listeners that are filed in groups by listener id, each group split into
 * scene-graph listeners (priority 0, tied to a node) and fixed-priority listeners. Registration
 * retains a listener once; while any dispatch runs (_inDispatch above 0), additions and removals
 * are queued and applied by flushPendingListeners when the outermost dispatch finishes, so walks
 * never see their lists change length. Ordering is lazy: changes set dirty flags per id, and the
 * next dispatch of that id re-sorts, ranking scene-graph listeners by a walk of the running scene.
 * Touches take their own path: each finger is offered to one-by-one listeners first, and the
 * fingers they do not swallow then go to all-at-once listeners.
 */
#include "engine/core/events/EventDispatcher.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/events/Event.h"
#include "engine/core/events/EventCustom.h"
#include "engine/core/events/EventListenerCustom.h"
#include "engine/core/events/EventListenerTouchAllAtOnce.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/core/events/EventNodeGraph.h"
#include "engine/core/events/EventTouch.h"

namespace dk {

namespace {

// Capacity reserved for each new listener list so early pushes do not reallocate; it is not a
// limit.
constexpr std::size_t kReservedListeners = 100;
// Capacity of the pending add and remove queues, reserved again after each flush swaps a queue
// out.
constexpr std::size_t kReservedPending = 50;

// Groups filed under these survive removeAllListeners.
constexpr const char* kInternalIds[] = {
    "event_come_to_foreground",
    "event_come_to_background",
    "event_renderer_recreated",
};

// Null when no node graph is installed or no scene is running; callers then skip ranking and
// camera offering.
Node* runningScene() {
    const EventNodeGraph* graph = EventNodeGraph::get();
    return graph != nullptr ? graph->getRunningRoot() : nullptr;
}

// Calls `each` for every child of the node, as the scene graph exposes them.
template <class Each>
void forEachChild(Node* node, const Each& each) {
    // Without a node graph there are no children to visit. The child count is read once, before
    // the first call.
    const EventNodeGraph* graph = EventNodeGraph::get();
    if (graph == nullptr) return;
    for (std::size_t i = 0, count = graph->getChildCount(node); i < count; ++i) each(graph->getChildAt(node, i));
}

// Removes only the first match, so a listener present twice keeps its other entry.
void eraseFirst(std::vector<EventListener*>& list, EventListener* listener) {
    auto it = std::find(list.begin(), list.end(), listener);
    if (it != list.end()) {
        list.erase(it);
    }
}

// Keeps the dispatch depth right however the dispatch returns.
class DepthGuard {
public:
    // Raises the depth on entry and lowers it in the destructor, so an early return from a
    // dispatch still restores it.
    explicit DepthGuard(int& depth) : _depth(depth) { ++_depth; }
    ~DepthGuard() { --_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& _depth;
};

}  // namespace

// ---- listener group --------------------------------------------------------------------------------

void EventDispatcher::ListenerGroup::push(EventListener* listener) {
    // Priority 0 is the mark of a scene-graph listener; any other value files it as fixed. Lists
    // are created on first use, so a null list means none has been pushed since the last clear.
    std::unique_ptr<ListenerList>& list = listener->getFixedPriority() == 0 ? sceneGraphListeners : fixedListeners;
    if (list == nullptr) {
        list = std::make_unique<ListenerList>();
        list->reserve(kReservedListeners);
    }
    list->push_back(listener);
}

// Destroys the list without releasing its listeners; callers release them themselves.
void EventDispatcher::ListenerGroup::clearNodeListeners() { sceneGraphListeners.reset(); }

void EventDispatcher::ListenerGroup::clearFixedListeners() { fixedListeners.reset(); }

// True when both lists are absent or hold nothing.
bool EventDispatcher::ListenerGroup::empty() const {
    return (fixedListeners == nullptr || fixedListeners->empty()) &&
        (sceneGraphListeners == nullptr || sceneGraphListeners->empty());
}

// ---- construction ----------------------------------------------------------------------------------

EventDispatcher::EventDispatcher() {
    _toAddedListeners.reserve(kReservedPending);
    _toRemovedListeners.reserve(kReservedPending);
    // These ids are the ones removeAllListeners leaves alone.
    for (const char* id : kInternalIds) {
        _internalCustomListenerIDs.insert(id);
    }
}

EventDispatcher::~EventDispatcher() {
    // Emptied first so that removeAllListeners below removes the internal groups as well.
    _internalCustomListenerIDs.clear();
    removeAllListeners();
    // Whatever is still waiting (only possible when destroyed from inside a dispatch) is let go too.
    _listenerMap.clear();
    // The match accepts every pending listener, so each queued addition loses its association, its
    // registered mark and its retain.
    releasePendingAdditions([](EventListener*) { return true; }, true);
    _nodeListenersMap.clear();
}

// ---- lookups ---------------------------------------------------------------------------------------

EventDispatcher::ListenerGroup* EventDispatcher::findGroup(const EventListener::ListenerID& id) const {
    // Null when no listener of this id has a group.
    auto it = _listenerMap.find(id);
    return it == _listenerMap.end() ? nullptr : it->second.get();
}

// Null when the node has no listener; dissociateNode drops emptied entries, so a non-null list is
// never empty.
const EventDispatcher::ListenerList* EventDispatcher::nodeListeners(Node* node) const {
    auto it = _nodeListenersMap.find(node);
    return it == _nodeListenersMap.end() ? nullptr : it->second.get();
}

// The group's dirty flags go with it, so no stale flags are left for the id.
void EventDispatcher::deleteGroup(GroupMap::iterator it) {
    _priorityDirtyFlagMap.erase(it->first);
    _listenerMap.erase(it);
}

// ---- registration ----------------------------------------------------------------------------------

void EventDispatcher::addListenerForNode(EventListener* listener, Node* node) {
    // Refuses null input, a listener already registered and one that reports itself unavailable.
    // The priority is forced to 0, which files it as a scene-graph listener.
    if (listener == nullptr || node == nullptr || listener->isRegistered() || !listener->checkAvailable()) {
        return;
    }
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addListener(listener);
}

void EventDispatcher::addListenerWithPriority(EventListener* listener, int fixedPriority) {
    // Priority 0 is refused because it would file the listener as a scene-graph one without a
    // node. Fixed listeners start unpaused.
    if (listener == nullptr || fixedPriority == 0 || listener->isRegistered() || !listener->checkAvailable()) {
        return;
    }
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    listener->setPaused(false);
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomListener(const std::string& eventName,
                                                        const std::function<void(EventCustom*)>& callback) {
    // Priority 1 puts the listener among the fixed ones called after the scene-graph listeners.
    // The dispatcher holds its own retain; the returned pointer serves for a later removal.
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (listener != nullptr) {
        addListenerWithPriority(listener, 1);
    }
    return listener;
}

// Outside a dispatch the listener joins its group at once; inside one it waits in the queue until
// the outermost flush. Either way it gets exactly one retain, the registry's reference, which
// removal releases.
void EventDispatcher::addListener(EventListener* listener) {
    if (_inDispatch == 0) {
        registerListener(listener);
    } else {
        _toAddedListeners.push_back(listener);
    }
    listener->retain();
}

// Needs a node for a priority-0 listener, which addListenerForNode guarantees. The group is
// created on demand and the matching dirty flag set so the next dispatch re-sorts. A scene-graph
// listener whose node already runs is resumed, which also unpauses the node's other listeners and
// marks the node for re-ranking.
void EventDispatcher::registerListener(EventListener* listener) {
    const EventListener::ListenerID& id = listener->getListenerID();
    std::unique_ptr<ListenerGroup>& group = _listenerMap[id];
    if (group == nullptr) {
        group = std::make_unique<ListenerGroup>();
    }
    group->push(listener);

    if (listener->getFixedPriority() != 0) {
        setDirty(id, DIRTY_FIXED_PRIORITY);
        return;
    }
    setDirty(id, DIRTY_SCENE_GRAPH);
    Node* node = listener->getAssociatedNode();
    associateNode(node, listener);
    if (node->isRunning()) {
        resumeListenersForTarget(node);
    }
}

void EventDispatcher::setDirty(const EventListener::ListenerID& id, std::uint32_t flags) {
    // Flags accumulate: marking fixed and then scene-graph leaves both set until sortListeners
    // clears them.
    _priorityDirtyFlagMap[id] |= flags;
}

// The per-node list is only an index for pause, resume and removal by node; it holds no reference.
void EventDispatcher::associateNode(Node* node, EventListener* listener) {
    std::unique_ptr<ListenerList>& list = _nodeListenersMap[node];
    if (list == nullptr) {
        list = std::make_unique<ListenerList>();
    }
    list->push_back(listener);
}

// The node's entry is erased once its last listener goes.
void EventDispatcher::dissociateNode(Node* node, EventListener* listener) {
    auto it = _nodeListenersMap.find(node);
    if (it == _nodeListenersMap.end()) {
        return;
    }
    eraseFirst(*it->second, listener);
    if (it->second->empty()) {
        _nodeListenersMap.erase(it);
    }
}

// ---- removal ---------------------------------------------------------------------------------------

void EventDispatcher::removeEventListener(EventListener* listener) {
    // A listener already queued for removal is ignored, so a second removal inside a dispatch
    // releases nothing twice.
    if (listener == nullptr ||
        std::find(_toRemovedListeners.begin(), _toRemovedListeners.end(), listener) != _toRemovedListeners.end()) {
        return;
    }
    // Kept alive until this call is done with it: the last release may come before the id is read.
    listener->retain();
    const EventListener::ListenerID id = listener->getListenerID();

    bool found = false;
    // Marks the listener unregistered and drops its node link at once, even inside a dispatch, so
    // walks skip it and pause, resume or target removal no longer reach it. Outside a dispatch the
    // entry goes and the registry's reference is released; inside one it waits in the removal
    // queue for the flush.
    auto takeOut = [&](ListenerList* list, std::uint32_t dirtyFlag) {
        if (list == nullptr) {
            return;
        }
        auto it = std::find(list->begin(), list->end(), listener);
        if (it == list->end()) {
            return;
        }
        found = true;
        listener->setRegistered(false);
        if (Node* node = listener->getAssociatedNode()) {
            dissociateNode(node, listener);
            listener->setAssociatedNode(nullptr);
        }
        if (_inDispatch == 0) {
            list->erase(it);
            listener->release();
        } else {
            _toRemovedListeners.push_back(listener);
        }
        setDirty(id, dirtyFlag);
    };

    // Every group is searched rather than only the id's, and the walk stops at the first list
    // holding the listener.
    for (auto it = _listenerMap.begin(); it != _listenerMap.end() && !found;) {
        ListenerGroup* group = it->second.get();
        takeOut(group->sceneGraphListeners.get(), DIRTY_SCENE_GRAPH);
        if (!found) {
            takeOut(group->fixedListeners.get(), DIRTY_FIXED_PRIORITY);
        }
        // A walk in progress may hold any group, empty or not: empty groups go at the flush.
        if (_inDispatch == 0 && group->empty()) {
            auto next = std::next(it);
            deleteGroup(it);
            it = next;
        } else {
            ++it;
        }
    }

    // A listener not yet registered may still wait in the addition queue; taking it out also drops
    // its retain.
    if (!found) {
        auto it = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
        if (it != _toAddedListeners.end()) {
            _toAddedListeners.erase(it);
            listener->setRegistered(false);
            listener->release();
        }
    }
    // Balances the retain taken on entry; this may be the listener's last reference.
    listener->release();
}

// Releases happen only after the queue edits, so a listener destroyed by its release is no longer
// in the queue. With clearNode the node link is cut as well.
void EventDispatcher::releasePendingAdditions(const std::function<bool(EventListener*)>& match, bool clearNode) {
    ListenerList released;
    for (auto it = _toAddedListeners.begin(); it != _toAddedListeners.end();) {
        if (match(*it)) {
            if (clearNode) {
                (*it)->setAssociatedNode(nullptr);
            }
            (*it)->setRegistered(false);
            released.push_back(*it);
            it = _toAddedListeners.erase(it);
        } else {
            ++it;
        }
    }
    for (EventListener* listener : released) {
        listener->release();
    }
}

void EventDispatcher::removeListenersForTarget(Node* target, bool recursive) {
    if (target == nullptr) {
        return;
    }
    // The node's rank and dirty mark are forgotten with its listeners.
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);
    if (const ListenerList* list = nodeListeners(target)) {
        // A copy, because each removal edits the node's list and may erase it.
        ListenerList copy = *list;
        for (EventListener* listener : copy) {
            removeEventListener(listener);
        }
    }
    // Listeners for this node still waiting to be added are dropped and released too.
    releasePendingAdditions([target](EventListener* l) { return l->getAssociatedNode() == target; }, true);
    if (recursive) {
        // Children come from the node graph, so with recursion the whole subtree loses its
        // listeners.
        forEachChild(target, [this](Node* child) { removeListenersForTarget(child, true); });
    }
}

void EventDispatcher::removeListenersForId(const EventListener::ListenerID& id) {
    auto it = _listenerMap.find(id);
    if (it != _listenerMap.end()) {
        ListenerGroup* group = it->second.get();
        // Inside a dispatch the listeners stay in place but unregistered, so walks skip them; at
        // the flush purgeUnregistered takes out and releases those in the event's groups. Outside
        // a dispatch they are erased and released here.
        auto unregister = [this](ListenerList* list) {
            if (list == nullptr) {
                return;
            }
            ListenerList released;
            for (auto li = list->begin(); li != list->end();) {
                EventListener* listener = *li;
                listener->setRegistered(false);
                if (Node* node = listener->getAssociatedNode()) {
                    dissociateNode(node, listener);
                    listener->setAssociatedNode(nullptr);
                }
                if (_inDispatch == 0) {
                    li = list->erase(li);
                    released.push_back(listener);
                } else {
                    ++li;
                }
            }
            for (EventListener* listener : released) {
                listener->release();
            }
        };
        unregister(group->sceneGraphListeners.get());
        unregister(group->fixedListeners.get());
        // The dirty flags go at once, even when the group itself must wait for the flush.
        _priorityDirtyFlagMap.erase(id);
        if (_inDispatch == 0) {
            group->clearNodeListeners();
            group->clearFixedListeners();
            deleteGroup(_listenerMap.find(id));
        }
    }
    // Queued additions of the same id are dropped as well, keeping their node links.
    releasePendingAdditions([&id](EventListener* l) { return l->getListenerID() == id; }, false);
}

void EventDispatcher::removeAllListeners() {
    // Ids are gathered first because removeListenersForId erases groups from the map being walked.
    std::vector<EventListener::ListenerID> ids;
    bool internalHasEntry = false;
    for (const auto& entry : _listenerMap) {
        if (_internalCustomListenerIDs.count(entry.first) != 0) {
            internalHasEntry = true;
        } else {
            ids.push_back(entry.first);
        }
    }
    for (const auto& id : ids) {
        removeListenersForId(id);
    }
    // With internal groups present the others are already deleted one by one, so only a map
    // without them is cleared whole.
    if (_inDispatch == 0 && !internalHasEntry) {
        _listenerMap.clear();
    }
}

// ---- pause and resume ------------------------------------------------------------------------------

void EventDispatcher::pauseListenersForTarget(Node* target, bool recursive) {
    // Pausing sets no dirty flag: paused listeners keep their rank and are simply skipped by the
    // walks.
    if (target == nullptr) {
        return;
    }
    if (const ListenerList* list = nodeListeners(target)) {
        for (EventListener* listener : *list) {
            listener->setPaused(true);
        }
    }
    // Queued listeners of the node are paused too, so they arrive paused when registered.
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target) {
            listener->setPaused(true);
        }
    }
    if (recursive) {
        forEachChild(target, [this](Node* child) { pauseListenersForTarget(child, true); });
    }
}

void EventDispatcher::resumeListenersForTarget(Node* target, bool recursive) {
    if (target == nullptr) {
        return;
    }
    if (const ListenerList* list = nodeListeners(target)) {
        for (EventListener* listener : *list) {
            listener->setPaused(false);
        }
    }
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target) {
            listener->setPaused(false);
        }
    }
    // Resuming marks the node and its listener-bearing descendants, since the node may have moved
    // in the tree while paused.
    setDirtyForNode(target);
    if (recursive) {
        forEachChild(target, [this](Node* child) { resumeListenersForTarget(child, true); });
    }
}

// Marks the node only when it has listeners, but always visits its children; the marks become
// dirty flags at the next dispatch.
void EventDispatcher::setDirtyForNode(Node* node) {
    if (node == nullptr) {
        return;
    }
    if (nodeListeners(node) != nullptr) {
        _dirtyNodes.insert(node);
    }
    forEachChild(node, [this](Node* child) { setDirtyForNode(child); });
}

// ---- sorting ---------------------------------------------------------------------------------------

void EventDispatcher::applyDirtyNodes() {
    // Called at the start of every dispatch: each marked node sets the scene-graph flag on the id
    // of each of its listeners, then the marks are dropped.
    for (Node* node : _dirtyNodes) {
        if (const ListenerList* list = nodeListeners(node)) {
            for (EventListener* listener : *list) {
                setDirty(listener->getListenerID(), DIRTY_SCENE_GRAPH);
            }
        }
    }
    _dirtyNodes.clear();
}

void EventDispatcher::sortListeners(const EventListener::ListenerID& id) {
    // Nothing to do when the id was never marked or is already clean.
    auto it = _priorityDirtyFlagMap.find(id);
    if (it == _priorityDirtyFlagMap.end() || it->second == DIRTY_NONE) {
        return;
    }
    const std::uint32_t flags = it->second;
    // Cleared before sorting, so only the scene-graph flag can come back, when no scene runs.
    it->second = DIRTY_NONE;
    if ((flags & DIRTY_FIXED_PRIORITY) != 0) {
        sortFixedListeners(id);
    }
    if ((flags & DIRTY_SCENE_GRAPH) != 0) {
        if (Node* root = runningScene()) {
            sortNodeListeners(id, root);
        } else {
            // Tried again at the next dispatch, once a scene runs.
            _priorityDirtyFlagMap[id] = DIRTY_SCENE_GRAPH;
        }
    }
}

// Ascending priority, with equal priorities kept in registration order. negativeCount is the index
// of the first listener of priority 0 or more: priorities [-5, -1, 1, 3] give 2, so two listeners
// run before the scene graph.
void EventDispatcher::sortFixedListeners(const EventListener::ListenerID& id) {
    ListenerGroup* group = findGroup(id);
    if (group == nullptr || group->fixedListeners == nullptr) {
        return;
    }
    ListenerList& list = *group->fixedListeners;
    std::stable_sort(list.begin(), list.end(),
                     [](EventListener* a, EventListener* b) { return a->getFixedPriority() < b->getFixedPriority(); });
    group->negativeCount =
        std::find_if(list.begin(), list.end(), [](EventListener* l) { return l->getFixedPriority() >= 0; }) -
        list.begin();
}

void EventDispatcher::sortNodeListeners(const EventListener::ListenerID& id, Node* root) {
    ListenerGroup* group = findGroup(id);
    if (group == nullptr || group->sceneGraphListeners == nullptr) {
        return;
    }
    // Ranks are rebuilt from scratch for each sort, starting at 1.
    _nodePriorityIndex = 0;
    _nodePriorityMap.clear();
    rankNodes(root, true);
    // A node outside the running tree gets rank 0 and so comes after every ranked one.
    auto rankOf = [this](EventListener* listener) { return _nodePriorityMap[listener->getAssociatedNode()]; };
    ListenerList& list = *group->sceneGraphListeners;
    // Higher rank comes first, and listeners of the same node keep their relative order.
    std::stable_sort(list.begin(), list.end(),
                     [&rankOf](EventListener* a, EventListener* b) { return rankOf(a) > rankOf(b); });
}

// Visits the tree in draw order: children of negative local z, then the node, then the rest. Nodes
// with listeners are bucketed by global z, and at the root they are ranked by ascending key and
// visit order. Example: A at global z 0 visited before B at 0, and C at -1: C gets 1, A 2, B 3, so
// B is offered events first.
void EventDispatcher::rankNodes(Node* node, bool isRoot) {
    // Only reached under a running root, so the graph is installed.
    const EventNodeGraph* graph = EventNodeGraph::get();
    // Children are sorted first so the negative-z split below sees them in order.
    graph->sortChildren(node);
    std::size_t i = 0;
    for (; i < graph->getChildCount(node) && graph->getLocalZOrder(graph->getChildAt(node, i)) < 0; ++i) {
        rankNodes(graph->getChildAt(node, i), false);
    }
    if (nodeListeners(node) != nullptr) {
        _globalZOrderNodeMap[graph->getGlobalZOrder(node)].push_back(node);
    }
    for (; i < graph->getChildCount(node); ++i) {
        rankNodes(graph->getChildAt(node, i), false);
    }

    if (isRoot) {
        // The keys are sorted explicitly, so the ranking does not depend on the map's own order.
        std::vector<float> keys;
        keys.reserve(_globalZOrderNodeMap.size());
        for (const auto& entry : _globalZOrderNodeMap) {
            keys.push_back(entry.first);
        }
        // A total order even for a NaN z (last), which a plain < would not give the sort.
        std::stable_sort(keys.begin(), keys.end(),
                         [](float a, float b) { return std::isnan(b) ? !std::isnan(a) : a < b; });
        for (float key : keys) {
            for (Node* ranked : _globalZOrderNodeMap[key]) {
                // Nodes sharing a key take increasing ranks in the order the walk reached them.
                _nodePriorityMap[ranked] = ++_nodePriorityIndex;
            }
        }
        // Emptied so the next sort starts with no buckets.
        _globalZOrderNodeMap.clear();
    }
}

// ---- dispatch --------------------------------------------------------------------------------------

namespace {

// Fixed listeners of negative priority, then the scene-graph listeners as `sceneGraph` offers them
// (true when one claimed the event), then the other fixed listeners; the first claim stops the walk.
// Fixed lists are read in place and re-read after every call: callbacks cannot change their length
// (changes are deferred), though a nested dispatch of the same id may re-sort them.
template <class Group, class Offer, class SceneGraph>
void walkInPriorityOrder(Group* group, const Offer& offer, const SceneGraph& sceneGraph) {
    auto* fixed = group->fixedListeners.get();
    // i carries over from the negative fixed listeners to the non-negative ones after the scene
    // graph.
    std::size_t i = 0;
    if (fixed != nullptr) {
        // Bounded by size as well as negativeCount, since a nested dispatch may have re-sorted the
        // list.
        for (; static_cast<std::ptrdiff_t>(i) < group->negativeCount && i < fixed->size(); ++i) {
            if (offer((*fixed)[i])) return;
        }
    }
    // Stops the whole walk when a scene-graph listener claimed the event.
    if (sceneGraph()) return;
    if (fixed != nullptr) {
        for (; i < fixed->size(); ++i) {
            if (offer((*fixed)[i])) return;
        }
    }
}

}  // namespace

// Only enabled, unpaused, registered listeners are offered; a visitor returning true ends the
// walk. Scene-graph listeners are read by index so the size is checked again after each call.
void EventDispatcher::walkListeners(ListenerGroup* group, const Visitor& visitor) {
    auto offer = [&visitor](EventListener* listener) {
        return listener->isEnabled() && !listener->isPaused() && listener->isRegistered() && visitor(listener);
    };
    walkInPriorityOrder(group, offer, [&] {
        if (group->sceneGraphListeners == nullptr) return false;
        for (std::size_t j = 0; j < group->sceneGraphListeners->size(); ++j) {
            if (offer((*group->sceneGraphListeners)[j])) return true;
        }
        return false;
    });
}

// Fixed listeners are walked as in walkListeners, but scene-graph listeners are offered camera by
// camera and only when a scene runs.
void EventDispatcher::walkListenersByCamera(ListenerGroup* group, const Visitor& visitor) {
    auto offer = [&visitor](EventListener* listener) {
        return listener->isEnabled() && !listener->isPaused() && listener->isRegistered() && visitor(listener);
    };
    walkInPriorityOrder(group, offer, [&] {
        const EventNodeGraph* graph = EventNodeGraph::get();
        // runningScene returns a node only when the graph is installed, so graph is usable past
        // this line.
        if (runningScene() == nullptr || group->sceneGraphListeners == nullptr) return false;
        // Snapshots: callbacks may add or remove listeners and cameras while the touch is offered.
        ListenerList listeners;
        listeners.reserve(group->sceneGraphListeners->size());
        for (EventListener* listener : *group->sceneGraphListeners) {
            if (listener->isEnabled() && !listener->isPaused() && listener->isRegistered()) {
                listeners.push_back(listener);
            }
        }
        // The camera drawn last sees its nodes on top: it is offered the touch first.
        return graph->offerToCameras([&](std::uint16_t flag) {
            for (EventListener* listener : listeners) {
                Node* node = listener->getAssociatedNode();
                // A listener is visited for a camera flag only when its node's camera mask has
                // that bit; a listener without a node is never visited here.
                if (node == nullptr || (graph->getCameraMask(node) & flag) == 0) continue;
                if (visitor(listener)) return true;
            }
            return false;
        });
    });
}

// Each finger in turn goes to the one-by-one listeners: BEGAN lets onTouchBegan claim it, later
// codes reach only listeners that claimed it, and ENDED or CANCELLED end the claim. A swallowing
// claim stops that finger's walk and, when all-at-once listeners exist, removes it from the set
// they receive.
void EventDispatcher::dispatchTouchEvent(Event* event) {
    auto* touchEvent = static_cast<EventTouch*>(event);
    // Both groups are sorted before either is looked up, since a touch may reach both.
    sortListeners(EventListenerTouchOneByOne::LISTENER_ID);
    sortListeners(EventListenerTouchAllAtOnce::LISTENER_ID);

    ListenerGroup* oneByOne = findGroup(EventListenerTouchOneByOne::LISTENER_ID);
    ListenerGroup* allAtOnce = findGroup(EventListenerTouchAllAtOnce::LISTENER_ID);
    if (oneByOne == nullptr && allAtOnce == nullptr) {
        return;
    }

    // Swallowed fingers leave this copy only when the all-at-once listeners are to see the rest.
    const bool needsMutableSet = oneByOne != nullptr && allAtOnce != nullptr;
    const std::vector<Touch*> originalTouches = touchEvent->getTouches();
    std::vector<Touch*> mutableTouches = originalTouches;
    // Index of the current finger within mutableTouches; it advances only when the finger stays,
    // since erasing shifts later ones down. With [a, b, c] and b swallowed: a leaves it at 1, b is
    // erased at 1, and c is then at 1.
    std::size_t mutablePosition = 0;
    const EventTouch::EventCode code = touchEvent->getEventCode();

    if (oneByOne != nullptr) {
        for (Touch* touch : originalTouches) {
            bool swallowed = false;
            auto visitor = [&](EventListener* l) {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                // An earlier callback in this walk may have removed this listener.
                if (!listener->isRegistered()) {
                    return false;
                }
                event->setCurrentTarget(listener->getAssociatedNode());
                bool claimed = false;
                std::vector<Touch*>& claims = listener->getClaimedTouches();

                if (code == EventTouch::EventCode::BEGAN) {
                    if (listener->onTouchBegan) {
                        claimed = listener->onTouchBegan(touch, event);
                        // A claim is recorded only when the callback did not remove its own
                        // listener.
                        if (claimed && listener->isRegistered()) {
                            claims.push_back(touch);
                        }
                    }
                } else if (std::find(claims.begin(), claims.end(), touch) != claims.end()) {
                    claimed = true;
                    // A callback may dispatch touches of its own and so change the claimed list:
                    // the touch is looked up again before its entry goes.
                    auto dropClaim = [listener, touch]() {
                        if (!listener->isRegistered()) {
                            return;
                        }
                        std::vector<Touch*>& current = listener->getClaimedTouches();
                        auto it = std::find(current.begin(), current.end(), touch);
                        if (it != current.end()) {
                            current.erase(it);
                        }
                    };
                    switch (code) {
                        case EventTouch::EventCode::MOVED:
                            if (listener->onTouchMoved) {
                                listener->onTouchMoved(touch, event);
                            }
                            break;
                        case EventTouch::EventCode::ENDED:
                            if (listener->onTouchEnded) {
                                listener->onTouchEnded(touch, event);
                            }
                            dropClaim();
                            break;
                        case EventTouch::EventCode::CANCELLED:
                            if (listener->onTouchCancelled) {
                                listener->onTouchCancelled(touch, event);
                            }
                            dropClaim();
                            break;
                        default:
                            break;
                    }
                }

                // A stopped event ends the walk at once; pending changes are applied here because
                // the dispatch returns without reaching the final flush.
                if (event->isStopped()) {
                    flushPendingListeners(event);
                    return true;
                }
                // Only a claim by a swallowing, still registered listener ends the walk; a claim
                // without swallowing lets later listeners see the finger too.
                if (claimed && listener->isRegistered() && listener->isSwallowTouches()) {
                    if (needsMutableSet && mutablePosition < mutableTouches.size()) {
                        mutableTouches.erase(mutableTouches.begin() + std::ptrdiff_t(mutablePosition));
                        swallowed = true;
                    }
                    return true;
                }
                return false;
            };

            walkListenersByCamera(oneByOne, visitor);
            // The visitor has already flushed; remaining fingers and the all-at-once listeners are
            // skipped.
            if (event->isStopped()) {
                return;
            }
            if (!swallowed) {
                ++mutablePosition;
            }
        }
    }

    // When every finger was swallowed the all-at-once listeners are not called at all.
    if (allAtOnce != nullptr && !mutableTouches.empty()) {
        auto visitor = [&](EventListener* l) {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
            if (!listener->isRegistered()) {
                return false;
            }
            event->setCurrentTarget(listener->getAssociatedNode());
            switch (code) {
                case EventTouch::EventCode::BEGAN:
                    if (listener->onTouchesBegan) {
                        listener->onTouchesBegan(mutableTouches, event);
                    }
                    break;
                case EventTouch::EventCode::MOVED:
                    if (listener->onTouchesMoved) {
                        listener->onTouchesMoved(mutableTouches, event);
                    }
                    break;
                case EventTouch::EventCode::ENDED:
                    if (listener->onTouchesEnded) {
                        listener->onTouchesEnded(mutableTouches, event);
                    }
                    break;
                case EventTouch::EventCode::CANCELLED:
                    if (listener->onTouchesCancelled) {
                        listener->onTouchesCancelled(mutableTouches, event);
                    }
                    break;
                default:
                    break;
            }
            // As for one-by-one listeners, a stop ends the walk after applying pending changes.
            if (event->isStopped()) {
                flushPendingListeners(event);
                return true;
            }
            return false;
        };
        walkListenersByCamera(allAtOnce, visitor);
        if (event->isStopped()) {
            return;
        }
    }
    // Reached when nothing stopped the event; applies changes queued during the callbacks.
    flushPendingListeners(event);
}

// A disabled dispatcher or null event is ignored. Dirty nodes are applied before the depth rises,
// and the guard then counts this dispatch until it returns.
void EventDispatcher::dispatchEvent(Event* event) {
    if (!_isEnabled || event == nullptr) {
        return;
    }
    applyDirtyNodes();
    DepthGuard depth(_inDispatch);

    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(event);
        return;
    }

    const EventListener::ListenerID id = listenerIdForEvent(event);
    // Sorted just before use, so only ids that are dispatched pay for re-sorting.
    sortListeners(id);
    if (ListenerGroup* group = findGroup(id)) {
        // Every listener of the id gets the event; a stop ends the walk. Fixed listeners see a
        // null current target.
        auto visitor = [event](EventListener* listener) {
            event->setCurrentTarget(listener->getAssociatedNode());
            if (const auto& callback = listener->getEventCallback()) {
                callback(event);
            }
            return event->isStopped();
        };
        // Mouse events reach scene-graph listeners through cameras, like touches; other types go
        // in plain priority order.
        if (event->getType() == Event::Type::MOUSE) {
            walkListenersByCamera(group, visitor);
        } else {
            walkListeners(group, visitor);
        }
    }
    flushPendingListeners(event);
}

// The event lives on this call's stack, so listeners must not keep it after their callback
// returns; the user data is passed through unowned.
void EventDispatcher::dispatchCustom(const std::string& eventName, void* userData) {
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

// ---- deferred changes ------------------------------------------------------------------------------

void EventDispatcher::flushPendingListeners(Event* event) {
    // Only the outermost dispatch applies queued changes; a nested one leaves them for the
    // dispatch that started it.
    if (_inDispatch > 1) {
        return;
    }
    // Listeners unregistered during the walk are purged from the groups this event reached.
    if (event->getType() == Event::Type::TOUCH) {
        purgeUnregistered(EventListenerTouchOneByOne::LISTENER_ID);
        purgeUnregistered(EventListenerTouchAllAtOnce::LISTENER_ID);
    } else {
        purgeUnregistered(listenerIdForEvent(event));
    }

    // Empty groups are deleted only now, when no walk can still be holding one.
    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        if (it->second->empty()) {
            auto next = std::next(it);
            deleteGroup(it);
            it = next;
        } else {
            ++it;
        }
    }

    if (!_toAddedListeners.empty()) {
        ListenerList added;
        // Swapped out so the queue starts empty again; the reserve restores the capacity the swap
        // took away.
        added.swap(_toAddedListeners);
        _toAddedListeners.reserve(kReservedPending);
        for (EventListener* listener : added) {
            // Registration reuses the retain taken in addListener, so no new reference is added.
            registerListener(listener);
        }
    }

    if (!_toRemovedListeners.empty()) {
        cleanRemovedListeners();
    }
}

// Takes out listeners marked unregistered and releases each once. Dropping them from the removal
// queue too keeps cleanRemovedListeners from releasing them a second time. Emptied lists are
// destroyed so the group can read as empty.
void EventDispatcher::purgeUnregistered(const EventListener::ListenerID& id) {
    ListenerGroup* group = findGroup(id);
    if (group == nullptr) {
        return;
    }
    ListenerList released;
    auto purge = [this, &released](ListenerList* list) {
        if (list == nullptr) {
            return;
        }
        for (auto it = list->begin(); it != list->end();) {
            EventListener* listener = *it;
            if (!listener->isRegistered()) {
                eraseFirst(_toRemovedListeners, listener);
                released.push_back(listener);
                it = list->erase(it);
            } else {
                ++it;
            }
        }
    };
    purge(group->sceneGraphListeners.get());
    purge(group->fixedListeners.get());
    if (group->sceneGraphListeners != nullptr && group->sceneGraphListeners->empty()) {
        group->clearNodeListeners();
    }
    if (group->fixedListeners != nullptr && group->fixedListeners->empty()) {
        group->clearFixedListeners();
    }
    for (EventListener* listener : released) {
        listener->release();
    }
}

// Each queued listener is erased from its id's lists, and emptied lists are destroyed; its
// registry reference is released whether or not an entry was found.
void EventDispatcher::cleanRemovedListeners() {
    ListenerList removed;
    removed.swap(_toRemovedListeners);
    _toRemovedListeners.reserve(kReservedPending);
    for (EventListener* listener : removed) {
        ListenerGroup* group = findGroup(listener->getListenerID());
        if (group != nullptr) {
            auto eraseFrom = [listener](ListenerList* list) {
                if (list != nullptr) {
                    eraseFirst(*list, listener);
                }
            };
            eraseFrom(group->sceneGraphListeners.get());
            eraseFrom(group->fixedListeners.get());
            if (group->sceneGraphListeners != nullptr && group->sceneGraphListeners->empty()) {
                group->clearNodeListeners();
            }
            if (group->fixedListeners != nullptr && group->fixedListeners->empty()) {
                group->clearFixedListeners();
            }
        }
        // The registry's one reference, whether or not the listener was still found in a list.
        listener->release();
    }
}

}  // namespace dk
