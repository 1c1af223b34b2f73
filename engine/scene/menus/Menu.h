#pragma once
// A layer that turns touches into presses of its menu items: a touch that starts on an item selects
// it, moving the finger selects whatever item is under it, lifting activates the item selected at
// that moment. Its origin is the window centre, so item positions are relative to it.
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/core/base/Vector.h"
#include "engine/scene/Layer.h"
#include "engine/scene/menus/MenuItem.h"

namespace dk {

class Camera;

class Menu : public Layer {
public:
    enum class State : std::int32_t { WAITING = 0, TRACKING_TOUCH = 1 };

    // The items up to the first null, in order: Menu::create(a, b, nullptr).
    static Menu* create() { return createWithArray(Vector<MenuItem*>()); }
    template <class... Rest>
    static Menu* create(MenuItem* first, Rest... rest) {
        static_assert((std::is_convertible_v<Rest, MenuItem*> && ...), "menu items only");
        Vector<MenuItem*> items;
        bool ended = false;
        for (MenuItem* item : {first, static_cast<MenuItem*>(rest)...}) {
            ended = ended || item == nullptr;
            if (!ended) items.pushBack(item);
        }
        return createWithArray(items);
    }
    // Null when initialisation fails.
    static Menu* createWithArray(const Vector<MenuItem*>& items);

    ~Menu() override;

    std::string getDescription() const override;

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    // Forgets the selected item when it is the one removed.
    void removeChild(Node* child, bool cleanup = true) override;
    void onEnter() override;
    // A touch being tracked ends here: its item is unselected without activation.
    void onExit() override;
    void setColorPremultipliedByOpacity(bool) override {}
    bool isColorPremultipliedByOpacity() const override { return false; }
    bool init() override;
    bool initWithArray(const Vector<MenuItem*>& items);

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    // The first visible, enabled item (in child order) that the touch hits through the camera.
    virtual MenuItem* getItemForTouch(Touch* touch, const Camera* camera);

    State getState() const { return _state; }
    // A child of the menu, borrowed; null when none is selected.
    MenuItem* getSelectedItem() const { return _selectedItem; }

protected:
    Menu() = default;

    // The pressed item is held until the press ends, so removing the menu's children (or the
    // item's callback tearing things down) never leaves the touch end with a freed item.
    void selectItem(MenuItem* item);

    bool _enabled = false;
    State _state = State::WAITING;
    RefPtr<MenuItem> _selectedItem;  // held while selected; forgotten when removed
    const Camera* _selectedWithCamera = nullptr;  // the camera that hit the tracked touch
};

}  // namespace dk
