/*
 * Ties each group command to a render-queue id taken from the renderer's group-command manager:
 * acquired on construction, swapped for a fresh one by init, and returned on destruction. When no
 * manager can be reached, the id stays as it was, -1 if none was ever acquired.
 */
#include "engine/renderer/GroupCommand.h"

#include "engine/core/Director.h"
#include "engine/renderer/GroupCommandManager.h"
#include "engine/renderer/Renderer.h"

namespace dk {

namespace {
GroupCommandManager* manager() {
    Renderer* renderer = Director::getInstance()->getRenderer();
    return renderer ? renderer->getGroupCommandManager() : nullptr;
}
}  // namespace

GroupCommand::GroupCommand() {
    _type = Type::GROUP;
    if (auto* m = manager()) _renderQueueID = m->acquireGroupId();
}

GroupCommand::~GroupCommand() {
    if (_renderQueueID < 0) return;
    if (auto* m = manager()) m->releaseGroupId(_renderQueueID);
}

void GroupCommand::init(float globalOrder) {
    _globalOrder = globalOrder;
    auto* m = manager();
    if (!m) return;
    if (_renderQueueID >= 0) m->releaseGroupId(_renderQueueID);
    _renderQueueID = m->acquireGroupId();
}

}  // namespace dk
