/*
 * Creates clipping nodes and drives their stencil alongside the children. The stencil is retained
 * in _stencil and receives every lifecycle hook and camera mask, entering after this node and
 * leaving before it. visit queues its commands inside this node's own render group, in this order:
 * a command that pushes a stencil layer, then the stencil's commands, then a command that switches
 * the stencil to guarding content. After those come the children's and the node's own commands,
 * and finally a command that pops the layer. The StencilStateManager carries the state between
 * those commands at render time.
 */
#include "engine/scene/ClippingNode.h"

#include <new>

#include "engine/core/Director.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/StencilStateManager.h"
#include "engine/scene/ChildWalk.h"

namespace dk {

namespace {

// A stencil drawn with an alpha threshold below 1 keeps only its fragments above the threshold.
void useAlphaTest(Node* node, GLProgramState* state) {
    node->setGLProgramState(state);
    // The walk is recursive, so every descendant of the stencil draws with the alpha-test program,
    // and that setting stays after the visit.
    for (Node* child : node->getChildren()) useAlphaTest(child, state);
}

}  // namespace

ClippingNode* ClippingNode::create() {
    auto* node = new (std::nothrow) ClippingNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    // Deleting null does nothing, so this one path covers both a failed allocation and a failed
    // init.
    delete node;
    return nullptr;
}

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = new (std::nothrow) ClippingNode();
    if (node && node->init(stencil)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ClippingNode::ClippingNode() : _stencilStateManager(std::make_unique<StencilStateManager>()) {}

ClippingNode::~ClippingNode() {
    if (_stencil) {
        // Its actions are stopped before the reference is dropped, since the stencil may live on
        // elsewhere.
        _stencil->stopAllActions();
        _stencil = nullptr;
    }
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
    setStencil(stencil);
    return true;
}

void ClippingNode::setStencil(Node* stencil) {
    if (_stencil == stencil) return;
    if (_stencil) {
        // A running stencil gets the exit hooks before release, in the order a node leaving the
        // stage gets them.
        if (_stencil->isRunning()) {
            _stencil->onExitTransitionBegin();
            _stencil->onExit();
        }
        _stencil = nullptr;
    }
    _stencil.reset(stencil);
    if (!_stencil) return;
    // The new stencil catches up with this node: it is entered if the node is running, and gets
    // its transition end only if that has already happened.
    if (_running) {
        _stencil->onEnter();
        if (_isTransitionFinished) _stencil->onEnterTransitionEnd();
    }
}

bool ClippingNode::hasContent() const { return !_children.empty(); }

void ClippingNode::onEnter() {
    Node::onEnter();
    if (_stencil) _stencil->onEnter();
}

void ClippingNode::onEnterTransitionEnd() {
    Node::onEnterTransitionEnd();
    if (_stencil) _stencil->onEnterTransitionEnd();
}

void ClippingNode::onExitTransitionBegin() {
    if (_stencil) _stencil->onExitTransitionBegin();
    Node::onExitTransitionBegin();
}

void ClippingNode::onExit() {
    if (_stencil) _stencil->onExit();
    Node::onExit();
}

void ClippingNode::setCameraMask(std::uint16_t mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    if (_stencil) _stencil->setCameraMask(mask, applyChildren);
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    // Without children nothing is queued, not even the stencil.
    if (!_visible || !hasContent()) return;
    // Nothing to clip against: the children are drawn as any node's would be.
    if (!_stencil) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }

    // The stencil and children are both visited with _modelViewTransform, so the stencil sits in
    // this node's space.
    const std::uint32_t flags = applyParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(MatrixStackType::ModelView);
    _director->loadMatrix(MatrixStackType::ModelView, _modelViewTransform);

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    // While the group is pushed, the commands below land in this node's queue and run in the order
    // they were added, whatever the children's global z.
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    StencilStateManager* stencilState = _stencilStateManager.get();
    _beforeVisitCmd.init(_globalZOrder);
    // The lambdas capture the manager, not the node; the manager is owned by the node and lives as
    // long as it does.
    _beforeVisitCmd.func = [stencilState] { stencilState->pushStencilLayer(); };
    renderer->addCommand(&_beforeVisitCmd);

    const float threshold = stencilState->getAlphaThreshold();
    // A threshold of 1 or more leaves the stencil's programs untouched.
    if (threshold < 1.0f) {
        GLProgramState* state =
            GLProgramState::getOrCreateForProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV);
        if (state) {
            state->setUniformFloat(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE, threshold);
            useAlphaTest(_stencil, state);
        }
    }
    _stencil->visit(renderer, _modelViewTransform, flags);

    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [stencilState] { stencilState->useStencilForContent(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    sortChildren();
    // The walk covers the children as they stood, even if a child's visit changes the list.
    const ChildWalk children(*this, _children);
    std::size_t i = 0;
    for (; i < children.size(); ++i) {
        Node* child = children[i];
        // The children are sorted, so the first z of 0 or more ends the negative run, and i
        // resumes from there in the second loop.
        if (child->getLocalZOrder() >= 0) break;
        // A child removed during the walk is still listed but no longer has this parent, so it is
        // skipped.
        if (child->getParent() == this) child->visit(renderer, _modelViewTransform, flags);
    }
    if (isVisibleToVisitingCamera()) draw(renderer, _modelViewTransform, flags);
    for (; i < children.size(); ++i) {
        Node* child = children[i];
        if (child->getParent() == this) child->visit(renderer, _modelViewTransform, flags);
    }

    _afterVisitCmd.init(_globalZOrder);
    _afterVisitCmd.func = [stencilState] { stencilState->popStencilLayer(); };
    renderer->addCommand(&_afterVisitCmd);

    renderer->popGroup();
    // Balances the push made before the stencil was queued.
    _director->popMatrix(MatrixStackType::ModelView);
}

}  // namespace dk
