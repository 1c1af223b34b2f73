#pragma once
// One player of a match (local, computer or remote opponent): a pool of six balls thrown in turn,
// the count of balls in flight, the marker of where the next ball is thrown from, the throw
// itself, the score model and the leaderboard report.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Vec2.h"
#include "game/match/model/XJPlayerScoreState.h"

class b2World;
class XJBall;
class XJGameContext;
class XJGameController;
class XJMultiplayerMatch;
class XJPlayerModel;
class XJScoreModel;
struct XJBodyModel;
struct XJPlayerAction;

namespace dk {
class Node;
class Sprite;
}

class XJPlayer {
public:
    static constexpr int kBallCount = 6;
    static constexpr const char* kIndicatorFrame = "ball_basket.png";
    static constexpr const char* kRayFrame = "ray2.png";
    static constexpr const char* kGreyProgram = "greyScale";
    // A throw from this far from the basket, in metres, or further is worth the long-shot points.
    static constexpr float kLongShotMetres = 6.25f;
    static constexpr int kShotPoints = 50;
    static constexpr int kLongShotPoints = 75;

    XJPlayer();
    ~XJPlayer();
    XJPlayer(const XJPlayer&) = delete;
    XJPlayer& operator=(const XJPlayer&) = delete;

    // Stores both, creates the six balls and the score model. The controller is set before, so the
    // balls know it.
    void init(std::shared_ptr<XJGameContext> context, std::shared_ptr<XJPlayerModel> model);
    void setIndex(unsigned index) { index_ = index; }
    unsigned getIndex() const { return index_; }
    std::shared_ptr<XJPlayerModel> getModel() const { return model_; }
    std::shared_ptr<XJGameContext> getContext() const { return context_; }
    // The model's "pid" / "pal" / picture / online match wrapper; empty without a model.
    std::string getId() const;
    std::string getAlias() const;
    dk::Node* getAvatar() const;
    std::shared_ptr<XJMultiplayerMatch> getMultiplayerMatch() const;

    void setController(XJGameController* controller) { controller_ = controller; }
    XJGameController* getController() const { return controller_; }

    // Six balls of getBallModel(0..5); those of a computer or remote player are grey. A player
    // model without a ball gets none (logged), and such a player cannot throw.
    void createBalls();
    // On the "weirdBalls" field a new copy of catalogue ball (1, 2, 3, 5, 1, 2)[index]; elsewhere
    // the player model's own ball, the same object for all six.
    std::shared_ptr<XJBodyModel> getBallModel(int index) const;
    // Each ball's body, filtered as the local player's balls or the others', then put to rest.
    void createBallBodies(b2World* world);

    const std::vector<dk::RefPtr<XJBall>>& getBalls() const { return balls_; }
    void addBall(dk::RefPtr<XJBall> ball);
    // Every ball node leaves its parent (with cleanup); the pool is emptied.
    void removeBalls();

    // The "ball_basket.png" marker of the next release point, with its turning "ray2.png" glow,
    // placed at a random spawn point and added to `parent`.
    void createBallIndicator(dk::Node* parent);
    // Moves the marker to a random point of the field's current spawn area and answers its
    // position (layout points).
    dk::Vec2 placeNextBall();
    void setBallIndicatorPosition(const dk::Vec2& position);
    // The marker shows the next ball's picture.
    void updateBallIndicatorSkin();
    dk::Sprite* getBallIndicator() const { return indicator_.get(); }
    dk::Sprite* getRay() const { return ray_; }

    // Launches the next ball of the pool with the action's release point and velocity. The replay of
    // an online peer's throw gives where that throw stands among the peer's counted throws: whether
    // its shot counts is then the controller's to say (XJGameController::addRemoteShot).
    void throwBall(const XJPlayerAction& action, int remoteThrow = -1);
    // 75 from kLongShotMetres or further from the basket, else 50; `releasePoint` in layout points.
    int getShotPoints(const dk::Vec2& releasePoint) const;
    // Fewer than six balls in flight.
    bool canThrow() const { return ballsInFlight_ < kBallCount; }
    int getBallsInFlight() const { return ballsInFlight_; }
    void setBallsInFlight(int n) { ballsInFlight_ = n; }
    int getNextBall() const { return nextBall_; }
    int getThrowCount() const { return throwCount_; }
    // The number the next thrown ball gets.
    void setThrowCount(int count) { throwCount_ = count; }

    // The score to the leaderboard of the match's field type.
    void submitScore();
    XJPlayerScoreState getPlayerState() const;

    bool isWinner() const { return winner_; }
    void setWinner(bool winner) { winner_ = winner; }

    std::shared_ptr<XJScoreModel> getScoreModel() const { return scoreModel_; }

private:
    bool isWeirdBalls() const;

    unsigned index_ = 0;
    std::shared_ptr<XJPlayerModel> model_;
    std::shared_ptr<XJGameContext> context_;
    std::vector<dk::RefPtr<XJBall>> balls_;
    dk::RefPtr<dk::Sprite> indicator_;
    dk::Sprite* ray_ = nullptr;  // a child of the indicator
    int nextBall_ = 0;
    int ballsInFlight_ = 0;
    int throwCount_ = 0;
    bool winner_ = false;
    XJGameController* controller_ = nullptr;  // not retained
    std::shared_ptr<XJScoreModel> scoreModel_;
};
