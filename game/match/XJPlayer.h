#pragma once
// Least stand-in for a player of a match: its model, context, ball pool, score model and winner
// flag, as the registry and the balls use them; a throw only counts a ball in flight. Launching
// the ball, the ball indicator and the creation of the six balls come with the real player.
#include <memory>
#include <string>
#include <vector>

class XJBall;
class XJGameContext;
class XJGameController;
class XJPlayerModel;
class XJScoreModel;
struct XJPlayerAction;

class XJPlayer {
public:
    XJPlayer();
    ~XJPlayer();
    XJPlayer(const XJPlayer&) = delete;
    XJPlayer& operator=(const XJPlayer&) = delete;

    // Stores both and creates the score model.
    void init(std::shared_ptr<XJGameContext> context, std::shared_ptr<XJPlayerModel> model);
    void setIndex(unsigned index) { index_ = index; }
    unsigned getIndex() const { return index_; }
    std::shared_ptr<XJPlayerModel> getModel() const { return model_; }
    std::shared_ptr<XJGameContext> getContext() const { return context_; }
    // The model's "pid"; empty without a model.
    std::string getId() const;

    void setController(XJGameController* controller) { controller_ = controller; }
    XJGameController* getController() const { return controller_; }

    const std::vector<std::shared_ptr<XJBall>>& getBalls() const { return balls_; }
    void addBall(std::shared_ptr<XJBall> ball);
    // Every ball node leaves its parent (with cleanup); the pool is emptied.
    void removeBalls();

    // Stand-in: one more ball in flight; the ball itself is not launched.
    void throwBall(const XJPlayerAction& action);

    int getBallsInFlight() const { return ballsInFlight_; }
    void setBallsInFlight(int n) { ballsInFlight_ = n; }

    bool isWinner() const { return winner_; }
    void setWinner(bool winner) { winner_ = winner; }

    std::shared_ptr<XJScoreModel> getScoreModel() const { return scoreModel_; }

private:
    unsigned index_ = 0;
    std::shared_ptr<XJPlayerModel> model_;
    std::shared_ptr<XJGameContext> context_;
    std::vector<std::shared_ptr<XJBall>> balls_;
    int ballsInFlight_ = 0;
    bool winner_ = false;
    XJGameController* controller_ = nullptr;  // not retained
    std::shared_ptr<XJScoreModel> scoreModel_;
};
