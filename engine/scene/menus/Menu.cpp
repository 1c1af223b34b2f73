/*
 * Builds a full-window menu layer of MenuItem children and turns touches into item selection and
 * activation. initWithArray centres the layer, adds the items with rising z order and registers a
 * one-by-one touch listener that swallows touches. Each press runs through a small state machine.
 * onTouchBegan finds the item under the touch with the visiting camera and enters TRACKING_TOUCH,
 * and onTouchMoved moves the highlight. onTouchEnded or onTouchCancelled clears the selection and
 * returns to WAITING. _selectedItem is held in a RefPtr and is cleared before an item is removed.
 */
#include "engine/scene/menus/Menu.h"

#include <new>

#include "engine/core/Director.h"
#include "engine/core/base/StringUtils.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/core/events/Touch.h"
#include "engine/scene/Camera.h"

namespace dk {

// Returns null when either allocation or init fails.
Menu* Menu::createWithArray(const Vector<MenuItem*>& items) {
    auto* menu = new (std::nothrow) Menu();
    if (menu && menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

// Clearing the selection gives up the menu's hold on the selected item.
Menu::~Menu() { selectItem(nullptr); }

std::string Menu::getDescription() const { return StringUtils::format("<Menu | Tag = %d>", _tag); }

bool Menu::init() { return initWithArray(Vector<MenuItem*>()); }

bool Menu::initWithArray(const Vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    _enabled = true;

    // The content size is the window size and the position is its centre, so with the 0.5 anchor
    // the menu covers the window: 960 by 640 puts it at (480, 320).
    const Size winSize = _director->getWinSize();
    setPositionIgnoresAnchor(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(winSize);
    setPosition(winSize.width / 2.0f, winSize.height / 2.0f);

    int z = 0;
    // Z order follows the vector: the first item gets 0, the next 1, and so on.
    for (MenuItem* item : items) addChild(item, z++);

    selectItem(nullptr);
    _state = State::WAITING;
    setColorCascading(true);
    setOpacityCascading(true);

    auto* listener = EventListenerTouchOneByOne::create();
    if (!listener) return false;
    // Once onTouchBegan claims a touch, swallowing keeps it from reaching other touch listeners.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    _eventDispatcher->addListenerForNode(listener, this);
    return true;
}

void Menu::addChild(Node* child) { Layer::addChild(child); }
void Menu::addChild(Node* child, int localZOrder) { Layer::addChild(child, localZOrder); }
void Menu::addChild(Node* child, int localZOrder, int tag) { Layer::addChild(child, localZOrder, tag); }
void Menu::addChild(Node* child, int localZOrder, const std::string& name) {
    Layer::addChild(child, localZOrder, name);
}

void Menu::removeChild(Node* child, bool cleanup) {
    // Removing the selected item clears the selection first, so the menu never keeps a removed
    // item selected.
    if (child != nullptr && child == _selectedItem) selectItem(nullptr);
    Layer::removeChild(child, cleanup);
}

void Menu::selectItem(MenuItem* item) {
    // Selecting the item that is already selected changes nothing.
    if (item == _selectedItem) return;
    _selectedItem.reset(item);
}

void Menu::onEnter() { Layer::onEnter(); }

void Menu::onExit() {
    // Leaving the scene in the middle of a press removes the highlight and returns to WAITING, so
    // a later touch can start fresh.
    if (_state == State::TRACKING_TOUCH) {
        if (_selectedItem) _selectedItem->unselected();
        selectItem(nullptr);
        _state = State::WAITING;
    }
    Layer::onExit();
}

bool Menu::onTouchBegan(Touch* touch, Event* /*event*/) {
    const Camera* camera = Camera::getVisitingCamera();
    // Only one press is tracked at a time. A hidden or disabled menu, or one with no visiting
    // camera, ignores touches, and returning false lets the touch pass on.
    if (_state != State::WAITING || !_visible || camera == nullptr || !_enabled) return false;
    // A hidden ancestor hides the menu as well, so the whole parent chain is checked.
    for (const Node* ancestor = _parent; ancestor != nullptr; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) return false;
    }
    selectItem(getItemForTouch(touch, camera));
    if (_selectedItem == nullptr) return false;
    _state = State::TRACKING_TOUCH;
    // The camera is remembered so that later moves are hit-tested in the same view as the press.
    _selectedWithCamera = camera;
    _selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* /*event*/) {
    MenuItem* item = getItemForTouch(touch, _selectedWithCamera);
    // Staying over the same item, or over no item again, changes nothing.
    if (item == _selectedItem) return;
    if (_selectedItem) _selectedItem->unselected();
    selectItem(item);
    if (_selectedItem) _selectedItem->selected();
}

void Menu::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {
    // An item's callback may take the menu out of the scene; it must outlive this press.
    const RefPtr<Menu> keepSelf(this);
    if (_selectedItem) {
        // Its callback may remove the item too (which lets go of the selection).
        const RefPtr<MenuItem> item = _selectedItem;
        item->unselected();
        // An item taken out of the menu during the press is no longer its to activate.
        if (item->getParent() == this) item->activate();
    }
    // The selection and state are reset even when the callback has removed the item or the menu.
    selectItem(nullptr);
    _state = State::WAITING;
    _selectedWithCamera = nullptr;
}

void Menu::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {
    const RefPtr<Menu> keepSelf(this);
    // A cancel removes the highlight without activating the item.
    if (_selectedItem) _selectedItem->unselected();
    selectItem(nullptr);
    _state = State::WAITING;
}

MenuItem* Menu::getItemForTouch(Touch* touch, const Camera* camera) {
    const Vec2 location = touch->getLocation();
    // Children are tested in child-list order and the first hit wins. Children that are not
    // MenuItems, and hidden or disabled items, are skipped. The touch is mapped through the camera
    // and the world-to-node transform into the item's content box in its own space.
    for (Node* child : _children) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (item == nullptr || !item->isVisible() || !item->isEnabled()) continue;
        const Rect rect(Vec2(), item->getContentSize());
        if (isScreenPointInRect(location, camera, item->getWorldToNodeTransform(), rect, nullptr)) return item;
    }
    return nullptr;
}

}  // namespace dk
