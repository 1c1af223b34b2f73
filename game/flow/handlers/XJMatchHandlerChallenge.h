#pragma once
// Runs one challenge: a single-player match on a challenge field whose record sets its limits.
// The challenge's rules count attempts, baskets and balls in flight from the controller's ball
// callbacks; the handler ends the match itself on the verdict (win or lose picture and sound),
// records a met challenge as completed the moment it is met and marks the menu entry that started
// it. Main thread only.
#include <memory>

#include "game/flow/handlers/XJChallengeRules.h"
#include "game/flow/handlers/XJMatchHandler.h"

class XJMatchHandlerChallenge : public XJMatchHandler {
public:
    // The challenge objects' sounds, preloaded for a level challenge.
    static constexpr int kLevelSoundSet = 5;

    explicit XJMatchHandlerChallenge(std::shared_ptr<XJGameConfiguration> configuration);

    // A fresh context in the challenge mode with the local player, the limits of its field, then
    // the match once the interstitial request has answered.
    void run() override;
    void onBallThrown(int ballNumber) override;
    void onBallScored(int ballNumber, bool clean) override;
    void onBallMissed(int ballNumber) override;
    // Every count and the verdict back to their starting values, then the whole start again.
    void playAgain() override;
    bool isChallengeMet() override { return rules_.isMet(); }

    void startGame();
    void updateAttemptsDisplay();
    // The challenge is met: the menu entry's completion action, the completion record, the end.
    void completeChallenge();
    // Throwing stops, the verdict sounds, the clock stops and the end picture leads to the results.
    void forceEndGame();

    const XJChallengeRules& getRules() const { return rules_; }
    // Also where the rules play "swish".
    void setSoundManager(XJSoundManager* sounds);

private:
    XJChallengeRules rules_;
};
