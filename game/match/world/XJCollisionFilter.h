#pragma once
// Box2D category and mask of every kind of match body. Categories 50 and 100 are bit sets
// (2 + 16 + 32 and 4 + 32 + 64), and no body uses a group, so Box2D's standard filter alone decides:
//
//   any ball with an edge, sensor, static body or force ... touch
//   a net node with an edge .............................. no touch
//   a net node with a sensor, static body or force ....... touch
//   a ball with a net node ............................... touch
//   two balls of the same player ......................... touch
//   the local player's ball with another player's ball ... no touch
//   an obstacle with either player's ball ................ touch
#include <cstdint>

struct XJCollisionFilter {
    std::uint16_t category;
    std::uint16_t mask;

    static constexpr XJCollisionFilter edge() { return {50, 6}; }
    static constexpr XJCollisionFilter sensor() { return {50, 0xFFFF}; }
    static constexpr XJCollisionFilter staticBody() { return {50, 0xFFFF}; }
    static constexpr XJCollisionFilter force() { return {100, 0xFFFF}; }
    static constexpr XJCollisionFilter localBall() { return {2, 122}; }
    static constexpr XJCollisionFilter otherBall() { return {4, 124}; }
    static constexpr XJCollisionFilter netNode() { return {8, 6}; }
    static constexpr XJCollisionFilter obstacle() { return {22, 6}; }
    // What a body has until its owner sets one of the above.
    static constexpr XJCollisionFilter unassigned() { return {1, 0xFFFF}; }

    // Box2D's rule: each side's mask must share a bit with the other's category.
    static constexpr bool touches(XJCollisionFilter a, XJCollisionFilter b) {
        return (a.mask & b.category) != 0 && (b.mask & a.category) != 0;
    }
};
