#include "varko/multiplayer/PeerLogLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/BackgroundTicks.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/Log.h"

namespace varko::multiplayer {

namespace {

// A second that began at `opened` is over at `now`; so is every second when the clock went back.
bool over(double opened, double now) { return now - opened >= PeerLogLimiter::kWindowSeconds || now < opened; }

// The shared limiter and the engine time it is kept at.
class SharedPeerLog {
public:
    // Never destroyed: the scheduler entry points at it until the process ends.
    static SharedPeerLog& instance() {
        static SharedPeerLog* log = new SharedPeerLog();
        return *log;
    }

    // Again at every line: a director reset drops every per-frame entry, and installing the same
    // entry twice changes nothing.
    void install() {
        dk::Director* director = dk::Director::getInstance();
        if (director == nullptr || director->getScheduler() == nullptr) return;
        director->getScheduler()->schedulePerFrame([this](float dt) { update(dt); }, this,
                                                   dk::Scheduler::PRIORITY_SYSTEM + 1, false);
        dk::BackgroundTicks::add(this, [this](float dt) { update(dt); });
    }

    PeerLogLimiter limiter;
    double now = 0.0;

private:
    SharedPeerLog() = default;

    void update(float dt) {
        if (std::isfinite(dt) && dt > 0.0f) now += dt;
        limiter.tick(now);
    }
};

}  // namespace

void PeerLogLimiter::log(double now, std::string_view peer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlog(now, peer, format, args);
    va_end(args);
}

void PeerLogLimiter::vlog(double now, std::string_view peer, const char* format, va_list args) {
    va_list written;
    va_copy(written, args);
    std::array<char, kLineBytes> text;
    const int size = std::vsnprintf(text.data(), text.size(), format, args);
    if (size < 0) {
        // dk::log drops a line it cannot format: so does its limiter.
        va_end(written);
        return;
    }
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(size), kLineBytes - 1);

    Peer& from = place(now, peer);
    close(from, now, false);
    Line* room = nullptr;
    for (Line& line : from.lines) {
        if (!line.open) {
            if (room == nullptr) room = &line;
        } else if (line.length == length && std::memcmp(line.text.data(), text.data(), length) == 0) {
            ++line.repeats;
            va_end(written);
            return;
        }
    }
    if (room == nullptr) {
        if (from.others++ == 0) from.othersOpened = now;
        va_end(written);
        return;
    }
    room->open = true;
    room->opened = now;
    room->repeats = 0;
    room->length = length;
    std::memcpy(room->text.data(), text.data(), length + 1);
    // Written whole, as dk::log would: only the copy kept is cut.
    dk::vlog(format, written);
    va_end(written);
}

void PeerLogLimiter::tick(double now) {
    for (Peer& peer : _peers) {
        if (peer.used) close(peer, now, false);
    }
}

void PeerLogLimiter::clear() {
    for (Peer& peer : _peers) {
        peer.used = false;
        peer.others = 0;
        for (Line& line : peer.lines) line.open = false;
    }
}

PeerLogLimiter::Peer& PeerLogLimiter::place(double now, std::string_view id) {
    Peer* chosen = nullptr;
    for (Peer& peer : _peers) {
        if (peer.used && peer.id == id) {
            chosen = &peer;
            break;
        }
    }
    if (chosen == nullptr) {
        for (Peer& peer : _peers) {
            if (!peer.used) {
                chosen = &peer;
                break;
            }
        }
    }
    if (chosen == nullptr) {
        chosen = &*std::min_element(_peers.begin(), _peers.end(),
                                    [](const Peer& a, const Peer& b) { return a.heard < b.heard; });
        close(*chosen, now, true);
        chosen->used = false;
    }
    if (!chosen->used) {
        chosen->used = true;
        chosen->id.assign(id);
        chosen->others = 0;
        for (Line& line : chosen->lines) line.open = false;
    }
    chosen->heard = now;
    return *chosen;
}

void PeerLogLimiter::close(Peer& peer, double now, bool all) {
    for (Line& line : peer.lines) {
        if (!line.open || (!all && !over(line.opened, now))) continue;
        if (line.repeats > 0) dk::log("%s (repeated %zu times)", line.text.data(), line.repeats);
        // A line still repeating stays known for another second, so its text is not written again.
        if (line.repeats > 0 && !all) {
            line.opened = now;
            line.repeats = 0;
        } else {
            line.open = false;
        }
    }
    if (peer.others > 0 && (all || over(peer.othersOpened, now))) {
        dk::log("%zu more lines from peer \"%s\" not shown", peer.others, peer.id.c_str());
        peer.others = 0;
    }
}

PeerLogLimiter& PeerLogLimiter::shared() { return SharedPeerLog::instance().limiter; }

void logFromPeer(std::string_view peer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlogFromPeer(peer, format, args);
    va_end(args);
}

void vlogFromPeer(std::string_view peer, const char* format, va_list args) {
    SharedPeerLog& log = SharedPeerLog::instance();
    log.install();
    log.limiter.vlog(log.now, peer, format, args);
}

}  // namespace varko::multiplayer
