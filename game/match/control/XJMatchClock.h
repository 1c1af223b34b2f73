#pragma once
// What a match's controller asks of its clock: the time left in hundredths of a second, the ticks of the
// running clock, the countdown before play and the time-up picture. The head-up display's clock node
// implements it. Main thread only.
#include <functional>

#include "engine/scene/Node.h"

struct XJFieldModel;

class XJMatchClock : public dk::Node {
public:
    // The field's match length.
    virtual void initWithModel(const XJFieldModel& field) = 0;
    virtual void setTime(int hundredths) = 0;
    virtual int getTime() const = 0;
    // One interval of the running clock.
    virtual void tick() = 0;
    // The countdown before play; the callback runs when it ends unless cancelled first.
    virtual void initCountdownTimer(std::function<void()> callback) = 0;
    virtual void cancelCountdown() = 0;
    // The clean-shot bonus of that many seconds, shown on the clock.
    virtual void runCleanShotAnim(int seconds) = 0;
    virtual void hideTimeUp() = 0;
};
