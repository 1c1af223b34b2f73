#include "varko/multiplayer/linux/SocketPump.h"

#include <algorithm>
#include <cmath>

#include "engine/core/BackgroundTicks.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "varko/multiplayer/linux/Connection.h"

namespace varko::multiplayer {

SocketPump& SocketPump::instance() {
    // Never destroyed: the scheduler entry points at it until the process ends.
    static SocketPump* pump = new SocketPump();
    return *pump;
}

void SocketPump::add(const std::weak_ptr<Pollable>& pollable) {
    const auto strong = pollable.lock();
    if (!strong) return;
    const bool present = std::any_of(_pollables.begin(), _pollables.end(),
                                     [&](const std::weak_ptr<Pollable>& entry) { return entry.lock() == strong; });
    if (!present) _pollables.push_back(pollable);
    install();
}

void SocketPump::drain(const std::shared_ptr<Connection>& connection) {
    if (!connection || connection->hasEnded()) return;
    _draining.push_back(Draining{connection, _now + kDrainSeconds});
    install();
}

void SocketPump::install() {
    // Again at every addition: a director reset drops every per-frame entry, and installing the same
    // entry twice changes nothing. Right after the main queue's own entry, so what a poll posts runs
    // at the next update, whichever entry came first.
    dk::Director* director = dk::Director::getInstance();
    if (director == nullptr || director->getScheduler() == nullptr) return;
    director->getScheduler()->schedulePerFrame([this](float dt) { update(dt); }, this,
                                               dk::Scheduler::PRIORITY_SYSTEM + 1, false);
    // A peer must not starve while the window is minimised.
    dk::BackgroundTicks::add(this, [this](float dt) { update(dt); });
}

void SocketPump::update(float dt) {
    if (std::isfinite(dt) && dt > 0.0f) _now += dt;

    // Over a copy: polling never calls game code, but a step may add or release pollables.
    _walk.assign(_pollables.begin(), _pollables.end());
    _finished.clear();
    for (const auto& weak : _walk) {
        const auto pollable = weak.lock();
        if (pollable && !pollable->poll(_now)) _finished.push_back(pollable.get());
    }
    _walk.clear();
    std::erase_if(_pollables, [this](const std::weak_ptr<Pollable>& entry) {
        const auto pollable = entry.lock();
        return !pollable || std::find(_finished.begin(), _finished.end(), pollable.get()) != _finished.end();
    });

    std::erase_if(_draining, [this](Draining& entry) {
        entry.connection->pump();
        if (entry.connection->hasQueuedOutput() && !entry.connection->hasEnded() && _now < entry.deadline) {
            return false;
        }
        entry.connection->close();
        return true;
    });
}

}  // namespace varko::multiplayer
