#pragma once
// What a match's controller asks of the tutorial that runs inside a tutorial match: build its steps
// around the basket, run them, and pause with the match. The game's tutorial controller implements it.
// Main thread only.
namespace dk {
class Vec2;
}

class XJGameController;

class XJMatchTutorial {
public:
    virtual ~XJMatchTutorial() = default;

    virtual void init(XJGameController* game) = 0;
    // `masters`: the level challenges' tutorial rather than the first one.
    virtual void buildScript(const dk::Vec2& basketPosition, bool masters) = 0;
    virtual void runCurrentStep() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
};
