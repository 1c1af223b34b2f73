#include "game/match/control/XJThrowPace.h"

#include <algorithm>
#include <cmath>

XJThrowPace::XJThrowPace(float ballLife, double handThrowsPerSecond, double tolerance)
    : busy_(static_cast<double>(kBalls) / std::max(handThrowsPerSecond, 1e-9)), tolerance_(std::max(0.0, tolerance)) {
    if (std::isfinite(ballLife) && ballLife > 0.0f) busy_ = std::max(busy_, static_cast<double>(ballLife));
}

bool XJThrowPace::take(double now) {
    if (!std::isfinite(now)) return false;
    // The earliest a fair hand could have made it: not before the tolerance ahead of its arrival, and
    // not before the ball of the throw six back is in hand again. Taking the earliest leaves the most
    // room for the throws after it.
    const std::size_t slot = counted_ % kBalls;
    double made = now - tolerance_;
    if (counted_ >= kBalls) made = std::max(made, made_[slot] + busy_);
    if (made > now) return false;
    made_[slot] = made;
    ++counted_;
    return true;
}

std::size_t XJThrowPace::fairThrowsWithin(double seconds) const {
    if (!(seconds >= 0.0)) return 0;
    const double lives = std::floor(seconds / busy_);
    if (!(lives < 1e9)) return static_cast<std::size_t>(-1);
    return kBalls * (1 + static_cast<std::size_t>(lives));
}
