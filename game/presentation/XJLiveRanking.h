#pragma once
// Least stand-in for the live ranking panel until the match presentation lands: it refreshes
// nothing and shows nothing.
#include "engine/scene/Node.h"

class XJLiveRanking : public dk::Node {
public:
    static XJLiveRanking* create();

    void start(int fieldType);
    void stop();
    void updateLocalScore(int score);

    bool isStarted() const { return started_; }

private:
    XJLiveRanking() = default;
    bool started_ = false;
};
