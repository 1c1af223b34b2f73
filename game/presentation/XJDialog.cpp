#include "game/presentation/XJDialog.h"

#include <algorithm>

#include "engine/core/base/RefPtr.h"

std::vector<XJDialog*>& XJDialog::stack() {
    static std::vector<XJDialog*> dialogs;
    return dialogs;
}

XJDialog::~XJDialog() {
    auto& dialogs = stack();
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
}

XJDialog* XJDialog::getTopDialog() { return stack().empty() ? nullptr : stack().back(); }

bool XJDialog::isOpen() const {
    const auto& dialogs = stack();
    return std::find(dialogs.begin(), dialogs.end(), this) != dialogs.end();
}

void XJDialog::show(bool, dk::Node* parent) {
    if (isOpen()) return;
    if (parent) parent->addChild(this);
    // An open dialog stays alive until it is closed, with or without a parent.
    retain();
    stack().push_back(this);
}

void XJDialog::close(bool, int result) {
    if (!isOpen()) return;
    // The parent may hold the last reference; the dismiss function still runs on a live dialog.
    const dk::RefPtr<XJDialog> keepAlive(this);
    auto& dialogs = stack();
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
    closeResult_ = result;
    removeFromParent(true);
    auto dismiss = dismiss_;
    if (dismiss) dismiss(result);
    release();  // the stack's reference
}
