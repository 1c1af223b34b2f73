/*
 * Defines the easing curves as plain functions of the progress t. The power curves use std::pow
 * and the elastic curves an exponentially decaying sine. The back curves are a cubic with
 * overshoot, and bounce is a piecewise set of parabolas.
 */
#include "engine/scene/easing/Easing.h"

#include <cmath>

namespace dk::easing {

namespace {
constexpr float kPi = 3.1415927f;
// The back curves' overshoot s in the form (s + 1) t - s.
constexpr float kBackOvershoot = 1.70158f;
// Must stay equal to kBackOvershoot plus one, because backIn(1) = 2.70158 - 1.70158 = 1 depends on
// it.
constexpr float kBackOvershootPlusOne = 2.70158f;
constexpr float kBounceFactor = 7.5625f;
}  // namespace

float powerIn(float t, float rate) { return std::pow(t, rate); }

float powerOut(float t, float rate) { return std::pow(t, 1.0f / rate); }

// u doubles t so that each half uses the full power curve: with rate 2, t 0.25 gives 0.5 * 0.25 =
// 0.125, and t 0.75 gives 1 - 0.125 = 0.875.
float powerInOut(float t, float rate) {
    const float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * std::pow(u, rate);
    return 1.0f - 0.5f * std::pow(2.0f - u, rate);
}

float elasticIn(float t, float period) {
    // At t 0 the formula leaves about 2^-10 times a sine rather than exactly 0, so both ends are
    // returned exactly as given.
    if (t == 0.0f || t == 1.0f) return t;
    const float u = t - 1.0f;
    return std::exp2(10.0f * u) * std::sin(((u - period / 4.0f) * -kPi) * 2.0f / period);
}

float elasticOut(float t, float period) {
    if (t == 0.0f || t == 1.0f) return t;
    return std::exp2(-10.0f * t) * std::sin(((t - period / 4.0f) * kPi) * 2.0f / period) + 1.0f;
}

float backIn(float t) { return t * t * (kBackOvershootPlusOne * t - kBackOvershoot); }

float backOut(float t) {
    const float u = t - 1.0f;
    return u * u * (kBackOvershootPlusOne * u + kBackOvershoot) + 1.0f;
}

float bounceCurve(float t) {
    // The breakpoints 1/2.75, 2/2.75 and 2.5/2.75 split t into four arcs. The first reaches 1 at t
    // = 1/2.75; the others are centred inside their spans and lifted by 0.75, 0.9375 and 0.984375.
    // So t 1 gives 7.5625 * (0.125/2.75)^2 + 0.984375 = 1.
    if (t < 1.0f / 2.75f) return kBounceFactor * t * t;
    if (t < 2.0f / 2.75f) {
        const float u = t - 1.5f / 2.75f;
        return kBounceFactor * u * u + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        const float u = t - 2.25f / 2.75f;
        return kBounceFactor * u * u + 0.9375f;
    }
    const float u = t - 2.625f / 2.75f;
    return kBounceFactor * u * u + 0.984375f;
}

float bounceIn(float t) { return 1.0f - bounceCurve(1.0f - t); }

float bounceOut(float t) { return bounceCurve(t); }

float quinticOut(float t) {
    const float u = t - 1.0f;
    // Computes (t - 1) to the fifth power plus 1 with plain products instead of pow.
    return u * (u * (u * (u * u))) + 1.0f;
}

}  // namespace dk::easing
