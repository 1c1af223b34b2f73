// The main queue on the engine's scheduler: a per-frame callback keeps the engine time and runs
// what has fallen due. Posts from any thread meet it under one lock.
#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/BackgroundTicks.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "varko/utils/Dispatch.h"

namespace varko {

namespace {

class MainQueue {
public:
    // Never destroyed: functions still queued at exit may hold objects whose destructors would reach
    // back into the queue.
    static MainQueue& instance() {
        static MainQueue* queue = new MainQueue();
        return *queue;
    }

    void post(const std::function<void()>& function, std::uint64_t delayMs) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            const std::int64_t room = (kFarFuture - _now) / 1000;
            const std::int64_t delayUs = delayMs >= static_cast<std::uint64_t>(room)
                ? kFarFuture - _now
                : static_cast<std::int64_t>(delayMs) * 1000;
            _items.push_back(Item{_now + delayUs, _nextSequence++, function});
            std::push_heap(_items.begin(), _items.end(), Later());
        }
        // The pump is (re-)installed from the engine thread; a director reset drops every per-frame
        // callback, and a second install of the same callback changes nothing.
        dk::Director* director = dk::Director::getInstance();
        if (director != nullptr && director->getScheduler() != nullptr) {
            director->getScheduler()->runOnEngineThread([this] { install(); });
        }
    }

private:
    struct Item {
        std::int64_t due;  // engine time in microseconds
        std::uint64_t sequence;
        std::function<void()> function;
    };
    // Heap order: the earliest due time first, then the earliest posted.
    struct Later {
        bool operator()(const Item& a, const Item& b) const {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };
    static constexpr std::int64_t kFarFuture = LLONG_MAX / 2;

    MainQueue() = default;

    void install() {
        dk::Director* director = dk::Director::getInstance();
        if (director == nullptr || director->getScheduler() == nullptr) return;
        // System priority: the queue runs first in an update, before the game's own callbacks, and
        // survives every partial unscheduling.
        director->getScheduler()->schedulePerFrame([this](float dt) { pump(dt); }, this, dk::Scheduler::PRIORITY_SYSTEM,
                                                   false);
        // What the services answer keeps arriving while the application is in the background.
        dk::BackgroundTicks::add(this, [this](float dt) { pump(dt); });
    }

    // Engine thread. What is posted while the pump runs waits for the next update, even when due.
    void pump(float dt) {
        std::int64_t now;
        std::uint64_t end;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (std::isfinite(dt) && dt > 0.0f) {
                _now = std::min<std::int64_t>(kFarFuture, _now + std::llround(double(dt) * 1e6));
            }
            if (_items.empty()) return;
            now = _now;
            end = _nextSequence;
        }
        while (true) {
            std::function<void()> function;
            {
                std::lock_guard<std::mutex> lock(_mutex);
                // Anything posted during this pass sorts after every older item that is due, so the
                // first item that is not to run now ends the pass.
                if (_items.empty() || _items.front().due > now || _items.front().sequence >= end) break;
                std::pop_heap(_items.begin(), _items.end(), Later());
                function = std::move(_items.back().function);
                _items.pop_back();
            }
            if (function) function();
        }
    }

    std::mutex _mutex;
    std::vector<Item> _items;  // a heap under Later
    std::int64_t _now = 0;
    std::uint64_t _nextSequence = 0;
};

}  // namespace

void runOnMainQueue(const std::function<void()>& function, std::uint64_t delayMs) {
    MainQueue::instance().post(function, delayMs);
}

}  // namespace varko
