#pragma once
// Least stand-in for the match controller: the seven callbacks its match handler connects, which
// players and balls call when they are set; the hoop position and level-mode flag that players
// read; the registry and net anchor the computer opponent reads. Set-up, the frame, contacts and
// the clock come with the real controller, which computes these values from the match it builds;
// the net and foreground layer that the moving-hoop and portal controllers read.
#include <functional>
#include <memory>

#include "engine/core/math/Vec2.h"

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

    // The hoop's static body "SBBasketHoop" in points (scene coordinates).
    dk::Vec2 getBasketPosition() const { return basketPosition; }
    // A challenge or tutorial on a field whose key contains "level".
    bool isLevelMode() const { return levelMode; }

    dk::Vec2 basketPosition;
    bool levelMode = false;

    std::shared_ptr<XJGame> getGame() const { return game_; }
    void setGame(std::shared_ptr<XJGame> game) { game_ = std::move(game); }
    // Where the net hangs, in points: the hoop body's x - 0.33 m and its y, times ptm.
    const dk::Vec2& getNetAnchor() const { return netAnchor_; }
    void setNetAnchor(const dk::Vec2& anchor) { netAnchor_ = anchor; }
    std::shared_ptr<XJNet> getNet() const { return net_; }
    void setNet(std::shared_ptr<XJNet> net) { net_ = std::move(net); }
    dk::Node* getForegroundLayer() const { return foregroundLayer_; }
    void setForegroundLayer(dk::Node* layer) { foregroundLayer_ = layer; }

private:
    std::shared_ptr<XJGame> game_;
    dk::Vec2 netAnchor_;
    std::shared_ptr<XJNet> net_;
    dk::Node* foregroundLayer_ = nullptr;  // the scene's
};
