/*
 * Builds a menu item from up to three image nodes and shows one of them at a time. Each setter
 * hands its node to replaceImage, which makes the node a child and removes the one it displaces,
 * and then recomputes which image is visible. selected, unselected and setEnabled switch images as
 * the item's state changes. The normal image also sets the item's content size.
 */
#include "engine/scene/menus/MenuItemSprite.h"

#include <new>

namespace dk {

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                       const Callback& callback) {
    // Null when allocation fails; otherwise the item is handed back autoreleased.
    auto* item = new (std::nothrow) MenuItemSprite();
    if (!item) return nullptr;
    item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, callback);
    item->autorelease();
    return item;
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, const Callback& callback) {
    return create(normalSprite, selectedSprite, nullptr, callback);
}

MenuItemSprite::~MenuItemSprite() = default;

bool MenuItemSprite::initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                          const Callback& callback) {
    // Runs first so that _enabled is already true when the setters below update visibility; a null
    // image leaves its slot empty, since it equals the empty slot.
    initWithCallback(callback);
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    if (_normalImage) setContentSize(_normalImage->getContentSize());
    setColorCascading(true);
    setOpacityCascading(true);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    if (image) {
        // The image keeps its own z order and name; anchoring at (0, 0) puts its lower-left corner
        // on the item's origin.
        addChild(image, image->getLocalZOrder(), image->getName());
        image->setAnchorPoint(Vec2(0.0f, 0.0f));
    }
    // The displaced image leaves the children with cleanup.
    if (slot) removeChild(slot, true);
    slot = image;
}

void MenuItemSprite::setNormalImage(Node* image) {
    if (image == _normalImage) return;
    replaceImage(_normalImage, image);
    // A null image keeps the previous content size.
    if (image) setContentSize(image->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    // Also covers giving the selected image again, which would otherwise be added twice.
    if (image == _normalImage || image == _selectedImage) return;
    replaceImage(_selectedImage, image);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    if (image == _normalImage || image == _disabledImage) return;
    replaceImage(_disabledImage, image);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    // Without a normal image only the flag changes.
    if (!_normalImage) return;
    if (_disabledImage) _disabledImage->setVisible(false);
    // With a selected image it replaces the normal one; without one the normal image stays as the
    // pressed look.
    if (_selectedImage) {
        _normalImage->setVisible(false);
        _selectedImage->setVisible(true);
    } else {
        _normalImage->setVisible(true);
    }
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    // An unchanged state returns before visibility is recomputed.
    if (enabled == _enabled) return;
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // Example: disabled with no disabled image falls through and shows the normal image, just as
    // an enabled item would.
    if (!_enabled && _disabledImage) {
        if (_normalImage) _normalImage->setVisible(false);
        if (_selectedImage) _selectedImage->setVisible(false);
        _disabledImage->setVisible(true);
        return;
    }
    if (_normalImage) _normalImage->setVisible(true);
    if (_selectedImage) _selectedImage->setVisible(false);
    if (_disabledImage) _disabledImage->setVisible(false);
}

}  // namespace dk
