#pragma once
// Least stand-in for the per-player wrapper of an online match: a player model only holds a
// shared pointer to it. The online flow replaces it with the real wrapper (send, delegate, start,
// stop).
class XJMultiplayerMatch {
public:
    virtual ~XJMultiplayerMatch() = default;
};
