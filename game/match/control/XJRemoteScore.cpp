/*
 * Keeps an online peer's last report as a base and adds on top of it the shots and baskets this
 * side's replays bring for throws that report does not count yet. take and finish replace or
 * freeze the base and drop the replays it now covers. addedShot must come before addedBasket,
 * because a basket attaches only to a shot already recorded. shown adds the two together.
 */
#include "game/match/control/XJRemoteScore.h"

#include <algorithm>

XJRemoteScore::Counters XJRemoteScore::take(const Counters& report, int counted, bool final) {
    report_ = report;
    // Reports never go back, and a report that counts fewer throws than an earlier one still follows it.
    counted_ = std::max(counted_, counted);
    if (final) finished_ = true;
    // Once finished_ is set, every entry goes. Otherwise, with replays of throws 3 and 4 and a
    // report counting 4 throws, throw 3 is dropped (index 3 < 4) and throw 4 stays.
    std::erase_if(onTop_, [this](const OnTop& replay) { return !addsOnTop(replay.throwIndex); });
    return shown();
}

XJRemoteScore::Counters XJRemoteScore::finish() {
    finished_ = true;
    onTop_.clear();
    return shown();
}

bool XJRemoteScore::addsOnTop(int throwIndex) const { return !finished_ && throwIndex >= counted_; }

void XJRemoteScore::addedShot(int throwIndex) {
    // A throw the report already counts, or one already recorded, adds no second shot.
    if (!addsOnTop(throwIndex) || find(throwIndex)) return;
    onTop_.push_back({throwIndex, 0, false});
}

void XJRemoteScore::addedBasket(int throwIndex, int points) {
    OnTop* replay = find(throwIndex);
    // Only the first basket of a recorded replay counts.
    if (!replay || replay->basket) return;
    replay->basket = true;
    replay->points = points;
}

bool XJRemoteScore::hasBasket(int throwIndex) const {
    const OnTop* replay = find(throwIndex);
    return replay && replay->basket;
}

XJRemoteScore::Counters XJRemoteScore::shown() const {
    Counters counters = report_;
    for (const OnTop& replay : onTop_) {
        ++counters.totalShots;
        if (replay.basket) {
            ++counters.inShots;
            counters.score += replay.points;
        }
    }
    return counters;
}

XJRemoteScore::OnTop* XJRemoteScore::find(int throwIndex) {
    const auto at = std::find_if(onTop_.begin(), onTop_.end(),
                                 [throwIndex](const OnTop& replay) { return replay.throwIndex == throwIndex; });
    return at == onTop_.end() ? nullptr : &*at;
}

const XJRemoteScore::OnTop* XJRemoteScore::find(int throwIndex) const {
    return const_cast<XJRemoteScore*>(this)->find(throwIndex);
}
