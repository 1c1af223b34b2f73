#pragma once
// Least stand-in for the field scene of a match until the match presentation lands: a bare scene
// with empty decoration hooks whose entrance ends as soon as it is on screen.
#include "engine/scene/Scene.h"

class XJGameController;
class XJMovBasketStruct;

class XJGameplayScene : public dk::Scene {
public:
    ~XJGameplayScene() override;

    XJGameController* getController() const { return controller_; }
    void setController(XJGameController* controller) { controller_ = controller; }
    virtual int getFieldType() const = 0;

    // Called by the controller after the physics step.
    void update(float dt) override;
    // The back key with no dialog open.
    virtual void handleBack();

    // No entrance animation: the entrance ends the moment the scene is on screen.
    void onEnterTransitionEnd() override;
    // Field music, the controller's start of play, then the hoop's motion; once per scene.
    void finishEntrance();

    virtual void buildBackground(dk::Node* layer);
    virtual void buildForeground(dk::Node* layer);
    virtual void buildOverlay(dk::Node* layer);
    virtual void addAmbientParticles(dk::Node* layer);
    virtual void addBasketStructure(XJMovBasketStruct* structure, dk::Node* layer);
    virtual void addCelebrationAnims(dk::Node* layer);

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
