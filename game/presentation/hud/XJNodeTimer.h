#pragma once
// Least stand-in for the match clock node of the head-up display: it keeps the remaining time in
// hundredths of a second and runs the 3-2-1 countdown as a plain three-second wait. The drawn
// clock, the countdown pictures and the clean-shot animation come with the presentation.
#include <functional>

#include "engine/scene/Node.h"

struct XJFieldModel;

class XJNodeTimer : public dk::Node {
public:
    static constexpr const char* kCountdownKey = "countdown";
    static constexpr float kCountdownSeconds = 3.0f;

    static XJNodeTimer* create();
    ~XJNodeTimer() override;

    // The value starts at the field's maximum time, in hundredths.
    void initWithModel(const XJFieldModel& field);
    int getTime() const { return time_; }
    void setTime(int hundredths) { time_ = hundredths; }
    // A value above 0 loses one hundredth.
    void tick();
    // Calls `done` once the countdown has run.
    void initCountdownTimer(std::function<void()> done);
    void runCleanShotAnim(int seconds) { lastCleanShotSeconds_ = seconds; }
    int getLastCleanShotSeconds() const { return lastCleanShotSeconds_; }
    void hideTimeUp() { timeUpShown_ = false; }
    void showTimeUp() { timeUpShown_ = true; }
    bool isTimeUpShown() const { return timeUpShown_; }

private:
    XJNodeTimer() = default;
    int time_ = 0;
    int lastCleanShotSeconds_ = 0;
    bool timeUpShown_ = false;
};
