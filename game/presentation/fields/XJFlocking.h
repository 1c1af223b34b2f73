#pragma once
// A flock of the classic field: animated birds that cross the sky from left to right on random
// Bezier paths, one path type and one start delay for the whole flight but each bird on its own
// offsets and speed, a chirp on the way, and the next flight once every bird has arrived. Sits at
// its layer's origin. Main thread only.
#include <map>
#include <string>
#include <vector>

#include "engine/core/math/Vec2.h"
#include "engine/scene/Node.h"

class XJSoundManager;
namespace dk {
class Sprite;
}

class XJFlocking : public dk::Node {
public:
    // One bird's flight: "startPos", "endPos", "cp1" and "cp2".
    using FlightPath = std::map<std::string, dk::Vec2>;

    static XJFlocking* create();

    // `count` birds animated on the sheet frames format(0) .. format(frameCount - 1), about half of
    // them tinted black. False, with nothing built, when none of the frames is loaded.
    bool initFlock(const char* frameFormat, int frameCount, int count);
    // Path type 1, 2 or 3, any other value the fourth shape; from 140 points left of the screen to
    // 140 right of it, each point moved by its own offset of up to 70 points on each axis.
    FlightPath makeFlightPath(int type) const;
    // One flight of the whole flock; it schedules the next.
    void runAnim();

    const std::vector<dk::Sprite*>& getBirds() const { return birds_; }
    // The path type, start delay and longest flight time (delay + duration, truncated) of the
    // last flight.
    int getLastPathType() const { return lastType_; }
    int getLastDelay() const { return lastDelay_; }
    int getLastLongest() const { return lastLongest_; }

    // The sound manager the chirp plays through: the shared one unless a test gives another.
    void setSoundManager(XJSoundManager* sounds) { sounds_ = sounds; }

protected:
    XJFlocking() = default;

private:
    std::vector<dk::Sprite*> birds_;  // children
    XJSoundManager* sounds_ = nullptr;  // not owned
    int lastType_ = 0;
    int lastDelay_ = 0;
    int lastLongest_ = 0;
};
