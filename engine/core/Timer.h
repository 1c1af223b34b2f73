#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/base/Ref.h"

namespace dk {

class Scheduler;

// A member function of a target, called with the timer's step in seconds.
using ScheduleSelector = void (Ref::*)(float);
using ScheduleCallback = std::function<void(float)>;

// One scheduled timer. The callback always receives the nominal step (the delay for the first fire
// after a delay, the interval afterwards), never the frame time: a frame longer than several intervals
// fires once per whole interval and carries the remainder.
class Timer : public Ref {
public:
    ~Timer() override;

    // Called with the scheduler's delta once per update of the timer's target.
    void update(float dt);

    // Seconds between fires.
    float getInterval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }
    bool isAborted() const { return _aborted; }
    void setAborted() { _aborted = true; }
    // True once the timer has fired 1 + repeat times (never when it repeats forever).
    bool isExhausted() const;

    // Calls the target with the nominal step dt, in seconds.
    virtual void trigger(float dt) = 0;
    // Takes the timer off its scheduler.
    virtual void cancel() = 0;

protected:
    Timer() = default;
    void setupTimerWithInterval(float seconds, std::uint32_t repeat, float delay);
    void cancelUnlessAborted();

    Scheduler* _scheduler = nullptr;
    float _elapsed = -1.0f;  // -1: the clock has not started yet
    bool _runForever = false;
    bool _useDelay = false;
    std::uint32_t _timesExecuted = 0;
    std::uint32_t _repeat = 0;
    float _delay = 0.0f;
    float _interval = 0.0f;
    bool _aborted = false;
};

// A timer calling a member function of a Ref target. Neither the target nor the scheduler is retained.
class TimerTargetSelector : public Timer {
public:
    bool initWithSelector(Scheduler* scheduler, ScheduleSelector selector, Ref* target, float seconds,
                          std::uint32_t repeat, float delay);
    ScheduleSelector getSelector() const { return _selector; }

    void trigger(float dt) override;
    void cancel() override;

private:
    Ref* _target = nullptr;
    ScheduleSelector _selector = nullptr;
};

// A timer calling a function, known by its target and key. The target is opaque and not retained.
class TimerTargetCallback : public Timer {
public:
    bool initWithCallback(Scheduler* scheduler, ScheduleCallback callback, void* target, std::string key, float seconds,
                          std::uint32_t repeat, float delay);
    const ScheduleCallback& getCallback() const { return _callback; }
    const std::string& getKey() const { return _key; }

    void trigger(float dt) override;
    void cancel() override;

private:
    void* _target = nullptr;
    ScheduleCallback _callback;
    std::string _key;
};

}  // namespace dk
