#include "game/presentation/hud/XJBonusTimeDialog.h"

#include <new>

#include "engine/core/base/RefPtr.h"

XJBonusTimeDialog* XJBonusTimeDialog::shown_ = nullptr;
int XJBonusTimeDialog::shownCount_ = 0;

XJBonusTimeDialog* XJBonusTimeDialog::create() {
    auto* dialog = new (std::nothrow) XJBonusTimeDialog();
    if (!dialog) return nullptr;
    if (!dialog->init()) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

XJBonusTimeDialog::~XJBonusTimeDialog() {
    if (shown_ == this) shown_ = nullptr;
}

void XJBonusTimeDialog::show(bool, dk::Node* parent) {
    if (parent) parent->addChild(this);
    shown_ = this;
    ++shownCount_;
}

void XJBonusTimeDialog::accept() { answer(accept_); }

void XJBonusTimeDialog::decline() { answer(decline_); }

void XJBonusTimeDialog::answer(const std::function<void()>& action) {
    // The parent may hold the last reference.
    const dk::RefPtr<XJBonusTimeDialog> keepAlive(this);
    if (shown_ == this) shown_ = nullptr;
    removeFromParent(true);
    auto run = action;
    if (run) run();
}
