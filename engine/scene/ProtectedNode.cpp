/*
 * Keeps a second, separately sorted list of children next to the node's ordinary one. Adding and
 * removing protected children runs the same steps as ordinary ones: parent, z order, tag, enter
 * and exit hooks when the node is running, and cascaded colour. The lifecycle, camera, z and
 * colour overrides call the Node version, then repeat the step on each protected child still
 * parented here. Every loop walks a ChildWalk, and every change to the list is preceded by
 * willChangeChildList.
 */
#include "engine/scene/ProtectedNode.h"

#include <cassert>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/scene/ChildWalk.h"
#include "engine/scene/SortNodes.h"

namespace dk {

// Null on failed allocation or init; on success the node is autoreleased.
ProtectedNode* ProtectedNode::create() {
    auto* node = new (std::nothrow) ProtectedNode();
    if (!node) return nullptr;
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// Detaches every protected child with cleanup, so none is left pointing at a destroyed parent.
ProtectedNode::~ProtectedNode() { removeAllProtectedChildrenWithCleanup(true); }

void ProtectedNode::addProtectedChild(Node* child) {
    if (!child) {
        // A null child is passed on so that the three-argument overload refuses it.
        addProtectedChild(child, 0, INVALID_TAG);
        return;
    }
    addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder) {
    addProtectedChild(child, localZOrder, child ? child->getTag() : INVALID_TAG);
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag) {
    // On refusal, nothing below runs and the list is unchanged.
    if (refuseChild(child, "ProtectedNode::addProtectedChild")) return;

    // The first protected child reserves room for four.
    if (_protectedChildren.empty()) _protectedChildren.reserve(4);
    // The list is sorted at the next visit, not here.
    _reorderProtectedChildDirty = true;
    _protectedChildren.pushBack(child);
    child->setLocalZOrder(localZOrder);
    child->setTag(tag);
    child->setGlobalZOrder(_globalZOrder);
    child->setParent(this);
    child->updateArrivalOrder();

    // Hooks run only when the node is running; the transition-end hook runs only once the node's
    // own transition has finished.
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished) child->onEnterTransitionEnd();
    }
    // Pushes this node's colour and opacity down to the new child.
    if (_cascadeColorEnabled) refreshCascadedColor();
    if (_cascadeOpacityEnabled) refreshCascadedOpacity();
}

// With duplicate tags, the first in list order wins; no match gives null.
Node* ProtectedNode::getProtectedChildByTag(int tag) const {
    for (Node* child : _protectedChildren) {
        if (child->getTag() == tag) return child;
    }
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
    // A child that is not in the protected list is ignored.
    if (_protectedChildren.empty() || !_protectedChildren.contains(child)) return;
    // The exit hooks may change the list: keep the child alive and find it again afterwards.
    const RefPtr<Node> keepAlive(child);
    if (_running) {
        child->onExitTransitionBegin();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
    // As with every change to the list in this file, willChangeChildList precedes the erase.
    willChangeChildList(_protectedChildren);
    _protectedChildren.eraseObject(child);
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup) {
    if (Node* child = getProtectedChildByTag(tag)) removeProtectedChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildren() { removeAllProtectedChildrenWithCleanup(true); }

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup) {
    // Once the list changes the walk holds the children it started with: the second pass needs them.
    const ChildWalk children(*this, _protectedChildren);
    for (Node* child : children) {
        // Skips children that a hook earlier in the walk has already detached.
        if (child->getParent() != this) continue;
        if (_running) {
            child->onExitTransitionBegin();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
    }
    willChangeChildList(_protectedChildren);
    // Erases only the children detached above; a child reparented by a hook stays in the list.
    for (Node* child : children) {
        if (child->getParent() == nullptr) _protectedChildren.eraseObject(child);
    }
}

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder) {
    // A null child is ignored. The sort is deferred to sortAllProtectedChildren through the dirty
    // flag.
    if (!child) return;
    _reorderProtectedChildDirty = true;
    child->updateArrivalOrder();
    child->setLocalZOrder(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren() {
    // Does nothing unless an add or reorder marked the list.
    if (!_reorderProtectedChildDirty) return;
    willChangeChildList(_protectedChildren);
    sortNodes(_protectedChildren);
    _reorderProtectedChildDirty = false;
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!_visible) return;

    // The node's model-view matrix is pushed here and popped at the end, so children draw relative
    // to it and the parent's matrix is restored.
    const std::uint32_t flags = applyParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(MatrixStackType::ModelView);
    _director->loadMatrix(MatrixStackType::ModelView, _modelViewTransform);

    // Both lists must be sorted by local z for the loops below to stop at the first non-negative
    // z.
    sortChildren();
    sortAllProtectedChildren();
    const ChildWalk children(*this, _children);
    const ChildWalk protectedChildren(*this, _protectedChildren);

    // Draw order: ordinary children with negative z, protected children with negative z, the node
    // itself, protected children with z ≥ 0, then ordinary children with z ≥ 0. Example: ordinary
    // z −1 and 2, protected z −2 and 0 give −1, −2, self, 0, 2.
    std::size_t i = 0;
    for (; i < children.size(); ++i) {
        Node* child = children[i];
        if (child->getLocalZOrder() >= 0) break;
        // Skips children detached during the walk.
        if (child->getParent() == this) child->visit(renderer, _modelViewTransform, flags);
    }
    std::size_t j = 0;
    for (; j < protectedChildren.size(); ++j) {
        Node* child = protectedChildren[j];
        if (child->getLocalZOrder() >= 0) break;
        if (child->getParent() == this) child->visit(renderer, _modelViewTransform, flags);
    }
    // The node's own draw is skipped when the visiting camera does not see it; its children are
    // still visited.
    if (isVisibleToVisitingCamera()) draw(renderer, _modelViewTransform, flags);
    for (; j < protectedChildren.size(); ++j) {
        Node* child = protectedChildren[j];
        if (child->getParent() == this) child->visit(renderer, _modelViewTransform, flags);
    }
    for (; i < children.size(); ++i) {
        Node* child = children[i];
        if (child->getParent() == this) child->visit(renderer, _modelViewTransform, flags);
    }

    _director->popMatrix(MatrixStackType::ModelView);
}

void ProtectedNode::onEnter() {
    // The node enters before its protected children, matching the order of the exit hooks.
    Node::onEnter();
    const ChildWalk children(*this, _protectedChildren);
    for (Node* child : children) {
        if (child->getParent() == this) child->onEnter();
    }
}

void ProtectedNode::onEnterTransitionEnd() {
    Node::onEnterTransitionEnd();
    const ChildWalk children(*this, _protectedChildren);
    for (Node* child : children) {
        if (child->getParent() == this) child->onEnterTransitionEnd();
    }
}

void ProtectedNode::onExitTransitionBegin() {
    Node::onExitTransitionBegin();
    const ChildWalk children(*this, _protectedChildren);
    for (Node* child : children) {
        if (child->getParent() == this) child->onExitTransitionBegin();
    }
}

void ProtectedNode::onExit() {
    Node::onExit();
    const ChildWalk children(*this, _protectedChildren);
    for (Node* child : children) {
        if (child->getParent() == this) child->onExit();
    }
}

void ProtectedNode::cleanup() {
    Node::cleanup();
    const ChildWalk children(*this, _protectedChildren);
    for (Node* child : children) {
        if (child->getParent() == this) child->cleanup();
    }
}

void ProtectedNode::setCameraMask(std::uint16_t mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    // Protected children get the mask only when children are asked for too.
    if (!applyChildren) return;
    const ChildWalk children(*this, _protectedChildren);
    for (Node* child : children) {
        if (child->getParent() == this) child->setCameraMask(mask, true);
    }
}

void ProtectedNode::setGlobalZOrder(float z) {
    Node::setGlobalZOrder(z);
    const ChildWalk children(*this, _protectedChildren);
    // Unlike the other loops, this one sets the z on every listed child without a parent check.
    for (Node* child : children) child->setGlobalZOrder(z);
}

void ProtectedNode::applyParentOpacity(std::uint8_t parentOpacity) {
    // Example: real opacity 200 under a parent's 128 gives 200·128/255 ≈ 100.4, truncated to 100.
    _displayedOpacity = static_cast<std::uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (_cascadeOpacityEnabled) {
        const ChildWalk children(*this, _children);
        for (Node* child : children) {
            if (child->getParent() == this) child->applyParentOpacity(_displayedOpacity);
        }
    }
    // Protected children always follow the node, cascading or not.
    const ChildWalk protectedChildren(*this, _protectedChildren);
    for (Node* child : protectedChildren) {
        if (child->getParent() == this) child->applyParentOpacity(_displayedOpacity);
    }
}

void ProtectedNode::applyParentColor(const Color3B& parentColor) {
    // Each channel is scaled by the parent's channel over 255 and truncated, as with opacity.
    _displayedColor.r = static_cast<std::uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<std::uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<std::uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_cascadeColorEnabled) {
        const ChildWalk children(*this, _children);
        for (Node* child : children) {
            if (child->getParent() == this) child->applyParentColor(_displayedColor);
        }
    }
    const ChildWalk protectedChildren(*this, _protectedChildren);
    for (Node* child : protectedChildren) {
        if (child->getParent() == this) child->applyParentColor(_displayedColor);
    }
}

void ProtectedNode::resetCascadedOpacity() {
    // Children receive 255, which leaves a ProtectedNode child at its own real opacity.
    _displayedOpacity = _realOpacity;
    const ChildWalk children(*this, _children);
    for (Node* child : children) {
        if (child->getParent() == this) child->applyParentOpacity(255);
    }
    const ChildWalk protectedChildren(*this, _protectedChildren);
    for (Node* child : protectedChildren) {
        if (child->getParent() == this) child->applyParentOpacity(255);
    }
}

void ProtectedNode::resetCascadedColor() {
    const ChildWalk children(*this, _children);
    for (Node* child : children) {
        // White passes each channel through ×255/255, so a ProtectedNode child shows its real
        // colour.
        if (child->getParent() == this) child->applyParentColor(Color3B::WHITE);
    }
    const ChildWalk protectedChildren(*this, _protectedChildren);
    for (Node* child : protectedChildren) {
        if (child->getParent() == this) child->applyParentColor(Color3B::WHITE);
    }
}

}  // namespace dk
