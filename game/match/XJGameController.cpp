/*
 * Runs one match. init builds it from the shared game context: players and AI opponents, the
 * drawing layers under a retained root node, the Box2D world with bodies for every edge, static
 * body, sensor, force and obstacle, then the net, timer and particles. Each frame update applies
 * forces, steps the world, copies awake bodies back to their nodes and drains the queued game
 * events. The match clock runs onSceneTransitionFinished, then the countdown, startPlaying,
 * clockTick and clockTimerEnd, which either waits for addBonusTime or leads to finishGame and
 * stopGame. The state lives in the context, not on the controller, and pause, resume and the
 * background listeners change it and the remaining time.
 */
#include "game/match/XJGameController.h"

#include <chrono>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "game/app/XJUtilities.h"
#include "game/flow/XJMultiplayerMatch.h"
#include "game/match/XJBallContainer.h"
#include "game/match/TargetActor.h"
#include "game/match/XJBall.h"
#include "game/match/XJBody.h"
#include "game/match/XJBodyUserData.h"
#include "game/match/XJGame.h"
#include "game/match/XJGameContext.h"
#include "game/match/XJGameControllerIA.h"
#include "game/match/XJHoopInMotionController.h"
#include "game/match/XJNet.h"
#include "game/match/XJObstacle.h"
#include "game/match/XJParticleManager.h"
#include "game/match/XJPlayer.h"
#include "game/match/XJPlayerModel.h"
#include "game/match/XJSoundManager.h"
#include "game/match/XJTeleportController.h"
#include "game/match/XJTrail.h"
#include "game/match/XJWorldEdge.h"
#include "game/match/XJWorldForce.h"
#include "game/match/XJWorldSensor.h"
#include "game/match/XJWorldStaticBody.h"
#include "game/presentation/VisibleRect.h"
#include "game/presentation/XJNodeTimer.h"
#include "engine/scene/ActionManager.h"

namespace {

// Keys matched against model records: the hoop static body, the ground edge, and the storm field
// and force.
constexpr const char* kHoopKey = "SBBasketHoop";
constexpr const char* kGroundKey = "EGround";
constexpr const char* kStormKey = "storm";
// Every layer gets this content size whatever the screen, with its origin at the visible rect's
// left-bottom.
constexpr float kDesignWidth = 1500.0f;
constexpr float kDesignHeight = 750.0f;

// An empty function makes monotonicMicros read steady_clock; one installed through
// setMonotonicClock replaces it for the whole process.
std::function<std::int64_t()>& monotonicSource() {
    static std::function<std::int64_t()> source;
    return source;
}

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

// The countdown is cancelled while game_ still holds the clock node; matches are then stopped and
// detached as delegates before clearWorld frees the physics world. destroyed_ is set here, and
// this block runs only while it is false.
XJGameController::~XJGameController() {
    cancelCountdown();
    if (!destroyed_) {
        for (const auto& match : matches_) {
            match->stop();
            match->setDelegate(nullptr);
        }
        destroyed_ = true;
        clearWorld();
    }
    matches_.clear();
    // A controller torn down without stopGame must leave nothing behind in the scheduler.
    removeAppEventListeners();
    // scheduled_ is set only by init and clockTimerStart, so a controller never initialised makes
    // no scheduler call here.
    if (scheduled_) {
        scheduler()->unscheduleAllForTarget(this);
    }
    // Balances the retain taken in init.
    if (scene_) {
        scene_->release();
        scene_ = nullptr;
    }
}

void XJGameController::setMonotonicClock(std::function<std::int64_t()> clock) {
    monotonicSource() = std::move(clock);
}

// Only differences between two readings are used, so the epoch of the source does not matter.
std::int64_t XJGameController::monotonicMicros() {
    if (monotonicSource()) {
        return monotonicSource()();
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Without a game or context the write is dropped and getState reports kStateCreated.
void XJGameController::setState(int state) {
    if (game_ && game_->getContext()) {
        game_->getContext()->state = state;
    }
}

int XJGameController::getState() const {
    return game_ && game_->getContext() ? game_->getContext()->state : kStateCreated;
}

int XJGameController::getMode() const {
    return game_ && game_->getContext() ? game_->getContext()->model.mode : 0;
}

// Box2D metres become points through the unrounded ptm, e.g. a hoop at (10, 5) with ptm 32 gives
// (320, 160). Without a hoop body this returns the public basketPosition field.
dk::Vec2 XJGameController::getBasketPosition() const {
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
    // Marks that the scheduler may hold callbacks for this controller, so the destructor clears
    // them.
    scheduled_ = true;
    game_ = std::make_shared<XJGame>();
    game_->setContext(context);
    setState(kStateCreated);
    // Frees any world, ball container, trail or net left from an earlier build before a new one
    // starts.
    clearWorld();

    if (context->model.field.hoopInMotion) {
        hoopController_ = std::make_shared<XJHoopInMotionController>();
        hoopController_->setController(this);
    }

    // The field scenes come with the presentation; until then the layers hang under a bare node.
    scene_ = dk::Node::create();
    scene_->retain();

    // The order matters. Players exist before createLayers adds their balls. World elements come
    // before createPhysicsWorld builds their bodies. The hoop body must exist before
    // ensureSpawnArea reads its position and before createNet reads the rim.
    createPlayers();
    createLayers();
    createWorldElements();
    createPhysicsWorld();
    ensureSpawnArea();
    if (localPlayer_ && ballContainer_) {
        localPlayer_->createBallIndicator(ballContainer_.get());
    }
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
    trailLayer_->addChild(trail_.get());
    aimOffset_ = XJUtilities::subtractVisibleOrigin(dk::Vec2(-100.0f, 100.0f));

    createNet();
    addObstacleNodes();
    addFieldParticles();

    if (XJNodeTimer* clock = XJNodeTimer::create()) {
        clock->initWithModel(context->model.field);
        game_->setNodeTimer(clock);
        hud_->addChild(clock);
    }
    if (hoopController_) {
        hoopController_->init();
    }
    // Messages that arrived while the match was being built reach it now, in order.
    for (const auto& match : matches_) {
        match->start();
    }

    const int mode = context->model.mode;
    // Only modes 4 and 5 with a level layout. levelMode adds the teleport controller and lets
    // onSceneTransitionFinished start play without a countdown.
    levelMode = (mode == 4 || mode == 5) && game_->isLevel();
    if (levelMode) {
        teleportController_ = std::make_shared<XJTeleportController>();
        teleportController_->setController(this);
    }
    // A tutorial overrides the created state set above.
    if (context->model.tutorial) {
        setState(kStateTutorial);
    }
    initAppEventListeners();
    gameEvents_.clear();
    bonusCount_ = 0;
    // Priority 0 and not paused: update runs every frame from here on.
    scheduler()->scheduleUpdate(this, 0, false);
}

// Players are indexed in model order. A kind 1 model gets an AI opponent, and its random
// difficulty is written back into the model. A kind 0 model with a match joins matches_. The first
// model with a match becomes local and makes this controller its match's delegate.
void XJGameController::createPlayers() {
    auto context = game_->getContext();
    unsigned index = 0;
    bool localChosen = false;
    for (const auto& model : context->players) {
        auto player = std::make_shared<XJPlayer>();
        player->setController(this);
        player->init(context, model);
        player->setIndex(index++);
        game_->addPlayer(player);
        if (model->kind == 1) {
            auto opponent = std::make_shared<XJGameControllerIA>();
            const int difficulty = static_cast<int>(XJUtilities::randomInt(2, 4));
            model->difficulty = difficulty;
            opponent->init(this, player.get(), difficulty);
            opponents_.push_back(opponent);
        }
        if (model->match && model->kind == 0) {
            matches_.push_back(model->match);
        }
        if (model->match && !localChosen) {
            localChosen = true;
            localPlayer_ = player;
            model->match->setDelegate(this);
        }
    }
    // Outside mode 1 the first player becomes local whatever was chosen above, and the delegate
    // set above stays set.
    if (context->model.mode != 1 && !game_->getPlayers().empty()) {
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
    hud_ = makeLayer();
    overlayLayer_ = makeLayer();
    // The deleter drops a reference instead of deleting, matching the engine's reference-counted
    // nodes.
    ballContainer_ = std::shared_ptr<XJBallContainer>(new XJBallContainer(), [](XJBallContainer* c) { c->release(); });
    ballContainer_->init();
    ballContainer_->setTouchEnabled(true);
    ballContainer_->setController(this);

    for (const auto& player : game_->getPlayers()) {
        for (const auto& ball : player->getBalls()) {
            // Balls at z 1 over their shadows at z 0.
            ballContainer_->addChild(ball.get(), 1);
            if (dk::Node* shadow = ball->createShadow()) {
                ballContainer_->addChild(shadow, 0);
            }
        }
    }

    // Drawing follows these z values, not the order of the calls: obstacles at 8 draw above
    // particles at 7.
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
}

void XJGameController::createWorldElements() {
    auto context = game_->getContext();
    for (const auto& record : context->model.edges) {
        // Each record is a polyline: n points give n-1 segments, e.g. 3 points make two edges, and
        // fewer than two points add nothing.
        for (size_t i = 1; i < record.points.size(); ++i) {
            auto edge = std::make_shared<XJWorldEdge>();
            edge->setStart(XJUtilities::addVisibleOrigin(record.points[i - 1]));
            // Ground segments end relative to the visible rect's right-bottom, not the visible
            // origin. groundLine_ keeps the start y of the last ground segment, and ball shadows
            // sit on it.
            if (record.key == kGroundKey) {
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
    for (auto& model : context->model.obstacles) {
        // The shifted position is written back into the context's obstacle model, which the
        // obstacle then reads in init.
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
    world_ = new b2World(b2Vec2(0.0f, model.field.gravity));
    world_->SetContinuousPhysics(true);
    // This controller receives the world's contact callbacks.
    world_->SetContactListener(this);

    // ptm is truncated for the bodies, e.g. 32.7 becomes 32.
    const int ptmInt = static_cast<int>(model.ptm);
    for (const auto& edge : game_->getEdges()) {
        edge->createBody(world_, static_cast<float>(ptmInt));
    }
    for (const auto& body : game_->getStaticBodies()) {
        body->createBody(world_, ptmInt);
    }
    for (const auto& player : game_->getPlayers()) {
        player->createBallBodies(world_);
    }
    for (const auto& sensor : game_->getSensors()) {
        XJUtilities::createSensorBody(*sensor, world_, static_cast<float>(ptmInt));
    }
    for (const auto& force : game_->getForces()) {
        force->createBody(world_, ptmInt);
    }
    for (const auto& obstacle : game_->getObstacles()) {
        obstacle->createBody(world_);
    }
}

void XJGameController::ensureSpawnArea() {
    auto& field = game_->getContext()->model.field;
    if (field.spawnAreas.empty()) {
        // Added only when the field defines none, around the hoop position taken from the physics
        // body built just before.
        field.spawnAreas.push_back(XJUtilities::defaultSpawnArea(getBasketPosition()));
    }
}

void XJGameController::createNet() {
    auto context = game_->getContext();
    const float ptm = context->model.ptm;
    // A layout without the hoop cannot hang a net: the registry reports it by name.
    const b2Vec2 rim = game_->requireStaticBody(kHoopKey)->getBody()->GetPosition();
    // The anchor sits 0.33 m left of the rim centre, in points: rim (20, 10) with ptm 32 gives
    // ((20 − 0.33) × 32, 10 × 32) = (629.44, 320).
    netAnchor_ = dk::Vec2(static_cast<float>((static_cast<double>(rim.x) - 0.33) * ptm), rim.y * ptm);

    net_ = XJNet::create();
    net_->setController(this);
    net_->init(netAnchor_, world_, static_cast<int>(ptm));
    net_->setPosition(-dk::Director::getInstance()->getVisibleOrigin());
    net_->setContext(context);
    netLayer_->addChild(net_.get(), -1);

    // On the storm field the storm force also acts on the net's dynamic bodies.
    if (context->model.field.key == kStormKey) {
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
    // Fire at the net anchor, taken back by the visible origin and nudged by (10, 20), at scale
    // 0.6.
    particles->attachParticleSystem(XJParticleManager::kFire, particleLayer_,
                                    XJUtilities::subtractVisibleOrigin(netAnchor_) + dk::Vec2(10.0f, 20.0f), 0.6f);
    if (XJUtilities::isLowResDevice()) {
        particles->shrinkParticleSystem(XJParticleManager::kFire, 0.4f);
    }
}

void XJGameController::update(float dt) {
    // While paused nothing moves: no physics, no events, no AI.
    if (!game_ || getState() == kStatePaused) {
        return;
    }
    if (net_) {
        net_->update(dt);
    }
    // Forces push before the step, so their effect lands in this frame.
    for (const auto& force : game_->getForces()) {
        force->apply();
    }
    if (world_) {
        // Low-res devices use 6 velocity and 6 position iterations instead of 10, trading
        // precision for speed.
        const int iterations = XJUtilities::isLowResDevice() ? 6 : 10;
        world_->Step(game_->getContext()->model.timestep, iterations, iterations);

        const int ptmInt = static_cast<int>(game_->getContext()->model.ptm);
        for (b2Body* body = world_->GetBodyList(); body; body = body->GetNext()) {
            // Sleeping bodies have not moved, and bodies without user data have no node to update.
            if (!body->IsAwake()) {
                continue;
            }
            auto* data = reinterpret_cast<XJBodyUserData*>(body->GetUserData().pointer);
            if (!data || !data->object) {
                continue;
            }
            if (data->kind == 1 || data->kind == XJBodyUserData::kindBody) {
                static_cast<XJBody*>(data->object)->syncFromBody(body, static_cast<float>(ptmInt));
            } else if (data->kind == XJBodyUserData::kindObstacle) {
                static_cast<XJObstacle*>(data->object)->syncFromBody(body, static_cast<float>(ptmInt));
            }
        }
    }
    processGameEvents();
    for (const auto& opponent : opponents_) {
        opponent->update(dt);
    }
    // Hits queued during the frame are handled after Step has returned. The list is then emptied,
    // so each hit is handled once.
    for (XJObstacle* obstacle : removalList_) {
        obstacle->processHit();
    }
    removalList_.clear();
    if (teleportController_) {
        teleportController_->processPendingTeleports();
    }
    if (hoopController_) {
        hoopController_->update();
    }
    updateBallShadows();
    if (scene_) {
        scene_->update(dt);
    }
}

// Only active balls move their shadows, and the shadows keep the ball's x on the ground line.
void XJGameController::updateBallShadows() {
    for (const auto& player : game_->getPlayers()) {
        for (const auto& ball : player->getBalls()) {
            if (ball->getActive() != 0.0f) {
                ball->setShadowPosition(dk::Vec2(ball->getPositionX(), groundLine_));
            }
        }
    }
}

void XJGameController::updateHudScores() {
    // The scoreboards come with the head-up display.
}

void XJGameController::processGameEvents() {
    auto* dispatcher = dk::Director::getInstance()->getEventDispatcher();
    // First in, first out. Each event is copied before the pop, so it survives its removal from
    // the queue.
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
                if (XJNodeTimer* clock = game_->getNodeTimer()) {
                    // The clock counts hundredths: 500 adds 5 seconds, matching the 5 given to the
                    // animation.
                    clock->setTime(clock->getTime() + 500);
                    clock->runCleanShotAnim(5);
                }
                break;
            default:
                // The live ranking comes with the presentation.
                break;
        }
    }
}

// Mode 5 only marks the clock as started and starts no timer. It is checked before levelMode, so a
// mode 5 level never reaches startPlaying here.
void XJGameController::onSceneTransitionFinished() {
    if (getMode() == 5) {
        clockStarted_ = true;
        return;
    }
    if (levelMode) {
        clockStarted_ = true;
        startPlaying();
        return;
    }
    setState(kStateIntro);
    if (XJNodeTimer* clock = game_ ? game_->getNodeTimer() : nullptr) {
        // The countdown calls startPlaying when it ends. Meanwhile the state is intro, so
        // clockTick would not count.
        clock->initCountdownTimer([this] { startPlaying(); });
    }
}

void XJGameController::startPlaying() {
    clockTimerStart();
    clockStarted_ = true;
    for (const auto& opponent : opponents_) {
        opponent->start();
    }
}

void XJGameController::clockTimerStart() {
    setState(kStatePlaying);
    scheduled_ = true;
    // clockTick fires every kClockInterval under kClockKey, which is how clockTimerStop finds it.
    scheduler()->schedule([this](float) { clockTick(); }, this, kClockInterval, false, kClockKey);
}

void XJGameController::clockTimerStop() { scheduler()->unschedule(kClockKey, this); }

void XJGameController::clockTick() {
    XJNodeTimer* clock = game_ ? game_->getNodeTimer() : nullptr;
    // Outside the playing state, e.g. while paused or in the tutorial, the time stands still.
    if (getState() != kStatePlaying || !clock) {
        return;
    }
    clock->tick();
    // Time ends when it drops below 1 hundredth.
    if (clock->getTime() < 1) {
        clockTimerEnd();
    }
}

void XJGameController::clockTimerEnd() {
    // Ignored unless play has started, e.g. after stopGame has reset the flag.
    if (!clockStarted_) {
        return;
    }
    XJSoundManager::getInstance()->playEffect("airhorn", false, 1.0f, 1.0f);
    clockTimerStop();
    setState(kStateTimeUp);
    for (const auto& opponent : opponents_) {
        opponent->stop();
    }
    // The head-up display's time-up picture comes with the presentation; its end leads here.
    if (XJNodeTimer* clock = game_->getNodeTimer()) {
        clock->showTimeUp();
    }
    tryShowBonusTime();
}

void XJGameController::tryShowBonusTime() {
    // Mode 1 has no bonus time. It reports the end only once no ball is still in flight.
    if (getMode() == 1) {
        if (game_->getBallsInFlight() == 0 && onBallFinished) {
            onBallFinished();
        }
        return;
    }
    // The offer dialog comes with the presentation; until then a match that may take bonus time
    // waits in state 3 for addBonusTime or finishGame.
    if (isBonusTimeAllowed()) {
        return;
    }
    finishGame();
}

// One bonus per match, and only in mode 0.
bool XJGameController::isBonusTimeAllowed() const { return getMode() == 0 && bonusCount_ < 1; }

void XJGameController::addBonusTime(int seconds) {
    ++bonusCount_;
    setState(kStatePlaying);
    if (XJNodeTimer* clock = game_->getNodeTimer()) {
        clock->hideTimeUp();
        // One second more than asked, e.g. 30 seconds sets 3100 hundredths.
        clock->setTime(seconds * 100 + 100);
    }
    clockTimerStart();
}

void XJGameController::finishGame() {
    game_->markWinner();
    // Set before stopGame so that onGameEnded reports true. Stopping without finishGame reports
    // false.
    finished_ = true;
    stopGame();
    if (getMode() == 0 && localPlayer_) {
        localPlayer_->submitScore();
    }
}

void XJGameController::cancelCountdown() {
    // The countdown runs on the clock node, which may outlive the match inside the HUD.
    if (XJNodeTimer* clock = game_ ? game_->getNodeTimer() : nullptr) {
        // The countdown is scheduled on the clock node, not on this controller, so
        // unscheduleAllForTarget(this) would miss it.
        scheduler()->unschedule(XJNodeTimer::kCountdownKey, clock);
    }
}

void XJGameController::stopGame() {
    cancelCountdown();
    clockStarted_ = false;
    scheduler()->unscheduleUpdate(this);
    removeAppEventListeners();
    // This also removes the clock tick scheduled under kClockKey.
    scheduler()->unscheduleAllForTarget(this);
    if (onGameEnded) {
        onGameEnded(finished_);
    }
}

void XJGameController::setMatchActionsPaused(bool paused) {
    auto* actions = dk::Director::getInstance()->getActionManager();
    auto apply = [&](dk::Node* node) {
        if (paused) {
            actions->pauseTarget(node);
        } else {
            actions->resumeTarget(node);
        }
    };
    // Only the local player's balls are paused; other players' balls and the physics step are left
    // to the paused state.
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
}

void XJGameController::pauseGame() {
    const int mode = getMode();
    // Modes other than 0, 4 and 5 cannot pause.
    if (mode != 0 && mode != 4 && mode != 5) {
        return;
    }
    setState(kStatePaused);
    setMatchActionsPaused(true);
}

void XJGameController::resumeGame() {
    // The state goes back to playing only if the clock had started, otherwise to intro, so the
    // countdown can still finish.
    setState(clockStarted_ ? kStatePlaying : kStateIntro);
    const int mode = getMode();
    if (mode == 0 || mode == 4 || mode == 5) {
        setMatchActionsPaused(false);
    }
}

void XJGameController::onEnterForeground() {
    inBackground_ = false;
    const int mode = getMode();
    // Only modes 1 to 3 with a running clock lose the time spent away.
    if (!clockStarted_ || mode < 1 || mode > 3) {
        return;
    }
    XJNodeTimer* clock = game_->getNodeTimer();
    if (!clock) {
        return;
    }
    // Measured on the monotonic clock: processor time stands still while the process sleeps.
    const std::int64_t away = monotonicMicros() - backgroundMark_;
    if (away > 0) {
        // Microseconds become hundredths, e.g. 2.5 s away is 2,500,000 µs, or 250 hundredths off
        // the clock, floored at 0.
        const std::int64_t hundredths = away / 10000;
        const std::int64_t left = clock->getTime() - hundredths;
        // Below 1 the next tick ends the time.
        clock->setTime(static_cast<int>(left < 0 ? 0 : left));
    }
}

void XJGameController::initAppEventListeners() {
    auto* dispatcher = dk::Director::getInstance()->getEventDispatcher();
    auto* background = dispatcher->addCustomListener(kBackgroundEvent, [this](dk::EventCustom*) {
        inBackground_ = true;
        backgroundMark_ = monotonicMicros();
    });
    auto* foreground =
        dispatcher->addCustomListener(kForegroundEvent, [this](dk::EventCustom*) { onEnterForeground(); });
    // Each listener is retained so that removeAppEventListeners can remove and release it once,
    // even after the dispatcher has dropped its own reference.
    for (auto* listener : {background, foreground}) {
        if (listener) {
            listener->retain();
            appListeners_.push_back(listener);
        }
    }
}

void XJGameController::removeAppEventListeners() {
    if (appListeners_.empty()) {
        return;
    }
    auto* dispatcher = dk::Director::getInstance()->getEventDispatcher();
    for (auto* listener : appListeners_) {
        dispatcher->removeEventListener(listener);
        listener->release();
    }
    appListeners_.clear();
}

void XJGameController::clearWorld() {
    // Deleting the world first frees every Box2D body, before the nodes that pointed at them are
    // removed.
    delete world_;
    world_ = nullptr;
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
