#pragma once
// Least stand-in for the match controller: the seven callbacks its match handler connects, which
// players and balls call when they are set, and the registry, net and foreground layer that the
// moving-hoop and portal controllers read (set by hand until the controller's set-up builds them).
// Set-up, the frame, contacts and the clock come with the real controller.
#include <functional>
#include <memory>

class XJGame;
class XJNet;
namespace dk {
class Node;
}

class XJGameController {
public:
    std::function<void(bool finished)> onGameEnded;
    std::function<void(int ballNumber)> onBallThrown;
    std::function<void(int ballNumber, bool clean)> onBallScored;
    std::function<void(int ballNumber)> onBallMissed;
    std::function<void()> onReplayRequest;
    std::function<void()> onBallFinished;
    std::function<void()> onRemoteFinalScore;

    std::shared_ptr<XJGame> getGame() const { return game_; }
    void setGame(std::shared_ptr<XJGame> game) { game_ = std::move(game); }
    std::shared_ptr<XJNet> getNet() const { return net_; }
    void setNet(std::shared_ptr<XJNet> net) { net_ = std::move(net); }
    dk::Node* getForegroundLayer() const { return foregroundLayer_; }
    void setForegroundLayer(dk::Node* layer) { foregroundLayer_ = layer; }

private:
    std::shared_ptr<XJGame> game_;
    std::shared_ptr<XJNet> net_;
    dk::Node* foregroundLayer_ = nullptr;  // the scene's
};
