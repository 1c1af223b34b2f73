#pragma once

#include "engine/scene/Node.h"

namespace dk {

// A node with a second, separate list of children that the ordinary child operations do not see.
// Protected children are drawn interleaved with the normal ones and follow the node through enter,
// exit, cleanup, colour, opacity, camera mask and global z order.
class ProtectedNode : public Node {
public:
    static ProtectedNode* create();

    ~ProtectedNode() override;

    void setGlobalZOrder(float z) override;
    void onEnter() override;
    void onEnterTransitionEnd() override;
    void onExit() override;
    void onExitTransitionBegin() override;
    void cleanup() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;
    void applyParentOpacity(std::uint8_t parentOpacity) override;
    void applyParentColor(const Color3B& parentColor) override;
    void setCameraMask(std::uint16_t mask, bool applyChildren = true) override;
    void resetCascadedOpacity() override;
    void resetCascadedColor() override;

    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int localZOrder);
    // Refused (debug assertion, log line, no change) like Node::addChild.
    virtual void addProtectedChild(Node* child, int localZOrder, int tag);
    virtual Node* getProtectedChildByTag(int tag) const;
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    virtual void removeAllProtectedChildren();
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    virtual void sortAllProtectedChildren();

    const Vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

protected:
    ProtectedNode() = default;

    Vector<Node*> _protectedChildren;
    bool _reorderProtectedChildDirty = false;
};

}  // namespace dk
