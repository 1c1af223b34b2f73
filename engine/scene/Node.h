#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/base/Vector.h"
#include "engine/core/math/AffineTransform.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Mat4.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Rect.h"
#include "engine/core/math/Size.h"
#include "engine/core/math/Vec2.h"
#include "engine/core/math/Vec3.h"

namespace dk {

class Action;
class ActionManager;
class Camera;
class ChildWalk;
class Component;
class ComponentContainer;
class Director;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class Renderer;
class Scene;
class Scheduler;
class Touch;

// The scene-graph element: an ordered list of retained children, a transform relative to the parent,
// cascaded colour and opacity, and shortcuts to the director's scheduler, action manager and event
// dispatcher so a node can run actions, timers and listeners that pause and resume with it.
class Node : public Ref {
public:
    // Flags passed from parent to child during a visit.
    static constexpr std::uint32_t FLAGS_TRANSFORM_DIRTY = 1;
    static constexpr std::uint32_t FLAGS_CONTENT_SIZE_DIRTY = 2;
    static constexpr int INVALID_TAG = -1;

    // Autoreleased. Every member of a node belongs to the engine thread.
    static Node* create();

    ~Node() override;

    virtual std::string getDescription() const;

    // --- child order ---
    virtual void setLocalZOrder(int z);
    void setLocalZOrderAlias(int z) { setLocalZOrder(z); }
    // Stores z in the order key without re-sorting anything.
    virtual void applyLocalZOrder(int z);
    virtual int getLocalZOrder() const { return _localZOrder; }
    int getLocalZOrderAlias() const { return getLocalZOrder(); }
    // Draw order across the whole frame (0: scene-graph order); not the child order.
    virtual void setGlobalZOrder(float z);
    virtual float getGlobalZOrder() const { return _globalZOrder; }

    // --- scale ---
    // Scales are factors (1: unscaled), applied about the anchor point.
    virtual void setScaleX(float s);
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float s);
    virtual float getScaleY() const { return _scaleY; }
    virtual void setScaleZ(float s);
    virtual float getScaleZ() const { return _scaleZ; }
    virtual void setScale(float s);
    virtual float getScale() const { return _scaleX; }
    virtual void setScale(float sx, float sy);

    // --- position ---
    // In points, in the parent's space; the normalized position is a fraction of the parent's content size.
    virtual void setPosition(const Vec2& p);
    virtual void setNormalizedPosition(const Vec2& p);
    void setNormalizedPositionAlias(const Vec2& p) { setNormalizedPosition(p); }
    virtual const Vec2& getPosition() const { return _position; }
    virtual const Vec2& getNormalizedPosition() const { return _normalizedPosition; }
    const Vec2& getNormalizedPositionAlias() const { return getNormalizedPosition(); }
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return _position.y; }
    virtual void setPosition3D(const Vec3& p);
    virtual Vec3 getPosition3D() const { return {_position.x, _position.y, _positionZ}; }
    // In points along the view axis (only cameras with a 3D projection show it).
    virtual void setPositionZ(float z);
    void setPositionZAlias(float z) { setPositionZ(z); }
    virtual float getPositionZ() const { return _positionZ; }
    float getPositionZAlias() const { return getPositionZ(); }

    // --- skew, anchor, size, visibility ---
    virtual void setSkewX(float degrees);
    virtual float getSkewX() const { return _skewX; }
    virtual void setSkewY(float degrees);
    virtual float getSkewY() const { return _skewY; }
    // A fraction of the content size (0,0 bottom-left .. 1,1 top-right); getAnchorPointInPoints is in points.
    virtual void setAnchorPoint(const Vec2& anchor);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    // In points, before scale.
    virtual void setContentSize(const Size& size);
    virtual const Size& getContentSize() const { return _contentSize; }
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }

    // --- rotation (degrees; positive turns clockwise) ---
    virtual void setRotation(float degrees);
    virtual float getRotation() const { return _rotationZX; }
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const { return {_rotationX, _rotationY, _rotationZX}; }
    virtual void setRotationQuaternion(const Quaternion& q);
    virtual Quaternion getRotationQuaternion() const { return _rotationQuat; }
    // Turning the two axes by different angles shears the node.
    virtual void setAxisRotationX(float degrees);
    void setAxisRotationXAlias(float degrees) { setAxisRotationX(degrees); }
    virtual float getAxisRotationX() const { return _rotationZX; }
    float getAxisRotationXAlias() const { return getAxisRotationX(); }
    virtual void setAxisRotationY(float degrees);
    void setAxisRotationYAlias(float degrees) { setAxisRotationY(degrees); }
    virtual float getAxisRotationY() const { return _rotationZY; }
    float getAxisRotationYAlias() const { return getAxisRotationY(); }

    virtual void setPositionIgnoresAnchor(bool ignore);
    void setPositionIgnoresAnchorAlias(bool ignore) { setPositionIgnoresAnchor(ignore); }
    virtual bool isPositionIgnoringAnchor() const { return _ignoreAnchorPointForPosition; }

    // --- children ---
    // Refused (debug assertion, log line, no change) for null, this node, an ancestor of this node
    // or a node that already has a parent.
    // The child is retained until removed.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // Appends and orders the child without linking it to this node (no parent, arrival, enter or
    // cascade): for callers that manage those themselves.
    void insertChild(Node* child, int z);

    // Borrowed (this node holds the reference); the first match, null when none.
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // Calls the callback (which returns true to stop) for every node whose name path matches the
    // pattern: components separated by "/", each an ECMAScript regular expression over the whole
    // name; a leading "//" searches at every depth; a trailing "/.." stands for a parent.
    virtual void forEachChildMatching(const std::string& pattern, const std::function<bool(Node*)>& callback) const;

    // The retained children, in draw order once sorted; borrowed.
    virtual Vector<Node*>& getChildren() { return _children; }
    virtual const Vector<Node*>& getChildren() const { return _children; }
    virtual std::size_t getChildCount() const { return _children.size(); }

    // Not retained: a parent outlives its children. getParent is borrowed, null for a root.
    virtual void setParent(Node* parent);
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParent() const { return _parent; }

    // Releases this node from its parent (cleanup true: its actions and timers stop).
    virtual void removeFromParent();
    virtual void removeFromParent(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildren(bool cleanup);
    // Moves the child after its equal-z siblings (a new arrival number) and sets its z.
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortChildren();

    // --- identity and user data ---
    virtual int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    virtual const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name);
    // Neither owned nor retained.
    virtual void* getUserData() { return _userData; }
    virtual const void* getUserData() const { return _userData; }
    virtual void setUserData(void* data) { _userData = data; }
    // Retained by the node; borrowed by the caller.
    virtual Ref* getUserObject() { return _userObject; }
    virtual const Ref* getUserObject() const { return _userObject; }
    // Retains the new object before releasing the old one, so setting the same object is safe.
    virtual void setUserObject(Ref* object);

    // --- program state ---
    virtual void setGLProgram(GLProgram* program);
    // Retained; the getters' pointers are borrowed.
    virtual void setGLProgramState(GLProgramState* state);
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    GLProgram* getGLProgram() const;

    // --- lifecycle ---
    virtual bool isRunning() const { return _running; }
    virtual void onEnter();
    virtual void onEnterTransitionEnd();
    virtual void onExit();
    virtual void onExitTransitionBegin();
    // Stops actions, timers and the per-frame update of this node and every node below it.
    virtual void cleanup();

    // --- drawing ---
    virtual void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags);
    virtual void draw();
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags);
    virtual void visit();

    // Null without a parent (so a scene answers null); else the root when it is a scene.
    // Borrowed.
    virtual Scene* getScene() const;
    // In points, in the parent's space.
    virtual Rect getBoundingBox() const;
    Rect getBoundingBoxAlias() const { return getBoundingBox(); }

    // --- services ---
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    // The director's services, borrowed (the node retains them).
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    virtual void setActionManager(ActionManager* manager);
    virtual ActionManager* getActionManager() { return _actionManager; }
    virtual const ActionManager* getActionManager() const { return _actionManager; }
    // The action manager retains the action until it ends; returns the same pointer, borrowed.
    virtual Action* runAction(Action* action);
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return _scheduler; }
    virtual const Scheduler* getScheduler() const { return _scheduler; }

    void stopAction(Action* action);
    void stopAllActions();
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    // Keyed timer of this node, repeating forever with no delay.
    // Interval in seconds (0: every frame); the callback receives seconds.
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void unschedule(const std::string& key);

    virtual void resume();
    virtual void pause();
    // delta in seconds, scaled by the scheduler's time scale.
    virtual void update(float delta);
    virtual void updateTransform();

    // --- transforms ---
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    virtual Mat4 getNodeToParentTransform(const Node* ancestor) const;
    virtual AffineTransform getNodeToParentAffineTransform(const Node* ancestor) const;
    virtual void setNodeToParentTransform(const Mat4& transform);
    AffineTransform getNodeToParentAffineTransformAlias() const { return getNodeToParentAffineTransform(); }
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    AffineTransform getParentToNodeAffineTransformAlias() const { return getParentToNodeAffineTransform(); }
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    AffineTransform getNodeToWorldAffineTransformAlias() const { return getNodeToWorldAffineTransform(); }
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    AffineTransform getWorldToNodeAffineTransformAlias() const { return getWorldToNodeAffineTransform(); }

    // An extra transform applied on top of the node's own (cameras use it); null removes it.
    void setAdditionalTransform(const Mat4* additional);
    void setAdditionalTransform(const Mat4& additional) { setAdditionalTransform(&additional); }

    // Points to points: world space (the scene's) to this node's space.
    Vec2 convertWorldToNode(const Vec2& worldPoint) const;
    Vec2 convertNodeToWorld(const Vec2& nodePoint) const;
    // The touch's GL location in this node's space.
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;

    // --- components ---
    // The component is retained; false when one of its name is already there.
    virtual bool addComponent(Component* component);
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    virtual void removeAllComponents();
    // Borrowed; null when absent.
    Component* getComponent(const std::string& name) const;

    // --- colour and opacity ---
    virtual std::uint8_t getOpacity() const { return _realOpacity; }
    virtual std::uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setOpacity(std::uint8_t opacity);
    virtual void applyParentOpacity(std::uint8_t parentOpacity);
    virtual bool isOpacityCascading() const { return _cascadeOpacityEnabled; }
    virtual void setOpacityCascading(bool cascading);
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setColor(const Color3B& color);
    virtual void applyParentColor(const Color3B& parentColor);
    virtual bool isColorCascading() const { return _cascadeColorEnabled; }
    virtual void setColorCascading(bool cascading);
    virtual void setColorPremultipliedByOpacity(bool) {}
    virtual bool isColorPremultipliedByOpacity() const { return false; }

    virtual void setCameraMask(std::uint16_t mask, bool applyChildren = true);
    std::uint16_t getCameraMask() const { return _cameraMask; }

    virtual bool init() { return true; }

    virtual void refreshCascadedOpacity();
    virtual void resetCascadedOpacity();
    virtual void refreshCascadedColor();
    virtual void resetCascadedColor();
    // Nodes with vertex colours refresh them here.
    virtual void updateColor() {}

    // --- visit steps for subclasses with their own visit ---
    std::uint32_t applyParentFlags(const Mat4& parentTransform, std::uint32_t parentFlags);
    bool isVisibleToVisitingCamera() const;
    Mat4 computeModelViewTransform(const Mat4& parentTransform);
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

    // --- ordering ---
    // Takes the next process-wide arrival number into the low half of the order key.
    void updateArrivalOrder();
    std::int64_t getOrderKey() const { return _orderKey; }
    // Where the process-wide arrival counter stands; it wraps modulo 2^32. Setting it exists so the
    // wrap can be exercised without 2^32 additions.
    static std::uint32_t getArrivalCounter();
    static void setArrivalCounter(std::uint32_t value);

    // Optional hooks run by the lifecycle operation of the same name.
    std::function<void()> onEnterCallback;
    std::function<void()> onExitCallback;
    std::function<void()> onEnterTransitionDidFinishCallback;
    std::function<void()> onExitTransitionDidStartCallback;
    void setOnEnterCallback(std::function<void()> f) { onEnterCallback = std::move(f); }
    void setOnExitCallback(std::function<void()> f) { onExitCallback = std::move(f); }
    void setOnEnterTransitionDidFinishCallback(std::function<void()> f) {
        onEnterTransitionDidFinishCallback = std::move(f);
    }
    void setOnExitTransitionDidStartCallback(std::function<void()> f) {
        onExitTransitionDidStartCallback = std::move(f);
    }

protected:
    Node();

    // Sets the three flags that make the transform, its inverse and the model-view stale.
    void markTransformChanged() const;
    // Hands every walk running over `list` (one of this node's child lists) its own copy of the list
    // as it stood; every removal or reordering of the list's elements calls it first. Appending needs
    // no call: walks stop at the length the list had when they began.
    void willChangeChildList(const Vector<Node*>& list) const;
    bool isAncestorOrSelf(const Node* node) const;
    // True (after a log line and a debug assertion) when `child` cannot join this node's children:
    // null, this node, an ancestor, or a node that already has a parent.
    bool refuseChild(const Node* child, const char* caller) const;
    void detachChild(Node* child, std::ptrdiff_t index, bool cleanup);
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    void updateRotationQuat();
    void updateRotation3D();

    float _rotationX = 0.0f;
    float _rotationY = 0.0f;
    float _rotationZX = 0.0f;
    float _rotationZY = 0.0f;
    Quaternion _rotationQuat;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scaleZ = 1.0f;
    Vec2 _position;
    float _positionZ = 0.0f;
    Vec2 _normalizedPosition;
    bool _usingNormalizedPosition = false;
    bool _normalizedPositionDirty = false;
    float _skewX = 0.0f;
    float _skewY = 0.0f;
    Vec2 _anchorPointInPoints;
    Vec2 _anchorPoint;
    Size _contentSize;
    bool _contentSizeDirty = true;
    Mat4 _modelViewTransform;
    mutable Mat4 _transform;
    mutable bool _transformDirty = true;
    mutable Mat4 _inverse;
    mutable bool _inverseDirty = true;
    mutable std::unique_ptr<Mat4[]> _additionalTransform;  // [0] the extra transform, [1] the node's own
    mutable bool _additionalTransformDirty = false;
    mutable bool _transformUpdated = true;
    std::int64_t _orderKey = 0;
    int _localZOrder = 0;
    float _globalZOrder = 0.0f;
    Vector<Node*> _children;
    Node* _parent = nullptr;
    Director* _director = nullptr;
    int _tag = INVALID_TAG;
    std::string _name;
    std::size_t _hashOfName = 0;
    void* _userData = nullptr;
    RefPtr<Ref> _userObject;
    RefPtr<GLProgramState> _glProgramState;
    RefPtr<Scheduler> _scheduler;
    RefPtr<ActionManager> _actionManager;
    RefPtr<EventDispatcher> _eventDispatcher;
    bool _running = false;
    bool _visible = true;
    bool _ignoreAnchorPointForPosition = false;
    bool _reorderChildDirty = false;
    bool _isTransitionFinished = false;
    std::unique_ptr<ComponentContainer> _componentContainer;
    std::uint8_t _displayedOpacity = 255;
    std::uint8_t _realOpacity = 255;
    Color3B _displayedColor{255, 255, 255};
    Color3B _realColor{255, 255, 255};
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;
    std::uint16_t _cameraMask = 1;

private:
    friend class ChildWalk;
    // The walks going over this node's child lists, latest first.
    mutable ChildWalk* _childWalks = nullptr;
};

// Does the screen point, seen through the camera, fall inside the rectangle of the node whose
// world-to-node matrix is given? The hit point in node space goes to `hitPoint` when asked.
bool isScreenPointInRect(const Vec2& screenPoint, const Camera* camera, const Mat4& worldToNode, const Rect& rect,
                         Vec3* hitPoint);

}  // namespace dk
