/*
 * Drives the tutorial one step at a time: buildScript makes two hands, registers them and turns a
 * script into retained steps whose done callbacks advance currentStep_ and run the next, with
 * finishedCallback after the last. Hand presses go out as real touch events through the director's
 * dispatcher, while the touch layer swallows every other touch on the ball container.
 * activeTouches_ tracks which hand fingers are down, newest last.
 */
#include "game/flow/tutorial/XJTutorialController.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventTouch.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/flow/tutorial/XJTutorialScripts.h"
#include "game/match/control/XJBallContainer.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/effects/XJTrail.h"
#include "game/match/support/XJUtilities.h"
#include "game/services/Analytics.h"

namespace {

// A function-local static shared by every controller, so a test can set the source before any
// controller exists and it stays until reset with an empty function.
XJTutorialController::ScriptSource& scriptSource() {
    static XJTutorialController::ScriptSource source;
    return source;
}

}  // namespace

XJTutorialController::~XJTutorialController() {
    // The hands may stay in a scene that outlives the match: nothing of theirs may call back here
    // or into a step that goes with this controller.
    for (MGNodeTutorialActor* actor : actors_) {
        actor->stopAllActions();
        actor->setController(nullptr);
    }
    if (touchLayer_) touchLayer_->setController(nullptr);
}

void XJTutorialController::setScriptSource(ScriptSource source) { scriptSource() = std::move(source); }

void XJTutorialController::init(XJGameController* game) {
    game_ = game;
    // If the layer cannot be created or initialised the controller runs without one, and nothing
    // blocks the player's touches.
    touchLayer_.reset(MGTutorialTouchLayer::create());
    if (!touchLayer_ || !touchLayer_->initWithController(this)) {
        touchLayer_ = nullptr;
        return;
    }
    if (game_ && game_->getBallContainer()) game_->getBallContainer()->addChild(touchLayer_.get());
}

MGNodeTutorialActor* XJTutorialController::createHandActor() {
    MGNodeTutorialActor* actor = MGNodeTutorialActor::create();
    if (!actor) return nullptr;
    actor->setController(this);
    dk::Sprite* idle = dk::Sprite::create(kHandPicture);
    dk::Sprite* pressed = dk::Sprite::create(kPressedHandPicture);
    const dk::Size win = dk::Director::getInstance()->getWinSize();
    // Both pictures are anchored at their bottom centre and placed at the actor's bottom centre,
    // so they fill the actor's box, which takes the idle picture's size; the pressed one starts
    // hidden.
    if (idle && pressed) {
        idle->setAnchorPoint(dk::Vec2(0.5f, 0.0f));
        pressed->setAnchorPoint(dk::Vec2(0.5f, 0.0f));
        const dk::Size size = idle->getContentSize();
        actor->setContentSize(size);
        idle->setPosition(dk::Vec2(size.width / 2.0f, 0.0f));
        pressed->setPosition(dk::Vec2(size.width / 2.0f, 0.0f));
        actor->addChild(idle);
        actor->addChild(pressed);
        actor->setIdlePicture(idle);
        actor->setPressedPicture(pressed);
        pressed->setVisible(false);
    } else {
        dk::log("XJTutorialController: the hand pictures \"%s\" and \"%s\" are missing", kHandPicture,
                kPressedHandPicture);
    }
    actor->setAnchorPoint(dk::Vec2(0.5f, 1.0f));
    // The anchor is the top centre, so at y = 0 the whole hand hangs below the bottom edge,
    // resting out of sight.
    actor->setPosition(dk::Vec2(win.width / 2.0f, 0.0f));
    // Long enough that the arm below the fingertip always reaches past the edge of the screen.
    const float height = actor->getContentSize().height;
    // Worked example: a 1024×768 window has a 1280-point diagonal, so a 256-point-high hand is
    // scaled by 5 to 1280 points.
    if (height > 0.0f) actor->setScale(std::hypot(win.width, win.height) / height);
    return actor;
}

void XJTutorialController::buildScript(const dk::Vec2& basketPosition, bool masters) {
    auto h1 = dk::retained(createHandActor());
    auto h2 = dk::retained(createHandActor());
    if (!h1 || !h2) {
        dk::log("XJTutorialController: the hands cannot be made; the tutorial has no steps");
        return;
    }
    const dk::Size win = dk::Director::getInstance()->getWinSize();
    h2->setPosition(dk::Vec2(win.width, win.height));
    h2->setRotation(-45.0f);
    // Scripts work in points from the visible origin, so the basket's world position is shifted by
    // it before any offset is added.
    const dk::Vec2 basket = XJUtilities::subtractVisibleOrigin(basketPosition);
    addActor("h1", h1.get());
    addActor("h2", h2.get());
    StepList steps;
    // An installed script source takes precedence for both kinds; otherwise the masters flag picks
    // the built-in script.
    if (scriptSource()) {
        steps = scriptSource()(basket, h1.get(), h2.get(), masters);
    } else if (masters) {
        steps = buildMastersSteps(basket, h1.get());
    } else {
        steps = buildStandardSteps(basket, h1.get(), h2.get());
    }
    // The start event is logged before the steps are added, and nothing here runs the first step;
    // runCurrentStep does that.
    logAnalyticsEvent(kStartEvent, {{kStartTypeParameter, masters ? "masters" : "standard"}});
    for (const auto& step : steps) addStep(step.get());
}

void XJTutorialController::addActor(const std::string& name, MGNodeTutorialActor* actor) {
    if (!actor) return;
    // A name already in the map is replaced, but the earlier actor stays in actors_, so it still
    // counts for isActorTouch, pause and resume.
    actorsByName_.insert(name, actor);
    actors_.pushBack(actor);
    actor->setController(this);
}

void XJTutorialController::addStep(MGTutorialStep* step) {
    if (!step) return;
    steps_.emplace_back(step);
    // Each completion advances the index and runs the next step in the same call, so finishing the
    // last step reaches finishedCallback through runCurrentStep.
    step->setDoneCallback([this] {
        ++currentStep_;
        runCurrentStep();
    });
}

MGTutorialStep* XJTutorialController::getCurrentStep() const {
    if (currentStep_ < 0 || currentStep_ >= static_cast<int>(steps_.size())) return nullptr;
    return steps_[static_cast<std::size_t>(currentStep_)].get();
}

void XJTutorialController::runCurrentStep() {
    if (MGTutorialStep* step = getCurrentStep()) {
        step->runStep(this, game_);
        return;
    }
    if (finishedCallback) finishedCallback();
}

void XJTutorialController::pause() {
    // Only the current step is held; its actions run on its hand, which the step pauses.
    for (MGNodeTutorialActor* actor : actors_) actor->setVisible(false);
    if (MGTutorialStep* step = getCurrentStep()) step->pauseStep();
}

void XJTutorialController::resume() {
    for (MGNodeTutorialActor* actor : actors_) actor->setVisible(true);
    if (MGTutorialStep* step = getCurrentStep()) step->resumeStep();
}

void XJTutorialController::addActiveTouch(dk::Touch* touch) {
    // Null and duplicates are ignored, so each finger is listed once in the order of its first
    // press, the newest last.
    if (!touch || std::find(activeTouches_.begin(), activeTouches_.end(), touch) != activeTouches_.end()) return;
    activeTouches_.push_back(touch);
}

void XJTutorialController::removeActiveTouch(dk::Touch* touch) {
    activeTouches_.erase(std::remove(activeTouches_.begin(), activeTouches_.end(), touch), activeTouches_.end());
}

bool XJTutorialController::isActorTouch(const dk::Touch* touch) const {
    if (!touch) return false;
    return std::any_of(actors_.begin(), actors_.end(),
                       [touch](MGNodeTutorialActor* actor) { return actor->getTouch() == touch; });
}

void XJTutorialController::dispatch(int code, const std::vector<dk::Touch*>& touches) {
    dk::EventTouch event;
    // The wrappers below send 0, 1 and 2 for began, moved and ended, cast straight to the engine's
    // event code.
    event.setEventCode(static_cast<dk::EventTouch::EventCode>(code));
    event.setTouches(touches);
    // Sent through the director's dispatcher at once, so listeners handle it before this returns;
    // the touch layer lets hand touches through because isActorTouch matches them.
    dk::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void XJTutorialController::dispatchTouchBegan(const std::vector<dk::Touch*>& touches) { dispatch(0, touches); }

void XJTutorialController::dispatchTouchMoved(const std::vector<dk::Touch*>& touches) { dispatch(1, touches); }

void XJTutorialController::dispatchTouchEnded(const std::vector<dk::Touch*>& touches) { dispatch(2, touches); }

void XJTutorialController::setBallPosition(const dk::Vec2& position) {
    if (!game_) return;
    if (auto player = game_->getLocalPlayer()) player->setBallIndicatorPosition(position);
    if (XJTrail* trail = game_->getTrail()) trail->setPosition(position);
}

XJTutorialController::StepList XJTutorialController::buildStandardSteps(const dk::Vec2& basket, MGNodeTutorialActor* h1,
                                                                        MGNodeTutorialActor* h2) {
    // Each quick throw takes one row of its table, drawn anew for every tutorial.
    std::array<int, XJTutorialScripts::kQuickThrows> quickThrowRows{};
    for (int& row : quickThrowRows) {
        row = static_cast<int>(XJUtilities::randomInt(0, XJTutorialScripts::kQuickThrowRows - 1));
    }
    return XJTutorialScripts::makeSteps(XJTutorialScripts::standardRows(quickThrowRows),
                                        XJTutorialScripts::pointsFor(basket), h1, h2);
}

XJTutorialController::StepList XJTutorialController::buildMastersSteps(const dk::Vec2& basket,
                                                                       MGNodeTutorialActor* h1) {
    // h1 is passed for both hands, so any row naming hand 2 would still drive h1.
    return XJTutorialScripts::makeSteps(XJTutorialScripts::mastersRows(), XJTutorialScripts::pointsFor(basket), h1, h1);
}
