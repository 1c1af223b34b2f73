#pragma once
// What a match's controller asks of the field scene it plays on: the field's look around the layers the
// controller makes, the celebration animations on its head-up display, and pausing everything below it.
// The field scenes implement it; the scene itself (its children, its frame update) is reached through
// `asScene`. Main thread only.
namespace dk {
class Node;
class Scene;
}  // namespace dk

class XJGameController;
class XJMovBasketStruct;

class XJMatchScene {
public:
    virtual dk::Scene* asScene() = 0;
    // The match that runs on the scene; not owned. Null once the match is gone.
    virtual void setController(XJGameController* controller) = 0;

    // The field's look, layer by layer (z 1 background, z 6 foreground, z 7 ambient particles,
    // z 10 overlay), and the basket structure on the background.
    virtual void buildBackground(dk::Node* layer) = 0;
    virtual void buildForeground(dk::Node* layer) = 0;
    virtual void addAmbientParticles(dk::Node* layer) = 0;
    virtual void buildOverlay(dk::Node* layer) = 0;
    virtual void addBasketStructure(XJMovBasketStruct* structure, dk::Node* layer) = 0;
    // The clean-shot, multiplier and yee-haw animations, as children of the head-up display.
    virtual void addCelebrationAnims(dk::Node* hud) = 0;

    // Pause or resume the scene and every node below it.
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;

    // Once a frame while the match runs, after its step: what the scene shows of the match's state
    // follows it (the streak's fire burns only while the streak lasts and stays on a moving hoop).
    virtual void followMatch() = 0;
    // The match is over (ended, left or gone): the scene no longer answers the match's events, and
    // its own timers and what it lit for the match stop. The scene may stay on screen until the next
    // one replaces it. Calling it again changes nothing.
    virtual void endMatch() = 0;

protected:
    ~XJMatchScene() = default;
};
