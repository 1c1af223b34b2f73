#pragma once
// A menu item that shows one of up to three nodes for its normal, selected and disabled looks. The
// images are children of the item (the child list holds them); the item's size is the normal
// image's.
#include "engine/scene/menus/MenuItem.h"

namespace dk {

class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                  const Callback& callback);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, const Callback& callback);

    ~MenuItemSprite() override;

    bool initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite, const Callback& callback);

    Node* getNormalImage() const { return _normalImage; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabledImage; }
    void setNormalImage(Node* image);
    // The normal image cannot take a second role: passing it leaves this role empty.
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    // Disabled with a disabled image: only that image shows; otherwise only the normal image.
    virtual void updateImagesVisibility();

protected:
    MenuItemSprite() = default;

    // Puts `image` in place of `*slot` among the children.
    void replaceImage(Node*& slot, Node* image);

    Node* _normalImage = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabledImage = nullptr;
};

}  // namespace dk
