#pragma once
// What a match's controller asks of the live ranking beside a signed-in player's match: start it for the
// field, follow the local score, stop it when the match ends. The game's live ranking implements it.
// Main thread only.
#include "engine/scene/Node.h"

class XJMatchRanking : public dk::Node {
public:
    virtual void start(int fieldType) = 0;
    virtual void stop() = 0;
    virtual void updateLocalScore(int score) = 0;
};
