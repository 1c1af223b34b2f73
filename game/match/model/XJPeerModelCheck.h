#pragma once
// The check the online flow runs on a match model received from a peer before it is played: the
// JSON reader only checks types, this checks that the values make a world Box2D and the match can
// run, and that the model is one the game itself builds for the field it names.
#include <string>

#include "game/match/model/XJMatchModel.h"

class XJPeerModelCheck {
public:
    static constexpr std::size_t kMaxListSize = 64;  // elements of each world list
    static constexpr std::size_t kMaxPoints = 64;  // points of one edge or sensor chain
    static constexpr std::size_t kMaxDefinitions = 16;  // entries of the definitions map
    static constexpr std::size_t kMaxTextBytes = 256;  // one text

    // The ranges the game's own fields and challenges use, widened by a margin (every one of them
    // passes; the catalogue test holds the two together). Lengths in points of the 1500 x 750 field.
    static constexpr float kMinPtm = 56.0f;  // the fields use 113
    static constexpr float kMaxPtm = 226.0f;
    static constexpr float kMinTimestep = 0.005f;  // the fields use 0.02
    static constexpr float kMaxTimestep = 0.05f;
    static constexpr float kMaxSimulation = 100.0f;  // the fields use 10
    static constexpr float kMinGravity = -30.0f;  // the fields use -9.8
    static constexpr float kMaxGravity = -3.0f;
    static constexpr float kFieldLeft = -750.0f;  // half a field around it
    static constexpr float kFieldRight = 2250.0f;
    static constexpr float kFieldBottom = -375.0f;
    static constexpr float kFieldTop = 1125.0f;
    static constexpr float kMaxShapeSize = 400.0f;  // a radius or a vertex's coordinate
    static constexpr float kMaxBoxSize = 3000.0f;  // a box's width or height; the storm's is 1900
    static constexpr float kMaxMaterial = 2.0f;  // restitution and friction
    static constexpr float kMaxForce = 20.0f;  // each component; the storm blows at about 1.5
    static constexpr float kMaxImpulse = 20.0f;  // springs push with 1
    static constexpr float kMaxAngularVelocity = 20.0f;  // radians per second
    static constexpr float kMaxRotation = 12.6f;  // two turns
    static constexpr float kMinScale = 0.1f;
    static constexpr float kMaxScale = 4.0f;
    static constexpr float kMinDuration = 0.5f;  // a move or a hoop's sweep, in seconds
    static constexpr float kMaxSeconds = 120.0f;  // durations and delays
    static constexpr float kMaxHoopTravel = 600.0f;  // the moving hoop goes 140 at most
    static constexpr std::size_t kMaxObstacles = 24;  // the busiest challenge has 10
    static constexpr std::size_t kMaxSpawnAreas = 8;
    static constexpr int kMaxBallsPerAttempt = 4;

    // Where a match can be played, in layout points (from the visible rectangle's bottom-left
    // corner): the layouts are drawn for the 1500 x 750 design size, and no window shows more.
    static constexpr float kCourtWidth = 1500.0f;
    static constexpr float kCourtHeight = 750.0f;

    // True when every number is finite and within the ranges below (ptm a whole number), the lists
    // are within their caps, every polygon is 3 to 8 points of a convex shape, the field key is one of
    // the local catalogue and every image is a frame this build ships; and when the field's ball
    // life time, maximum time and bonus time lie within the catalogue's own range, its type is one
    // of the four fields, it has its hoop ("SBBasketHoop"), every edge and sensor chain has two
    // points or more and no segment shorter than the physics' slop, and every body is one of the
    // catalogue's balls. And when the match can be played: the hoop, over the whole travel of a
    // moving one, stands on the court where the aim marker can be put, and every throwing area
    // (the one derived from the hoop when the field has none) lies on the court. And when the model
    // is the one the game builds for that field from the local catalogue, as the handshake carries
    // it: every value equal, but for what the game draws anew for a match (the storm's strength, the
    // meteor challenge's meteorites), each within the game's draw. On false `why` says what; a model
    // that differs from the game's is named by the first member that does ("sBodies[0].dx").
    static bool check(const XJMatchModel& model, std::string* why = nullptr);
    // True when the ball is one of the catalogue's: its picture, material, scale and shape.
    static bool checkBall(const XJBodyModel& ball, std::string* why = nullptr);
};
