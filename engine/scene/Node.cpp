/*
 * Keeps a tree of nodes. Each child's draw order comes from a key: local z in the high bits and a
 * global arrival count in the low bits. Setters only raise dirty flags; the local matrix is
 * rebuilt lazily in getNodeToParentTransform, and visit turns the flags into a model-view matrix,
 * draws negative-z children, then the node, then the rest. Enter, exit and cleanup hooks, and
 * cascaded colour and opacity, spread down through ChildWalk loops, which skip any child no longer
 * parented here. willChangeChildList makes any active walk keep its own copy before the child list
 * is edited. The scheduler, action manager and event dispatcher come from the director.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <new>
#include <regex>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/Log.h"
#include "engine/core/base/StringUtils.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/Touch.h"
#include "engine/core/math/MathBase.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/ChildWalk.h"
#include "engine/scene/ComponentContainer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SortNodes.h"
#include "engine/scene/actions/ActionManager.h"

namespace dk {

namespace {

// Shared by every node, never reset; wraps modulo 2^32.
std::uint32_t s_arrivalCounter = 0;

// z is reinterpreted as unsigned and shifted into the high 32 bits, so a signed comparison of keys
// orders by z first and then by arrival. Example: z 1, arrival 5 gives 0x0000000100000005; z -1
// puts 0xFFFFFFFF on top, a negative key that sorts before every non-negative z.
std::int64_t makeOrderKey(int z, std::uint32_t arrival) {
    const std::uint64_t high = static_cast<std::uint64_t>(static_cast<std::uint32_t>(z)) << 32;
    return static_cast<std::int64_t>(high | arrival);
}

// The low 32 bits hold the arrival count.
std::uint32_t arrivalOf(std::int64_t key) { return static_cast<std::uint32_t>(key & 0xFFFFFFFFu); }

std::uint8_t scaledByte(std::uint8_t own, std::uint8_t parent) {
    // The product is truncated: 128 over a parent's 128 gives 64 (64.25), and a parent of 255
    // leaves the value unchanged.
    return static_cast<std::uint8_t>(own * parent / 255.0);
}

bool matchPath(const Node* node, const std::string& path, const std::function<bool(Node*)>& callback);

// Tries the path relative to this node first, then depth-first from every descendant. It iterates
// a copy of the child list and stops the whole search as soon as the callback returns true.
bool matchRecursive(const Node* node, const std::string& path, const std::function<bool(Node*)>& callback) {
    if (matchPath(node, path, callback)) return true;
    const Vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (matchRecursive(child, path, callback)) return true;
    }
    return false;
}

bool matchPath(const Node* node, const std::string& path, const std::function<bool(Node*)>& callback) {
    const std::size_t slash = path.find('/');
    const bool hasRest = slash != std::string::npos;
    const std::string first = hasRest ? path.substr(0, slash) : path;
    const std::string rest = hasRest ? path.substr(slash + 1) : std::string();

    // The segment is compiled again at every level and for every node the search reaches.
    std::regex expression;
    try {
        expression = std::regex(first);
    } catch (const std::regex_error&) {
        // A malformed expression matches nothing rather than escaping the engine as an exception.
        dk::log("Node: invalid name pattern \"%s\"", first.c_str());
        return false;
    }
    const Vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (!std::regex_match(child->getName(), expression)) continue;
        if (hasRest) {
            if (matchPath(child, rest, callback)) return true;
        } else if (callback(child)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and identity

Node::Node()
    : _director(Director::getInstance()),
      _scheduler(_director->getScheduler()),
      _actionManager(_director->getActionManager()),
      _eventDispatcher(_director->getEventDispatcher()) {}

// nothrow allocation: a failed allocation or a failed init gives null, and the half-built node is
// deleted rather than autoreleased.
Node* Node::create() {
    auto* node = new (std::nothrow) Node();
    if (!node) return nullptr;
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// Children outlive this node only as orphans: their parent pointers are cleared so none points at
// freed memory. Components are removed before their container is dropped. Then actions, schedules
// and listeners that target this node are withdrawn from each service.
Node::~Node() {
    _userObject = nullptr;
    _glProgramState = nullptr;
    for (Node* child : _children) child->_parent = nullptr;

    removeAllComponents();
    _componentContainer.reset();

    _actionManager->removeAllActionsFromTarget(this);
    _scheduler->unscheduleAllForTarget(this);
    _actionManager = nullptr;
    _scheduler = nullptr;
    _eventDispatcher->removeListenersForTarget(this, false);
    _eventDispatcher = nullptr;
}

std::string Node::getDescription() const { return StringUtils::format("<Node | Tag = %d", _tag); }

// The cached hash lets getChildByName skip most string comparisons.
void Node::setName(const std::string& name) {
    _name = name;
    _hashOfName = std::hash<std::string>{}(name);
}

void Node::setUserObject(Ref* object) { _userObject.reset(object); }

// ---------------------------------------------------------------------------------------------
// Child order

std::uint32_t Node::getArrivalCounter() { return s_arrivalCounter; }

// Every key made after this call continues from the given value, for all nodes.
void Node::setArrivalCounter(std::uint32_t value) { s_arrivalCounter = value; }

// Pre-increment gives each call a new, larger arrival, so among siblings of equal z the latest
// sorts last, until the counter wraps after 2^32 calls.
void Node::updateArrivalOrder() { _orderKey = makeOrderKey(_localZOrder, ++s_arrivalCounter); }

// Replaces z but keeps the arrival half of the key.
void Node::applyLocalZOrder(int z) {
    _localZOrder = z;
    _orderKey = makeOrderKey(z, arrivalOf(_orderKey));
}

// An unchanged z returns early, so the node keeps its place. A real change goes through the
// parent's reorderChild, which also gives the node a fresh arrival and moves it behind siblings
// that share its new z.
void Node::setLocalZOrder(int z) {
    if (getLocalZOrder() == z) return;
    applyLocalZOrder(z);
    if (_parent) _parent->reorderChild(this, z);
    _eventDispatcher->setDirtyForNode(this);
}

void Node::setGlobalZOrder(float z) {
    if (_globalZOrder == z) return;
    _globalZOrder = z;
    _eventDispatcher->setDirtyForNode(this);
}

// Only marks the list dirty; the sort waits for sortChildren in the next visit. The child is not
// checked to be in this node's list.
void Node::reorderChild(Node* child, int localZOrder) {
    if (!child) return;
    _reorderChildDirty = true;
    child->updateArrivalOrder();
    child->applyLocalZOrder(localZOrder);
}

// Before sorting, any walk over the list keeps a copy, so a loop already under way keeps seeing
// the old order.
void Node::sortChildren() {
    if (!_reorderChildDirty) return;
    willChangeChildList(_children);
    sortNodes(_children);
    _reorderChildDirty = false;
    _eventDispatcher->setDirtyForNode(this);
}

// Only walks registered on this node and iterating this exact list are told to keep a copy.
void Node::willChangeChildList(const Vector<Node*>& list) const {
    for (ChildWalk* walk = _childWalks; walk; walk = walk->_next) {
        if (walk->_list == &list) walk->keepCopy();
    }
}

// ---------------------------------------------------------------------------------------------
// Transform properties

void Node::markTransformChanged() const {
    // The first flag makes getNodeToParentTransform rebuild the matrix, the second the cached
    // inverse. The third makes the next visit send FLAGS_TRANSFORM_DIRTY to this node's subtree.
    _transformDirty = true;
    _inverseDirty = true;
    _transformUpdated = true;
}

void Node::setScaleX(float s) {
    if (_scaleX == s) return;
    _scaleX = s;
    markTransformChanged();
}

void Node::setScaleY(float s) {
    if (_scaleY == s) return;
    _scaleY = s;
    markTransformChanged();
}

void Node::setScaleZ(float s) {
    if (_scaleZ == s) return;
    _scaleZ = s;
    markTransformChanged();
}

void Node::setScale(float s) {
    // Sets all three axes; the two-argument form leaves z as it is.
    if (_scaleX == s && _scaleY == s && _scaleZ == s) return;
    _scaleX = _scaleY = _scaleZ = s;
    markTransformChanged();
}

void Node::setScale(float sx, float sy) {
    if (_scaleX == sx && _scaleY == sy) return;
    _scaleX = sx;
    _scaleY = sy;
    markTransformChanged();
}

void Node::setPosition(const Vec2& p) { setPosition(p.x, p.y); }

// A plain position turns normalized positioning off, so applyParentFlags no longer overwrites it.
void Node::setPosition(float x, float y) {
    if (_position.x == x && _position.y == y) return;
    _position = {x, y};
    markTransformChanged();
    _usingNormalizedPosition = false;
}

void Node::getPosition(float* x, float* y) const {
    *x = _position.x;
    *y = _position.y;
}

void Node::setPositionX(float x) { setPosition(x, _position.y); }

void Node::setPositionY(float y) { setPosition(_position.x, y); }

void Node::setPositionZ(float z) {
    if (_positionZ == z) return;
    _positionZ = z;
    markTransformChanged();
}

// z is set first, then x and y; each step marks the transform on its own.
void Node::setPosition3D(const Vec3& p) {
    setPositionZ(p.z);
    setPosition(p.x, p.y);
}

// The fraction is turned into points during the next visit, from the parent's content size.
// Example: (0.5,0.5) in a 200x100 parent gives (100,50).
void Node::setNormalizedPosition(const Vec2& p) {
    if (_normalizedPosition.equals(p)) return;
    _normalizedPosition = p;
    _usingNormalizedPosition = true;
    _normalizedPositionDirty = true;
    markTransformChanged();
}

void Node::setSkewX(float degrees) {
    if (_skewX == degrees) return;
    _skewX = degrees;
    markTransformChanged();
}

void Node::setSkewY(float degrees) {
    if (_skewY == degrees) return;
    _skewY = degrees;
    markTransformChanged();
}

// The anchor is cached in points. Example: (0.5,0.5) on a 100x40 node gives (50,20).
void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor.equals(_anchorPoint)) return;
    _anchorPoint = anchor;
    _anchorPointInPoints = {_contentSize.width * anchor.x, _contentSize.height * anchor.y};
    markTransformChanged();
}

// Besides the node's own anchor, the content-size flag reaches the children in the next visit so
// their normalized positions are recomputed.
void Node::setContentSize(const Size& size) {
    if (size.equals(_contentSize)) return;
    _contentSize = size;
    _anchorPointInPoints = {size.width * _anchorPoint.x, size.height * _anchorPoint.y};
    markTransformChanged();
    _contentSizeDirty = true;
}

// A hidden node is not visited, so its model-view goes stale; marking on show forces it to be
// recomputed in the next visit.
void Node::setVisible(bool visible) {
    if (_visible == visible) return;
    _visible = visible;
    if (visible) markTransformChanged();
}

void Node::setPositionIgnoresAnchor(bool ignore) {
    if (_ignoreAnchorPointForPosition == ignore) return;
    _ignoreAnchorPointForPosition = ignore;
    markTransformChanged();
}

// Both Z angles get the same value, so the node has no shear.
void Node::setRotation(float degrees) {
    if (_rotationZX == degrees) return;
    _rotationZX = _rotationZY = degrees;
    markTransformChanged();
    updateRotationQuat();
}

void Node::setAxisRotationX(float degrees) {
    if (_rotationZX == degrees) return;
    _rotationZX = degrees;
    markTransformChanged();
    updateRotationQuat();
}

void Node::setAxisRotationY(float degrees) {
    if (_rotationZY == degrees) return;
    _rotationZY = degrees;
    markTransformChanged();
    updateRotationQuat();
}

// The z angle goes to both Z fields, which removes any shear.
void Node::setRotation3D(const Vec3& rotation) {
    if (_rotationX == rotation.x && _rotationY == rotation.y && _rotationZX == rotation.z) return;
    markTransformChanged();
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    _rotationZX = _rotationZY = rotation.z;
    updateRotationQuat();
}

// The Euler angles are rebuilt from the quaternion so the angle getters match it. There is no
// equality check, so every call marks the transform.
void Node::setRotationQuaternion(const Quaternion& q) {
    _rotationQuat = q;
    updateRotation3D();
    markTransformChanged();
}

// Half angles in radians, with Z negated. Example: a Z rotation of 90 alone gives hz -45 degrees,
// so x and y are 0, z is -0.7071 and w 0.7071.
void Node::updateRotationQuat() {
    const float hx = _rotationX * 0.5f * DEG_TO_RAD;
    const float hy = _rotationY * 0.5f * DEG_TO_RAD;
    // A shear (different axis rotations) contributes nothing to the quaternion.
    const float hz = _rotationZX == _rotationZY ? _rotationZX * -0.5f * DEG_TO_RAD : 0.0f;
    const float sx = std::sin(hx), cx = std::cos(hx);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);
    _rotationQuat.x = sx * cy * cz - cx * sy * sz;
    _rotationQuat.y = cx * sy * cz + sx * cy * sz;
    _rotationQuat.z = cx * cy * sz - sx * sy * cz;
    _rotationQuat.w = cx * cy * cz + sx * sy * sz;
}

// This inverts updateRotationQuat and writes one Z angle to both fields, which removes any shear.
// The asin argument is clamped because rounding can push it just past ±1, and asin would then
// return NaN.
void Node::updateRotation3D() {
    const float x = _rotationQuat.x, y = _rotationQuat.y, z = _rotationQuat.z, w = _rotationQuat.w;
    _rotationX = std::atan2(2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y)) * RAD_TO_DEG;
    const float c = std::clamp(2.0f * (y * w - x * z), -1.0f, 1.0f);
    _rotationY = std::asin(c) * RAD_TO_DEG;
    _rotationZX = _rotationZY = -(std::atan2(2.0f * (x * y + z * w), 1.0f - 2.0f * (y * y + z * z)) * RAD_TO_DEG);
}

// ---------------------------------------------------------------------------------------------
// Children

bool Node::isAncestorOrSelf(const Node* node) const {
    // The walk starts at this node itself, so passing this returns true.
    for (const Node* p = this; p; p = p->_parent) {
        if (p == node) return true;
    }
    return false;
}

// A null child still goes through the helper so it is refused and logged.
void Node::addChild(Node* child) {
    if (!child) {
        addChildHelper(child, 0, INVALID_TAG, std::string(), false);
        return;
    }
    // Through the virtual named form, so a subclass overriding only that one sees every add.
    addChild(child, child->getLocalZOrder(), child->getName());
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        addChildHelper(child, localZOrder, INVALID_TAG, std::string(), false);
        return;
    }
    addChild(child, localZOrder, child->getName());
}

// Only one of tag and name is written per add: the tag form sets the tag, and the name forms set
// the name, empty included.
void Node::addChild(Node* child, int localZOrder, int tag) {
    addChildHelper(child, localZOrder, tag, std::string(), true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

// Returns true when the child is refused. The null check comes first so the later checks can
// dereference it. The ancestor check catches a parentless root being added under one of its own
// descendants.
bool Node::refuseChild(const Node* child, const char* caller) const {
    const char* refusal = nullptr;
    if (!child) {
        refusal = "a null child";
    } else if (child == this) {
        refusal = "the node itself";
    } else if (child->_parent) {
        refusal = "a child that already has a parent";
    } else if (isAncestorOrSelf(child)) {
        refusal = "an ancestor of the node";
    }
    if (!refusal) return false;
    // Linking any of these would leave a dangling parent or a cycle in the tree.
    dk::log("%s: refused %s", caller, refusal);
    assert(!"refused child");
    return true;
}

// The arrival count is taken after the child is appended and parented, so the new child sorts
// after existing siblings with the same z. A running parent enters the child at once, and finishes
// its enter transition only if the parent's own transition is done.
void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag) {
    if (refuseChild(child, "Node::addChild")) return;

    if (_children.empty()) _children.reserve(4);
    _transformUpdated = true;
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->applyLocalZOrder(localZOrder);
    if (setTag) {
        child->setTag(tag);
    } else {
        child->setName(name);
    }
    child->setParent(this);
    child->updateArrivalOrder();

    if (_running) {
        child->onEnter();
        if (_isTransitionFinished) child->onEnterTransitionEnd();
    }
    // These refresh this node from its own parent and push the result down, which gives the new
    // child its cascaded colour and opacity.
    if (_cascadeColorEnabled) refreshCascadedColor();
    if (_cascadeOpacityEnabled) refreshCascadedOpacity();
}

// Only appends and sets z: no refusal checks, parent link, arrival count or enter hooks.
void Node::insertChild(Node* child, int z) {
    if (!child) return;
    _transformUpdated = true;
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->applyLocalZOrder(z);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children) {
        if (child->_tag == tag) return child;
    }
    return nullptr;
}

// The first child in list order whose hash and full name both match is returned; the string
// compare settles hash collisions.
Node* Node::getChildByName(const std::string& name) const {
    const std::size_t hash = std::hash<std::string>{}(name);
    for (Node* child : _children) {
        if (child->_hashOfName == hash && child->_name == name) return child;
    }
    return nullptr;
}

// n is the pattern's original length. A pattern longer than 2 starting with "//" searches from
// every descendant. A pattern of at least 4 characters ending in "/.." has that ending replaced by
// a leading "[[:alnum:]]+/" segment. Example: "a/.." becomes "[[:alnum:]]+/a", which reaches
// children named "a" of any child with an alphanumeric name.
void Node::forEachChildMatching(const std::string& pattern, const std::function<bool(Node*)>& callback) const {
    if (!callback) return;
    const std::size_t n = pattern.length();
    std::string path = pattern;
    bool recursive = false;
    if (n > 2) {
        if (path.compare(0, 2, "//") == 0) {
            recursive = true;
            path = path.substr(2);
        }
        if (n >= 4 && path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0) {
            path = "[[:alnum:]]+/" + path.substr(0, path.size() - 3);
        }
    }
    if (recursive) {
        matchRecursive(this, path, callback);
    } else {
        matchPath(this, path, callback);
    }
}

// A new parent changes the node-to-world chain, so the transform flags are raised.
void Node::setParent(Node* parent) {
    _parent = parent;
    markTransformChanged();
}

void Node::removeFromParent() { removeFromParent(true); }

void Node::removeFromParent(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

// A node that is not a child here gives index -1 and nothing happens.
void Node::removeChild(Node* child, bool cleanup) {
    if (_children.empty()) return;
    const std::ptrdiff_t index = _children.getIndex(child);
    if (index >= 0) detachChild(child, index, cleanup);
}

// The exit hooks and cleanup run before the child loses its parent, and while it is still in the
// list. The child is then looked up again: if a hook has already taken it out, nothing is erased.
void Node::detachChild(Node* child, std::ptrdiff_t, bool cleanup) {
    // The exit hooks may change the child list: keep the child alive and find it again afterwards.
    const RefPtr<Node> keepAlive(child);
    if (_running) {
        child->onExitTransitionBegin();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
    const std::ptrdiff_t index = _children.getIndex(child);
    if (index < 0) return;
    willChangeChildList(_children);
    _children.erase(static_cast<std::size_t>(index));
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren() { removeAllChildren(true); }

// First pass: every child still parented here is exited, cleaned and unparented. Children a hook
// has already moved elsewhere are skipped.
void Node::removeAllChildren(bool cleanup) {
    // Its own retained list: the second pass needs the children this call started with.
    const Vector<Node*> children = _children;
    for (Node* child : children) {
        if (child->_parent != this) continue;
        if (_running) {
            child->onExitTransitionBegin();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
    }
    // Only the children this call detached leave; one added by a hook meanwhile stays.
    willChangeChildList(_children);
    for (Node* child : children) {
        if (child->_parent == nullptr) _children.eraseObject(child);
    }
}

// Walks to the root from the parent, so a parentless node, a Scene included, gives null, and so
// does a root that is not a Scene.
Scene* Node::getScene() const {
    if (!_parent) return nullptr;
    const Node* root = _parent;
    while (root->_parent) root = root->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// ---------------------------------------------------------------------------------------------
// Program state

GLProgram* Node::getGLProgram() const { return _glProgramState ? _glProgramState->getGLProgram() : nullptr; }

// The new state is bound to this node; passing null leaves the node with no program state.
void Node::setGLProgramState(GLProgramState* state) {
    if (state == _glProgramState) return;
    _glProgramState.reset(state);
    if (state) state->setNodeBinding(this);
}

// The state comes from GLProgramState::getOrCreateForProgram; a null result leaves the node
// without one.
void Node::setGLProgram(GLProgram* program) {
    if (_glProgramState && _glProgramState->getGLProgram() == program) return;
    _glProgramState.reset(GLProgramState::getOrCreateForProgram(program));
    if (_glProgramState) _glProgramState->setNodeBinding(this);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void Node::onEnter() {
    // Children enter before this node resumes its services, and _running turns true last, so
    // during the children's onEnter this node still reports not running. The transition flag is
    // cleared until onEnterTransitionEnd.
    if (onEnterCallback) onEnterCallback();
    if (_componentContainer && !_componentContainer->isEmpty()) _componentContainer->onEnter();
    _isTransitionFinished = false;
    const ChildWalk children(*this, _children);
    for (Node* child : children) {
        if (child->_parent == this) child->onEnter();
    }
    resume();
    _running = true;
}

// The parent finishes first, then its children.
void Node::onEnterTransitionEnd() {
    if (onEnterTransitionDidFinishCallback) onEnterTransitionDidFinishCallback();
    _isTransitionFinished = true;
    const ChildWalk children(*this, _children);
    for (Node* child : children) {
        if (child->_parent == this) child->onEnterTransitionEnd();
    }
}

void Node::onExitTransitionBegin() {
    if (onExitTransitionDidStartCallback) onExitTransitionDidStartCallback();
    const ChildWalk children(*this, _children);
    for (Node* child : children) {
        if (child->_parent == this) child->onExitTransitionBegin();
    }
}

// This node pauses and stops running before its children exit, the reverse of onEnter.
void Node::onExit() {
    if (onExitCallback) onExitCallback();
    if (_componentContainer && !_componentContainer->isEmpty()) _componentContainer->onExit();
    pause();
    _running = false;
    const ChildWalk children(*this, _children);
    for (Node* child : children) {
        if (child->_parent == this) child->onExit();
    }
}

// Removes actions and schedules from the whole subtree; it does not touch listeners or the tree
// itself.
void Node::cleanup() {
    _actionManager->removeAllActionsFromTarget(this);
    _scheduler->unscheduleAllForTarget(this);
    const ChildWalk children(*this, _children);
    for (Node* child : children) {
        if (child->_parent == this) child->cleanup();
    }
}

// ---------------------------------------------------------------------------------------------
// Services

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    // The old dispatcher drops this node's listeners, and none are moved to the new one. The
    // action manager and scheduler setters below do the same with actions and schedules.
    if (dispatcher == _eventDispatcher) return;
    _eventDispatcher->removeListenersForTarget(this, false);
    _eventDispatcher.reset(dispatcher);
}

void Node::setActionManager(ActionManager* manager) {
    if (manager == _actionManager) return;
    _actionManager->removeAllActionsFromTarget(this);
    _actionManager.reset(manager);
}

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == _scheduler) return;
    _scheduler->unscheduleAllForTarget(this);
    _scheduler.reset(scheduler);
}

// An action added while the node is not running starts paused; onEnter's resume starts it.
Action* Node::runAction(Action* action) {
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAction(Action* action) { _actionManager->removeAction(action); }

void Node::stopAllActions() { _actionManager->removeAllActionsFromTarget(this); }

// Same rule: an update scheduled before the node runs starts paused.
void Node::scheduleUpdate(int priority) { _scheduler->scheduleUpdate(this, priority, !_running); }

void Node::unscheduleUpdate() { _scheduler->unscheduleUpdate(this); }

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    _scheduler->schedule(callback, this, interval, !_running, key);
}

void Node::unschedule(const std::string& key) { _scheduler->unschedule(key, this); }

// Each call affects only this node's own entries in the three services; children are paused or
// resumed by their own onExit or onEnter.
void Node::pause() {
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
    _eventDispatcher->pauseListenersForTarget(this, false);
}

void Node::resume() {
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
    _eventDispatcher->resumeListenersForTarget(this, false);
}

// The base update only ticks components; addComponent schedules it.
void Node::update(float delta) {
    if (_componentContainer && !_componentContainer->isEmpty()) _componentContainer->visit(delta);
}

void Node::updateTransform() {
    const ChildWalk children(*this, _children);
    for (Node* child : children) {
        if (child->_parent == this) child->updateTransform();
    }
}

// ---------------------------------------------------------------------------------------------
// Components

bool Node::addComponent(Component* component) {
    // The container is created on first use, and a failed allocation returns false. Each add
    // schedules the update so components are ticked.
    if (!_componentContainer) {
        _componentContainer.reset(new (std::nothrow) ComponentContainer(this));
        if (!_componentContainer) return false;
    }
    scheduleUpdate();
    return _componentContainer->add(component);
}

bool Node::removeComponent(const std::string& name) {
    return _componentContainer ? _componentContainer->remove(name) : false;
}

bool Node::removeComponent(Component* component) {
    return _componentContainer ? _componentContainer->remove(component) : false;
}

void Node::removeAllComponents() {
    if (_componentContainer) _componentContainer->removeAll();
}

Component* Node::getComponent(const std::string& name) const {
    return _componentContainer ? _componentContainer->get(name) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Transforms

const Mat4& Node::getNodeToParentTransform() const {
    // Built only when dirty. Rotation comes first, then the Z shear, the translation in the last
    // column, per-column scale, skew, and finally the anchor offset in node space. When the anchor
    // is ignored for positioning, the anchor is added to the position so the offset cancels and
    // the node's origin sits at the position.
    if (_transformDirty) {
        float x = _position.x, y = _position.y;
        const float z = _positionZ;
        if (_ignoreAnchorPointForPosition) {
            x += _anchorPointInPoints.x;
            y += _anchorPointInPoints.y;
        }
        const Quaternion& q = _rotationQuat;
        if (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f)
            _transform = Mat4::IDENTITY;  // what the rotation of an unturned node gives, without the arithmetic
        else
            Mat4::createRotation(q, &_transform);

        // The shear mixes the first two rows of the x, y and z columns with the two different
        // angles.
        if (_rotationZX != _rotationZY) {
            // Shear: the two axes are turned by different angles.
            const float ax = _rotationZX * DEG_TO_RAD;
            const float ay = _rotationZY * DEG_TO_RAD;
            const float cx = std::cos(ax), sx = std::sin(-ax);
            const float cy = std::cos(ay), sy = std::sin(-ay);
            float* m = _transform.m;
            const float m0 = m[0], m1 = m[1], m4 = m[4], m5 = m[5], m8 = m[8], m9 = m[9];
            m[0] = cy * m0 - sx * m1;
            m[4] = cy * m4 - sx * m5;
            m[8] = cy * m8 - sx * m9;
            m[1] = sy * m0 + cx * m1;
            m[5] = sy * m4 + cx * m5;
            m[9] = sy * m8 + cx * m9;
        }

        // A translation in front of a rotation only fills the last column.
        float* m = _transform.m;
        m[12] = x;
        m[13] = y;
        m[14] = z;
        // Scaling a column of this column-major matrix scales that node axis before the rotation.
        if (_scaleX != 1.0f) {
            m[0] *= _scaleX;
            m[1] *= _scaleX;
            m[2] *= _scaleX;
        }
        if (_scaleY != 1.0f) {
            m[4] *= _scaleY;
            m[5] *= _scaleY;
            m[6] *= _scaleY;
        }
        if (_scaleZ != 1.0f) {
            m[8] *= _scaleZ;
            m[9] *= _scaleZ;
            m[10] *= _scaleZ;
        }
        // Each tangent goes off the diagonal, so the skew acts in node space before the rotation
        // and scale.
        if (_skewX != 0.0f || _skewY != 0.0f) {
            Mat4 skew;
            skew.m[1] = std::tan(_skewY * DEG_TO_RAD);
            skew.m[4] = std::tan(_skewX * DEG_TO_RAD);
            _transform = _transform * skew;
        }
        // The offset is the node-space point (-ax,-ay) mapped through the current axes. Example:
        // position (10,0), anchor (50,20) in points, no rotation or scale: the last column becomes
        // (-40,-20), so the anchor point lands on (10,0).
        if (_anchorPointInPoints.x != 0.0f || _anchorPointInPoints.y != 0.0f) {
            const float ax = _anchorPointInPoints.x, ay = _anchorPointInPoints.y;
            m[12] += -m[4] * ay - m[0] * ax;
            m[13] += -m[5] * ay - m[1] * ax;
            m[14] += -m[6] * ay - m[2] * ax;
        }
    }

    // Slot 0 holds the extra matrix and slot 1 the node's own one; the extra one acts first, in
    // node space. The product is always rebuilt from slot 1, so repeated calls do not stack, and
    // _transformUpdated is only cleared later, in applyParentFlags.
    if (_additionalTransform) {
        if (_transformDirty) _additionalTransform[1] = _transform;
        if (_transformUpdated) _transform = _additionalTransform[1] * _additionalTransform[0];
    }
    _transformDirty = false;
    _additionalTransformDirty = false;
    return _transform;
}

AffineTransform Node::getNodeToParentAffineTransform() const {
    return mat4ToAffineTransform(getNodeToParentTransform());
}

// Multiplies parent matrices on the left up to the ancestor, which is left out, or up to the root
// when there is none. A null ancestor gives the world transform.
Mat4 Node::getNodeToParentTransform(const Node* ancestor) const {
    Mat4 result = getNodeToParentTransform();
    for (const Node* p = _parent; p && p != ancestor; p = p->getParent()) {
        result = p->getNodeToParentTransform() * result;
    }
    return result;
}

// The affine form of the same chain; the argument order follows affineTransformConcat.
AffineTransform Node::getNodeToParentAffineTransform(const Node* ancestor) const {
    AffineTransform result = getNodeToParentAffineTransform();
    for (const Node* p = _parent; p && p != ancestor; p = p->getParent()) {
        result = affineTransformConcat(result, p->getNodeToParentAffineTransform());
    }
    return result;
}

// The given matrix stays until a property setter marks the transform dirty again; it is also kept
// as the own matrix under any extra one.
void Node::setNodeToParentTransform(const Mat4& transform) {
    _transform = transform;
    _transformDirty = false;
    _transformUpdated = true;
    _inverseDirty = true;
    if (_additionalTransform) _additionalTransform[1] = transform;
}

// The inverse is cached until a transform change clears it.
const Mat4& Node::getParentToNodeTransform() const {
    if (_inverseDirty) {
        _inverse = getNodeToParentTransform().getInversed();
        _inverseDirty = false;
    }
    return _inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const {
    return mat4ToAffineTransform(getParentToNodeTransform());
}

Mat4 Node::getNodeToWorldTransform() const { return getNodeToParentTransform(nullptr); }

AffineTransform Node::getNodeToWorldAffineTransform() const { return getNodeToParentAffineTransform(nullptr); }

// Unlike the parent inverse, this is inverted again on every call.
Mat4 Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().getInversed(); }

AffineTransform Node::getWorldToNodeAffineTransform() const {
    return affineTransformInvert(getNodeToWorldAffineTransform());
}

void Node::setAdditionalTransform(const Mat4* additional) {
    // The same matrix again changes nothing: marking it would make everything that follows this
    // node's transform (a camera's culling above all) redo its work every frame.
    if (additional && _additionalTransform &&
        std::memcmp(_additionalTransform[0].m, additional->m, sizeof additional->m) == 0)
        return;
    // On the first extra matrix, the current own matrix is saved in slot 1. Clearing it restores
    // that own matrix and drops both slots.
    if (additional) {
        if (!_additionalTransform) {
            _additionalTransform = std::make_unique<Mat4[]>(2);
            _additionalTransform[1] = _transform;
        }
        _additionalTransform[0] = *additional;
    } else if (_additionalTransform) {
        _transform = _additionalTransform[1];
        _additionalTransform.reset();
    }
    // These flags make the next getter and the next visit rebuild the combined matrix and its
    // inverse.
    _inverseDirty = true;
    _additionalTransformDirty = true;
    _transformUpdated = true;
}

// w 1 treats the argument as a point, so the translation applies.
Vec2 Node::convertWorldToNode(const Vec2& worldPoint) const {
    Vec3 out;
    getWorldToNodeTransform().transformVector(worldPoint.x, worldPoint.y, 0.0f, 1.0f, &out);
    return {out.x, out.y};
}

Vec2 Node::convertNodeToWorld(const Vec2& nodePoint) const {
    Vec3 out;
    getNodeToWorldTransform().transformVector(nodePoint.x, nodePoint.y, 0.0f, 1.0f, &out);
    return {out.x, out.y};
}

// The touch's location is treated as a world point.
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertWorldToNode(touch->getLocation()); }

// The content rectangle is mapped into the parent's space by the affine node-to-parent transform.
Rect Node::getBoundingBox() const {
    return rectApplyAffineTransform(Rect(0, 0, _contentSize.width, _contentSize.height),
                                    getNodeToParentAffineTransform());
}

// ---------------------------------------------------------------------------------------------
// Visit and draw

void Node::draw(Renderer*, const Mat4&, std::uint32_t) {}

// Redraws with the last model-view and forces the transform-dirty flag.
void Node::draw() { draw(_director->getRenderer(), _modelViewTransform, FLAGS_TRANSFORM_DIRTY); }

// Starts from whatever is on top of the director's model-view stack.
void Node::visit() {
    const Mat4 parentTransform = _director->getMatrix(MatrixStackType::ModelView);
    visit(_director->getRenderer(), parentTransform, FLAGS_TRANSFORM_DIRTY);
}

// An invisible node prunes its whole subtree. The node's model-view is loaded on the director's
// stack for the length of the visit. A node its camera does not see is not drawn, but its children
// are still visited because their masks may differ. The split into two loops relies on
// sortChildren having put negative z first.
void Node::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!_visible) return;

    const std::uint32_t flags = applyParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(MatrixStackType::ModelView);
    _director->loadMatrix(MatrixStackType::ModelView, _modelViewTransform);

    const bool drawable = isVisibleToVisitingCamera();
    if (!_children.empty()) {
        sortChildren();
        const ChildWalk children(*this, _children);
        std::size_t i = 0;
        for (; i < children.size(); ++i) {
            Node* child = children[i];
            if (child->getLocalZOrder() >= 0) break;
            if (child->_parent == this) child->visit(renderer, _modelViewTransform, flags);
        }
        if (drawable) draw(renderer, _modelViewTransform, flags);
        for (; i < children.size(); ++i) {
            Node* child = children[i];
            if (child->_parent == this) child->visit(renderer, _modelViewTransform, flags);
        }
    } else if (drawable) {
        draw(renderer, _modelViewTransform, flags);
    }

    _director->popMatrix(MatrixStackType::ModelView);
}

// Returns the flags for the children. Normalized positions are turned into points here, before the
// matrix, when the parent's size changed or the fraction was set.
std::uint32_t Node::applyParentFlags(const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (_usingNormalizedPosition && ((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) || _normalizedPositionDirty)) {
        // A root has nothing to be a fraction of: the step waits until the node has a parent.
        if (_parent) {
            const Size& s = _parent->getContentSize();
            _position = {_normalizedPosition.x * s.width, _normalizedPosition.y * s.height};
            markTransformChanged();
            _normalizedPositionDirty = false;
        }
    }

    // A node the camera does not see keeps its dirty flags for a pass that draws it.
    if (!isVisibleToVisitingCamera()) return parentFlags;

    // Each dirty flag reaches the subtree, and the model-view is recomputed only when a transform
    // or size change arrived or started here.
    std::uint32_t flags = parentFlags;
    if (_transformUpdated) flags |= FLAGS_TRANSFORM_DIRTY;
    if (_contentSizeDirty) flags |= FLAGS_CONTENT_SIZE_DIRTY;
    if (flags & (FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY)) computeModelViewTransform(parentTransform);
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

// With no visiting camera every node counts as visible; otherwise the masks must share a bit, e.g.
// mask 0x3 with camera flag 0x2.
bool Node::isVisibleToVisitingCamera() const {
    const Camera* camera = Camera::getVisitingCamera();
    return !camera || (camera->getCameraFlag() & _cameraMask) != 0;
}

Mat4 Node::computeModelViewTransform(const Mat4& parentTransform) {
    _modelViewTransform = parentTransform * getNodeToParentTransform();
    return _modelViewTransform;
}

// With applyChildren, the mask is written through the whole subtree.
void Node::setCameraMask(std::uint16_t mask, bool applyChildren) {
    _cameraMask = mask;
    if (!applyChildren) return;
    const ChildWalk children(*this, _children);
    for (Node* child : children) {
        if (child->_parent == this) child->setCameraMask(mask, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Colour and opacity

void Node::setOpacity(std::uint8_t opacity) {
    // The displayed value is then recomputed from the parent when the parent cascades.
    _displayedOpacity = _realOpacity = opacity;
    refreshCascadedOpacity();
}

void Node::refreshCascadedOpacity() {
    std::uint8_t parentOpacity = 255;
    // A parent that does not cascade counts as 255, which makes displayed equal to real.
    if (_parent && _parent->isOpacityCascading()) parentOpacity = _parent->getDisplayedOpacity();
    applyParentOpacity(parentOpacity);
}

// Example: real 200 under a parent showing 128 gives 100. updateColor lets subclasses refresh
// their vertices, and the push down stops at a node that does not cascade.
void Node::applyParentOpacity(std::uint8_t parentOpacity) {
    _displayedOpacity = scaledByte(_realOpacity, parentOpacity);
    updateColor();
    if (!_cascadeOpacityEnabled) return;
    const ChildWalk children(*this, _children);
    for (Node* child : children) {
        if (child->_parent == this) child->applyParentOpacity(_displayedOpacity);
    }
}

// Turning cascading off gives this node its real opacity again and lets every child work from 255.
void Node::setOpacityCascading(bool cascading) {
    if (_cascadeOpacityEnabled == cascading) return;
    _cascadeOpacityEnabled = cascading;
    if (cascading) {
        refreshCascadedOpacity();
    } else {
        resetCascadedOpacity();
    }
}

void Node::resetCascadedOpacity() {
    _displayedOpacity = _realOpacity;
    const ChildWalk children(*this, _children);
    for (Node* child : children) {
        if (child->_parent == this) child->applyParentOpacity(255);
    }
}

// Same scheme as opacity, channel by channel, with white as the neutral parent colour.
void Node::setColor(const Color3B& color) {
    _displayedColor = _realColor = color;
    refreshCascadedColor();
}

void Node::refreshCascadedColor() {
    Color3B parentColor = Color3B::WHITE;
    if (_parent && _parent->isColorCascading()) parentColor = _parent->getDisplayedColor();
    applyParentColor(parentColor);
}

// Example: red 255 under a parent red of 128 gives 128.
void Node::applyParentColor(const Color3B& parentColor) {
    _displayedColor.r = scaledByte(_realColor.r, parentColor.r);
    _displayedColor.g = scaledByte(_realColor.g, parentColor.g);
    _displayedColor.b = scaledByte(_realColor.b, parentColor.b);
    updateColor();
    if (!_cascadeColorEnabled) return;
    const ChildWalk children(*this, _children);
    for (Node* child : children) {
        if (child->_parent == this) child->applyParentColor(_displayedColor);
    }
}

void Node::setColorCascading(bool cascading) {
    if (_cascadeColorEnabled == cascading) return;
    _cascadeColorEnabled = cascading;
    if (cascading) {
        refreshCascadedColor();
    } else {
        resetCascadedColor();
    }
}

void Node::resetCascadedColor() {
    // Unlike opacity, the node's own displayed colour is left as it is.
    const ChildWalk children(*this, _children);
    for (Node* child : children) {
        if (child->_parent == this) child->applyParentColor(Color3B::WHITE);
    }
}

// ---------------------------------------------------------------------------------------------

bool isScreenPointInRect(const Vec2& screenPoint, const Camera* camera, const Mat4& worldToNode, const Rect& rect,
                         Vec3* hitPoint) {
    // A ray from the near to the far plane is unprojected and moved into node space, then cut with
    // the rectangle's z=0 plane. No camera, or a rectangle with zero or negative width or height,
    // gives false.
    if (!camera || rect.size.width <= 0.0f || rect.size.height <= 0.0f) return false;

    Vec3 nearPoint = camera->unprojectGL(Vec3(screenPoint.x, screenPoint.y, -1.0f));
    Vec3 farPoint = camera->unprojectGL(Vec3(screenPoint.x, screenPoint.y, 1.0f));
    worldToNode.transformVector(nearPoint.x, nearPoint.y, nearPoint.z, 1.0f, &nearPoint);
    worldToNode.transformVector(farPoint.x, farPoint.y, farPoint.z, 1.0f, &farPoint);

    const Vec3 e = farPoint - nearPoint;
    const Vec3 a(rect.origin.x, rect.origin.y, 0.0f);
    const Vec3 b = Vec3(rect.origin.x + rect.size.width, rect.origin.y, 0.0f) - a;
    const Vec3 c = Vec3(rect.origin.x, rect.origin.y + rect.size.height, 0.0f) - a;
    Vec3 normal;
    Vec3::cross(b, c, &normal);

    // With normal (0,0,w*h), t reduces to -near.z/e.z. Example: near z 5 and far z -5 give t 0.5,
    // the midpoint.
    const float d = normal.dot(e);
    if (d == 0.0f) return false;  // the ray runs parallel to the node's plane
    const float t = (normal.dot(a) - normal.dot(nearPoint)) / d;
    const Vec3 p = nearPoint + e * t;
    // The hit point is written even when it falls outside the rectangle.
    if (hitPoint) *hitPoint = p;
    return rect.containsPoint(Vec2(p.x, p.y));
}

}  // namespace dk
