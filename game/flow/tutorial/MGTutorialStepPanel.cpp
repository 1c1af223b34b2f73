/*
 * Shows a tutorial panel as an alert in the dialog layer and, when it is dismissed, decides
 * whether the script goes on or the match ends.
 */
#include "game/flow/tutorial/MGTutorialStepPanel.h"

#include "game/gui/dialogs/XJAlert.h"
#include "game/match/control/XJGameController.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/services/Analytics.h"

MGTutorialStepPanel::MGTutorialStepPanel(const std::string& key, bool final)
    : text_(XJUtilities::localize(key)), final_(final) {}

void MGTutorialStepPanel::runStep(XJTutorialController*, XJGameController* game) {
    XJAlert* alert = XJAlert::create();
    if (!alert) return;
    alert->initWithTitle(XJUtilities::localize(XJTextKeys::menu_tutorial, true), text_);
    if (final_) {
        alert->addAcceptButton();
    } else {
        alert->addButton(XJUtilities::localize(XJTextKeys::Next, true), nullptr);
        alert->addButton(XJUtilities::localize(XJTextKeys::Skip, true), nullptr);
    }
    // final_ is copied into the lambda so the choice after stopGame reads nothing of the step
    // itself.
    const bool final = final_;
    alert->onDismiss = [this, game, final](int result) {
        alert_ = nullptr;
        // On a non-final panel a result of 0 or below finishes the step; any higher result, and
        // every result on the final panel, stops the game.
        if (!final && result <= 0) {
            finish();
            return;
        }
        // Ending the match may tear the tutorial down with it: nothing of this step is used after.
        if (game) game->stopGame();
        if (final) logAnalyticsEvent(kFinishedEvent, {});
    };
    alert_ = alert;
    alert->show(true, game ? game->getDialogLayer() : nullptr);
}
