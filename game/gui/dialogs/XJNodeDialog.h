#pragma once
// A dialog whose box hosts any node: the profile panel and the bonus-time offer.
#include "game/gui/dialogs/XJDialog.h"

class XJNodeDialog : public XJDialog {
public:
    XJNodeDialog() = default;
    ~XJNodeDialog() override = default;

    // A new dialog, autoreleased and without its box: initWithCloseIcon comes next.
    static XJNodeDialog* create();

    // The box (85 % of the visible size) and, when asked, the close icon on its top-left corner.
    bool initWithCloseIcon(bool withCloseIcon);
    // The content fills the box from its bottom-left corner.
    void setContentNode(dk::Node* content);
};
