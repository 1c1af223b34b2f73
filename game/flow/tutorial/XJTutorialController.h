#pragma once
// Runs a scripted tutorial inside a tutorial match: an ordered list of steps, one at a time, with
// hand actors whose synthetic touches travel the player's own touch path, and a touch layer over the
// ball container that keeps the player's fingers off the field. The game controller owns it for the
// life of the match and passes its pause and resume on. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/base/Map.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/base/Vector.h"
#include "engine/core/math/Vec2.h"
#include "game/flow/tutorial/MGNodeTutorialActor.h"
#include "game/flow/tutorial/MGTutorialStep.h"
#include "game/flow/tutorial/MGTutorialTouchLayer.h"
#include "game/match/control/XJMatchTutorial.h"

class XJGameController;
namespace dk {
class Touch;
}

class XJTutorialController : public XJMatchTutorial {
public:
    using StepList = std::vector<dk::RefPtr<MGTutorialStep>>;
    // Builds a script's steps from the basket point B and the two hands; tests give their own.
    using ScriptSource =
        std::function<StepList(const dk::Vec2& basket, MGNodeTutorialActor* h1, MGNodeTutorialActor* h2, bool masters)>;

    static constexpr const char* kStartEvent = "how_to_play_start";
    static constexpr const char* kStartTypeParameter = "htpType";
    static constexpr const char* kHandPicture = "common/tutorial/tutorial_hand.png";
    static constexpr const char* kPressedHandPicture = "common/tutorial/tutorial_hand2.png";

    XJTutorialController() = default;
    ~XJTutorialController() override;
    XJTutorialController(const XJTutorialController&) = delete;
    XJTutorialController& operator=(const XJTutorialController&) = delete;

    // Keeps the game controller and puts the touch layer into its ball container.
    void init(XJGameController* game) override;
    // Makes the two hands and adds the steps of the standard or the masters script;
    // `basketPosition` in world points.
    void buildScript(const dk::Vec2& basketPosition, bool masters) override;
    // A new autoreleased hand whose controller is this one, resting at the bottom centre.
    MGNodeTutorialActor* createHandActor();

    static StepList buildStandardSteps(const dk::Vec2& basket, MGNodeTutorialActor* h1, MGNodeTutorialActor* h2);
    static StepList buildMastersSteps(const dk::Vec2& basket, MGNodeTutorialActor* h1);
    // Replaces the scripts buildScript uses; an empty function restores them.
    static void setScriptSource(ScriptSource source);

    // Under `name` in the map (replacing an actor there) and at the end of the list.
    void addActor(const std::string& name, MGNodeTutorialActor* actor);
    // Retained; its completion runs the next step.
    void addStep(MGTutorialStep* step);
    // The step at the index, or past the last one the finished callback.
    void runCurrentStep() override;
    // Hands hidden and the current step held; resume shows them and lets the step go on.
    void pause() override;
    void resume() override;

    void addActiveTouch(dk::Touch* touch);
    void removeActiveTouch(dk::Touch* touch);
    // The touch of the hand that pressed last, or null.
    dk::Touch* getNewestActiveTouch() const { return activeTouches_.empty() ? nullptr : activeTouches_.back(); }
    const std::vector<dk::Touch*>& getActiveTouches() const { return activeTouches_; }
    bool isActorTouch(const dk::Touch* touch) const;

    // Touch events of those fingers, dispatched at once.
    void dispatchTouchBegan(const std::vector<dk::Touch*>& touches);
    void dispatchTouchMoved(const std::vector<dk::Touch*>& touches);
    void dispatchTouchEnded(const std::vector<dk::Touch*>& touches);

    // The local player's ball indicator (where the next ball leaves from) and the aim trail go there.
    void setBallPosition(const dk::Vec2& position);

    int getCurrentStepIndex() const { return currentStep_; }
    const StepList& getSteps() const { return steps_; }
    MGTutorialStep* getCurrentStep() const;
    MGNodeTutorialActor* getActor(const std::string& name) const { return actorsByName_.at(name); }
    const dk::Vector<MGNodeTutorialActor*>& getActors() const { return actors_; }
    MGTutorialTouchLayer* getTouchLayer() const { return touchLayer_.get(); }
    XJGameController* getGameController() const { return game_; }

    // Runs after the last step completes.
    std::function<void()> finishedCallback;

private:
    void dispatch(int code, const std::vector<dk::Touch*>& touches);

    int currentStep_ = 0;
    XJGameController* game_ = nullptr;  // not owned
    StepList steps_;
    dk::Map<std::string, MGNodeTutorialActor*> actorsByName_;
    dk::Vector<MGNodeTutorialActor*> actors_;
    std::vector<dk::Touch*> activeTouches_;  // each belongs to its actor
    dk::RefPtr<MGTutorialTouchLayer> touchLayer_;
};
