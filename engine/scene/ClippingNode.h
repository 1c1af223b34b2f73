#pragma once
// Draws its children only where a separate stencil node draws. The stencil is not a child: it is held
// apart, placed in this node's space, drawn into one bit of the stencil buffer and never into the
// colour buffer. Three custom commands around the stencil's and the children's commands, all in a
// render group of this node's own, switch the stencil state at render time.

#include <cstdint>
#include <memory>

#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/commands/GroupCommand.h"
#include "engine/scene/Node.h"

namespace dk {

class StencilStateManager;

class ClippingNode : public Node {
public:
    // Null when init fails.
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    ~ClippingNode() override;

    bool init() override;
    virtual bool init(Node* stencil);

    // Retained by the clipping node; borrowed by the caller.
    Node* getStencil() const { return _stencil; }
    // Retains the new stencil and releases the old one, running their exit and enter hooks while
    // this node is running. Setting the current stencil again does nothing.
    void setStencil(Node* stencil);
    // True when there is at least one child: without children nothing is queued at all.
    virtual bool hasContent() const;

    void onEnter() override;
    void onEnterTransitionEnd() override;
    void onExitTransitionBegin() override;
    void onExit() override;
    void setCameraMask(std::uint16_t mask, bool applyChildren = true) override;

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;

    const StencilStateManager& getStencilStateManager() const { return *_stencilStateManager; }

protected:
    ClippingNode();

    RefPtr<Node> _stencil;
    std::unique_ptr<StencilStateManager> _stencilStateManager;
    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmd;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmd;
};

}  // namespace dk
