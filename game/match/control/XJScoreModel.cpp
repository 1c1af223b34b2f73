/*
 * Reads and writes a player's counters in the owning player's model, answering zero and doing
 * nothing when there is no owner or model. It runs the basket streak on a replaceable wall clock.
 * addBasket ties these together: it scores through setScore, which announces changes, then raises
 * in-shots and then steps the streak and multiplier. Because the score is added first, each basket
 * is paid at the multiplier in force before it.
 */
#include "game/match/control/XJScoreModel.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Director.h"
#include "engine/core/events/EventDispatcher.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/model/XJPlayerModel.h"

namespace {

// A null owner gives a null model, so every accessor below works without an owner.
XJPlayerModel* modelOf(XJPlayer* owner) { return owner ? owner->getModel().get() : nullptr; }

}  // namespace

XJScoreModel::XJScoreModel(XJPlayer* owner) : owner_(owner), clock_(&XJScoreModel::systemMillis) {}

std::uint64_t XJScoreModel::systemMillis() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void XJScoreModel::setClock(Clock clock) { clock_ = clock ? std::move(clock) : Clock(&XJScoreModel::systemMillis); }

void XJScoreModel::addBasket(int points) {
    setScore(getScore() + points * multiplier_);
    setInShots(getInShots() + 1);

    const std::uint64_t now = clock_();
    // The first basket of a streak stamps the current time, so its gap is 0 and it becomes the
    // streak's first basket.
    if (lastBasketTime_ == 0) lastBasketTime_ = now;
    // Unsigned on purpose: a wall clock set back makes a huge gap and ends the streak.
    if (now - lastBasketTime_ > kStreakGapMs) {
        // Ends the streak; this basket does not start a new one.
        lastBasketTime_ = 0;
        multiplier_ = 1;
        streak_ = 0;
        return;
    }
    const int before = streak_;
    streak_ = before + 1;
    lastBasketTime_ = now;
    // With baskets of 50 points each less than 5 s apart, the first two leave the multiplier at 1.
    // The third (before is 2) sets it to 2, and the fifth (before is 4) sets it to 3, so the
    // fourth basket scores 100 and the sixth 150. From the third basket on, every basket of a
    // local player sends the event.
    if (before >= 4) {
        multiplier_ = 3;
    } else if (before >= 2) {
        multiplier_ = 2;
    } else if (multiplier_ < 2) {
        return;
    }

    const XJPlayerModel* model = modelOf(owner_);
    if (!model || model->kind != XJPlayerKind::local) return;
    auto* director = dk::Director::getInstance();
    if (auto* dispatcher = director ? director->getEventDispatcher() : nullptr) {
        dispatcher->dispatchCustom(kMultiplierEvent, &multiplier_);
    }
}

int XJScoreModel::getScore() const {
    const auto* model = modelOf(owner_);
    return model ? model->score : 0;
}

void XJScoreModel::setScore(int score) {
    auto* model = modelOf(owner_);
    // An unchanged score, for example from a basket worth 0 points, sends no event.
    if (!model || model->score == score) return;
    model->score = score;
    auto* director = dk::Director::getInstance();
    if (auto* dispatcher = director ? director->getEventDispatcher() : nullptr)
        dispatcher->dispatchCustom(kScoreEvent, owner_);
}

int XJScoreModel::getInShots() const {
    const auto* model = modelOf(owner_);
    return model ? model->inShots : 0;
}

void XJScoreModel::setInShots(int n) {
    if (auto* model = modelOf(owner_)) model->inShots = n;
}

int XJScoreModel::getTotalShots() const {
    const auto* model = modelOf(owner_);
    return model ? model->totalShots : 0;
}

void XJScoreModel::setTotalShots(int n) {
    if (auto* model = modelOf(owner_)) model->totalShots = n;
}

void XJScoreModel::addTotalShots(int n) { setTotalShots(getTotalShots() + n); }

int XJScoreModel::getSwishes() const {
    const auto* model = modelOf(owner_);
    return model ? model->swishes : 0;
}

void XJScoreModel::setSwishes(int n) {
    if (auto* model = modelOf(owner_)) model->swishes = n;
}

void XJScoreModel::addSwishes(int n) { setSwishes(getSwishes() + n); }

int XJScoreModel::getAccuracy() const {
    const int total = getTotalShots();
    if (total == 0) return 0;
    const float ratio = static_cast<float>(getInShots()) / static_cast<float>(total) * 100.0f;
    // For example, 3 in of 7 total gives 42.857, truncated to 42. The cap holds even if in-shots
    // ever exceed total shots.
    return std::min(static_cast<int>(ratio), 100);
}
