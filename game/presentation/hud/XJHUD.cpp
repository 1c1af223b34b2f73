#include "game/presentation/hud/XJHUD.h"

#include <cstdio>
#include <new>
#include <string>

#include "engine/core/Director.h"
#include "engine/text/Label.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/presentation/XJLiveRanking.h"
#include "game/presentation/hud/XJNodeTimer.h"

namespace {

constexpr const char* kFont = "sans-serif";
constexpr int kFontSize = 32;
const dk::Color4B kTextColour(255, 255, 255, 255);
constexpr float kDesignWidth = 1500.0f;
constexpr float kDesignHeight = 750.0f;

// Seconds left, rounded up, as m:ss.
std::string clockText(int hundredths) {
    const int seconds = hundredths <= 0 ? 0 : (hundredths + 99) / 100;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

// One line of the display in the system font, centred on its position.
dk::Label* makeLine(const std::string& text) {
    dk::Label* line = dk::Label::createWithSystemFont(text, kFont, kFontSize);
    if (line) line->setTextColor(kTextColour);
    return line;
}

}  // namespace

XJHUD* XJHUD::create() {
    auto* hud = new (std::nothrow) XJHUD();
    if (!hud) return nullptr;
    if (!hud->init()) {
        delete hud;
        return nullptr;
    }
    hud->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    hud->setContentSize(dk::Size(kDesignWidth, kDesignHeight));
    hud->autorelease();
    return hud;
}

XJHUD::~XJHUD() = default;

bool XJHUD::initWithController(XJGameController* controller) {
    controller_ = controller;
    return true;
}

void XJHUD::toggleLiveRanking() {
    if (controller_ && controller_->getLiveRanking()) controller_->getLiveRanking()->toggleVisible();
}

void XJHUD::setClock(XJNodeTimer* clock) {
    clock_ = clock;
    shownTime_ = -1;
}

void XJHUD::updateScores(const std::vector<std::shared_ptr<XJPlayer>>& players) {
    ++updateScoresCount_;
    shownScores_.clear();
    for (std::size_t i = 0; i < players.size(); ++i) {
        const int score = players[i] && players[i]->getScoreModel() ? players[i]->getScoreModel()->getScore() : 0;
        shownScores_.push_back(score);
        const std::string text = std::to_string(score);
        if (i < scoreLines_.size()) {
            scoreLines_[i]->setString(text);
            continue;
        }
        dk::Label* line = makeLine(text);
        if (!line) continue;
        // Local player top left, the others top right.
        const float x = i == 0 ? 120.0f : kDesignWidth - 120.0f * static_cast<float>(i);
        line->setPosition(dk::Vec2(x, kDesignHeight - 40.0f));
        addChild(line, 1);
        scoreLines_.push_back(line);
    }
}

void XJHUD::refreshClock() {
    if (!clock_ || clock_->getTime() == shownTime_) {
        return;
    }
    shownTime_ = clock_->getTime();
    const std::string text = clockText(shownTime_);
    if (clockLine_) {
        clockLine_->setString(text);
        return;
    }
    clockLine_ = makeLine(text);
    if (clockLine_) {
        clockLine_->setPosition(dk::Vec2(kDesignWidth / 2.0f, kDesignHeight - 40.0f));
        addChild(clockLine_, 1);
    }
}

void XJHUD::update(float) { refreshClock(); }

void XJHUD::onEnter() {
    dk::Node::onEnter();
    scheduleUpdate();
}

void XJHUD::onExit() {
    unscheduleUpdate();
    dk::Node::onExit();
}

void XJHUD::showMatchEnd(int kind, const std::function<void()>& done) {
    lastMatchEndKind_ = kind;
    if (kind == 2 && clock_) {
        clock_->showTimeUp();
    }
    if (done) {
        done();
    }
}
