#pragma once
// Runs one match: builds the field scene, its layers, the players and computer opponents, the world
// elements, the physics world and the net from the match context, then drives the match with one
// fixed physics step per frame, counts the clock down, offers bonus time, pauses and ends.
// Main thread only; the controller is the physics world's contact listener.
#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Vec2.h"
#include "game/match/control/XJRemoteScore.h"
#include "game/match/control/XJThrowPace.h"
#include "game/match/model/XJMatchModel.h"
#include "game/match/model/XJPlayerAction.h"
#include "game/match/model/XJPlayerActionData.h"
#include "game/match/model/XJPlayerScoreState.h"
#include "game/match/online/XJMultiplayerMatchDelegate.h"

class XJBall;
class XJBallContainer;
class XJGame;
class XJGameContext;
enum class XJMatchState : int;
class XJGameControllerIA;
class XJMatchHUD;
class XJMatchRanking;
class XJMatchScene;
class XJMatchTutorial;
class XJMatchViews;
class XJHoopInMotionController;
class XJMovBasketStruct;
class XJMultiplayerMatch;
class XJNet;
class XJObstacle;
class XJPlayer;
class XJSoundManager;
class XJTeleportController;
class XJTrail;
class XJWorldEdge;
class XJWorldSensor;
class XJWorldStaticBody;
class TargetActor;
namespace dk {
class Event;
class EventListenerCustom;
class Node;
class Scene;
class Touch;
}  // namespace dk

class XJGameController : public b2ContactListener, public XJMultiplayerMatchDelegate {
public:
    // Game events queued by contacts during the step and applied right after it.
    enum GameEventKind : std::int32_t { eventClockBonus = 0, eventCleanShot = 1, eventRanking = 2, eventShake = 3 };
    struct GameEvent {
        std::int32_t kind = 0;
        XJBall* ball = nullptr;  // only for eventRanking
    };

    static constexpr const char* kClockKey = "clockTick";
    static constexpr float kClockInterval = 0.01f;
    static constexpr const char* kCleanShotEvent = "GAMEPLAY_CLEAN_SHOT";
    static constexpr const char* kShakeEvent = "GAMEPLAY_SHAKE_SCREEN";
    static constexpr const char* kBackgroundEvent = "APP_ENTER_BACKGROUND";
    static constexpr const char* kForegroundEvent = "APP_ENTER_FOREGROUND";
    // Sent as they happen, with the controller as user data, for whoever watches the match from
    // outside (the executable's check log): a change of state, and the match ending with a result.
    static constexpr const char* kStateEvent = "MATCH_STATE_CHANGED";
    static constexpr const char* kFinishedEvent = "MATCH_FINISHED";

    XJGameController();
    ~XJGameController() override;
    XJGameController(const XJGameController&) = delete;
    XJGameController& operator=(const XJGameController&) = delete;

    // Builds the match from the context; called once, right after construction.
    void init(std::shared_ptr<XJGameContext> context);
    // The frame: one physics step of the context's time step, whatever dt is; before it, every
    // thrown ball's life counts the step (XJBall::stepLife), so a ball lives as many steps as it
    // flies at any frame rate.
    void update(float dt);

    // A new state sends kStateEvent.
    void setState(XJMatchState state);
    XJMatchState getState() const;
    XJMatchMode getMode() const;

    // Clock, start of play, time-up, end and application events.
    void onSceneTransitionFinished();
    void startPlaying();
    void clockTimerStart();
    void clockTimerStop();
    void clockTick();
    void clockTimerEnd();
    void tryShowBonusTime();
    bool isBonusTimeAllowed() const;
    void addBonusTime(int seconds);
    void finishGame();
    void stopGame();
    // Whether the match ended with a result; stopGame reports it to onGameEnded.
    bool isFinished() const { return finished_; }
    // Becoming finished sends kFinishedEvent.
    void setFinished(bool finished);
    void pauseGame();
    void resumeGame();
    void initAppEventListeners();
    void removeAppEventListeners();
    // The pause menu: pauses where the mode allows it, Continue resumes, Exit stops the match.
    void showPauseMenu();
    // The back key: closes the open dialog (result -1), else opens the pause menu.
    void handleBack();
    void startTutorial();
    // Every player's scoreboard shows that player's current score.
    void updateHudScores();

    // Called with the name of each frame stage as the frame reaches it; tests read the order.
    void setFrameTrace(std::function<void(const char* stage)> trace) { frameTrace_ = std::move(trace); }

    void clearWorld();
    void processGameEvents();
    void queueGameEvent(std::int32_t kind, XJBall* ball = nullptr) { gameEvents_.push_back({kind, ball}); }
    void onShotCounted() {}

    // Contact rules (XJGameControllerContacts.cpp). They run inside b2World::Step, so they change
    // only velocities, flags and lists and queue the rest for after the step.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}
    // The sound manager the contact rules play through; the shared one unless a test gives another.
    void setSoundManager(XJSoundManager* sounds) { contactSounds_ = sounds; }
    // Obstacles the contacts of the current step marked; emptied once the frame has processed them.
    const std::vector<XJObstacle*>& getRemovalList() const { return removalList_; }

    // Aiming, throwing and online messages (XJGameControllerThrows.cpp). Remote throws are
    // replayed by one-shot timers of this controller keyed kReplayKey + a process-wide counter.
    static constexpr const char* kReplayKey = "commitNextPendingAction";
    // Limits on a peer's throws: launch speed, and remote actions waiting for their replay.
    static constexpr float kMaxRemoteSpeed = 30.0f;
    static constexpr std::size_t kMaxPendingActions = 6;
    // How far outside the spawn area, in points, a peer's release point may lie.
    static constexpr float kSpawnTolerance = 4.0f;
    // The most points one basket can bring (long shot at the top multiplier).
    static constexpr int kMaxBasketPoints = 75 * 3;
    // The fastest a hand can throw: each throw is a drag and a release of the finger.
    static constexpr double kMaxHandThrowsPerSecond = 10.0;
    // How much closer together than a fair hand makes them a peer's throws may reach us, in seconds of
    // the match: the way's delays and this side's frames.
    static constexpr double kThrowPaceTolerance = 1.0;
    // How long after time-up a peer's throws still count, in seconds of the match: the throws a fair
    // peer released before its own time-up, on a clock a little behind ours.
    static constexpr double kLateThrowWindow = 8.0;
    // The most throws a peer can make in one match on `field`; more are not kept.
    static std::size_t maxRemoteThrows(const XJFieldModel& field);
    static std::uint32_t getReplayCounter();
    void onMessage(XJMultiplayerMatch* match, const std::shared_ptr<rapidjson::Document>& document,
                   const std::string& senderId) override;
    void onTouchBegan(dk::Touch* touch, dk::Event* event);
    void onTouchMoved(dk::Touch* touch, dk::Event* event);
    void onTouchEnded(dk::Touch* touch, dk::Event* event);
    void onTouchCancelled(dk::Touch* touch, dk::Event* event);
    void sendPlayerAction(const std::shared_ptr<XJMultiplayerMatch>& match, const XJPlayerAction& action);
    std::vector<XJPlayerScoreState> collectPlayerScores() const;
    void processMessage(const std::shared_ptr<rapidjson::Document>& document, const std::string& senderId);
    // The same for a document that reached this side at `arrival`, in seconds of matchSeconds: a
    // peer's throw is paced by when it came, not by when it is handled.
    void processMessage(const std::shared_ptr<rapidjson::Document>& document, const std::string& senderId,
                        double arrival);
    void syncPlayerScore(const std::shared_ptr<XJPlayer>& player, const XJPlayerAction& action);
    // The shot and the basket of a replayed throw of an online peer, the `throwIndex`-th of its throws
    // that counted here: they add to its counters only while its last report does not count that
    // throw (XJRemoteScore).
    void addRemoteShot(XJPlayer& player, int throwIndex);
    void addRemoteBasket(XJPlayer& player, int throwIndex, int points);
    void commitNextPendingActionDelayed();
    void commitNextPendingAction();
    XJBallContainer* getBallContainer() const { return ballContainer_.get(); }
    TargetActor* getAimMarker() const { return aimMarker_; }
    XJTrail* getTrail() const { return trail_.get(); }
    const std::vector<XJPlayerScoreState>& getLastSentScores() const { return lastSentScores_; }
    std::size_t getPendingActionCount() const { return pendingActions_.size(); }
    // Remote throws that arrived before play started and wait for it.
    std::size_t getHeldActionCount() const { return heldActions_; }
    // The remote throws of this match that count, each kept by its values, whether or not they could
    // be played here.
    std::size_t getReceivedThrowCount() const { return receivedThrows_.size(); }

    std::function<void(bool finished)> onGameEnded;
    std::function<void(int ballNumber)> onBallThrown;
    std::function<void(int ballNumber, bool clean)> onBallScored;
    std::function<void(int ballNumber)> onBallMissed;
    std::function<void()> onReplayRequest;
    std::function<void()> onBallFinished;
    std::function<void()> onRemoteFinalScore;

    // The hoop's static body "SBBasketHoop" in points (scene coordinates). Before a world exists
    // (or without the hoop) the value set directly is answered.
    dk::Vec2 getBasketPosition() const;
    // A challenge or tutorial on a field whose key contains "level".
    bool isLevelMode() const { return levelMode; }

    dk::Vec2 basketPosition;
    bool levelMode = false;

    std::shared_ptr<XJGame> getGame() const { return game_; }
    void setGame(std::shared_ptr<XJGame> game) { game_ = std::move(game); }
    // Where the net hangs, in points: the hoop body's x - 0.33 m and its y, times ptm.
    const dk::Vec2& getNetAnchor() const { return netAnchor_; }
    void setNetAnchor(const dk::Vec2& anchor) { netAnchor_ = anchor; }
    XJNet* getNet() const { return net_.get(); }
    void setNet(dk::RefPtr<XJNet> net);
    dk::Node* getForegroundLayer() const { return foregroundLayer_; }
    // The layer over the play (z 10), where the tutorial's hands move and the fields draw their flares
    // and flashes.
    dk::Node* getOverlayLayer() const { return overlayLayer_; }
    // The topmost layer (z 11), over the overlay: the match's dialogs (pause menu, bonus-time offer,
    // the tutorial's panels, error alerts) open there, so they cover everything of the match. A
    // controller given only a display (setHUD) opens them on the display.
    dk::Node* getDialogLayer() const;
    void setForegroundLayer(dk::Node* layer) { foregroundLayer_ = layer; }
    b2World* getWorld() const { return world_.get(); }
    float getGroundLine() const { return groundLine_; }
    std::shared_ptr<XJPlayer> getLocalPlayer() const { return localPlayer_; }
    bool areThrowsBlocked() const { return throwsBlocked_; }
    void setThrowsBlocked(bool blocked) { throwsBlocked_ = blocked; }
    void markForRemoval(XJObstacle* obstacle) { removalList_.push_back(obstacle); }
    int getBonusCount() const { return bonusCount_; }
    bool isClockStarted() const { return clockStarted_; }
    // The field scene the match plays on; null before init.
    dk::Scene* getScene() const { return scene_.get(); }
    XJMatchScene* getFieldScene() const { return fieldScene_; }
    XJMatchHUD* getHUD() const { return hud_; }
    // The display the clock, the offers and the menus go to; init builds it, tests set one.
    void setHUD(XJMatchHUD* hud) { hud_ = hud; }
    std::shared_ptr<XJHoopInMotionController> getHoopController() const { return hoopController_; }
    std::shared_ptr<XJMatchTutorial> getTutorial() const { return tutorial_; }
    XJMatchRanking* getLiveRanking() const { return liveRanking_; }
    XJMovBasketStruct* getBasketStructure() const { return basketStructure_; }
    std::vector<std::shared_ptr<XJGameControllerIA>> getOpponents() const { return opponents_; }

    // The match's monotonic clock (XJMonotonicClock), in microseconds: the time spent in the
    // background, a peer's pace and when its documents came; tests replace it.
    static void setMonotonicClock(std::function<std::int64_t()> clock);

private:
    // Sends a match event with this controller as its user data.
    void tell(const char* event);
    void handleSensorContact(XJBall* ball, XJWorldSensor* sensor);
    void handleEdgeContact(XJBall* ball, XJWorldEdge* edge, float speed);
    void handleStaticBodyContact(XJBall* ball, XJWorldStaticBody* staticBody, float speed);
    void handleNetContact(XJBall* ball);
    void handleObstacleContact(XJBall* ball, XJObstacle* obstacle, float speed);
    static float getContactSpeed(b2Contact* contact);
    XJSoundManager* contactSounds() const;
    // Checks of what a peer sends (XJGameControllerThrows.cpp); each logs why it refuses. Whether a
    // throw counts needs no physics: it is released where and when a fair peer could have made it.
    bool acceptRemoteAction(const std::shared_ptr<XJPlayer>& player, const XJPlayerAction& action,
                            double arrival) const;
    // Why a throw that counts cannot be played here now (in the background, after the time-up screen,
    // its balls here still in flight, the replay queue full); null when it can.
    const char* replayRefusal(const std::shared_ptr<XJPlayer>& player) const;
    // Takes a peer's report of its own counters: one that cannot be true is ignored (false); one that
    // claims more shots than its `throwsCounted` throws that counted here is taken up to them. A
    // `final` report is the peer's last: its counters are the peer's results, whatever lands after it.
    bool takeScoreReport(const std::shared_ptr<XJPlayer>& player, const XJPlayerAction& action, int throwsCounted,
                         bool final);
    // Shows `counters` as the player's.
    void showRemoteScore(const std::shared_ptr<XJPlayer>& player, const XJRemoteScore::Counters& counters);
    // Seconds of the match on the monotonic clock, at the director's clock scale: neither this side's
    // frame rate nor its window state stretches them.
    static double matchSeconds();
    // The same at `micros` of the monotonic clock.
    static double matchSecondsAt(std::int64_t micros);
    // Play has started: the throws held since before it get their replays, in arrival order.
    void replayHeldActions();

    void createScene();
    void createPlayers();
    void createLayers();
    void createWorldElements();
    void createPhysicsWorld();
    void ensureSpawnArea();
    // The hoop's physics body; throws XJMissingWorldElement when the field or the world has none.
    b2Body& requireHoopBody() const;
    void createNet();
    void addObstacleNodes();
    void addFieldParticles();
    void createHud();
    void createLiveRanking();
    void createBasketStructure();
    void trace(const char* stage) const {
        if (frameTrace_) frameTrace_(stage);
    }
    void stepBallLives();
    void updateBallShadows();
    static std::int64_t monotonicMicros();
    void onEnterForeground();
    void cancelCountdown();
    void forgetOpenDialogs();
    void setMatchActionsPaused(bool paused);

    // The views the match is drawn with; throws when none are installed.
    static XJMatchViews& views();

    // Fields in the order the match keeps them.
    dk::RefPtr<dk::Scene> scene_;
    XJMatchScene* fieldScene_ = nullptr;  // the same object as scene_
    std::shared_ptr<XJGame> game_;
    dk::RefPtr<XJBallContainer> ballContainer_;
    TargetActor* aimMarker_ = nullptr;
    std::unique_ptr<b2World> world_;
    dk::Node* backgroundLayer_ = nullptr;
    dk::Node* aimLayer_ = nullptr;
    dk::Node* trailLayer_ = nullptr;
    dk::Node* foregroundLayer_ = nullptr;  // the scene's
    dk::Node* netLayer_ = nullptr;
    dk::Node* obstacleLayer_ = nullptr;
    dk::Node* particleLayer_ = nullptr;
    dk::Node* overlayLayer_ = nullptr;
    dk::Node* dialogLayer_ = nullptr;
    XJMatchHUD* hud_ = nullptr;
    dk::Vec2 aimOffset_;
    dk::RefPtr<XJTrail> trail_;
    dk::RefPtr<XJNet> net_;
    bool destroyed_ = false;
    std::vector<std::shared_ptr<XJMultiplayerMatch>> matches_;
    std::shared_ptr<XJPlayer> localPlayer_;
    std::vector<XJPlayerScoreState> lastSentScores_;
    std::deque<std::shared_ptr<XJPlayerActionData>> pendingActions_;
    // Of the pending actions, those at the front that arrived before play started and have no
    // replay timer yet.
    std::size_t heldActions_ = 0;
    // The throws of each peer that passed the checks (in the background, those that need no
    // physics: the peer made them all the same): the shots its reports may claim.
    std::map<std::string, int> throwsReceived_;
    // The counters each peer last reported for itself: its reports never go down.
    std::map<std::string, XJPlayerAction> reportedScores_;
    // The values of every throw counted in this match: an honest throw carries the counters from
    // before it, so the same values twice, however written, are a copy sent again.
    std::set<std::array<std::uint32_t, 8>> receivedThrows_;
    // Each peer's throws as a fair hand could have made them.
    std::map<std::string, XJThrowPace> throwPaces_;
    // What each peer's counters are made of: its last report and the replays it does not count yet.
    std::map<std::string, XJRemoteScore> remoteScores_;
    bool throwLimitLogged_ = false;  // the throws past maxRemoteThrows are dropped with one line
    bool clockStarted_ = false;
    // From time-up to the end of the time-up screen: a peer's counted throws are still played then.
    bool lateReplays_ = false;
    // Until when, in matchSeconds, a peer's throws count after time-up.
    double lateThrowsUntil_ = -std::numeric_limits<double>::infinity();
    float groundLine_ = 0.0f;
    std::vector<dk::RefPtr<dk::EventListenerCustom>> appListeners_;
    bool inBackground_ = false;
    std::int64_t backgroundMark_ = 0;
    std::vector<std::shared_ptr<XJGameControllerIA>> opponents_;
    dk::Vec2 netAnchor_;
    std::vector<XJObstacle*> removalList_;
    std::shared_ptr<XJTeleportController> teleportController_;
    bool throwsBlocked_ = false;
    XJMatchRanking* liveRanking_ = nullptr;
    XJMovBasketStruct* basketStructure_ = nullptr;
    std::deque<GameEvent> gameEvents_;
    int bonusCount_ = 0;
    std::shared_ptr<XJMatchTutorial> tutorial_;
    std::shared_ptr<XJHoopInMotionController> hoopController_;
    bool finished_ = false;
    bool endReported_ = false;  // onGameEnded runs once per match
    bool stopped_ = false;  // stopGame ran
    bool scheduled_ = false;  // something of this controller may be in the scheduler
    std::function<void(const char*)> frameTrace_;
    XJSoundManager* contactSounds_ = nullptr;  // not owned; null: the shared manager
};
