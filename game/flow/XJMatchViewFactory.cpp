/*
 * Supplies the game's concrete views to the match control layer through XJMatchViews. install()
 * registers a function-local instance, so the pointer given to XJMatchViews::set stays valid until
 * exit. The create methods return new views, and the dialog methods work on the dialog stack,
 * where a close with -1 is what the pause menu reads as continue.
 */
#include "game/flow/XJMatchViewFactory.h"

#include <new>
#include <utility>

#include "engine/core/base/RefPtr.h"
#include "game/flow/tutorial/XJTutorialController.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/match/model/XJFieldModel.h"
#include "game/match/support/XJMatchServices.h"
#include "game/match/support/XJUtilities.h"
#include "game/presentation/XJLiveRanking.h"
#include "game/presentation/fields/XJClassicFScene.h"
#include "game/presentation/fields/XJJupiterFScene.h"
#include "game/presentation/fields/XJStormFScene.h"
#include "game/presentation/fields/XJStreetFScene.h"
#include "game/presentation/hud/XJBonusTimeDialog.h"
#include "game/presentation/hud/XJHUD.h"
#include "game/presentation/hud/XJNodeTimer.h"

void XJMatchViewFactory::install() {
    static XJMatchViewFactory factory;
    XJMatchViews::set(&factory);
}

XJMatchScene* XJMatchViewFactory::createFieldScene(int fieldType) {
    XJGameplayScene* scene = nullptr;
    // Any field type other than street, jupiter and storm, unknown values included, gets the
    // classic scene.
    switch (fieldType) {
        case XJFieldModel::street:
            scene = XJStreetFScene::create();
            break;
        case XJFieldModel::jupiter:
            scene = XJJupiterFScene::create();
            break;
        case XJFieldModel::storm:
            scene = XJStormFScene::create();
            break;
        default:
            scene = XJClassicFScene::create();
            break;
    }
    // Every triple multiplier counts towards its achievement.
    if (scene) scene->onTripleMultiplier = [] { XJMatchServices::get()->onTripleMultiplier(); };
    return scene;
}

XJMatchHUD* XJMatchViewFactory::createHUD() { return XJHUD::create(); }

XJMatchClock* XJMatchViewFactory::createClock() { return XJNodeTimer::create(); }

XJMatchRanking* XJMatchViewFactory::createLiveRanking() { return XJLiveRanking::create(); }

std::shared_ptr<XJMatchTutorial> XJMatchViewFactory::createTutorial() {
    auto tutorial = std::make_shared<XJTutorialController>();
    // The finished callback is set to an empty function rather than left unset.
    tutorial->finishedCallback = [] {};
    return tutorial;
}

bool XJMatchViewFactory::showBonusTimeOffer(dk::Node* layer, int seconds, std::function<void()> onContinue,
                                            std::function<void()> onDismissed) {
    auto dialog = dk::RefPtr<XJBonusTimeDialog>::adopt(new (std::nothrow) XJBonusTimeDialog());
    // On a failed allocation or a null layer nothing is shown and both callbacks are dropped
    // unrun.
    if (!dialog || !layer) return false;
    dialog->setBonusTime(seconds);
    dialog->onContinue = std::move(onContinue);
    dialog->onDismissed = std::move(onDismissed);
    // The layer owns the offer from here on.
    dialog->show(true, layer);
    return true;
}

void XJMatchViewFactory::showPauseMenu(dk::Node* layer, std::function<void()> onContinue,
                                       std::function<void()> onExit) {
    XJAlert* alert = XJAlert::create();
    if (!alert) return;
    alert->initWithTitle(XJUtilities::localize("menu_paused", true), "");
    // onContinue is copied, not moved, because the dismiss handler below needs it too.
    alert->addButton(XJUtilities::localize("Continue", true), onContinue);
    alert->addButton(XJUtilities::localize("Exit", true), std::move(onExit));
    // The back key closes the menu with -1: that too continues the match.
    alert->onDismiss = [onContinue](int result) {
        if (result < 0 && onContinue) onContinue();
    };
    alert->show(true, layer);
}

bool XJMatchViewFactory::closeTopDialog() {
    XJDialog* dialog = XJDialog::getTopDialog();
    if (!dialog) return false;
    // -1 is the value the back key gives, so closing the pause menu this way continues the match.
    dialog->close(true, -1);
    return true;
}

void XJMatchViewFactory::closeDialogsOn(dk::Node* layer) {
    // Closes dialogs from the top only while each belongs to the layer, stopping at the first that
    // does not. Each dismiss callback is cleared first, so these closes run neither continue nor
    // exit.
    while (XJDialog* dialog = XJDialog::getTopDialog()) {
        if (dialog->getParent() != layer) break;
        dialog->onDismiss = nullptr;
        dialog->close(false, -1);
    }
}
