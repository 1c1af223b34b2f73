// Aiming and throwing with synthetic touches on a match built on the classic field, and the
// throws and scores an online peer sends, as the controller of a real match receives them.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/control/XJBallContainer.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJMatchClock.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/control/XJThrowPace.h"
#include "game/match/effects/TargetActor.h"
#include "game/match/effects/XJTrail.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/online/XJMessagePlayerAction.h"
#include "game/match/online/XJMessageScoreSync.h"
#include "game/match/online/XJMultiplayerMatch.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/world/XJBall.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "tests/assets/GameData.h"
#include "tests/game/match/MatchGLTest.h"
#include "tests/support/LogLines.h"
#include "tests/support/RecordingMultiplayerMatch.h"
#include "tests/support/RendererFixture.h"
#include "varko/multiplayer/PeerLogLimiter.h"

namespace {

using dk::Vec2;

constexpr const char* kMe = "me";
constexpr const char* kThem = "them";

// A classic-field match of the local player "me" against the remote player "them", built by
// init; "me" holds the online wrapper.
class ThrowsMatch : public matchtest::MatchGLTest {
protected:
    void SetUp() override {
        MatchGLTest::SetUp();
        if (HasFatalFailure()) return;
        // What the peers of earlier tests said is not held against this one's.
        varko::multiplayer::PeerLogLimiter::shared().clear();
        // The match's own clock, which paces a peer's throws, moves with the frames the test runs.
        XJGameController::setMonotonicClock([this] { return nowMicros_; });
        _director->setProjection(dk::Director::Projection::_2D);
        _view->setDesignResolutionSize(1500, 750, dk::ResolutionPolicy::EXACT_FIT);
        dispatcher()->setEnabled(true);
        // Touches reach node listeners of the running scene only: the match's layers hang below it.
        // It is shown as the game shows its screens, so the match's own scene change may drop it.
        running_ = dk::Scene::create();
        GUIUtilities::transitionScene(running_, false);
        _director->mainLoop();
    }

    void TearDown() override {
        detach();
        XJGameController::setMonotonicClock(nullptr);
        MatchGLTest::TearDown();
    }

    // The match's layers leave the running scene.
    void detach() {
        if (scene_) scene_->removeFromParent();
        scene_ = nullptr;
    }

    static dk::EventDispatcher* dispatcher() { return dk::Director::getInstance()->getEventDispatcher(); }
    static dk::Scheduler* scheduler() { return dk::Director::getInstance()->getScheduler(); }

    std::shared_ptr<XJPlayerModel> playerModel(const std::string& id, XJPlayerKind kind) {
        auto model = std::make_shared<XJPlayerModel>();
        model->playerId = id;
        model->kind = kind;
        model->ball = std::make_shared<XJBodyModel>(XJGameItemCatalog::getBalls().front()->body);
        return model;
    }

    // Builds the match in `mode` and puts it in `state`; the scene runs, so its touch surface hears.
    // `beforeInit` runs once the players' models and the wrapper exist.
    void build(XJMatchMode mode, XJMatchState state = XJMatchState::playing,
               const std::function<void()>& beforeInit = {}) {
        matchtest::ScopedSearchPaths paths({matchtest::resDir()});
        auto config = XJGameConfiguration::createDefault();
        ASSERT_TRUE(config && config->fieldItem);
        context_ = config->createGameContext();
        ASSERT_TRUE(context_);
        ASSERT_FALSE(XJGameItemCatalog::getBalls().empty());
        context_->model.mode = mode;
        context_->model.ptm = 113.0f;
        context_->model.field.gravity = -9.8f;
        platform_ = std::make_shared<dk::test::RecordingMultiplayerMatch>(kMe);
        wrapper_ = std::make_shared<XJMultiplayerMatch>(platform_);
        auto me = playerModel(kMe, XJPlayerKind::local);
        me->match = wrapper_;
        context_->players = {me, playerModel(kThem, XJPlayerKind::remote)};
        if (beforeInit) beforeInit();

        controller_ = std::make_unique<XJGameController>();
        controller_->onBallThrown = [this](int n) { thrown_.push_back(n); };
        controller_->onRemoteFinalScore = [this] { ++finalScores_; };
        controller_->init(context_);
        ASSERT_TRUE(controller_->getBallContainer());
        scene_ = controller_->getBallContainer()->getParent();
        ASSERT_NE(scene_, nullptr);
        running_->addChild(scene_);
        controller_->setState(state);
        me_ = controller_->getGame()->getPlayer(kMe);
        them_ = controller_->getGame()->getPlayer(kThem);
        ASSERT_TRUE(me_ && them_);
        ASSERT_EQ(controller_->getLocalPlayer(), me_);
    }

    // A fresh online match whose frames each take `frameSeconds` of the clock: one update of the match.
    void rebuildOnline(double frameSeconds) {
        detach();
        build(XJMatchMode::online);
        frameSeconds_ = frameSeconds;
    }

    // A touch of the first finger at a point of the scene (GL coordinates, y up).
    void touch(int phase, Vec2 at) {
        const Vec2 ui(at.x, _view->getDesignResolutionSize().height - at.y);
        const intptr_t id = 0;
        const float x = ui.x * _view->getScaleX() + _view->getViewPortRect().origin.x;
        const float y = ui.y * _view->getScaleY() + _view->getViewPortRect().origin.y;
        switch (phase) {
            case 0:
                _view->handleTouchesBegin(1, &id, &x, &y);
                break;
            case 1:
                _view->handleTouchesMove(1, &id, &x, &y);
                break;
            case 2:
                _view->handleTouchesEnd(1, &id, &x, &y);
                break;
            default:
                _view->handleTouchesCancel(1, &id, &x, &y);
                break;
        }
    }
    // Drags the finger so that the aim marker ends at `aim` (aim-layer points).
    void dragMarkerTo(Vec2 aim) {
        const Vec2 finger = aim - aimOffset();
        touch(0, finger + Vec2(30, -30));
        touch(1, finger);
    }
    Vec2 aimOffset() const { return Vec2(-100, 100) - dk::Director::getInstance()->getVisibleOrigin(); }

    Vec2 indicator() const { return me_->getBallIndicator()->getPosition(); }
    TargetActor* marker() const { return controller_->getAimMarker(); }

    // A release point in the middle of the current spawn area, relative to the visible origin.
    Vec2 spawnCentre() const {
        const auto& area = context_->model.field.spawnAreas.at(context_->model.field.spawnIndex);
        return (area.at(0) + area.at(1)) * 0.5f - dk::Director::getInstance()->getVisibleOrigin();
    }
    XJPlayerAction remoteThrow(Vec2 release = Vec2(), Vec2 velocity = Vec2(3.0f, 6.0f)) const {
        if (release == Vec2()) release = spawnCentre();
        XJPlayerAction action;
        action.releaseX = release.x;
        action.releaseY = release.y;
        action.velocityX = velocity.x;
        action.velocityY = velocity.y;
        action.score = them_->getScoreModel()->getScore();
        action.inShots = them_->getScoreModel()->getInShots();
        action.totalShots = them_->getScoreModel()->getTotalShots();
        return action;
    }
    // A throw from the middle of the spawn area that drops through the ring: it peaks 310 points above
    // the ring, and its horizontal speed brings it over the ring's middle as it comes down to it, on
    // the fixed physics step (which falls half a step's gravity further each step than the true curve).
    XJPlayerAction basketThrow() const {
        const auto& model = context_->model;
        const Vec2 release = spawnCentre();
        const Vec2 from = release + dk::Director::getInstance()->getVisibleOrigin();
        const Vec2 ring = controller_->getBasketPosition() - Vec2(38.0f, 0.0f);
        const float ptm = std::trunc(model.ptm);
        const float g = std::fabs(model.field.gravity);
        const float rise = (std::max(from.y, ring.y) + 310.0f - from.y) / ptm;
        const float up = std::sqrt(2.0f * g * rise);
        const float early = up - g * model.timestep / 2.0f;
        const float down = (early + std::sqrt(early * early + 2.0f * g * (from.y - ring.y) / ptm)) / g;
        return remoteThrow(release, Vec2((ring.x - from.x) / ptm / down, up));
    }
    // The document reaches the controller through the local wrapper, as the online handler hands it.
    void receive(const std::shared_ptr<rapidjson::Document>& document, const std::string& from = kThem) {
        wrapper_->deliver(document, from);
    }
    // What the local wrapper sent, decoded as the peer would decode it.
    std::vector<std::shared_ptr<rapidjson::Document>> sentDocuments() const {
        std::vector<std::shared_ptr<rapidjson::Document>> documents;
        for (const auto& sent : platform_->sends) documents.push_back(XJMultiplayerMatch::decode(sent.data));
        return documents;
    }
    // No two throws of a peer are the same message (an honest one's counters move on with each):
    // the fixture's differ by a thousandth of a point in release, so none is taken for a copy.
    void receiveThrow(const XJPlayerAction& action, const std::string& from = kThem) {
        XJMessagePlayerAction message;
        message.action = action;
        message.action.releaseX += 1e-3f * static_cast<float>(throwsSent_++);
        receive(message.toJson(), from);
    }
    // A message written out by hand, as a peer's text may be.
    void receiveText(const std::string& text, const std::string& from = kThem) {
        auto document = std::make_shared<rapidjson::Document>();
        document->Parse(text.c_str());
        ASSERT_FALSE(document->HasParseError()) << text;
        receive(document, from);
    }
    void receiveScore(int score, int inShots, int totalShots, bool final, const std::string& from = kThem) {
        XJMessageScoreSync message;
        message.action.score = score;
        message.action.inShots = inShots;
        message.action.totalShots = totalShots;
        message.action.final = final;
        receive(message.toJson(), from);
    }
    // `n` ordinary throws of the peer at the fastest pace of a fair hand, each replayed here; the
    // balls they put in flight are forgotten so the next ones may follow.
    void receiveThrows(int n) {
        for (int i = 0; i < n; ++i) {
            receiveThrow(remoteThrow());
            replayFrames();
            them_->setBallsInFlight(0);
            passFairThrowTime();
        }
    }
    // Time enough for a fair hand's next throw.
    void passFairThrowTime() { pass(context_->model.field.ballLifeTime / XJPlayer::kBallCount); }
    // Time passes on the match's clock with no frame drawn, as in the background.
    void pass(double seconds) { nowMicros_ += static_cast<std::int64_t>(std::llround(seconds * 1e6)); }
    double seconds() const { return static_cast<double>(nowMicros_) * 1e-6; }
    // A frame of `frameSeconds_` on the clock: one update of the match, whatever its length.
    void frame() {
        pass(frameSeconds_);
        scheduler()->update(static_cast<float>(frameSeconds_));
    }
    // A timer's first update only starts its clock: a zero-delay timer fires on the second.
    void replayFrames() {
        frame();
        frame();
    }

    // Where a thrown ball's body was put: its release point, in points relative to the visible origin.
    static Vec2 releaseOf(const XJBall& ball, float ptm) {
        const b2Vec2 p = ball.getBody()->GetPosition();
        return Vec2(p.x * ptm, p.y * ptm) - dk::Director::getInstance()->getVisibleOrigin();
    }

    std::shared_ptr<XJGameContext> context_;
    std::shared_ptr<dk::test::RecordingMultiplayerMatch> platform_;
    std::shared_ptr<XJMultiplayerMatch> wrapper_;
    dk::Scene* running_ = nullptr;
    dk::Node* scene_ = nullptr;
    std::shared_ptr<XJPlayer> me_;
    std::shared_ptr<XJPlayer> them_;
    std::vector<int> thrown_;
    int finalScores_ = 0;
    int throwsSent_ = 0;
    std::int64_t nowMicros_ = 1000000;
    double frameSeconds_ = 1.0 / 60.0;
};

// --- aiming and the local throw ---------------------------------------------------------------

TEST_F(ThrowsMatch, TheMarkerFollowsTheFingerAndTheThrowPeaksAtIt) {
    struct Case {
        Vec2 aim;  // marker minus ball, points
        Vec2 velocity;  // metres per second
    };
    const float vy = std::sqrt(19.6f);  // 113 points = 1 m of rise at 9.8 m/s^2
    const float vx = 1.0f / (vy / 9.8f);  // 1 m across in the rise time
    const Case cases[] = {
        {Vec2(0, 113), Vec2(0, vy)},
        {Vec2(113, 113), Vec2(vx, vy)},
        // An aim point below the ball still throws upward, as far up as it lies below.
        {Vec2(113, -113), Vec2(vx, vy)},
    };
    build(XJMatchMode::local);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const Vec2 ball = indicator();
        dragMarkerTo(ball + c.aim);
        ASSERT_TRUE(marker()->isVisible());
        EXPECT_NEAR(marker()->getPositionX(), ball.x + c.aim.x, 1e-3);
        EXPECT_NEAR(marker()->getPositionY(), ball.y + c.aim.y, 1e-3);
        EXPECT_FALSE(controller_->getTrail()->getPoints().empty());

        touch(2, Vec2());
        const XJBall& thrown = *me_->getBalls().at(n);
        const b2Vec2 v = thrown.getBody()->GetLinearVelocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-3);
        EXPECT_NEAR(v.y, c.velocity.y, 1e-3);
        const Vec2 release = releaseOf(thrown, 113.0f);
        EXPECT_NEAR(release.x, ball.x, 1e-2);
        EXPECT_NEAR(release.y, ball.y, 1e-2);
        // Thrown, counted, and the next ball waits with an empty trail and no marker.
        EXPECT_EQ(me_->getBallsInFlight(), n + 1);
        EXPECT_EQ(me_->getScoreModel()->getTotalShots(), n + 1);
        EXPECT_FALSE(marker()->isVisible());
        EXPECT_TRUE(controller_->getTrail()->getPoints().empty());
        EXPECT_EQ(controller_->getTrail()->getPosition(), indicator());
        ++n;
    }
    EXPECT_EQ(thrown_, (std::vector<int>{0, 1, 2}));
}

TEST_F(ThrowsMatch, NoAimingOutsidePlayOrWhileThrowsAreBlocked) {
    struct Case {
        XJMatchState state;
        bool blocked;
    };
    build(XJMatchMode::local);
    for (const Case& c :
         {Case{XJMatchState::intro, false}, Case{XJMatchState::timeUp, false}, Case{XJMatchState::playing, true}}) {
        SCOPED_TRACE(static_cast<int>(c.state));
        controller_->setState(c.state);
        controller_->setThrowsBlocked(c.blocked);
        const Vec2 before = marker()->getPosition();
        dragMarkerTo(indicator() + Vec2(50, 200));
        EXPECT_FALSE(marker()->isVisible());
        EXPECT_EQ(marker()->getPosition(), before);
        EXPECT_TRUE(controller_->getTrail()->getPoints().empty());
        touch(2, Vec2());
        EXPECT_EQ(me_->getBallsInFlight(), 0);
        EXPECT_TRUE(thrown_.empty());
    }
    // Lifting the finger after time-up only clears the trail drawn before it.
    controller_->setThrowsBlocked(false);
    controller_->setState(XJMatchState::playing);
    dragMarkerTo(indicator() + Vec2(50, 200));
    ASSERT_FALSE(controller_->getTrail()->getPoints().empty());
    controller_->setState(XJMatchState::timeUp);
    touch(2, Vec2());
    EXPECT_TRUE(controller_->getTrail()->getPoints().empty());
    EXPECT_TRUE(thrown_.empty());
}

TEST_F(ThrowsMatch, WithSixBallsInFlightNothingIsThrownAndTheMarkerStays) {
    build(XJMatchMode::local);
    me_->setBallsInFlight(XJPlayer::kBallCount);
    const Vec2 ball = indicator();
    dragMarkerTo(ball + Vec2(40, 150));
    ASSERT_FALSE(controller_->getTrail()->getPoints().empty());
    touch(2, Vec2());
    EXPECT_TRUE(thrown_.empty());
    EXPECT_EQ(me_->getScoreModel()->getTotalShots(), 0);
    EXPECT_TRUE(controller_->getTrail()->getPoints().empty());
    EXPECT_TRUE(marker()->isVisible());
    EXPECT_EQ(indicator(), ball);
}

TEST_F(ThrowsMatch, ACancelledTouchClearsTheTrailAndKeepsTheMarker) {
    build(XJMatchMode::local);
    const Vec2 aim = indicator() + Vec2(40, 150);
    dragMarkerTo(aim);
    touch(3, Vec2());
    EXPECT_TRUE(controller_->getTrail()->getPoints().empty());
    EXPECT_TRUE(marker()->isVisible());
    EXPECT_NEAR(marker()->getPositionX(), aim.x, 1e-3);
    EXPECT_TRUE(thrown_.empty());
}

TEST_F(ThrowsMatch, TheTouchSurfaceSwallowsEveryTouch) {
    build(XJMatchMode::local);
    int heardBelow = 0;
    auto* below = dk::EventListenerTouchOneByOne::create();
    below->onTouchBegan = [&](dk::Touch*, dk::Event*) {
        ++heardBelow;
        return true;
    };
    dispatcher()->addListenerWithPriority(below, 1);
    touch(0, Vec2(700, 400));
    touch(2, Vec2(700, 400));
    EXPECT_EQ(heardBelow, 0);
    dispatcher()->removeEventListener(below);

    auto container = controller_->getBallContainer();
    EXPECT_EQ(container->getController(), controller_.get());
    EXPECT_EQ(container->getPosition(), dk::Director::getInstance()->getVisibleOrigin());
    EXPECT_EQ(container->getContentSize(), dk::Director::getInstance()->getVisibleSize());
    EXPECT_EQ(container->getLocalZOrder(), 4);
}

// --- what goes to the peer --------------------------------------------------------------------

TEST_F(ThrowsMatch, AnOnlineThrowSendsTheCountersFromBeforeIt) {
    build(XJMatchMode::online);
    me_->getScoreModel()->setScore(150);
    me_->getScoreModel()->setInShots(3);
    me_->getScoreModel()->setTotalShots(5);
    them_->getScoreModel()->setScore(75);
    const Vec2 ball = indicator();
    dragMarkerTo(ball + Vec2(0, 113));
    touch(2, Vec2());

    const auto documents = sentDocuments();
    ASSERT_EQ(documents.size(), 1u);
    ASSERT_TRUE(documents.front());
    const rapidjson::Document& sent = *documents.front();
    EXPECT_EQ(XJMessage::getType(documents.front()), 1);
    ASSERT_TRUE(sent.HasMember("state") && sent["state"].HasMember("ps"));
    const auto& ps = sent["state"]["ps"];
    ASSERT_EQ(ps.Size(), 2u);
    EXPECT_EQ(ps[0]["s"].GetInt(), 150);
    EXPECT_EQ(ps[1]["s"].GetInt(), 75);
    const auto& action = sent["action"];
    EXPECT_EQ(action["sc"].GetInt(), 150);
    EXPECT_EQ(action["is"].GetInt(), 3);
    EXPECT_EQ(action["ts"].GetInt(), 5);
    EXPECT_FALSE(action["tim"].GetBool());
    EXPECT_NEAR(action["brpx"].GetDouble(), ball.x, 1e-3);
    EXPECT_NEAR(action["brpy"].GetDouble(), ball.y, 1e-3);
    EXPECT_NEAR(action["bvx"].GetDouble(), 0.0, 1e-3);
    EXPECT_NEAR(action["bvy"].GetDouble(), std::sqrt(19.6), 1e-3);
    EXPECT_EQ(me_->getScoreModel()->getTotalShots(), 6);
    ASSERT_EQ(controller_->getLastSentScores().size(), 2u);
    EXPECT_EQ(controller_->getLastSentScores()[0].score, 150);

    // Our own broadcast comes back as the local player's and is not replayed.
    receive(documents.front(), kMe);
    replayFrames();
    frame();
    EXPECT_EQ(controller_->getPendingActionCount(), 0u);
    EXPECT_EQ(thrown_, std::vector<int>{0});
}

TEST_F(ThrowsMatch, OtherModesSendNothing) {
    for (XJMatchMode mode :
         {XJMatchMode::local, XJMatchMode::onlineSubstitute, XJMatchMode::computer, XJMatchMode::challenge}) {
        SCOPED_TRACE(static_cast<int>(mode));
        detach();
        build(mode);
        dragMarkerTo(indicator() + Vec2(0, 113));
        touch(2, Vec2());
        EXPECT_EQ(me_->getBallsInFlight(), 1);
        EXPECT_TRUE(platform_->sends.empty());
    }
}

// --- what comes from the peer -----------------------------------------------------------------

TEST_F(ThrowsMatch, TwoRemoteThrowsOfOneFrameReplayAtTheNextUpdateInOrder) {
    build(XJMatchMode::online);
    const Vec2 first = spawnCentre();
    const Vec2 second = first + Vec2(20, -10);
    receiveThrow(remoteThrow(first));
    receiveThrow(remoteThrow(second));
    // Nothing is thrown inside the message callback.
    EXPECT_EQ(them_->getThrowCount(), 0);
    EXPECT_EQ(controller_->getPendingActionCount(), 2u);
    replayFrames();
    EXPECT_EQ(them_->getThrowCount(), 2);
    EXPECT_EQ(controller_->getPendingActionCount(), 0u);
    for (int i = 0; i < 2; ++i) {
        const Vec2 at = releaseOf(*them_->getBalls().at(i), 113.0f);
        const Vec2 expected = i == 0 ? first : second;
        EXPECT_NEAR(at.x, expected.x, 0.05f) << i;
        EXPECT_NEAR(at.y, expected.y, 0.05f) << i;
    }
    EXPECT_EQ(me_->getThrowCount(), 0);
}

TEST_F(ThrowsMatch, AThrowSentAgainIsDroppedWithALogLine) {
    build(XJMatchMode::online);
    XJMessagePlayerAction message;
    message.action = remoteThrow();
    const auto document = message.toJson();
    {
        dk::test::LogLines log;
        for (int i = 0; i < 300; ++i) receive(document);
        replayFrames();
        EXPECT_EQ(them_->getThrowCount(), 1) << "replayed once";
        const std::string line = "XJGameController: throw of \"them\" dropped: a copy of one already received";
        EXPECT_EQ(log.lines(), std::vector<std::string>{line}) << "one line for all the copies";
        for (int i = 0; i < 60; ++i) frame();
        EXPECT_EQ(log.lines(), (std::vector<std::string>{line, line + " (repeated 298 times)"}));
    }

    // The next honest throw carries the counters after the first: it is replayed.
    them_->setBallsInFlight(0);
    XJPlayerAction next = remoteThrow();
    next.totalShots = 1;
    receiveThrow(next);
    replayFrames();
    EXPECT_EQ(them_->getThrowCount(), 2);
}

TEST_F(ThrowsMatch, ACopyIsKnownByItsValuesHoweverItIsWritten) {
    // The throw each case first sends, and the same throw written again by the case; `shots` makes
    // every case's throw its own.
    using Write = std::function<std::string(const char* x, const char* y, int shots)>;
    const auto original = [](const char* x, const char* y, int shots) {
        return std::string(R"({"msg":1,"state":{"ps":[{"s":0},{"s":0}]},"action":{"tim":false,"brpx":)") + x +
            R"(,"brpy":)" + y + R"(,"bvx":3,"bvy":6,"sc":0,"ts":)" + std::to_string(shots) + R"(,"is":0}})";
    };
    struct Case {
        const char* name;
        Write again;
        bool copy;
    };
    const Case cases[] = {
        {"the same text", original, true},
        {"members in another order",
         [](const char* x, const char* y, int shots) {
             return std::string(R"({"action":{"is":0,"ts":)") + std::to_string(shots) +
                 R"(,"sc":0,"bvy":6,"bvx":3,"brpy":)" + y + R"(,"brpx":)" + x +
                 R"(,"tim":false},"state":{"ps":[{"s":0},{"s":0}]},"msg":1})";
         },
         true},
        {"numbers written otherwise",
         [](const char* x, const char* y, int shots) {
             // 3.0000000001 is 3 once narrowed to the float the game plays.
             return std::string(R"({"msg":1,"state":{"ps":[{"s":0},{"s":0}]},"action":{"tim":false,"brpx":)") + x +
                 R"(0000,"brpy":)" + y + R"(e0,"bvx":3.0000000001,"bvy":60e-1,"sc":0,"ts":)" + std::to_string(shots) +
                 R"(,"is":0}})";
         },
         true},
        {"members the game does not know",
         [&](const char* x, const char* y, int shots) {
             std::string text = original(x, y, shots);
             return R"({"pad":"x","action2":{},)" + text.substr(1);
         },
         true},
        {"other scores of the players",
         [](const char* x, const char* y, int shots) {
             return std::string(R"({"msg":1,"state":{"ps":[{"s":50},{"s":7}]},"action":{"tim":false,"brpx":)") + x +
                 R"(,"brpy":)" + y + R"(,"bvx":3,"bvy":6,"sc":0,"ts":)" + std::to_string(shots) + R"(,"is":0}})";
         },
         true},
        {"the final flag left out (it stays false)",
         [](const char* x, const char* y, int shots) {
             return std::string(R"({"msg":1,"state":{"ps":[{"s":0},{"s":0}]},"action":{"brpx":)") + x + R"(,"brpy":)" +
                 y + R"(,"bvx":3,"bvy":6,"sc":0,"ts":)" + std::to_string(shots) + R"(,"is":0}})";
         },
         true},
        {"another velocity",
         [](const char* x, const char* y, int shots) {
             return std::string(R"({"msg":1,"state":{"ps":[{"s":0},{"s":0}]},"action":{"tim":false,"brpx":)") + x +
                 R"(,"brpy":)" + y + R"(,"bvx":3.5,"bvy":6,"sc":0,"ts":)" + std::to_string(shots) + R"(,"is":0}})";
         },
         false},
    };
    build(XJMatchMode::online);
    // Halves and whole points are written exactly: a tail of zeros or an exponent keeps the number.
    const Vec2 centre = spawnCentre();
    const std::string x = std::to_string(static_cast<int>(centre.x)) + ".5";
    const std::string y = std::to_string(static_cast<int>(centre.y));
    int shots = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = them_->getThrowCount();
        // Each case's copy line is looked for on its own: the peer's earlier lines are not held back.
        varko::multiplayer::PeerLogLimiter::shared().clear();
        receiveText(original(x.c_str(), y.c_str(), shots));
        testing::internal::CaptureStdout();
        receiveText(c.again(x.c_str(), y.c_str(), shots));
        const std::string out = testing::internal::GetCapturedStdout();
        replayFrames();
        EXPECT_EQ(them_->getThrowCount(), before + (c.copy ? 1 : 2));
        EXPECT_EQ(out.find("a copy of one already received") != std::string::npos, c.copy) << out;
        them_->setBallsInFlight(0);
        passFairThrowTime();
        passFairThrowTime();
        ++shots;
    }
}

TEST_F(ThrowsMatch, ReplayTimersAreTheControllersOwnUnderNumberedKeys) {
    build(XJMatchMode::online);
    const std::uint32_t next = XJGameController::getReplayCounter();
    receiveThrow(remoteThrow());
    receiveThrow(remoteThrow());
    EXPECT_EQ(XJGameController::getReplayCounter(), next + 2);
    // Cancelling the first key on the controller leaves one replay: the first throw.
    scheduler()->unschedule(std::string(XJGameController::kReplayKey) + std::to_string(next), controller_.get());
    replayFrames();
    EXPECT_EQ(them_->getThrowCount(), 1);
    EXPECT_EQ(controller_->getPendingActionCount(), 1u);
}

TEST_F(ThrowsMatch, ReplaysPendingWhenTheMatchStopsNeverRun) {
    build(XJMatchMode::online);
    receiveThrow(remoteThrow());
    controller_->stopGame();
    replayFrames();
    EXPECT_EQ(them_->getThrowCount(), 0);

    // A controller destroyed with a replay pending leaves nothing behind in the scheduler (a
    // timer reaching it would be a use after free under the sanitizers).
    controller_->setState(XJMatchState::playing);
    receiveThrow(remoteThrow());
    ASSERT_EQ(controller_->getPendingActionCount(), 2u);
    detach();
    controller_.reset();
    frame();
    frame();
}

TEST_F(ThrowsMatch, ADifferingScoreIsSyncedBeforeTheReplay) {
    build(XJMatchMode::online);
    them_->getScoreModel()->setScore(100);
    them_->getScoreModel()->setInShots(2);
    them_->getScoreModel()->setTotalShots(4);
    // The same score: the counters here stay as they are.
    XJPlayerAction same = remoteThrow();
    same.inShots = 1;
    same.totalShots = 1;
    receiveThrow(same);
    EXPECT_EQ(them_->getScoreModel()->getInShots(), 2);
    EXPECT_EQ(them_->getScoreModel()->getTotalShots(), 4);
    replayFrames();
    EXPECT_EQ(them_->getScoreModel()->getTotalShots(), 5);

    // Another score: score, total shots and in shots are copied before the throw is replayed.
    // The peer has sent seven throws before this one, as many as the shots it reports.
    receiveThrows(6);
    them_->getScoreModel()->setTotalShots(4);
    XJPlayerAction differing = remoteThrow();
    differing.score = 250;
    differing.inShots = 4;
    differing.totalShots = 7;
    receiveThrow(differing);
    EXPECT_EQ(them_->getScoreModel()->getScore(), 250);
    EXPECT_EQ(them_->getScoreModel()->getInShots(), 4);
    EXPECT_EQ(them_->getScoreModel()->getTotalShots(), 7);
    EXPECT_EQ(them_->getThrowCount(), 7);
    replayFrames();
    EXPECT_EQ(them_->getThrowCount(), 8);
    EXPECT_EQ(them_->getScoreModel()->getTotalShots(), 8);
}

TEST_F(ThrowsMatch, TheOpponentsFinalScoreIsTakenAndReported) {
    build(XJMatchMode::online);
    receiveThrows(10);
    receiveScore(300, 5, 9, false);
    EXPECT_EQ(them_->getScoreModel()->getScore(), 300);
    EXPECT_EQ(finalScores_, 0);
    receiveScore(350, 6, 10, true);
    EXPECT_EQ(them_->getScoreModel()->getScore(), 350);
    EXPECT_EQ(them_->getScoreModel()->getInShots(), 6);
    EXPECT_EQ(them_->getScoreModel()->getTotalShots(), 10);
    EXPECT_EQ(finalScores_, 1);

    // The same message from our own id does nothing; nor does one from a stranger.
    receiveScore(400, 7, 11, true, kMe);
    receiveScore(400, 7, 11, true, "stranger");
    EXPECT_EQ(me_->getScoreModel()->getScore(), 0);
    EXPECT_EQ(them_->getScoreModel()->getScore(), 350);
    EXPECT_EQ(finalScores_, 1);
}

TEST_F(ThrowsMatch, ScoresThatCannotBeTrueAreIgnoredAndClaimsBeyondTheThrowsAreCut) {
    struct Case {
        const char* name;
        int score, inShots, totalShots;
        // The counters shown after it; an ignored report leaves those of the one before.
        int shownScore, shownIn, shownTotal;
        const char* reason;  // in the log line of a refusal or a cut
    };
    const Case cases[] = {
        {"plausible", 150, 2, 3, 150, 2, 3, nullptr},
        {"more in shots than shots", 150, 4, 3, 150, 2, 3, "in shots outside"},
        {"negative in shots", 0, -1, 3, 150, 2, 3, "in shots outside"},
        {"negative score", -50, 2, 3, 150, 2, 3, "a negative score"},
        {"more than three long shots a basket", 2 * 225 + 1, 2, 3, 150, 2, 3, "more points than its baskets"},
        {"three long shots a basket", 2 * 225, 2, 3, 450, 2, 3, nullptr},
        {"lower than reported", 400, 2, 3, 450, 2, 3, "lower than its last report"},
        {"fewer shots than reported", 450, 2, 2, 450, 2, 3, "lower than its last report"},
        {"higher", 500, 3, 4, 500, 3, 4, nullptr},
        // Four throws counted here: a report of more shots is taken as far as they carry it.
        {"one shot more than the throws counted", 550, 3, 5, 550, 3, 4, "taken as (550, 3 of 4)"},
        {"all baskets, two more than counted", 900, 6, 6, 900, 4, 4, "taken as (900, 4 of 4)"},
        {"two billion points", 2000000000, 9000000, 9000000, 900, 4, 4, "taken as (900, 4 of 4)"},
    };
    build(XJMatchMode::online);
    receiveThrows(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's line is looked for on its own: the peer's earlier lines are not held back.
        varko::multiplayer::PeerLogLimiter::shared().clear();
        testing::internal::CaptureStdout();
        receiveScore(c.score, c.inShots, c.totalShots, true);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(them_->getScoreModel()->getScore(), c.shownScore);
        EXPECT_EQ(them_->getScoreModel()->getInShots(), c.shownIn);
        EXPECT_EQ(them_->getScoreModel()->getTotalShots(), c.shownTotal);
        if (c.reason) {
            EXPECT_NE(out.find(c.reason), std::string::npos) << out;
        }
    }
    // A refused score still marks the sender's end of the match.
    EXPECT_EQ(finalScores_, static_cast<int>(std::size(cases)));

    // The score a throw carries passes the same checks; the throw itself is still replayed.
    XJPlayerAction action = remoteThrow();
    action.score = 100000;
    receiveThrow(action);
    EXPECT_EQ(them_->getScoreModel()->getScore(), 900);
    replayFrames();
    EXPECT_EQ(them_->getThrowCount(), 5);
}

TEST_F(ThrowsMatch, AReportIsTakenAsFarAsTheThrowsCountedHereCarryIt) {
    build(XJMatchMode::online);
    auto shown = [this] {
        const auto score = them_->getScoreModel();
        return std::vector<int>{score->getScore(), score->getInShots(), score->getTotalShots()};
    };
    // Nothing received yet: a message alone claims no shots, and so no points.
    receiveScore(75, 1, 1, false);
    EXPECT_EQ(shown(), (std::vector<int>{0, 0, 0}));

    receiveThrows(1);
    receiveScore(75, 1, 1, false);
    EXPECT_EQ(shown(), (std::vector<int>{75, 1, 1}));
    // Two shots claimed after one throw: one shot, and the points one basket can bring.
    receiveScore(300, 2, 2, false);
    EXPECT_EQ(shown(), (std::vector<int>{XJGameController::kMaxBasketPoints, 1, 1}));

    // A valid throw lost here, in the background, was still made: it counts.
    dispatcher()->dispatchCustom(XJGameController::kBackgroundEvent);
    passFairThrowTime();
    receiveThrow(remoteThrow());
    dispatcher()->dispatchCustom(XJGameController::kForegroundEvent);
    receiveScore(300, 2, 2, false);
    EXPECT_EQ(shown(), (std::vector<int>{300, 2, 2}));

    // A throw's own counters are those from before it: its own throw is not yet among them.
    passFairThrowTime();
    XJPlayerAction ahead = remoteThrow();
    ahead.score = 400;
    ahead.inShots = 3;
    ahead.totalShots = 3;
    receiveThrow(ahead);
    EXPECT_EQ(shown(), (std::vector<int>{400, 2, 2}));
    passFairThrowTime();
    XJPlayerAction fair = remoteThrow();
    fair.score = 450;
    fair.inShots = 3;
    fair.totalShots = 3;
    receiveThrow(fair);
    EXPECT_EQ(shown(), (std::vector<int>{450, 3, 3}));
}

TEST_F(ThrowsMatch, RefusedThrowsAreNotShotsAReportMayClaim) {
    build(XJMatchMode::online);
    receiveThrows(5);
    // Forty throws this side refuses, of every kind, none of them played.
    const Vec2 centre = spawnCentre();
    const std::function<void()> refusals[] = {
        [&] { receiveThrow(remoteThrow(Vec2(10.0f, centre.y))); },
        [&] { receiveThrow(remoteThrow(centre, Vec2(100.0f, 0.0f))); },
        [&] { receiveThrow(remoteThrow(centre, Vec2(std::numeric_limits<float>::quiet_NaN(), 1.0f))); },
        [&] {
            controller_->setState(XJMatchState::paused);
            receiveThrow(remoteThrow());
            controller_->setState(XJMatchState::playing);
        },
    };
    for (int i = 0; i < 40; ++i) refusals[i % std::size(refusals)]();
    replayFrames();
    ASSERT_EQ(them_->getThrowCount(), 5);
    EXPECT_EQ(controller_->getReceivedThrowCount(), 5u) << "nothing is kept of a refused throw";

    // 45 long shots at the top multiplier: taken as the five throws that counted.
    receiveScore(45 * XJGameController::kMaxBasketPoints, 45, 45, true);
    EXPECT_EQ(them_->getScoreModel()->getScore(), 5 * XJGameController::kMaxBasketPoints);
    EXPECT_EQ(them_->getScoreModel()->getTotalShots(), 5);
}

TEST_F(ThrowsMatch, MinimisedOnlyThrowsThatPassTheChecksAreShotsAReportMayClaim) {
    build(XJMatchMode::online);
    receiveThrows(2);
    dispatcher()->dispatchCustom(XJGameController::kBackgroundEvent);
    // 150 distinct throws released far outside the field, as a hostile peer sent them while our
    // window was minimised: each is refused with the peer's line, as in the foreground.
    testing::internal::CaptureStdout();
    for (int i = 0; i < 150; ++i) receiveThrow(remoteThrow(Vec2(-5000.0f, -5000.0f)));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("dropped: released outside the spawn area"), std::string::npos) << out.substr(0, 2000);
    EXPECT_EQ(out.find("not played here: the application is in the background"), std::string::npos);
    EXPECT_EQ(controller_->getReceivedThrowCount(), 2u) << "150 refused throws raise the claim's limit by nothing";

    // Nor does any other throw that fails a check that needs no physics.
    const Vec2 centre = spawnCentre();
    const std::function<void()> refusals[] = {
        [&] { receiveThrow(remoteThrow(centre, Vec2(100.0f, 0.0f))); },
        [&] { receiveThrow(remoteThrow(centre, Vec2(std::numeric_limits<float>::quiet_NaN(), 1.0f))); },
        [&] { receiveThrow(remoteThrow(), "stranger"); },
        [&] {
            controller_->setState(XJMatchState::timeUp);
            receiveThrow(remoteThrow());
            controller_->setState(XJMatchState::playing);
        },
    };
    for (const auto& refusal : refusals) refusal();
    EXPECT_EQ(controller_->getReceivedThrowCount(), 2u);
    receiveScore(3 * XJGameController::kMaxBasketPoints, 3, 3, false);
    EXPECT_EQ(them_->getScoreModel()->getTotalShots(), 2) << "three shots claimed after two throws";

    // A valid throw, made while we were away though not played here, counts; the balls it cannot
    // find here are no reason to refuse it.
    them_->setBallsInFlight(XJPlayer::kBallCount);
    receiveThrow(remoteThrow());
    them_->setBallsInFlight(0);
    EXPECT_EQ(controller_->getReceivedThrowCount(), 3u);
    receiveScore(3 * XJGameController::kMaxBasketPoints, 3, 3, false);
    EXPECT_EQ(them_->getScoreModel()->getTotalShots(), 3);
    dispatcher()->dispatchCustom(XJGameController::kForegroundEvent);
    replayFrames();
    EXPECT_EQ(them_->getThrowCount(), 2) << "nothing of the background is played";
}

TEST_F(ThrowsMatch, NoMoreThrowsAreKeptThanAMatchCanBring) {
    build(XJMatchMode::online);
    const std::size_t limit = XJGameController::maxRemoteThrows(context_->model.field);
    // Six balls, each back in hand 4 s after its throw: six throws every 4 s of the 90 s, and
    // twelve more.
    ASSERT_EQ(context_->model.field.maxTime, 90);
    ASSERT_EQ(context_->model.field.ballLifeTime, 4.0f);
    EXPECT_EQ(limit, 6u * 90u / 4u + 12u);

    // In the background every valid throw that is not a copy counts at a fair hand's pace: the flood
    // stops at the bound, with one line.
    dispatcher()->dispatchCustom(XJGameController::kBackgroundEvent);
    testing::internal::CaptureStdout();
    for (std::size_t i = 0; i < limit + 50; ++i) {
        receiveThrow(remoteThrow());
        passFairThrowTime();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    dispatcher()->dispatchCustom(XJGameController::kForegroundEvent);
    EXPECT_EQ(controller_->getReceivedThrowCount(), limit);
    const std::string line = "as many as a match can bring";
    const auto first = out.find(line);
    ASSERT_NE(first, std::string::npos) << out.substr(out.size() - std::min<std::size_t>(out.size(), 2000));
    EXPECT_EQ(out.find(line, first + 1), std::string::npos) << "one line, not one a throw";

    // Past the bound nothing more is played or counted.
    receiveThrow(remoteThrow());
    replayFrames();
    EXPECT_EQ(them_->getThrowCount(), 0);
    const int shots = static_cast<int>(limit);
    receiveScore(0, 0, shots + 1, false);
    EXPECT_EQ(them_->getScoreModel()->getTotalShots(), shots) << "a shot more is taken as the bound";
}

TEST(RemoteThrowBound, FollowsTheMatchClockAndTheBalls) {
    struct Case {
        const char* name;
        int maxTime;
        float ballLifeTime;
        std::size_t limit;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"60 s, 4 s balls", 60, 4.0f, 6 * 60 / 4 + 12},
        {"90 s, 5 s balls", 90, 5.0f, 6 * 90 / 5 + 12},
        {"balls back at once: a hand's pace", 90, 0.0f, 10 * 90 + 12},
        {"balls of no length: a hand's pace", 90, nan, 10 * 90 + 12},
        {"no time", -1, 4.0f, 12},
        {"endless time", std::numeric_limits<int>::max(), 0.1f,
         static_cast<std::size_t>(std::numeric_limits<int>::max())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XJFieldModel field;
        field.maxTime = c.maxTime;
        field.ballLifeTime = c.ballLifeTime;
        EXPECT_EQ(XJGameController::maxRemoteThrows(field), c.limit);
    }
}

TEST_F(ThrowsMatch, ImplausibleRemoteThrowsAreDropped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::function<void(XJPlayerAction&, Vec2 centre, Vec2 corner)> change;
        std::string sender;
        XJMatchState state;
        bool replayed;
    };
    const Case cases[] = {
        {"valid", [](XJPlayerAction&, Vec2, Vec2) {}, kThem, XJMatchState::playing, true},
        {"NaN release", [&](XJPlayerAction& a, Vec2, Vec2) { a.releaseX = nan; }, kThem, XJMatchState::playing, false},
        {"NaN velocity", [&](XJPlayerAction& a, Vec2, Vec2) { a.velocityY = nan; }, kThem, XJMatchState::playing,
         false},
        {"endless velocity", [&](XJPlayerAction& a, Vec2, Vec2) { a.velocityX = inf; }, kThem, XJMatchState::playing,
         false},
        {"100 m/s", [](XJPlayerAction& a, Vec2, Vec2) { a.velocityX = 100.0f; }, kThem, XJMatchState::playing, false},
        {"just over 30 m/s", [](XJPlayerAction& a, Vec2, Vec2) { a.velocityX = 18.0f, a.velocityY = 24.1f; }, kThem,
         XJMatchState::playing, false},
        {"30 m/s", [](XJPlayerAction& a, Vec2, Vec2) { a.velocityX = 18.0f, a.velocityY = 24.0f; }, kThem,
         XJMatchState::playing, true},
        {"left of the area", [](XJPlayerAction& a, Vec2, Vec2) { a.releaseX = 10.0f; }, kThem, XJMatchState::playing,
         false},
        {"above the area", [](XJPlayerAction& a, Vec2, Vec2) { a.releaseY = 740.0f; }, kThem, XJMatchState::playing,
         false},
        {"on the corner, within tolerance",
         [](XJPlayerAction& a, Vec2, Vec2 corner) { a.releaseX = corner.x - 2.0f, a.releaseY = corner.y + 2.0f; },
         kThem, XJMatchState::playing, true},
        {"beyond the tolerance", [](XJPlayerAction& a, Vec2, Vec2 corner) { a.releaseX = corner.x - 10.0f; }, kThem,
         XJMatchState::playing, false},
        {"from ourselves", [](XJPlayerAction&, Vec2, Vec2) {}, kMe, XJMatchState::playing, false},
        {"from a stranger", [](XJPlayerAction&, Vec2, Vec2) {}, "stranger", XJMatchState::playing, false},
        {"after the time-up screen", [](XJPlayerAction&, Vec2, Vec2) {}, kThem, XJMatchState::timeUp, false},
        {"paused", [](XJPlayerAction&, Vec2, Vec2) {}, kThem, XJMatchState::paused, false},
    };
    build(XJMatchMode::online);
    const auto& area = context_->model.field.spawnAreas.at(0);
    const Vec2 origin = dk::Director::getInstance()->getVisibleOrigin();
    const Vec2 topLeft(std::min(area[0].x, area[1].x) - origin.x, std::max(area[0].y, area[1].y) - origin.y);
    int replayed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller_->setState(c.state);
        XJPlayerAction action = remoteThrow();
        c.change(action, spawnCentre(), topLeft);
        receiveThrow(action, c.sender);
        replayFrames();
        replayed += c.replayed;
        EXPECT_EQ(them_->getThrowCount(), replayed);
        EXPECT_EQ(controller_->getPendingActionCount(), 0u);
        them_->setBallsInFlight(0);
    }
    EXPECT_EQ(me_->getThrowCount(), 0);
}

TEST_F(ThrowsMatch, ThrowsFromBeforePlayStartsWaitForItAndReplayInOrder) {
    build(XJMatchMode::online, XJMatchState::created);
    // Where each replayed ball starts, read as it is thrown.
    std::vector<Vec2> releases;
    controller_->onBallThrown = [&](int n) { releases.push_back(releaseOf(*them_->getBalls().at(n), 113.0f)); };
    const Vec2 first = spawnCentre();
    const Vec2 second = first + Vec2(20, -10);
    const Vec2 third = first + Vec2(-20, 10);
    // One while the scene comes in, one during our countdown: the peer's clock started first.
    receiveThrow(remoteThrow(first));
    controller_->onSceneTransitionFinished();
    ASSERT_EQ(controller_->getState(), XJMatchState::intro);
    receiveThrow(remoteThrow(second));
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(them_->getThrowCount(), 0) << "nothing flies before our play starts";
    EXPECT_EQ(controller_->getPendingActionCount(), 2u);
    EXPECT_EQ(controller_->getHeldActionCount(), 2u);

    for (int i = 0; i < 600 && controller_->getState() != XJMatchState::playing; ++i) frame();
    ASSERT_EQ(controller_->getState(), XJMatchState::playing) << "the countdown ended";
    EXPECT_EQ(controller_->getHeldActionCount(), 0u);
    // One arriving now queues behind the two that waited.
    receiveThrow(remoteThrow(third));
    replayFrames();
    ASSERT_EQ(them_->getThrowCount(), 3);
    EXPECT_EQ(controller_->getPendingActionCount(), 0u);
    ASSERT_EQ(releases.size(), 3u);
    const Vec2 expected[] = {first, second, third};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(releases[i].x, expected[i].x, 0.05f) << i;
        EXPECT_NEAR(releases[i].y, expected[i].y, 0.05f) << i;
    }
}

// A peer whose play started long before this side built its match: six throws at once, and six more
// when its balls are back in hand. They wait in the wrapper and reach the match together, yet each
// counts by when it came, as a fair hand made them; the peer's honest final is taken whole.
TEST_F(ThrowsMatch, ThrowsHeldUntilTheMatchIsBuiltCountByWhenTheyCameAndReplayWhenPlayStarts) {
    const double busy = XJThrowPace(4.0f, XJGameController::kMaxHandThrowsPerSecond, 0.0).ballBusy();
    int held = 0;
    build(XJMatchMode::online, XJMatchState::created, [&] {
        const auto& field = context_->model.field;
        const auto& area = field.spawnAreas.at(field.spawnIndex);
        const Vec2 release = (area.at(0) + area.at(1)) * 0.5f - dk::Director::getInstance()->getVisibleOrigin();
        ASSERT_EQ(field.ballLifeTime, 4.0f);
        for (int i = 0; i < 2 * XJPlayer::kBallCount; ++i) {
            if (i == XJPlayer::kBallCount) pass(busy + 0.05);
            XJMessagePlayerAction message;
            message.action.releaseX = release.x + 1e-3f * static_cast<float>(i);
            message.action.releaseY = release.y;
            message.action.velocityX = 3.0f;
            message.action.velocityY = 6.0f;
            message.action.totalShots = i;
            wrapper_->deliver(message.toJson(), kThem);
        }
        held = static_cast<int>(wrapper_->getPendingCount());
    });
    ASSERT_EQ(held, 2 * XJPlayer::kBallCount);
    dk::test::LogLines log;
    frame();  // handed over
    EXPECT_EQ(controller_->getReceivedThrowCount(), 2u * XJPlayer::kBallCount);
    EXPECT_EQ(log.count("sooner than a hand"), 0u);
    // Six balls: six wait for play, the others count without a replay, said once.
    EXPECT_EQ(controller_->getHeldActionCount(), std::size_t{XJPlayer::kBallCount});
    EXPECT_GE(log.count("counted, not played here: its six balls are still in flight here"), 1u);

    controller_->onSceneTransitionFinished();
    for (int i = 0; i < 600 && controller_->getState() != XJMatchState::playing; ++i) frame();
    ASSERT_EQ(controller_->getState(), XJMatchState::playing);
    replayFrames();
    EXPECT_EQ(them_->getThrowCount(), XJPlayer::kBallCount);

    receiveScore(200, 4, 2 * XJPlayer::kBallCount, true);
    EXPECT_EQ(them_->getScoreModel()->getScore(), 200);
    EXPECT_EQ(them_->getScoreModel()->getInShots(), 4);
    EXPECT_EQ(them_->getScoreModel()->getTotalShots(), 2 * XJPlayer::kBallCount);
    EXPECT_EQ(log.count("taken as"), 0u);
}

TEST_F(ThrowsMatch, AfterTimeUpThrowsCountForAWhileAndArePlayedOnlyWhileTheTimeUpScreenShows) {
    build(XJMatchMode::online);
    // When each replayed ball starts, in seconds after time-up.
    double now = 0.0;
    std::vector<double> replays;
    controller_->onBallThrown = [&](int) { replays.push_back(now); };
    // The scene's entrance has started the countdown; once play starts, the clock is let run out.
    for (int i = 0; i < 600 && !controller_->isClockStarted(); ++i) frame();
    ASSERT_TRUE(controller_->isClockStarted());
    controller_->getGame()->getNodeTimer()->setTime(1);
    for (int i = 0; i < 10 && controller_->getState() != XJMatchState::timeUp; ++i) frame();
    ASSERT_EQ(controller_->getState(), XJMatchState::timeUp);
    auto step = [&] {
        frame();
        now += 1.0 / 60.0;
    };

    // No ball is in flight. The peer's clock, a moment behind ours, let it throw once more just
    // before its own time-up: that throw is played and counts.
    receiveThrow(remoteThrow());
    step();
    step();
    ASSERT_EQ(them_->getThrowCount(), 1);
    EXPECT_EQ(controller_->getReceivedThrowCount(), 1u);

    // A peer that goes on throwing, one a second, with its balls in flight, keeps the match no
    // longer: throws are played while the time-up screen (4.5 s online) shows, none after; they
    // count for the late window of the match's clock, none after.
    testing::internal::CaptureStdout();
    for (int second = 1; second <= 14; ++second) {
        while (now < second + 0.25) step();
        receiveThrow(remoteThrow());
    }
    for (int i = 0; i < 120; ++i) step();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(controller_->getState(), XJMatchState::timeUp);
    ASSERT_EQ(replays.size(), 5u) << "at 0, 1.25, 2.25, 3.25 and 4.25 s";
    EXPECT_LT(replays.back(), 4.5);
    ASSERT_EQ(XJGameController::kLateThrowWindow, 8.0);
    EXPECT_EQ(controller_->getReceivedThrowCount(), 8u) << "at 0 and 1.25 to 7.25 s";
    EXPECT_NE(out.find("counted, not played here: the time-up screen is over"), std::string::npos)
        << out.substr(0, 2000);
    EXPECT_NE(out.find("dropped: it came too long after time-up"), std::string::npos) << out.substr(0, 2000);
    EXPECT_EQ(controller_->getGame()->getBallsInFlight(), 0) << "every ball's life has ended";
    EXPECT_EQ(controller_->getPendingActionCount(), 0u);
}

// What a fair peer sends: each throw with its counters from before it, every third a basket of 50.
struct FairPeer {
    int score = 0;
    int inShots = 0;
    int totalShots = 0;
    void threw(int n) {
        ++totalShots;
        if (n % 3 == 0) {
            ++inShots;
            score += 50;
        }
    }
};

TEST_F(ThrowsMatch, AFairPeersEveryThrowAndReportIsTakenOnASlowGame) {
    std::vector<double> everyTwoSeconds;
    for (double t = 0.0; t < 60.0; t += 2.0) everyTwoSeconds.push_back(t);
    // Six at once, six more each time they are back in the peer's hand, a frame after their life.
    std::vector<double> fastest;
    for (double t = 0.0; t < 60.0; t += 4.05) fastest.insert(fastest.end(), XJPlayer::kBallCount, t);
    struct Case {
        const char* name;
        double frame;  // seconds each of this side's frames takes: one update of the match
        const std::vector<double>& throws;  // seconds into play
    };
    const Case cases[] = {
        {"a throw every 2 s, 17 frames a second", 0.06, everyTwoSeconds},
        {"a throw every 2 s, 7 frames a second", 0.15, everyTwoSeconds},
        {"the fastest fair pace, 17 frames a second", 0.06, fastest},
        {"the fastest fair pace, 7 frames a second", 0.15, fastest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(rebuildOnline(c.frame));
        dk::test::LogLines log;
        FairPeer peer;
        const double start = seconds();
        std::size_t next = 0;
        while (next < c.throws.size()) {
            // What has reached us by this frame is handled before its update.
            while (next < c.throws.size() && c.throws[next] <= seconds() - start) {
                XJPlayerAction action = remoteThrow();
                action.score = peer.score;
                action.inShots = peer.inShots;
                action.totalShots = peer.totalShots;
                receiveThrow(action);
                peer.threw(static_cast<int>(next++));
            }
            frame();
        }
        receiveScore(peer.score, peer.inShots, peer.totalShots, true);
        EXPECT_EQ(controller_->getReceivedThrowCount(), c.throws.size());
        EXPECT_EQ(them_->getScoreModel()->getScore(), peer.score);
        EXPECT_EQ(them_->getScoreModel()->getInShots(), peer.inShots);
        EXPECT_EQ(them_->getScoreModel()->getTotalShots(), peer.totalShots);
        EXPECT_EQ(log.count("dropped"), 0u);
        EXPECT_EQ(log.count("ignored"), 0u);
        EXPECT_EQ(log.count("taken as"), 0u);
        // A ball here lives its steps in this side's slow frames: what its balls cannot play waits
        // for nothing, and counts all the same.
        EXPECT_GT(them_->getThrowCount(), 0);
        EXPECT_GT(log.count("counted, not played here: its six balls are still in flight here"), 0u);
    }
}

// A peer's final report is its result: its balls that this slow game is still playing when the report
// comes, or has not yet thrown, land here without adding to it, whether the report was honest or cut
// to the throws counted here. The counters never show more baskets than shots on the way.
TEST_F(ThrowsMatch, ThePeersResultIsItsFinalReportThoughItsLastBallsLandHereAfterIt) {
    // The peer's own balls drop through the ring this long after it throws them, at full speed.
    constexpr double kPeerFlight = 1.0;
    constexpr int kPeerBasketPoints = 150;
    struct Case {
        const char* name;
        double frame;  // seconds each of this side's frames takes: one update of the match
        int throws;  // the peer's basket throws, 0.7 s apart
        double finalAfter;  // seconds from the last throw to the final report's arrival
        int claimedMore;  // shots, all baskets at the top, that the final claims beyond its throws
    };
    const Case cases[] = {
        // Six of its balls play here at a time: its last six throws count without a replay.
        {"honest, frames held 100 ms", 0.1, 12, kPeerFlight + 0.05, 0},
        {"honest, one update a 60 ms frame", 0.06, 6, kPeerFlight + 0.05, 0},
        {"cut, right behind its last throw, frames held 100 ms", 0.1, 6, 0.0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(rebuildOnline(c.frame));
        // The balls' spin is drawn: the same draws each run.
        std::srand(1);
        dk::test::LogLines log;
        int scoredAfterFinal = 0;
        bool finalTaken = false;
        controller_->onBallScored = [&](int, bool) { scoredAfterFinal += finalTaken ? 1 : 0; };
        const auto score = them_->getScoreModel();
        auto shown = [&] { return std::vector<int>{score->getScore(), score->getInShots(), score->getTotalShots()}; };
        const double start = seconds();
        const double last = 0.7 * (c.throws - 1);
        std::string moreBaskets;  // when the counters first showed more baskets than shots
        int sent = 0;
        for (int guard = 0; guard < 10000 && !finalTaken; ++guard) {
            const double now = seconds() - start;
            while (sent < c.throws && 0.7 * sent <= now) {
                // Its counters are those from before the throw, with the baskets it has seen land.
                int landed = 0;
                for (int k = 0; k < sent; ++k) landed += 0.7 * k + kPeerFlight <= 0.7 * sent ? 1 : 0;
                XJPlayerAction action = basketThrow();
                action.score = landed * kPeerBasketPoints;
                action.inShots = landed;
                action.totalShots = sent++;
                receiveThrow(action);
            }
            if (sent == c.throws && now >= last + c.finalAfter) {
                const int shots = c.throws + c.claimedMore;
                const int points = c.throws * kPeerBasketPoints + c.claimedMore * XJGameController::kMaxBasketPoints;
                receiveScore(points, shots, shots, true);
                finalTaken = true;
                break;
            }
            frame();
            if (score->getInShots() > score->getTotalShots() && moreBaskets.empty())
                moreBaskets = "at " + std::to_string(now) + " s: " + std::to_string(score->getInShots()) + " of " +
                    std::to_string(score->getTotalShots());
        }
        ASSERT_TRUE(finalTaken);
        // What the final report is taken as: the throws counted here carry every shot it claims, or
        // it is cut to them.
        const int counted = static_cast<int>(controller_->getReceivedThrowCount());
        ASSERT_EQ(counted, c.throws);
        const std::vector<int> result = c.claimedMore == 0
            ? std::vector<int>{c.throws * kPeerBasketPoints, c.throws, c.throws}
            : std::vector<int>{counted * XJGameController::kMaxBasketPoints, counted, counted};
        EXPECT_EQ(shown(), result);
        EXPECT_EQ(log.count("taken as"), c.claimedMore == 0 ? 0u : 1u);

        // The balls still waiting or in flight here play out.
        for (int guard = 0;
             guard < 20000 && (them_->getBallsInFlight() > 0 || controller_->getPendingActionCount() > 0); ++guard) {
            frame();
            if (score->getInShots() > score->getTotalShots() && moreBaskets.empty())
                moreBaskets = "after the final: " + std::to_string(score->getInShots()) + " of " +
                    std::to_string(score->getTotalShots());
        }
        ASSERT_EQ(them_->getBallsInFlight(), 0);
        EXPECT_EQ(moreBaskets, "") << "more baskets than shots";
        EXPECT_GT(scoredAfterFinal, 0) << "none of its balls landed here after its report";
        EXPECT_EQ(shown(), result);
        std::cout << c.name << ": final report taken as " << result[0] << " (" << result[1] << " of " << result[2]
                  << "); " << scoredAfterFinal << " of its balls dropped through the ring here after it; shown "
                  << score->getScore() << " (" << score->getInShots() << " of " << score->getTotalShots() << ")\n";
    }
}

TEST_F(ThrowsMatch, WhileMinimisedASpammingPeerCountsNoMoreThanAFairHandThrowsInThatTime) {
    constexpr double kAway = 10.0;  // the window is minimised from here
    constexpr double kBack = 11.2;  // and restored here, 1.2 s later
    struct Case {
        const char* name;
        double spamFrom;  // seconds into play
    };
    const Case cases[] = {{"spamming all along", 0.0}, {"spamming from the moment of the minimise", kAway}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        detach();
        build(XJMatchMode::online);
        frameSeconds_ = 0.01;
        const XJThrowPace fairHand(context_->model.field.ballLifeTime, XJGameController::kMaxHandThrowsPerSecond,
                                   XJGameController::kThrowPaceTolerance);
        std::size_t sent = 0;
        std::size_t countedBefore = 0;
        std::size_t countedAway = 0;
        // A valid distinct throw every 10 ms; frames only while the window shows.
        for (int tick = 0; tick < 1500; ++tick) {
            const double t = tick * 0.01;
            if (tick == static_cast<int>(kAway * 100)) {
                countedBefore = controller_->getReceivedThrowCount();
                dispatcher()->dispatchCustom(XJGameController::kBackgroundEvent);
            } else if (tick == static_cast<int>(kBack * 100)) {
                countedAway = controller_->getReceivedThrowCount() - countedBefore;
                dispatcher()->dispatchCustom(XJGameController::kForegroundEvent);
            }
            if (t >= c.spamFrom) {
                receiveThrow(remoteThrow());
                ++sent;
            }
            const bool away = tick >= static_cast<int>(kAway * 100) && tick < static_cast<int>(kBack * 100);
            if (away) {
                pass(0.01);
            } else {
                frame();
            }
        }
        const std::size_t counted = controller_->getReceivedThrowCount();
        EXPECT_LE(countedAway, fairHand.fairThrowsWithin(kBack - kAway + fairHand.tolerance()));
        EXPECT_LE(counted, fairHand.fairThrowsWithin(15.0 - c.spamFrom + fairHand.tolerance()));
        // The claim of every throw sent, each a basket at the top multiplier, is held to those counted.
        const int claimed = static_cast<int>(sent);
        receiveScore(claimed * XJGameController::kMaxBasketPoints, claimed, claimed, true);
        EXPECT_EQ(them_->getScoreModel()->getTotalShots(), static_cast<int>(counted));
        EXPECT_LE(them_->getScoreModel()->getScore(), static_cast<int>(counted) * XJGameController::kMaxBasketPoints);
        std::cout << c.name << ": " << sent << " throws sent, " << counted << " counted, " << countedAway
                  << " of them while minimised; a claim of " << claimed * XJGameController::kMaxBasketPoints
                  << " taken as " << them_->getScoreModel()->getScore() << "\n";
    }
}

TEST_F(ThrowsMatch, MinimisedThroughTheTimeUpScreenAPeerCountsNoMoreThanAFairHandThrowsInTheLateWindow) {
    build(XJMatchMode::online);
    for (int i = 0; i < 600 && !controller_->isClockStarted(); ++i) frame();
    ASSERT_TRUE(controller_->isClockStarted());
    controller_->getGame()->getNodeTimer()->setTime(1);
    for (int i = 0; i < 10 && controller_->getState() != XJMatchState::timeUp; ++i) frame();
    ASSERT_EQ(controller_->getState(), XJMatchState::timeUp);
    const XJThrowPace fairHand(context_->model.field.ballLifeTime, XJGameController::kMaxHandThrowsPerSecond,
                               XJGameController::kThrowPaceTolerance);

    // A peer that threw nothing all match spams valid throws while the window stays minimised
    // through the time-up screen and 30 s more.
    dispatcher()->dispatchCustom(XJGameController::kBackgroundEvent);
    std::size_t sent = 0;
    for (int tick = 0; tick < 3000; ++tick, ++sent) {
        receiveThrow(remoteThrow());
        pass(0.01);
    }
    dispatcher()->dispatchCustom(XJGameController::kForegroundEvent);
    for (int i = 0; i < 120; ++i) frame();
    const std::size_t counted = controller_->getReceivedThrowCount();
    EXPECT_GT(counted, 0u);
    EXPECT_LE(counted, fairHand.fairThrowsWithin(XJGameController::kLateThrowWindow + fairHand.tolerance()));
    EXPECT_EQ(them_->getThrowCount(), 0) << "nothing of the background is played";
    const int claimed = static_cast<int>(sent);
    receiveScore(claimed * XJGameController::kMaxBasketPoints, claimed, claimed, true);
    EXPECT_EQ(them_->getScoreModel()->getTotalShots(), static_cast<int>(counted));
    EXPECT_LE(them_->getScoreModel()->getScore(), static_cast<int>(counted) * XJGameController::kMaxBasketPoints);
    std::cout << sent << " throws sent after time-up, " << counted << " counted; a claim of "
              << claimed * XJGameController::kMaxBasketPoints << " taken as " << them_->getScoreModel()->getScore()
              << "\n";
}

TEST_F(ThrowsMatch, AFairLastThrowAfterTheTimeUpScreenCountsAndSoDoesTheFinalReport) {
    build(XJMatchMode::online);
    receiveThrows(3);
    receiveScore(100, 2, 3, false);
    for (int i = 0; i < 600 && !controller_->isClockStarted(); ++i) frame();
    ASSERT_TRUE(controller_->isClockStarted());
    controller_->getGame()->getNodeTimer()->setTime(1);
    for (int i = 0; i < 10 && controller_->getState() != XJMatchState::timeUp; ++i) frame();
    ASSERT_EQ(controller_->getState(), XJMatchState::timeUp);
    const double timeUp = seconds();

    // The peer's clock ran 5.5 s behind ours: its last throw, released just before its own time-up,
    // comes once our time-up screen (4.5 s) is over. It is not played here, yet it counts, and so
    // does the honest final report that claims it.
    while (seconds() - timeUp < 5.5) frame();
    dk::test::LogLines log;
    XJPlayerAction last = remoteThrow();
    last.score = 100;
    last.inShots = 2;
    last.totalShots = 3;
    receiveThrow(last);
    replayFrames();
    EXPECT_EQ(them_->getThrowCount(), 3);
    EXPECT_EQ(controller_->getReceivedThrowCount(), 4u);
    EXPECT_EQ(log.count("counted, not played here: the time-up screen is over"), 1u);
    receiveScore(175, 3, 4, true);
    EXPECT_EQ(them_->getScoreModel()->getScore(), 175);
    EXPECT_EQ(them_->getScoreModel()->getInShots(), 3);
    EXPECT_EQ(them_->getScoreModel()->getTotalShots(), 4);
    EXPECT_EQ(finalScores_, 1);
}

TEST_F(ThrowsMatch, NoMoreThanSixRemoteBallsAreInFlightOrWaiting) {
    build(XJMatchMode::online);
    them_->setBallsInFlight(4);
    for (int i = 0; i < 4; ++i) receiveThrow(remoteThrow());
    EXPECT_EQ(controller_->getPendingActionCount(), 2u);
    replayFrames();
    EXPECT_EQ(them_->getThrowCount(), 2);
    EXPECT_EQ(them_->getBallsInFlight(), 6);
    receiveThrow(remoteThrow());
    replayFrames();
    EXPECT_EQ(them_->getThrowCount(), 2);
}

TEST_F(ThrowsMatch, ThrowsArrivingInTheBackgroundAreLostButScoresAreTaken) {
    build(XJMatchMode::online);
    dispatcher()->dispatchCustom(XJGameController::kBackgroundEvent);
    receiveThrow(remoteThrow());
    receiveScore(150, 1, 1, false);
    replayFrames();
    EXPECT_EQ(them_->getThrowCount(), 0);
    EXPECT_EQ(them_->getScoreModel()->getScore(), 150);
    dispatcher()->dispatchCustom(XJGameController::kForegroundEvent);
    receiveThrow(remoteThrow());
    replayFrames();
    EXPECT_EQ(them_->getThrowCount(), 1);
}

TEST_F(ThrowsMatch, TheWrapperIsStartedForTheMatchAndStoppedWithIt) {
    // A throw that arrives while the match is built waits in the wrapper, then replays.
    build(XJMatchMode::online, XJMatchState::playing, [this] {
        const auto& area = context_->model.field.spawnAreas.at(0);
        const Vec2 release = (area.at(0) + area.at(1)) * 0.5f - dk::Director::getInstance()->getVisibleOrigin();
        XJMessagePlayerAction message;
        message.action.releaseX = release.x;
        message.action.releaseY = release.y;
        message.action.velocityY = 5.0f;
        wrapper_->deliver(message.toJson(), kThem);
        EXPECT_EQ(wrapper_->getPendingCount(), 1u);
    });
    EXPECT_TRUE(wrapper_->isStarted());
    EXPECT_EQ(wrapper_->getDelegate(), controller_.get());
    EXPECT_EQ(wrapper_->getPendingCount(), 0u);
    frame();  // delivered
    EXPECT_EQ(controller_->getPendingActionCount(), 1u);
    replayFrames();  // replayed
    EXPECT_EQ(them_->getThrowCount(), 1);
    detach();
    controller_.reset();
    EXPECT_FALSE(wrapper_->isStarted());
    EXPECT_EQ(wrapper_->getDelegate(), nullptr);
}

}  // namespace
