/*
 * Builds a match from its context and runs it. init makes the scene, players, layers, world
 * elements, physics bodies, net, HUD and helpers in a fixed order, then schedules update. Each
 * frame, update steps ball lives, forces, the physics world, the body-to-node sync, queued game
 * events, opponents and helper controllers. After the scene transition a countdown leads to play,
 * and a repeating clock tick drives time-up, the late-throw window, an optional bonus-time offer
 * and the end. Each state change dispatches kStateEvent, and stopGame and the destructor remove
 * schedules and listeners.
 */
#include "game/match/control/XJGameController.h"

#include <cmath>
#include <limits>
#include <new>
#include <set>
#include <stdexcept>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/Log.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerCustom.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/actions/ActionManager.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/control/XJBallContainer.h"
#include "game/match/control/XJGameControllerIA.h"
#include "game/match/control/XJMatchClock.h"
#include "game/match/control/XJMatchHUD.h"
#include "game/match/control/XJMatchRanking.h"
#include "game/match/control/XJMatchScene.h"
#include "game/match/control/XJMatchTutorial.h"
#include "game/match/control/XJMatchViews.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/effects/TargetActor.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/effects/XJTrail.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/online/XJMultiplayerMatch.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJMatchServices.h"
#include "game/match/support/XJMonotonicClock.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJBall.h"
#include "game/match/world/XJBody.h"
#include "game/match/world/XJBodyUserData.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/match/world/XJHoopInMotionController.h"
#include "game/match/world/XJMovBasketStruct.h"
#include "game/match/world/XJNet.h"
#include "game/match/world/XJObstacle.h"
#include "game/match/world/XJTeleportController.h"
#include "game/match/world/XJWorldEdge.h"
#include "game/match/world/XJWorldForce.h"
#include "game/match/world/XJWorldSensor.h"
#include "game/match/world/XJWorldStaticBody.h"

namespace {

// The hoop's static-body key: the basket position, the net anchor and the basket structure all
// read that body.
constexpr const char* kHoopKey = "SBBasketHoop";
// Marks the edge whose segments end relative to the visible right-bottom corner and whose start
// sets the ground line for shadows and the basket structure.
constexpr const char* kGroundKey = "EGround";
// Serves as both a field key and a force key: on that field, the net's dynamic bodies join that
// force.
constexpr const char* kStormKey = "storm";
constexpr float kDesignWidth = 1500.0f;
constexpr float kDesignHeight = 750.0f;

// Each layer is anchored at its bottom-left, placed at the visible rectangle's bottom-left and
// sized 1500 × 750, whatever the screen.
dk::Node* makeLayer() {
    dk::Node* layer = dk::Node::create();
    layer->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    layer->setPosition(VisibleRect::getLeftBottom());
    layer->setContentSize(dk::Size(kDesignWidth, kDesignHeight));
    return layer;
}

dk::Scheduler* scheduler() { return dk::Director::getInstance()->getScheduler(); }

}  // namespace

XJGameController::XJGameController() = default;

// Teardown runs in this order: cancel the countdown, stop and undelegate this controller's own
// matches, clear the world, remove listeners and schedules, close open dialogs, then detach the
// field scene, so no callback reaches a half-destroyed controller.
XJGameController::~XJGameController() {
    cancelCountdown();
    if (!destroyed_) {
        // A rematch hands the same wrapper to the next controller before this one goes.
        for (const auto& match : matches_) {
            if (match->getDelegate() != this) continue;
            match->stop();
            match->setDelegate(nullptr);
        }
        destroyed_ = true;
        clearWorld();
    }
    matches_.clear();
    // A controller torn down without stopGame must leave nothing behind in the scheduler.
    removeAppEventListeners();
    // scheduled_ is set by init and clockTimerStart, so a controller that never scheduled anything
    // does not touch the scheduler here.
    if (scheduled_) {
        scheduler()->unscheduleAllForTarget(this);
    }
    forgetOpenDialogs();
    if (fieldScene_) {
        // The director may keep the scene on screen after the match; it must not call back here.
        fieldScene_->endMatch();
        fieldScene_->setController(nullptr);
        fieldScene_ = nullptr;
    }
    scene_ = nullptr;
}

// Every builder that needs a view goes through here, so init throws std::runtime_error when no
// views are installed.
XJMatchViews& XJGameController::views() {
    XJMatchViews* views = XJMatchViews::get();
    if (!views) throw std::runtime_error("XJGameController: no match views are installed");
    return *views;
}

// Until the dialog layer exists, dialogs go on the HUD; with neither, this returns null.
dk::Node* XJGameController::getDialogLayer() const {
    if (dialogLayer_) return dialogLayer_;
    return hud_;
}

void XJGameController::forgetOpenDialogs() {
    // Without a HUD there is no dialog layer either, since createLayers makes the HUD first, so
    // nothing can be open.
    if (!hud_) {
        return;
    }
    // The offer and the pause menu call back into the match: none may outlive it on screen.
    if (XJMatchViews* views = XJMatchViews::get()) views->closeDialogsOn(getDialogLayer());
}

// Replaces the time source that XJMonotonicClock reads, which monotonicMicros and the background
// timing rely on.
void XJGameController::setMonotonicClock(std::function<std::int64_t()> clock) {
    XJMonotonicClock::set(std::move(clock));
}

std::int64_t XJGameController::monotonicMicros() { return XJMonotonicClock::micros(); }

// An unchanged or unset state sends nothing, so kStateEvent listeners see only real changes.
void XJGameController::setState(XJMatchState state) {
    if (!game_ || !game_->getContext() || game_->getContext()->state == state) return;
    game_->getContext()->state = state;
    tell(kStateEvent);
}

// kFinishedEvent fires only on a change from false to true: setting true twice tells once, and
// false then true tells again.
void XJGameController::setFinished(bool finished) {
    const bool becameFinished = finished && !finished_;
    finished_ = finished;
    if (becameFinished) tell(kFinishedEvent);
}

// The controller travels with the event as its user data; without a director or dispatcher the
// event is dropped.
void XJGameController::tell(const char* event) {
    auto* director = dk::Director::getInstance();
    if (auto* dispatcher = director ? director->getEventDispatcher() : nullptr) dispatcher->dispatchCustom(event, this);
}

// Without a game or context, the match reads as created, in local mode.
XJMatchState XJGameController::getState() const {
    return game_ && game_->getContext() ? game_->getContext()->state : XJMatchState::created;
}

XJMatchMode XJGameController::getMode() const {
    return game_ && game_->getContext() ? game_->getContext()->model.mode : XJMatchMode::local;
}

void XJGameController::setNet(dk::RefPtr<XJNet> net) { net_ = std::move(net); }

dk::Vec2 XJGameController::getBasketPosition() const {
    // Reads the hoop body live, in metres times ptm: a body at (20, 6) m with a ptm of 32 gives
    // (640, 192) points. Without a game, hoop or body, the stored basketPosition is returned.
    if (game_) {
        if (auto hoop = game_->getStaticBody(kHoopKey); hoop && hoop->getBody()) {
            const float ptm = game_->getContext()->model.ptm;
            const b2Vec2 p = hoop->getBody()->GetPosition();
            return dk::Vec2(p.x * ptm, p.y * ptm);
        }
    }
    return basketPosition;
}

void XJGameController::init(std::shared_ptr<XJGameContext> context) {
    // Set first, so a destructor that runs after a throw from any step below still unschedules
    // this target.
    scheduled_ = true;
    game_ = std::make_shared<XJGame>();
    game_->setContext(context);
    setState(XJMatchState::created);
    // Drops any world, nodes and registry contents left by an earlier build before building
    // afresh.
    clearWorld();

    // The hoop controller is made before the basket structure so createBasketStructure can hand it
    // the parts; its own init waits until those parts exist.
    if (context->model.field.hoopInMotion) {
        hoopController_ = std::make_shared<XJHoopInMotionController>();
        hoopController_->setController(this);
    }

    // The order matters. Layers need the scene and the players' balls, bodies need the world
    // elements, and the net, spawn area and basket structure read the hoop body, which exists only
    // once the physics world is built.
    createScene();
    createPlayers();
    createLayers();
    createWorldElements();
    createPhysicsWorld();
    fieldScene_->buildBackground(backgroundLayer_);
    fieldScene_->buildForeground(foregroundLayer_);
    fieldScene_->buildOverlay(overlayLayer_);
    ensureSpawnArea();
    if (localPlayer_ && ballContainer_) {
        localPlayer_->createBallIndicator(ballContainer_.get());
    }
    // The aim marker starts hidden, 100 points left of and above the visible centre.
    aimMarker_ = TargetActor::create();
    if (aimMarker_) {
        const dk::Vec2 centre = VisibleRect::getCenter();
        aimMarker_->setPosition(dk::Vec2(centre.x - 100.0f, centre.y + 100.0f));
        aimMarker_->setVisible(false);
        aimLayer_->addChild(aimMarker_);
    }
    trail_ = XJTrail::create();
    trail_->setController(this);
    trail_->setContext(context);
    if (localPlayer_ && localPlayer_->getBallIndicator()) {
        trail_->setPosition(localPlayer_->getBallIndicator()->getPosition());
    }
    trailLayer_->addChild(trail_);
    aimOffset_ = XJUtilities::subtractVisibleOrigin(dk::Vec2(XJUtilities::kAimOffsetX, XJUtilities::kAimOffsetY));

    // createNet must come before addFieldParticles, which places the fire from the net anchor that
    // createNet sets.
    createNet();
    addObstacleNodes();
    addFieldParticles();
    createHud();
    createLiveRanking();
    // A basket structure is built only for a moving hoop or a classic field.
    if (hoopController_ || context->model.field.type == XJFieldModel::classic) {
        createBasketStructure();
    }
    if (hoopController_) {
        hoopController_->init();
    }
    // Messages that arrived while the match was being built reach it now, in order.
    for (const auto& match : matches_) {
        match->start();
    }

    const XJMatchMode mode = context->model.mode;
    // Level mode needs a challenge or tutorial on a level field. Only then is a teleport
    // controller made, and the tutorial script is built after this flag is known.
    levelMode = (mode == XJMatchMode::challenge || mode == XJMatchMode::tutorial) && game_->isLevel();
    if (levelMode) {
        teleportController_ = std::make_shared<XJTeleportController>();
        teleportController_->setController(this);
    }
    if (context->model.tutorial) {
        startTutorial();
    }
    initAppEventListeners();
    gameEvents_.clear();
    bonusCount_ = 0;
    // The per-frame update starts only once everything above exists.
    scheduler()->scheduleUpdate(this, 0, false);
}

void XJGameController::createScene() {
    // The field type picks the scene; a null scene throws, and scene_ then holds it for the
    // layers.
    fieldScene_ = views().createFieldScene(game_->getContext()->model.field.type);
    if (!fieldScene_) throw std::runtime_error("XJGameController: the field scene could not be made");
    scene_.reset(fieldScene_->asScene());
    fieldScene_->setController(this);
    GUIUtilities::transitionScene(scene_, true);
}

void XJGameController::createHud() {
    updateHudScores();
    fieldScene_->addCelebrationAnims(hud_);
    // A clock is optional. Without one there is no node timer, and the countdown, the ticks, the
    // clock bonus and the background correction all do nothing.
    if (XJMatchClock* clock = views().createClock()) {
        clock->initWithModel(game_->getContext()->model.field);
        game_->setNodeTimer(clock);
        hud_->setClock(clock);
        hud_->addChild(clock);
    }
}

void XJGameController::createLiveRanking() {
    const auto& model = game_->getContext()->model;
    // A live ranking is made only for a local match while connected and logged in, or for the
    // tutorial on the "classic" field; otherwise ranking events are ignored.
    const bool signedInLocal =
        model.mode == XJMatchMode::local && XJUtilities::isConnected() && XJMatchServices::get()->isLoggedIn();
    const bool classicTutorial = model.mode == XJMatchMode::tutorial && model.field.key == "classic";
    if (!signedInLocal && !classicTutorial) {
        return;
    }
    liveRanking_ = views().createLiveRanking();
    if (!liveRanking_) return;
    liveRanking_->start(model.field.type);
    hud_->showRankingButton();
    hud_->addChild(liveRanking_);
}

void XJGameController::createBasketStructure() {
    const auto& model = game_->getContext()->model;
    basketStructure_ = XJMovBasketStruct::create();
    // requireHoopBody throws when the hoop is missing, so a moving-hoop or classic field must have
    // one. The rim's position in metres becomes points, and groundLine_ comes from the ground edge
    // read earlier.
    const b2Vec2 rim = requireHoopBody().GetPosition();
    dk::Vec2 position(rim.x * model.ptm, rim.y * model.ptm);
    basketStructure_->initBasket(position, foregroundLayer_, model.field.type, groundLine_);
    fieldScene_->addBasketStructure(basketStructure_, backgroundLayer_);
    if (hoopController_) {
        hoopController_->setStructureParts(basketStructure_->getParts());
    }
}

void XJGameController::startTutorial() {
    // The state becomes tutorial before the script runs. The script gets the live basket position
    // and levelMode, which init sets first.
    setState(XJMatchState::tutorial);
    tutorial_ = views().createTutorial();
    if (!tutorial_) throw std::runtime_error("XJGameController: the tutorial could not be made");
    tutorial_->init(this);
    tutorial_->buildScript(getBasketPosition(), levelMode);
    tutorial_->runCurrentStep();
}

void XJGameController::createPlayers() {
    auto context = game_->getContext();
    // A peer's player must not pass for this device's player or for another player of the match.
    std::set<std::string> takenIds;
    // The first pass collects every local id, so a remote player is refused whether its id matches
    // a local player or an earlier remote. Example: with local "a" and remotes "a", "b", "b", only
    // the first "b" is kept.
    for (const auto& model : context->players) {
        if (model->kind == XJPlayerKind::local) {
            takenIds.insert(model->playerId);
        }
    }
    unsigned index = 0;
    bool localChosen = false;
    for (const auto& model : context->players) {
        if (model->kind == XJPlayerKind::remote && !takenIds.insert(model->playerId).second) {
            dk::log("XJGameController: remote player '%s' refused: its id is already in the match",
                    model->playerId.c_str());
            continue;
        }
        auto player = std::make_shared<XJPlayer>();
        player->setController(this);
        player->init(context, model);
        // Indices go only to accepted players, so they stay consecutive from 0.
        player->setIndex(index++);
        game_->addPlayer(player);
        if (model->kind == XJPlayerKind::computer) {
            auto opponent = std::make_shared<XJGameControllerIA>();
            // The difficulty is drawn from XJUtilities::randomInt(2, 4) and written back into the
            // player model.
            const int difficulty = static_cast<int>(XJUtilities::randomInt(2, 4));
            model->difficulty = difficulty;
            opponent->init(this, player.get(), difficulty);
            opponents_.push_back(opponent);
        }
        // Only a local player's match is kept in matches_, to be started at the end of init and
        // stopped on teardown. Separately, the first accepted player with any match becomes
        // localPlayer_, with this controller as its match delegate.
        if (model->match && model->kind == XJPlayerKind::local) {
            matches_.push_back(model->match);
        }
        if (model->match && !localChosen) {
            localChosen = true;
            localPlayer_ = player;
            model->match->setDelegate(this);
        }
    }
    // Outside online mode, the first player becomes the local one, replacing any choice made
    // above.
    if (context->model.mode != XJMatchMode::online && !game_->getPlayers().empty()) {
        localPlayer_ = game_->getPlayers().front();
    }
}

void XJGameController::createLayers() {
    backgroundLayer_ = makeLayer();
    aimLayer_ = makeLayer();
    trailLayer_ = makeLayer();
    foregroundLayer_ = makeLayer();
    netLayer_ = makeLayer();
    obstacleLayer_ = makeLayer();
    particleLayer_ = makeLayer();
    hud_ = views().createHUD();
    if (!hud_) throw std::runtime_error("XJGameController: the head-up display could not be made");
    hud_->setPosition(VisibleRect::getLeftBottom());
    hud_->initWithController(this);
    overlayLayer_ = makeLayer();
    dialogLayer_ = makeLayer();
    ballContainer_ = dk::RefPtr<XJBallContainer>::adopt(new XJBallContainer());
    ballContainer_->init();
    ballContainer_->setTouchEnabled(true);
    ballContainer_->setController(this);

    for (const auto& player : game_->getPlayers()) {
        for (const auto& ball : player->getBalls()) {
            // Within the container each ball draws above its shadow: balls sit at z 1, shadows at
            // z 0.
            ballContainer_->addChild(ball.get(), 1);
            if (dk::Node* shadow = ball->createShadow()) {
                ballContainer_->addChild(shadow, 0);
            }
        }
    }

    // Scene z-order from the bottom: background 1, trail 2, aim 3, balls 4, net 5, foreground 6,
    // particles 7, obstacles 8, HUD 9, overlay 10, dialogs 11. Particles therefore draw below
    // obstacles even though they are added after them.
    scene_->addChild(backgroundLayer_, 1);
    scene_->addChild(trailLayer_, 2);
    scene_->addChild(aimLayer_, 3);
    scene_->addChild(ballContainer_.get(), 4);
    scene_->addChild(netLayer_, 5);
    scene_->addChild(foregroundLayer_, 6);
    scene_->addChild(obstacleLayer_, 8);
    scene_->addChild(particleLayer_, 7);
    scene_->addChild(hud_, 9);
    scene_->addChild(overlayLayer_, 10);
    scene_->addChild(dialogLayer_, 11);
}

void XJGameController::createWorldElements() {
    auto context = game_->getContext();
    for (const auto& record : context->model.edges) {
        // A polyline of n points gives n − 1 edges, one per neighbouring pair; fewer than two
        // points give none.
        for (size_t i = 1; i < record.points.size(); ++i) {
            auto edge = std::make_shared<XJWorldEdge>();
            edge->setStart(XJUtilities::addVisibleOrigin(record.points[i - 1]));
            if (record.key == kGroundKey) {
                // A ground segment's end is offset from the visible right-bottom corner rather
                // than the origin. groundLine_ takes the segment start's y, so with several ground
                // segments the last one wins.
                edge->setEnd(VisibleRect::getRightBottom() + record.points[i]);
                groundLine_ = edge->getStart().y;
            } else {
                edge->setEnd(XJUtilities::addVisibleOrigin(record.points[i]));
            }
            edge->setLeft(record.l);
            edge->setRight(record.r);
            edge->setRestitution(record.restitution);
            edge->setFriction(record.friction);
            edge->setKey(record.key);
            game_->addEdge(edge);
        }
    }
    for (const auto& record : context->model.staticBodies) {
        auto body = std::make_shared<XJWorldStaticBody>();
        body->setShape(record.shape);
        body->setPosition(XJUtilities::addVisibleOrigin(dk::Vec2(record.x, record.y)));
        body->setRestitution(record.restitution);
        body->setFriction(record.friction);
        body->setKey(record.key);
        game_->addStaticBody(body);
    }
    for (const auto& record : context->model.sensors) {
        for (size_t i = 1; i < record.points.size(); ++i) {
            auto sensor = std::make_shared<XJWorldSensor>();
            sensor->setStart(XJUtilities::addVisibleOrigin(record.points[i - 1]));
            sensor->setEnd(XJUtilities::addVisibleOrigin(record.points[i]));
            sensor->setName(record.key);
            game_->addSensor(sensor);
        }
    }
    for (const auto& record : context->model.forces) {
        auto force = std::make_shared<XJWorldForce>();
        force->initWithDefinition(record);
        game_->addForce(force);
    }
    // The context's own obstacle models are shifted in place to scene coordinates, so anything
    // reading the context later sees the moved positions.
    for (auto& model : context->model.obstacles) {
        const dk::Vec2 shifted = XJUtilities::addVisibleOrigin(dk::Vec2(model.x, model.y));
        model.x = shifted.x;
        model.y = shifted.y;
        auto obstacle = XJObstacle::create();
        obstacle->init(context, model);
        game_->addObstacle(obstacle);
    }
}

void XJGameController::createPhysicsWorld() {
    const auto& model = game_->getContext()->model;
    // Gravity acts along y only, at the field's value.
    world_ = std::make_unique<b2World>(b2Vec2(0.0f, model.field.gravity));
    world_->SetContinuousPhysics(true);
    world_->SetContactListener(this);

    // Bodies are built at the whole-number scale, so a ptm of 32.8 builds at 32. The check below
    // also rejects NaN, which fails every comparison.
    const int ptmInt = static_cast<int>(model.ptm);
    // Every body is made at this scale: below one point per metre none could be.
    if (!(model.ptm >= 1.0f)) throw XJMissingWorldElement("the world cannot be built at this scale");
    for (const auto& edge : game_->getEdges()) {
        edge->createBody(world_.get(), static_cast<float>(ptmInt));
    }
    for (const auto& body : game_->getStaticBodies()) {
        body->createBody(world_.get(), ptmInt);
    }
    for (const auto& player : game_->getPlayers()) {
        player->createBallBodies(world_.get());
    }
    for (const auto& sensor : game_->getSensors()) {
        XJUtilities::createSensorBody(*sensor, world_.get(), static_cast<float>(ptmInt));
    }
    for (const auto& force : game_->getForces()) {
        force->createBody(world_.get(), ptmInt);
    }
    for (const auto& obstacle : game_->getObstacles()) {
        obstacle->createBody(world_.get());
    }
}

void XJGameController::ensureSpawnArea() {
    auto& field = game_->getContext()->model.field;
    if (field.spawnAreas.empty()) {
        // Only a field with no spawn area gets the default one, built around the basket, and that
        // changes the context's field model.
        field.spawnAreas.push_back(XJUtilities::defaultSpawnArea(getBasketPosition()));
    }
}

b2Body& XJGameController::requireHoopBody() const {
    // A layout without the hoop cannot hang a net: the registry reports it by name. One whose hoop
    // the world refused (a scale or size it cannot take) is reported the same way.
    b2Body* body = game_->requireStaticBody(kHoopKey)->getBody();
    if (!body)
        throw XJMissingWorldElement("the world could not make the static body \"" + std::string(kHoopKey) + "\"");
    return *body;
}

void XJGameController::createNet() {
    auto context = game_->getContext();
    const float ptm = context->model.ptm;
    const b2Vec2 rim = requireHoopBody().GetPosition();
    // The anchor lies 0.33 m left of the rim, computed in double: a rim at (20, 6) m with a ptm of
    // 32 gives (629.44, 192) points.
    netAnchor_ = dk::Vec2(static_cast<float>((static_cast<double>(rim.x) - 0.33) * ptm), rim.y * ptm);

    net_ = XJNet::create();
    net_->setController(this);
    net_->init(netAnchor_, world_.get(), static_cast<int>(ptm));
    // The net node is offset by the negative visible origin, because its positions are world
    // points that already include that origin.
    net_->setPosition(-dk::Director::getInstance()->getVisibleOrigin());
    net_->setContext(context);
    // The net draws under everything else on the net layer.
    netLayer_->addChild(net_.get(), -1);

    if (context->model.field.key == kStormKey) {
        // On the storm field, the net's dynamic bodies join the "storm" force if the field defines
        // one.
        if (auto storm = game_->getForce(kStormKey)) {
            net_->addDynamicBodiesTo(storm);
        }
    }
}

void XJGameController::addObstacleNodes() {
    for (const auto& obstacle : game_->getObstacles()) {
        obstacleLayer_->addChild(obstacle.get());
    }
}

void XJGameController::addFieldParticles() {
    auto* particles = XJParticleManager::getInstance();
    // The fire sits 10 points right of and 20 points above the net anchor, in layer coordinates,
    // at scale 0.6.
    particles->attachParticleSystem(XJParticleManager::kFire, particleLayer_,
                                    XJUtilities::subtractVisibleOrigin(netAnchor_) + dk::Vec2(10.0f, 20.0f), 0.6f);
    // The fire is shared by every match of the run: each one starts without a streak, so unlit.
    particles->stopParticleSystem(XJParticleManager::kFire);
    // Low-resolution devices keep 40% of the fire's particles.
    if (XJUtilities::isLowResDevice()) {
        particles->shrinkParticleSystem(XJParticleManager::kFire, 0.4f);
    }
    fieldScene_->addAmbientParticles(particleLayer_);
}

void XJGameController::update(float dt) {
    // A paused match steps nothing, physics included; only local, challenge and tutorial matches
    // ever reach the paused state.
    if (!game_ || getState() == XJMatchState::paused) {
        return;
    }
    trace("lives");
    const bool stoppedBefore = stopped_;
    stepBallLives();
    // A life's end may have ended the match: a stopped match steps no more.
    if (stopped_ && !stoppedBefore) {
        return;
    }
    trace("net");
    if (net_) {
        net_->update(dt);
    }
    trace("forces");
    for (const auto& force : game_->getForces()) {
        force->apply();
    }
    if (world_) {
        trace("step");
        // Low-resolution devices use 6 velocity and 6 position iterations, other devices 10. The
        // world advances by the model's fixed timestep each frame, not by dt.
        const int iterations = XJUtilities::isLowResDevice() ? 6 : 10;
        world_->Step(game_->getContext()->model.timestep, iterations, iterations);

        trace("sync");
        const int ptmInt = static_cast<int>(game_->getContext()->model.ptm);
        for (b2Body* body = world_->GetBodyList(); body; body = body->GetNext()) {
            // Sleeping bodies have not moved, and bodies without user data or an object have no
            // node to follow.
            if (!body->IsAwake()) {
                continue;
            }
            auto* data = reinterpret_cast<XJBodyUserData*>(body->GetUserData().pointer);
            if (!data || !data->object) {
                continue;
            }
            // Nodes and generic bodies sync through XJBody and obstacles through XJObstacle;
            // sensors and other kinds are left alone.
            if (data->kind == XJBodyUserData::kindNode || data->kind == XJBodyUserData::kindBody) {
                static_cast<XJBody*>(data->object)->syncFromBody(body, static_cast<float>(ptmInt));
            } else if (data->kind == XJBodyUserData::kindObstacle) {
                static_cast<XJObstacle*>(data->object)->syncFromBody(body, static_cast<float>(ptmInt));
            }
        }
    }
    trace("events");
    processGameEvents();
    trace("opponents");
    for (const auto& opponent : opponents_) {
        opponent->update(dt);
    }
    trace("removals");
    // Obstacles on the removal list are hit once each here, after the world step and the events,
    // and the list is emptied for the next frame.
    for (XJObstacle* obstacle : removalList_) {
        obstacle->processHit();
    }
    removalList_.clear();
    trace("teleports");
    if (teleportController_) {
        teleportController_->processPendingTeleports();
    }
    trace("hoop");
    if (hoopController_) {
        hoopController_->update();
    }
    trace("shadows");
    updateBallShadows();
    trace("scene");
    if (fieldScene_) {
        fieldScene_->followMatch();
    }
    if (scene_) {
        scene_->update(dt);
    }
}

void XJGameController::stepBallLives() {
    // By index: the end of a life runs the match's callbacks, which may throw again or stop the match.
    const auto& players = game_->getPlayers();
    for (std::size_t p = 0; p < players.size(); ++p) {
        // The player is held by its own pointer so it survives a callback that drops it, and sizes
        // are re-read on each pass so balls added during a life are seen.
        const std::shared_ptr<XJPlayer> player = players[p];
        const auto& balls = player->getBalls();
        for (std::size_t b = 0; b < balls.size(); ++b) {
            balls[b]->stepLife();
        }
    }
}

void XJGameController::updateBallShadows() {
    for (const auto& player : game_->getPlayers()) {
        for (const auto& ball : player->getBalls()) {
            // Only balls with a non-zero active value move their shadow, which goes to the ball's
            // x on the ground line.
            if (ball->getActive() != 0.0f) {
                ball->setShadowPosition(dk::Vec2(ball->getPositionX(), groundLine_));
            }
        }
    }
}

void XJGameController::updateHudScores() {
    if (hud_ && game_) {
        hud_->updateScores(game_->getPlayers());
    }
}

void XJGameController::processGameEvents() {
    auto* dispatcher = dk::Director::getInstance()->getEventDispatcher();
    // Each event is popped before it is handled, so events queued during dispatch run in this same
    // call, first in, first out.
    while (!gameEvents_.empty()) {
        const GameEvent event = gameEvents_.front();
        gameEvents_.pop_front();
        switch (event.kind) {
            case eventCleanShot:
                dispatcher->dispatchCustom(kCleanShotEvent);
                break;
            case eventShake:
                dispatcher->dispatchCustom(kShakeEvent);
                break;
            case eventClockBonus:
                if (XJMatchClock* clock = game_->getNodeTimer()) {
                    // Clock time is counted in hundredths of a second, so a clean shot's 500 adds
                    // five seconds.
                    clock->setTime(clock->getTime() + 500);
                    clock->runCleanShotAnim(5);
                }
                break;
            case eventRanking:
                // The ranking gets the scoring player's whole current score, and only when the
                // ranking and every link to the score model exist.
                if (liveRanking_ && event.ball && event.ball->getPlayer() && event.ball->getPlayer()->getScoreModel()) {
                    liveRanking_->updateLocalScore(event.ball->getPlayer()->getScoreModel()->getScore());
                }
                break;
            default:
                break;
        }
    }
}

void XJGameController::onSceneTransitionFinished() {
    // A tutorial marks its clock as started and starts neither a countdown nor play here. Level
    // mode starts play at once, and any other match shows the intro countdown, which starts play
    // when it ends.
    if (getMode() == XJMatchMode::tutorial) {
        clockStarted_ = true;
        return;
    }
    if (levelMode) {
        clockStarted_ = true;
        startPlaying();
        return;
    }
    setState(XJMatchState::intro);
    if (XJMatchClock* clock = game_ ? game_->getNodeTimer() : nullptr) {
        clock->initCountdownTimer([this] { startPlaying(); });
    }
}

void XJGameController::startPlaying() {
    clockTimerStart();
    clockStarted_ = true;
    for (const auto& opponent : opponents_) {
        opponent->start();
    }
    replayHeldActions();
}

void XJGameController::clockTimerStart() {
    setState(XJMatchState::playing);
    // scheduled_ tells the destructor to unschedule this target. The tick repeats under kClockKey
    // every kClockInterval seconds until clockTimerStop.
    scheduled_ = true;
    scheduler()->schedule([this](float) { clockTick(); }, this, kClockInterval, false, kClockKey);
}

void XJGameController::clockTimerStop() { scheduler()->unschedule(kClockKey, this); }

void XJGameController::clockTick() {
    XJMatchClock* clock = game_ ? game_->getNodeTimer() : nullptr;
    // Ticks count only while playing, so a paused, intro or time-up match keeps its time.
    if (getState() != XJMatchState::playing || !clock) {
        return;
    }
    clock->tick();
    if (clock->getTime() < 1) {
        clockTimerEnd();
    }
}

void XJGameController::clockTimerEnd() {
    // Without a started clock nothing happens; stopGame clears the flag, so a tick left over after
    // the stop cannot end the time again.
    if (!clockStarted_) {
        return;
    }
    XJSoundManager::getInstance()->playEffect("airhorn", false, 1.0f, 1.0f);
    clockTimerStop();
    setState(XJMatchState::timeUp);
    // The throws a peer released before its own time-up, on a clock a little behind ours, are still
    // on their way: they count for a while of the match's time, shown or not, and are played while
    // the time-up screen shows.
    lateReplays_ = true;
    lateThrowsUntil_ = matchSeconds() + kLateThrowWindow;
    for (const auto& opponent : opponents_) {
        opponent->stop();
    }
    if (hud_) {
        // The HUD shows the match end and then offers bonus time; without a HUD the offer comes at
        // once.
        hud_->showMatchEnd(2, [this] { tryShowBonusTime(); });
        return;
    }
    tryShowBonusTime();
}

void XJGameController::tryShowBonusTime() {
    // Whatever a peer sends from now on puts no more balls in flight: the end waits for those in
    // flight, never for more.
    lateReplays_ = false;
    // Online, the end waits only for balls in flight: with none, onBallFinished runs now, and
    // otherwise nothing happens here.
    if (getMode() == XJMatchMode::online) {
        if (game_->getBallsInFlight() == 0 && onBallFinished) {
            onBallFinished();
        }
        return;
    }
    // Outside online mode, bonus time is possible only in local mode and only once per match
    // (bonusCount_ is reset in init); otherwise the match finishes.
    if (!isBonusTimeAllowed()) {
        finishGame();
        return;
    }
    const int seconds = game_->getContext()->model.field.bonusTime;
    // Continuing plays a rewarded video: if granted the bonus is added, if refused the match
    // finishes, and declining the offer finishes it too.
    auto onContinue = [this, seconds] {
        XJMatchServices::get()->showRewardedVideo(true, [this, seconds](bool granted) {
            if (granted) {
                addBonusTime(seconds);
            } else {
                finishGame();
            }
        });
    };
    // The dialog layer owns the offer once shown.
    XJMatchViews* views = XJMatchViews::get();
    // With no HUD, no views, or an offer that could not be shown, the match finishes at once
    // instead of waiting at time-up.
    if (!hud_ || !views ||
        !views->showBonusTimeOffer(getDialogLayer(), seconds, onContinue, [this] { finishGame(); })) {
        finishGame();
    }
}

bool XJGameController::isBonusTimeAllowed() const { return getMode() == XJMatchMode::local && bonusCount_ < 1; }

void XJGameController::addBonusTime(int seconds) {
    ++bonusCount_;
    setState(XJMatchState::playing);
    if (XJMatchClock* clock = game_->getNodeTimer()) {
        clock->hideTimeUp();
        // The clock gets one second more than offered, in hundredths: 10 seconds gives 10 × 100 +
        // 100 = 1100.
        clock->setTime(seconds * 100 + 100);
    }
    clockTimerStart();
}

void XJGameController::finishGame() {
    // Winners are marked before kFinishedEvent goes out, and finished_ is set before stopGame
    // reports it. Only a local match submits the local player's score.
    game_->markWinner();
    setFinished(true);
    stopGame();
    if (getMode() == XJMatchMode::local && localPlayer_) {
        localPlayer_->submitScore();
    }
}

void XJGameController::cancelCountdown() {
    // The countdown runs on the clock node, which may outlive the match inside the HUD.
    if (XJMatchClock* clock = game_ ? game_->getNodeTimer() : nullptr) {
        clock->cancelCountdown();
    }
}

void XJGameController::stopGame() {
    // stopped_ lets update return in the same frame in which a ball's life stopped the match.
    stopped_ = true;
    cancelCountdown();
    clockStarted_ = false;
    lateReplays_ = false;
    // Minus infinity puts the late-throw deadline before any match time.
    lateThrowsUntil_ = -std::numeric_limits<double>::infinity();
    if (liveRanking_) {
        liveRanking_->stop();
    }
    scheduler()->unscheduleUpdate(this);
    removeAppEventListeners();
    scheduler()->unscheduleAllForTarget(this);
    // The handler may keep this match after it: its scene must not answer the matches after it.
    if (fieldScene_) {
        fieldScene_->endMatch();
    }
    // A match ends once: an exit or a handler stopping a finished match again reports nothing.
    if (onGameEnded && !endReported_) {
        endReported_ = true;
        onGameEnded(finished_);
    }
}

// Pauses or resumes the actions of the local player's balls only and of every obstacle, then the
// hoop motion, the tutorial and the field scene.
void XJGameController::setMatchActionsPaused(bool paused) {
    auto* actions = dk::Director::getInstance()->getActionManager();
    auto apply = [&](dk::Node* node) {
        if (paused) {
            actions->pauseTarget(node);
        } else {
            actions->resumeTarget(node);
        }
    };
    if (localPlayer_) {
        for (const auto& ball : localPlayer_->getBalls()) {
            apply(ball.get());
        }
    }
    for (const auto& obstacle : game_->getObstacles()) {
        apply(obstacle.get());
    }
    if (hoopController_) {
        if (paused) {
            hoopController_->pauseMotion();
        } else {
            hoopController_->resumeMotion();
        }
    }
    if (tutorial_) {
        if (paused) {
            tutorial_->pause();
        } else {
            tutorial_->resume();
        }
    }
    if (fieldScene_) {
        if (paused) {
            fieldScene_->pauseAll();
        } else {
            fieldScene_->resumeAll();
        }
    }
}

void XJGameController::showPauseMenu() {
    // The match pauses before the menu shows. Resuming goes through resumeGame, and quitting goes
    // through stopGame, which reports finished_ as it stands.
    pauseGame();
    if (XJMatchViews* views = XJMatchViews::get()) {
        views->showPauseMenu(
            getDialogLayer(), [this] { resumeGame(); }, [this] { stopGame(); });
    }
}

void XJGameController::handleBack() {
    // Back first closes the top open dialog, if there is one; only when there is none does it open
    // the pause menu.
    if (XJMatchViews* views = XJMatchViews::get(); views && views->closeTopDialog()) {
        return;
    }
    showPauseMenu();
}

void XJGameController::pauseGame() {
    const XJMatchMode mode = getMode();
    // Other modes keep their state and actions; only local, challenge and tutorial matches pause.
    if (mode != XJMatchMode::local && mode != XJMatchMode::challenge && mode != XJMatchMode::tutorial) {
        return;
    }
    setState(XJMatchState::paused);
    setMatchActionsPaused(true);
}

void XJGameController::resumeGame() {
    // The state returns to playing once the clock has started, and to intro before that; actions
    // resume only in the modes that pause.
    setState(clockStarted_ ? XJMatchState::playing : XJMatchState::intro);
    const XJMatchMode mode = getMode();
    if (mode == XJMatchMode::local || mode == XJMatchMode::challenge || mode == XJMatchMode::tutorial) {
        setMatchActionsPaused(false);
    }
}

void XJGameController::onEnterForeground() {
    inBackground_ = false;
    const XJMatchMode mode = getMode();
    // Only online, online-substitute and computer matches, whose clocks follow real time, lose the
    // time spent away, and only once the clock runs.
    const bool clockFollowsTime =
        mode == XJMatchMode::online || mode == XJMatchMode::onlineSubstitute || mode == XJMatchMode::computer;
    if (!clockStarted_ || !clockFollowsTime) {
        return;
    }
    XJMatchClock* clock = game_->getNodeTimer();
    if (!clock) {
        return;
    }
    // Measured on the monotonic clock: processor time stands still while the process sleeps.
    const std::int64_t away = monotonicMicros() - backgroundMark_;
    if (away > 0) {
        // Microseconds become hundredths: 12.5 s away is 1250, so a clock at 3000 goes to 1750 and
        // one at 800 goes to 0. A zero or negative span changes nothing.
        const std::int64_t hundredths = away / 10000;
        const std::int64_t left = clock->getTime() - hundredths;
        // Below 1 the next tick ends the time.
        clock->setTime(static_cast<int>(left < 0 ? 0 : left));
    }
}

void XJGameController::initAppEventListeners() {
    auto* dispatcher = dk::Director::getInstance()->getEventDispatcher();
    // The background listener stamps when the app left, and the foreground listener subtracts the
    // time away. Both capture this, so they are kept in appListeners_ to be removed later.
    auto* background = dispatcher->addCustomListener(kBackgroundEvent, [this](dk::EventCustom*) {
        inBackground_ = true;
        backgroundMark_ = monotonicMicros();
    });
    auto* foreground =
        dispatcher->addCustomListener(kForegroundEvent, [this](dk::EventCustom*) { onEnterForeground(); });
    for (auto* listener : {background, foreground}) {
        if (listener) appListeners_.emplace_back(listener);
    }
}

void XJGameController::removeAppEventListeners() {
    // With nothing registered the director is not touched, and clearing the list makes a second
    // call a no-op.
    if (appListeners_.empty()) {
        return;
    }
    auto* dispatcher = dk::Director::getInstance()->getEventDispatcher();
    for (const auto& listener : appListeners_) dispatcher->removeEventListener(listener);
    appListeners_.clear();
}

void XJGameController::clearWorld() {
    // The obstacle nodes may stay in a scene that keeps running: nothing of theirs may reach a
    // body once the world is gone.
    if (game_) {
        for (const auto& obstacle : game_->getObstacles()) {
            obstacle->releaseBody();
        }
    }
    // The world goes only after the obstacles have released their bodies, and the registry is
    // cleared last so those obstacles are still listed at that point.
    world_.reset();
    if (ballContainer_) {
        ballContainer_->removeAllChildren(true);
        ballContainer_->removeFromParent(true);
        ballContainer_ = nullptr;
    }
    if (trail_) {
        trail_->clearPoints();
        trail_->removeFromParent(true);
        trail_.reset();
    }
    if (net_) {
        net_->destroy();
        net_->removeFromParent(true);
        net_.reset();
    }
    if (game_) {
        game_->clear();
    }
}
