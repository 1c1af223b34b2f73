#include "game/presentation/XJLiveRanking.h"

#include <new>

XJLiveRanking* XJLiveRanking::create() {
    auto* ranking = new (std::nothrow) XJLiveRanking();
    if (!ranking) return nullptr;
    if (!ranking->init()) {
        delete ranking;
        return nullptr;
    }
    ranking->autorelease();
    return ranking;
}

void XJLiveRanking::start(int) { started_ = true; }

void XJLiveRanking::stop() { started_ = false; }

void XJLiveRanking::updateLocalScore(int) {}
