#pragma once
// The bonus-time offer on top of the dialog stack, found the way a player sees it: the panel in the
// box of the topmost dialog.
#include "game/gui/dialogs/XJDialog.h"
#include "game/presentation/hud/XJBonusTimeDialog.h"

namespace hudtest {

inline XJBonusTimeDialog* shownBonusOffer() {
    XJDialog* dialog = XJDialog::getTopDialog();
    if (!dialog || !dialog->getBox()) return nullptr;
    for (dk::Node* child : dialog->getBox()->getChildren()) {
        if (auto* offer = dynamic_cast<XJBonusTimeDialog*>(child)) return offer;
    }
    return nullptr;
}

}  // namespace hudtest
