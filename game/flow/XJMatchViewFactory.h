#pragma once
// The match's views as the game draws them: the four field scenes, the head-up display with its clock,
// the live ranking, the tutorial, the bonus-time offer, the pause menu and the dialogs on the match's
// dialog layer.
// A match handler installs it as it makes a match. Main thread only.
#include "game/match/control/XJMatchViews.h"

class XJMatchViewFactory : public XJMatchViews {
public:
    // Installs the one instance (again, harmlessly).
    static void install();

    XJMatchScene* createFieldScene(int fieldType) override;
    XJMatchHUD* createHUD() override;
    XJMatchClock* createClock() override;
    XJMatchRanking* createLiveRanking() override;
    std::shared_ptr<XJMatchTutorial> createTutorial() override;
    bool showBonusTimeOffer(dk::Node* layer, int seconds, std::function<void()> onContinue,
                            std::function<void()> onDismissed) override;
    void showPauseMenu(dk::Node* layer, std::function<void()> onContinue, std::function<void()> onExit) override;
    bool closeTopDialog() override;
    void closeDialogsOn(dk::Node* layer) override;
};
