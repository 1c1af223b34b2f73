#pragma once
// Easing curves: functions of a progress t (0 to 1) that map 0 to 0 and 1 to 1. Back and elastic
// curves leave [0, 1] in between. Single precision throughout.
namespace dk::easing {

float powerIn(float t, float rate);
float powerOut(float t, float rate);
float powerInOut(float t, float rate);
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float backIn(float t);
float backOut(float t);
// Four parabolas, each bounce lower than the last.
float bounceCurve(float t);
float bounceIn(float t);
float bounceOut(float t);
float quinticOut(float t);

}  // namespace dk::easing
