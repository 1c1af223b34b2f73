#pragma once
// Least stand-in for the field scene of a match until the match presentation lands: a bare scene
// with empty decoration hooks whose entrance ends as soon as it is on screen.
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventListenerCustom.h"
#include "game/gui/GUIScene.h"

class XJCleanShotAnim;
class XJGameController;
class XJMovBasketStruct;
class XJYeeHawAnim;

class XJGameplayScene : public GUIScene {
public:
    ~XJGameplayScene() override;

    XJGameController* getController() const { return controller_; }
    void setController(XJGameController* controller) { controller_ = controller; }
    virtual int getFieldType() const = 0;

    // Called by the controller after the physics step.
    void update(float dt) override;
    // The back key with no dialog open.
    void handleBack() override;

    // No entrance animation: the entrance ends the moment the scene is on screen.
    void onEnterTransitionEnd() override;
    // Field music, the controller's start of play, then the hoop's motion; once per scene.
    void finishEntrance();

    virtual void buildBackground(dk::Node* layer);
    virtual void buildForeground(dk::Node* layer);
    virtual void buildOverlay(dk::Node* layer);
    virtual void addAmbientParticles(dk::Node* layer);
    virtual void addBasketStructure(XJMovBasketStruct* structure, dk::Node* layer);
    // The triple-multiplier cheer and the clean-shot banner, and the screen shake, each played
    // when its game event arrives.
    virtual void addCelebrationAnims(dk::Node* layer);
    XJYeeHawAnim* getYeeHawAnim() const { return yeeHaw_; }
    XJCleanShotAnim* getCleanShotAnim() const { return cleanShot_; }

    // Pause or resume the actions and timers of the scene and of every node below it.
    void pauseAll();
    void resumeAll();

protected:
    XJGameplayScene() = default;
    template <class T>
    static T* createScene();

private:
    XJGameController* controller_ = nullptr;
    bool entranceFinished_ = false;
    XJYeeHawAnim* yeeHaw_ = nullptr;  // a child of the celebration layer
    XJCleanShotAnim* cleanShot_ = nullptr;  // a child of the celebration layer
    std::vector<dk::RefPtr<dk::EventListenerCustom>> listeners_;
};

template <class T>
T* XJGameplayScene::createScene() {
    auto* scene = new (std::nothrow) T();
    if (!scene) return nullptr;
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}
