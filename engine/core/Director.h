#pragma once
// Least stand-in for the director: it only owns the services a node takes at construction, the
// model-view matrix stack the visit pushes and the running scene the event dispatcher ranks from.
// The frame loop, scene switching and projection come later.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/math/Mat4.h"
#include "engine/core/math/Size.h"

namespace dk {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

enum class MatrixStackType { ModelView = 0, Projection = 1, Texture = 2 };

class Director : public Ref {
public:
    static Director* getInstance();

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Renderer* getRenderer() const { return _renderer; }

    // Only the model-view stack exists here; other types do nothing (getMatrix answers the
    // model-view top).
    void pushMatrix(MatrixStackType type);
    void popMatrix(MatrixStackType type);
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& mat);
    const Mat4& getMatrix(MatrixStackType type) const;

    // The scene being run (retained); set directly here until scene switching exists.
    Scene* getRunningScene() const { return _runningScene; }
    void setRunningScene(Scene* scene);

    // Window size in points; set directly here until the GL view provides it.
    const Size& getWinSize() const { return _winSize; }
    void setWinSize(const Size& size) { _winSize = size; }

private:
    Director();
    ~Director() override;

    std::vector<Mat4> _modelViewStack;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    Renderer* _renderer = nullptr;
    Size _winSize;
    Scene* _runningScene = nullptr;
};

}  // namespace dk
