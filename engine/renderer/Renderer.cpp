#include "engine/renderer/Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <new>

#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommandManager.h"
#include "engine/renderer/RenderState.h"

namespace dk {

Renderer::Renderer() {
    _commandGroupStack.push_back(0);
    _renderGroups.emplace_back();
    _groupCommandManager = new (std::nothrow) GroupCommandManager(this);
}

Renderer::~Renderer() {
    if (_groupCommandManager) _groupCommandManager->release();
}

void Renderer::initGLView() { _glViewAssigned = true; }

void Renderer::addCommand(RenderCommand* command) {
    addCommand(command, _commandGroupStack.empty() ? 0 : _commandGroupStack.back());
}

void Renderer::addCommand(RenderCommand* command, int renderQueue) {
    if (!command || renderQueue < 0 || std::size_t(renderQueue) >= _renderGroups.size()) return;
    _renderGroups[std::size_t(renderQueue)].push_back(command);
}

void Renderer::pushGroup(int renderQueueID) { _commandGroupStack.push_back(renderQueueID); }

void Renderer::popGroup() {
    // The main queue stays at the bottom.
    if (_commandGroupStack.size() > 1) _commandGroupStack.pop_back();
}

int Renderer::createRenderQueue() {
    _renderGroups.emplace_back();
    return int(_renderGroups.size()) - 1;
}

void Renderer::render() {
    auto& queue = _renderGroups[0];
    std::stable_sort(queue.begin(), queue.end(), [](const RenderCommand* a, const RenderCommand* b) {
        return a->getGlobalOrder() < b->getGlobalOrder();
    });
    for (RenderCommand* command : queue) processCommand(command);
    for (auto& q : _renderGroups) q.clear();
}

void Renderer::processCommand(RenderCommand* command) {
    if (command->getType() == RenderCommand::Type::CUSTOM) static_cast<CustomCommand*>(command)->execute();
}

void Renderer::clear() {
    glDepthMask(GL_TRUE);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    if (auto* block = RenderState::StateBlock::getDefault()) block->setDepthWrite(false);
}

void Renderer::setDepthTest(bool enable) {
    if (enable) {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (auto* block = RenderState::StateBlock::getDefault()) block->setDepthTest(enable);
    _isDepthTestFor2D = enable;
}

}  // namespace dk
