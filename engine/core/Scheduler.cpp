/*
 * Runs per-frame callbacks, interval timers and functions posted from other threads, all from one
 * update(dt) call per frame. Per-frame entries sit in three lists (negative, zero and positive
 * priority) indexed by target in _updateTable. Timers sit in one entry per target that holds a
 * timer array; these entries are chained in scheduling order and owned by _timerTable. update runs
 * the three lists in that order, then each target's timers, then the posted functions, passing dt
 * times the time scale. Removal during a pass is deferred: per-frame entries are marked and freed
 * when the pass ends, and a target entry whose timers all go is salvaged and dropped once its own
 * timers finish.
 */
#include "engine/core/Scheduler.h"

#include <new>
#include <utility>

#include "engine/core/base/CArray.h"

namespace dk {

namespace {
// Initial slot count of a new target's timer array.
constexpr std::int64_t kTimerArrayCapacity = 10;
// Capacity the posted-function queue gets back after each swap, so a typical frame does not
// reallocate it.
constexpr std::size_t kReservedEngineThreadFunctions = 30;

// Linear search for the callback timer with this key; timers of the selector kind fail the
// dynamic_cast and are skipped. Returns the timer's index, or -1 when none matches.
std::int64_t findCallbackTimer(const dkCArray* timers, const std::string& key) {
    for (std::int64_t i = 0; i < timers->count; ++i) {
        auto* timer = dynamic_cast<TimerTargetCallback*>(timers->items[i]);
        if (timer != nullptr && timer->getKey() == key) {
            return i;
        }
    }
    return -1;
}

// Same search for a selector timer, matched by its member-function pointer.
std::int64_t findSelectorTimer(const dkCArray* timers, ScheduleSelector selector) {
    for (std::int64_t i = 0; i < timers->count; ++i) {
        auto* timer = dynamic_cast<TimerTargetSelector*>(timers->items[i]);
        if (timer != nullptr && timer->getSelector() == selector) {
            return i;
        }
    }
    return -1;
}
}  // namespace

Scheduler::Scheduler() { _engineThreadFunctions.reserve(kReservedEngineThreadFunctions); }

// Unschedules every timer and every per-frame entry at or above PRIORITY_SYSTEM, freeing the
// entries this scheduler owns.
Scheduler::~Scheduler() { unscheduleAllWithMinPriority(PRIORITY_SYSTEM); }

// ---- timers ---------------------------------------------------------------------------------------

TimerTargetEntry* Scheduler::findTimerEntry(void* target) const {
    auto it = _timerTable.find(target);
    return it == _timerTable.end() ? nullptr : it->second.get();
}

// Finds or creates the target's entry and its timer array. A new entry goes to the tail of the
// chain the timer pass walks, so targets run in the order they were first scheduled. paused is
// applied only when the entry is created; an existing entry keeps its state. Returns null when the
// entry or its array cannot be made.
TimerTargetEntry* Scheduler::timerEntryForScheduling(void* target, bool paused) {
    TimerTargetEntry* entry = findTimerEntry(target);
    if (entry == nullptr) {
        std::unique_ptr<TimerTargetEntry> made(new (std::nothrow) TimerTargetEntry());
        if (made == nullptr) {
            return nullptr;
        }
        entry = made.get();
        entry->target = target;
        entry->paused = paused;
        entry->previous = _timerTail;
        if (_timerTail != nullptr) {
            _timerTail->next = entry;
        } else {
            _timerHead = entry;
        }
        _timerTail = entry;
        _timerTable.emplace(target, std::move(made));
    }
    if (entry->timers == nullptr) {
        entry->timers = dkCArray::create(kTimerArrayCapacity);
    }
    return entry->timers != nullptr ? entry : nullptr;
}

void Scheduler::addTimer(TimerTargetEntry* entry, Timer* timer) {
    // The array holds the only reference from here on.
    dkCArray::append(entry->timers, timer);
    timer->release();
}

// For a target and key already scheduled, only the interval changes; the callback, repeat count
// and delay stay as they were.
void Scheduler::schedule(const ScheduleCallback& callback, void* target, float interval, std::uint32_t repeat,
                         float delay, bool paused, const std::string& key) {
    // An empty key could never be unscheduled, so an exhausted timer could not cancel itself.
    if (target == nullptr || key.empty()) {
        return;
    }
    TimerTargetEntry* entry = timerEntryForScheduling(target, paused);
    if (entry == nullptr) {
        return;
    }
    std::int64_t index = findCallbackTimer(entry->timers, key);
    if (index >= 0) {
        static_cast<Timer*>(entry->timers->items[index])->setInterval(interval);
        return;
    }
    // Capacity is ensured before the timer is made, so the append in addTimer cannot fail while
    // holding a timer that nothing else owns.
    if (!dkCArray::ensureExtraCapacity(entry->timers, 1)) {
        return;
    }
    auto* timer = new (std::nothrow) TimerTargetCallback();
    if (timer == nullptr) {
        return;
    }
    timer->initWithCallback(this, callback, target, key, interval, repeat, delay);
    addTimer(entry, timer);
}

void Scheduler::schedule(const ScheduleCallback& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    // Repeats forever with no delay.
    schedule(callback, target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

// Selector timers are keyed by target and selector; scheduling the same pair again likewise
// changes only the interval.
void Scheduler::schedule(ScheduleSelector selector, Ref* target, float interval, std::uint32_t repeat, float delay,
                         bool paused) {
    if (target == nullptr || selector == nullptr) {
        return;
    }
    TimerTargetEntry* entry = timerEntryForScheduling(target, paused);
    if (entry == nullptr) {
        return;
    }
    std::int64_t index = findSelectorTimer(entry->timers, selector);
    if (index >= 0) {
        static_cast<Timer*>(entry->timers->items[index])->setInterval(interval);
        return;
    }
    if (!dkCArray::ensureExtraCapacity(entry->timers, 1)) {
        return;
    }
    auto* timer = new (std::nothrow) TimerTargetSelector();
    if (timer == nullptr) {
        return;
    }
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    addTimer(entry, timer);
}

void Scheduler::schedule(ScheduleSelector selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, REPEAT_FOREVER, 0.0f, paused);
}

// The caller must pass an index within the target's timer array.
void Scheduler::removeTimerAt(TimerTargetEntry* entry, std::int64_t index) {
    auto* timer = static_cast<Timer*>(entry->timers->items[index]);
    // A timer removed from inside its own update stays alive until that update returns; the timer
    // pass drops this extra reference.
    if (timer == entry->currentTimer && !timer->isAborted()) {
        timer->retain();
        timer->setAborted();
    }
    dkCArray::removeAt(entry->timers, index, true);
    // Keep the pass on the timer that moved into the freed slot.
    if (entry->timerIndex >= index) {
        --entry->timerIndex;
    }
    if (entry->timers->count == 0) {
        // The pass still reads this entry's links and array, so it is kept until its timers
        // finish; update removes it afterwards.
        if (entry == _currentTarget) {
            _currentTargetSalvaged = true;
        } else {
            removeTimerEntry(entry);
        }
    }
}

// Unlinks the entry from the chain and destroys it along with its timer array; the entry must be
// present in _timerTable.
void Scheduler::removeTimerEntry(TimerTargetEntry* entry) {
    if (entry->previous != nullptr) {
        entry->previous->next = entry->next;
    } else {
        _timerHead = entry->next;
    }
    if (entry->next != nullptr) {
        entry->next->previous = entry->previous;
    } else {
        _timerTail = entry->previous;
    }
    auto it = _timerTable.find(entry->target);
    // Ownership moves out of the map before the erase, so the entry outlives the erase and is
    // freed when this function returns, after its array is released.
    const std::unique_ptr<TimerTargetEntry> owned = std::move(it->second);
    _timerTable.erase(it);
    dkCArray::free(&owned->timers);
}

// Does nothing for a null target, an empty key, an unknown target or an unknown key.
void Scheduler::unschedule(const std::string& key, void* target) {
    if (target == nullptr || key.empty()) {
        return;
    }
    TimerTargetEntry* entry = findTimerEntry(target);
    if (entry == nullptr || entry->timers == nullptr) {
        return;
    }
    std::int64_t index = findCallbackTimer(entry->timers, key);
    if (index >= 0) {
        removeTimerAt(entry, index);
    }
}

void Scheduler::unschedule(ScheduleSelector selector, Ref* target) {
    if (target == nullptr || selector == nullptr) {
        return;
    }
    TimerTargetEntry* entry = findTimerEntry(target);
    if (entry == nullptr || entry->timers == nullptr) {
        return;
    }
    std::int64_t index = findSelectorTimer(entry->timers, selector);
    if (index >= 0) {
        removeTimerAt(entry, index);
    }
}

// ---- per-frame entries ----------------------------------------------------------------------------

void Scheduler::appendTo(UpdateList& list, UpdateEntry* entry) {
    entry->next = nullptr;
    entry->previous = list.tail;
    if (list.tail != nullptr) {
        list.tail->next = entry;
    } else {
        list.head = entry;
    }
    list.tail = entry;
}

// Walks past every entry whose priority is less than or equal to the new one, so equal priorities
// run in order of scheduling. Example: inserting -3 into -5, -2, -2 gives -5, -3, -2, -2; another
// -2 goes to the end.
void Scheduler::insertByPriority(UpdateList& list, UpdateEntry* entry) {
    UpdateEntry* before = list.head;
    while (before != nullptr && before->priority <= entry->priority) {
        before = before->next;
    }
    if (before == nullptr) {
        appendTo(list, entry);
        return;
    }
    entry->next = before;
    entry->previous = before->previous;
    if (before->previous != nullptr) {
        before->previous->next = entry;
    } else {
        list.head = entry;
    }
    before->previous = entry;
}

// The entry keeps its own links: a pass that already holds it as the next entry skips it (it is
// marked) and continues through them.
void Scheduler::unlink(UpdateList& list, UpdateEntry* entry) {
    if (entry->previous != nullptr) {
        entry->previous->next = entry->next;
    } else {
        list.head = entry->next;
    }
    if (entry->next != nullptr) {
        entry->next->previous = entry->previous;
    } else {
        list.tail = entry->previous;
    }
}

// One per-frame entry per target. Rescheduling at the same priority is ignored, so the old
// callback and paused state are kept; a different priority replaces the entry. Priority 0 is
// appended to its own list, and other priorities are placed by value in the negative or positive
// list.
void Scheduler::schedulePerFrame(const ScheduleCallback& callback, void* target, int priority, bool paused) {
    if (target == nullptr) {
        return;
    }
    auto it = _updateTable.find(target);
    if (it != _updateTable.end()) {
        if (it->second.entry->priority == priority) {
            return;
        }
        unscheduleUpdate(target);
    }
    std::unique_ptr<UpdateEntry> made(new (std::nothrow) UpdateEntry());
    if (made == nullptr) {
        return;
    }
    UpdateEntry* entry = made.get();
    entry->callback = callback;
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;
    UpdateList* list = priority == 0 ? &_zeroList : (priority < 0 ? &_negativeList : &_positiveList);
    if (priority == 0) {
        appendTo(*list, entry);
    } else {
        insertByPriority(*list, entry);
    }
    // The table records the list, so unscheduleUpdate can unlink the entry without knowing its
    // priority.
    _updateTable[target] = UpdateTargetEntry{list, std::move(made), target};
}

// Outside a pass, the entry is freed when this function returns.
void Scheduler::unscheduleUpdate(void* target) {
    if (target == nullptr) {
        return;
    }
    auto it = _updateTable.find(target);
    if (it == _updateTable.end()) {
        return;
    }
    std::unique_ptr<UpdateEntry> entry = std::move(it->second.entry);
    unlink(*it->second.list, entry.get());
    _updateTable.erase(it);
    // The update pass may be standing on it: it goes once the pass is over.
    if (_updating) {
        entry->markedForDeletion = true;
        _deferredDeletions.push_back(std::move(entry));
    }
}

// ---- removal of many, pausing ---------------------------------------------------------------------

void Scheduler::unscheduleAllForTarget(void* target) {
    if (target == nullptr) {
        return;
    }
    if (TimerTargetEntry* entry = findTimerEntry(target)) {
        dkCArray* timers = entry->timers;
        if (timers != nullptr) {
            Timer* current = entry->currentTimer;
            if (current != nullptr && !current->isAborted() && dkCArray::contains(timers, current)) {
                current->retain();
                current->setAborted();
            }
            dkCArray::removeAll(timers);
        }
        if (entry == _currentTarget) {
            _currentTargetSalvaged = true;
        } else {
            removeTimerEntry(entry);
        }
    }
    unscheduleUpdate(target);
}

// Timers are removed for every target whatever the priority, but per-frame entries only at or
// above minPriority. Each next pointer is read before the removal, which may free the entry.
// Example: minPriority 0 skips the negative list and clears the zero and positive lists.
void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
    for (TimerTargetEntry* entry = _timerHead; entry != nullptr;) {
        TimerTargetEntry* next = entry->next;
        unscheduleAllForTarget(entry->target);
        entry = next;
    }
    auto unscheduleFrom = [this](UpdateList& list, int minimum) {
        for (UpdateEntry* entry = list.head; entry != nullptr;) {
            UpdateEntry* next = entry->next;
            if (entry->priority >= minimum) {
                unscheduleUpdate(entry->target);
            }
            entry = next;
        }
    };
    if (minPriority < 0) {
        unscheduleFrom(_negativeList, minPriority);
    }
    if (minPriority <= 0) {
        unscheduleFrom(_zeroList, minPriority);
    }
    unscheduleFrom(_positiveList, minPriority);
}

void Scheduler::unscheduleAll() { unscheduleAllWithMinPriority(PRIORITY_SYSTEM); }

// Pauses both the target's timers and its per-frame entry. An unknown target is left alone and
// nothing is created for it, so a later schedule takes its paused flag from its own argument.
void Scheduler::pauseTarget(void* target) {
    if (TimerTargetEntry* entry = findTimerEntry(target)) {
        entry->paused = true;
    }
    auto it = _updateTable.find(target);
    if (it != _updateTable.end()) {
        it->second.entry->paused = true;
    }
}

void Scheduler::resumeTarget(void* target) {
    if (TimerTargetEntry* entry = findTimerEntry(target)) {
        entry->paused = false;
    }
    auto it = _updateTable.find(target);
    if (it != _updateTable.end()) {
        it->second.entry->paused = false;
    }
}

// ---- other threads ----------------------------------------------------------------------------------

void Scheduler::runOnEngineThread(std::function<void()> function) {
    // Callable from any thread; the function runs on the engine thread at the end of the next
    // update, after the timers.
    std::lock_guard<std::mutex> lock(_queueMutex);
    _engineThreadFunctions.push_back(std::move(function));
}

// ---- the frame --------------------------------------------------------------------------------------

void Scheduler::update(float dt) {
    // While set, unscheduleUpdate defers freeing entries.
    _updating = true;
    // Example: dt 0.016 with a time scale of 0.5 gives 0.008 to every callback and timer.
    const float d = _timeScale != 1.0f ? dt * _timeScale : dt;

    for (UpdateList* list : {&_negativeList, &_zeroList, &_positiveList}) {
        for (UpdateEntry* entry = list->head; entry != nullptr;) {
            // Read before the callback, which may unschedule entries; an unscheduled next entry is
            // only marked, so it is skipped and its own links still lead on.
            UpdateEntry* next = entry->next;
            if (!entry->paused && !entry->markedForDeletion) {
                entry->callback(d);
            }
            entry = next;
        }
    }

    // The current entry is never removed during its own pass (it is salvaged instead), so its link to
    // the next entry, read after the pass, is always valid.
    for (TimerTargetEntry* entry = _timerHead; entry != nullptr;) {
        _currentTarget = entry;
        _currentTargetSalvaged = false;
        if (!entry->paused) {
            for (entry->timerIndex = 0; entry->timers != nullptr && entry->timerIndex < entry->timers->count;
                 ++entry->timerIndex) {
                auto* timer = static_cast<Timer*>(entry->timers->items[entry->timerIndex]);
                entry->currentTimer = timer;
                // The timer may remove timers of this target, itself included, through
                // removeTimerAt.
                timer->update(d);
                if (timer->isAborted()) {
                    // Drops the extra reference taken by removeTimerAt or unscheduleAllForTarget
                    // for an aborted running timer.
                    timer->release();
                }
                entry->currentTimer = nullptr;
            }
        }
        TimerTargetEntry* next = entry->next;
        // A salvaged entry that was refilled during the pass is kept.
        if (_currentTargetSalvaged && (entry->timers == nullptr || entry->timers->count == 0)) {
            removeTimerEntry(entry);
        }
        entry = next;
    }

    // Frees the entries unscheduled during the pass, now that no pass stands on them.
    _deferredDeletions.clear();
    _updating = false;
    _currentTarget = nullptr;

    // Swapped out under the lock and run unlocked: a running function may post again (for the next
    // update) without deadlock.
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        functions.swap(_engineThreadFunctions);
        _engineThreadFunctions.reserve(kReservedEngineThreadFunctions);
    }
    for (auto& function : functions) {
        // Runs with _updating false, so a per-frame entry unscheduled here is freed at once.
        function();
    }
}

}  // namespace dk
