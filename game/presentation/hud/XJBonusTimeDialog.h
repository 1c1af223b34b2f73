#pragma once
// The bonus-time offer at the end of a local match's clock: a modal panel with the bonus seconds,
// a ten-second countdown with a shrinking bar, a Continue button and a button to decline. Exactly
// one of the creator's two callbacks runs, once: onContinue for Continue, onDismissed for the
// decline button, the back key, a tap outside the box or the countdown running out.
#include <functional>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "game/services/XJWeakNodeRef.h"

class GUIButton;
class GUILabel;
class XJNodeDialog;
namespace dk {
class DrawNode;
}

class XJBonusTimeDialog : public dk::Node {
public:
    static constexpr const char* kCountdownKey = "bonus_time_dialog";
    static constexpr float kOfferSeconds = 10.0f;
    static constexpr float kTickInterval = 0.01f;

    // Made by its creator with new; the host dialog keeps it once it is shown.
    XJBonusTimeDialog();
    ~XJBonusTimeDialog() override;

    // Stores the seconds and builds the panel in its host dialog.
    void setBonusTime(int seconds);
    // Shows the host dialog on `parent`, bounces the seconds in and starts the countdown.
    void show(bool animated, dk::Node* parent);
    // The Continue button's tap.
    void pressContinue();

    std::function<void()> onContinue;
    std::function<void()> onDismissed;

    int getBonusTime() const { return bonusSeconds_; }
    float getRemaining() const { return remaining_; }
    // Null before setBonusTime and once the host is gone.
    XJNodeDialog* getHost() const;
    dk::DrawNode* getBar() const { return bar_; }
    GUILabel* getCountdownLabel() const { return countdownLabel_; }
    GUILabel* getBonusLabel() const { return bonusLabel_; }
    GUIButton* getContinueButton() const { return continueButton_; }
    GUIButton* getDeclineButton() const { return declineButton_; }

private:
    void initDialog();
    void createUI();
    void initCountDown(std::function<void()> completion);
    void animateBonusLabel();
    void stopCountDown();
    void onCountDownTick(float dt);

    // The host holds this panel, not the other way round; it may be gone while the panel is kept.
    XJWeakNodeRef<XJNodeDialog> host_;
    // Holds the host from its making until it is shown; the shown host then holds this panel.
    dk::RefPtr<XJNodeDialog> hostUntilShown_;
    dk::DrawNode* bar_ = nullptr;  // child
    GUILabel* countdownLabel_ = nullptr;  // child
    GUILabel* bonusLabel_ = nullptr;  // child
    GUIButton* continueButton_ = nullptr;  // child
    GUIButton* declineButton_ = nullptr;  // child
    float remaining_ = kOfferSeconds;
    int shownNumber_ = 10;
    int bonusSeconds_ = 30;
    std::function<void()> countDownCompletion_;
};
