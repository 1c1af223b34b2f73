#pragma once
// The check the online flow runs on a match model received from a peer before it is played: the
// JSON reader only checks types, this checks that the values make a world Box2D and the match can
// run.
#include <string>

#include "game/match/model/XJMatchModel.h"

class XJPeerModelCheck {
public:
    static constexpr std::size_t kMaxListSize = 64;  // elements of each world list
    static constexpr std::size_t kMaxPoints = 64;  // points of one edge or sensor chain
    static constexpr std::size_t kMaxDefinitions = 16;  // entries of the definitions map
    static constexpr std::size_t kMaxTextBytes = 256;  // one text

    // True when every number is finite, ptm > 0, 0 < timestep <= 0.05, gravity < 0, the lists are
    // within their caps, every polygon is 3 to 8 points of a convex shape, the field key is one of
    // the local catalogue and every image is a frame this build ships; and when the field's ball
    // life time, maximum time and bonus time lie within the catalogue's own range, its type is one
    // of the four fields, it has its hoop ("SBBasketHoop"), every edge and sensor chain has two
    // points or more and no segment shorter than the physics' slop, and every body is one of the
    // catalogue's balls. On false `why` says what.
    static bool check(const XJMatchModel& model, std::string* why = nullptr);
    // True when the ball is one of the catalogue's: its picture, material, scale and shape.
    static bool checkBall(const XJBodyModel& ball, std::string* why = nullptr);
};
