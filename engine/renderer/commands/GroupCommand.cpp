/*
 * Ties each group command to a render-queue id from the current renderer's group manager. The id
 * is acquired on construction and on init, and released on destruction or just before
 * re-acquiring. The manager's serial, saved when the id is acquired, is checked on release so the
 * id goes back only to the manager that issued it. With no renderer at construction the id stays
 * -1.
 */
#include "engine/renderer/commands/GroupCommand.h"

#include "engine/core/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/commands/GroupCommandManager.h"

namespace dk {

namespace {
GroupCommandManager* manager() {
    Renderer* renderer = Director::getInstance()->getRenderer();
    return renderer ? renderer->getGroupCommandManager() : nullptr;
}
}  // namespace

void GroupCommand::acquire() {
    auto* m = manager();
    if (!m) return;
    _renderQueueID = m->acquireGroupId();
    _managerSerial = m->getSerial();
}

void GroupCommand::release() {
    if (_renderQueueID < 0) return;
    auto* m = manager();
    // The id is reset even when the serial differs, so a stale id is never released twice.
    if (m && m->getSerial() == _managerSerial) m->releaseGroupId(_renderQueueID);
    _renderQueueID = -1;
}

GroupCommand::GroupCommand() {
    _type = Type::GROUP;
    acquire();
}

GroupCommand::~GroupCommand() { release(); }

void GroupCommand::init(float globalOrder) {
    _globalOrder = globalOrder;
    if (!manager()) return;
    release();
    acquire();
}

}  // namespace dk
