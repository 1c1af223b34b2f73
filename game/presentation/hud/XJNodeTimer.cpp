#include "game/presentation/hud/XJNodeTimer.h"

#include <new>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "game/match/model/XJFieldModel.h"

XJNodeTimer* XJNodeTimer::create() {
    auto* timer = new (std::nothrow) XJNodeTimer();
    if (!timer) return nullptr;
    if (!timer->init()) {
        delete timer;
        return nullptr;
    }
    timer->autorelease();
    return timer;
}

XJNodeTimer::~XJNodeTimer() {
    // A countdown still waiting must not call back into a clock that is gone.
    if (auto* director = dk::Director::getInstance()) {
        director->getScheduler()->unschedule(kCountdownKey, this);
    }
}

void XJNodeTimer::initWithModel(const XJFieldModel& field) { time_ = field.maxTime * 100; }

void XJNodeTimer::tick() {
    if (time_ > 0) {
        --time_;
    }
}

void XJNodeTimer::initCountdownTimer(std::function<void()> done) {
    dk::Director::getInstance()->getScheduler()->schedule(
        [done = std::move(done)](float) {
            if (done) done();
        },
        this, 0.0f, 0, kCountdownSeconds, false, kCountdownKey);
}
