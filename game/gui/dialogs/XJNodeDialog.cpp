/*
 * Builds a dialog whose box is a bare node sized to 85 % of the visible rect, with a light
 * translucent backing, into which callers hang one content node. create comes first, then
 * initWithCloseIcon, which sets box_; setContentNode does nothing until that has run.
 */
#include "game/gui/dialogs/XJNodeDialog.h"

#include <new>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"

XJNodeDialog* XJNodeDialog::create() {
    // The adopted reference is released into the autorelease pool, so the caller gets an object it
    // does not yet own.
    auto dialog = dk::RefPtr<XJNodeDialog>::adopt(new (std::nothrow) XJNodeDialog());
    if (!dialog) return nullptr;
    XJNodeDialog* made = dialog.release();
    made->autorelease();
    return made;
}

bool XJNodeDialog::initWithCloseIcon(bool withCloseIcon) {
    if (!XJDialog::init()) return false;
    const dk::Size boxSize = VisibleRect::getRect().size * 0.85f;
    dk::Node* box = dk::Node::create();
    if (!box) return false;
    box->setContentSize(boxSize);
    box->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    const dk::Size& own = getContentSize();
    box->setPosition(XJUtilities::subtractVisibleOrigin(dk::Vec2(own.width / 2.0f, own.height / 2.0f)));
    if (dk::LayerColor* back = dk::LayerColor::create(dk::Color4B(221, 221, 221, 240), boxSize.width, boxSize.height))
        box->addChild(back);
    box_ = box;
    // The close icon is placed from the box's content size and added into the box, so it must come
    // after box_ is set.
    if (withCloseIcon) addCloseIcon();
    addChild(box);
    return true;
}

void XJNodeDialog::setContentNode(dk::Node* content) {
    if (!content || !box_) return;
    content->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    content->setPosition(0.0f, 0.0f);
    box_->addChild(content);
}
