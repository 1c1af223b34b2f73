#include "engine/core/Director.h"

#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Scene.h"

namespace dk {

namespace {
Director* s_director = nullptr;
}

Director* Director::getInstance() {
    if (!s_director) s_director = new (std::nothrow) Director();
    return s_director;
}

Director::Director()
    : _scheduler(new Scheduler()),
      _actionManager(new ActionManager()),
      _eventDispatcher(new EventDispatcher()),
      _renderer(new Renderer()) {
    _modelViewStack.emplace_back();
}

Director::~Director() {
    setRunningScene(nullptr);
    delete _renderer;
    _eventDispatcher->release();
    _actionManager->release();
    _scheduler->release();
}

void Director::setRunningScene(Scene* scene) {
    if (scene == _runningScene) return;
    if (scene) scene->retain();
    if (_runningScene) _runningScene->release();
    _runningScene = scene;
}

void Director::pushMatrix(MatrixStackType type) {
    if (type == MatrixStackType::ModelView) _modelViewStack.push_back(_modelViewStack.back());
}

void Director::popMatrix(MatrixStackType type) {
    // The bottom identity stays so that getMatrix always has a top.
    if (type == MatrixStackType::ModelView && _modelViewStack.size() > 1) _modelViewStack.pop_back();
}

void Director::loadIdentityMatrix(MatrixStackType type) {
    if (type == MatrixStackType::ModelView) _modelViewStack.back() = Mat4::IDENTITY;
}

void Director::loadMatrix(MatrixStackType type, const Mat4& mat) {
    if (type == MatrixStackType::ModelView) _modelViewStack.back() = mat;
}

const Mat4& Director::getMatrix(MatrixStackType) const { return _modelViewStack.back(); }

}  // namespace dk
