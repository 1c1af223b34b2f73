#pragma once
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Timer.h"
#include "engine/core/base/Ref.h"

struct dkCArray;

namespace dk {

// One per-frame callback of a target; linked into one of the scheduler's three priority lists.
struct UpdateEntry {
    UpdateEntry* previous = nullptr;
    UpdateEntry* next = nullptr;
    ScheduleCallback callback;
    void* target = nullptr;
    int priority = 0;
    bool paused = false;
    bool markedForDeletion = false;
};

// A doubly linked per-frame list.
struct UpdateList {
    UpdateEntry* head = nullptr;
    UpdateEntry* tail = nullptr;
};

struct UpdateTargetEntry {
    UpdateList* list = nullptr;
    std::unique_ptr<UpdateEntry> entry;  // linked into `list`
    void* target = nullptr;
};

// The timers of one target, and where the timer pass stands in them.
struct TimerTargetEntry {
    dkCArray* timers = nullptr;  // holds one reference to each Timer
    void* target = nullptr;
    int timerIndex = 0;
    Timer* currentTimer = nullptr;
    bool paused = false;
    // Links of the timer table's insertion order.
    TimerTargetEntry* previous = nullptr;
    TimerTargetEntry* next = nullptr;
};

// The engine's clock: per-frame callbacks by priority, per-target timers, and the queue through which
// other threads reach the engine thread. Targets are never retained: a target removes its own
// entries before it is destroyed. Everything but runOnEngineThread belongs to the engine thread.
class Scheduler : public Ref {
public:
    static constexpr std::uint32_t REPEAT_FOREVER = 4294967294u;
    static constexpr int PRIORITY_SYSTEM = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    // Factor applied to every dt the scheduler hands out (1 by default; 0.5 runs at half speed).
    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float timeScale) { _timeScale = timeScale; }

    // One frame: per-frame callbacks (negative, zero, positive priority), then timers in the order
    // their targets first scheduled one, then the functions posted from other threads.
    // dt in seconds; called by the director once per frame.
    void update(float dt);

    // Schedules a keyed timer, or when the target already has one under the key, changes only its
    // interval. Ignored for a null target or an empty key.
    // Interval and delay in seconds (interval 0: every frame); repeat more fires after the first, or REPEAT_FOREVER.
    void schedule(const ScheduleCallback& callback, void* target, float interval, std::uint32_t repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(const ScheduleCallback& callback, void* target, float interval, bool paused, const std::string& key);
    // The same for a member-function timer; ignored for a null target or selector.
    void schedule(ScheduleSelector selector, Ref* target, float interval, std::uint32_t repeat, float delay,
                  bool paused);
    void schedule(ScheduleSelector selector, Ref* target, float interval, bool paused);

    void unschedule(const std::string& key, void* target);
    void unschedule(ScheduleSelector selector, Ref* target);

    // Adds the target's per-frame callback; one with the same priority already there is kept as is,
    // one with another priority is replaced.
    void schedulePerFrame(const ScheduleCallback& callback, void* target, int priority, bool paused);
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    void unscheduleUpdate(void* target);

    void unscheduleAllForTarget(void* target);
    // Every timer of every target (and those targets' per-frame callbacks), and every other per-frame
    // callback whose priority is at least the minimum.
    void unscheduleAllWithMinPriority(int minPriority);
    void unscheduleAll();

    // Stops the target's timers (they stop accumulating time) and per-frame callback; creates nothing.
    void pauseTarget(void* target);
    void resumeTarget(void* target);

    // Any thread: queues the function for the engine thread; it runs at the end of the next update.
    // A function posted by one of those functions waits for the update after.
    void runOnEngineThread(std::function<void()> function);

private:
    TimerTargetEntry* findTimerEntry(void* target) const;
    TimerTargetEntry* timerEntryForScheduling(void* target, bool paused);
    void addTimer(TimerTargetEntry* entry, Timer* timer);
    void removeTimerAt(TimerTargetEntry* entry, std::int64_t index);
    void removeTimerEntry(TimerTargetEntry* entry);
    void appendTo(UpdateList& list, UpdateEntry* entry);
    void insertByPriority(UpdateList& list, UpdateEntry* entry);
    static void unlink(UpdateList& list, UpdateEntry* entry);

    float _timeScale = 1.0f;

    UpdateList _negativeList;
    UpdateList _zeroList;
    UpdateList _positiveList;
    std::unordered_map<void*, UpdateTargetEntry> _updateTable;
    std::vector<std::unique_ptr<UpdateEntry>> _deferredDeletions;

    std::unordered_map<void*, std::unique_ptr<TimerTargetEntry>> _timerTable;
    TimerTargetEntry* _timerHead = nullptr;
    TimerTargetEntry* _timerTail = nullptr;
    TimerTargetEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updating = false;

    std::vector<std::function<void()>> _engineThreadFunctions;
    std::mutex _queueMutex;
};

}  // namespace dk
