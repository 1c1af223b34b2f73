// Menus driven by synthetic touches through the GL view and the real event dispatcher: which item a
// finger selects and activates, what refuses touches, a callback that removes its own menu, and the
// looks of sprite items.
#include "engine/scene/menus/Menu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Scene.h"
#include "engine/scene/menus/MenuItemSprite.h"
#include "tests/support/RendererFixture.h"
#include "tests/support/TouchInput.h"

namespace dk::test {
namespace {

// A plain node of the given size, standing in for an item's picture.
Node* picture(float width, float height, const std::string& name) {
    Node* node = Node::create();
    node->setContentSize(Size(width, height));
    node->setName(name);
    return node;
}

// Tells when it is destroyed, and with it the parent that alone held it.
class Sentinel : public Node {
public:
    // Keeps the caller's flag, which must outlive the node.
    explicit Sentinel(bool* destroyed) : _destroyed(destroyed) {}
    // Sets the flag, so a test learns when the last reference to this node has been released.
    ~Sentinel() override { *_destroyed = true; }

private:
    bool* _destroyed;
};

class MenuTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // Stop if the base setup failed.
        if (HasFatalFailure()) return;
        _view->setCaptureFrames(false);
        // As the game sets it: touches arrive in view pixels and become design points.
        _view->setDesignResolutionSize(float(gl().width()), float(gl().height()), ResolutionPolicy::NO_BORDER);

        scene = Scene::create();
        // Touches nobody claimed end up here, after the scene graph.
        auto* behind = EventListenerTouchOneByOne::create();
        // Counts every touch that reaches it and returns false, so it never claims one.
        behind->onTouchBegan = [this](Touch*, Event*) {
            ++reachedBehind;
            return false;
        };
        // Priority 1 places it after the listeners of the scene graph.
        _director->getEventDispatcher()->addListenerWithPriority(behind, 1);

        // The menu's origin is the window centre (750, 375): A spans 500-600 x 345-405 on screen,
        // B 900-1000 x 345-405.
        itemA = MenuItemSprite::create(picture(100, 60, "a"), nullptr, [this](Ref*) { activated.push_back("A"); });
        itemB = MenuItemSprite::create(picture(100, 60, "b"), nullptr, [this](Ref*) { activated.push_back("B"); });
        itemA->setPosition(-200, 0);
        itemB->setPosition(200, 0);
        // The menu takes the items as children in the order given.
        menu = Menu::create(itemA, itemB, nullptr);
        scene->addChild(menu);
        _director->replaceScene(scene);
        // One pass of the main loop puts the new scene in place before any touch is sent.
        _director->mainLoop();
    }
    // One finger, in GL points (origin bottom-left); the view takes them top-left first.
    void touch(int phase, float x, float y) { dk::test::sendTouch(_view, float(gl().height()), 7, phase, x, y); }
    void press(float x, float y) { touch(0, x, y); }
    void slide(float x, float y) { touch(1, x, y); }
    void lift(float x, float y) { touch(2, x, y); }
    void cancel(float x, float y) { touch(3, x, y); }

    Scene* scene = nullptr;
    Menu* menu = nullptr;
    MenuItemSprite* itemA = nullptr;
    MenuItemSprite* itemB = nullptr;
    // Touches the menu left unclaimed.
    int reachedBehind = 0;
    // The callbacks that ran, in order.
    std::vector<std::string> activated;
};

TEST_F(MenuTest, SitsAtTheWindowCentreWithItsItemsInOrder) {
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    EXPECT_TRUE(menu->isPositionIgnoringAnchor());
    EXPECT_EQ(menu->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(menu->getPosition(), Vec2(750, 375));
    // The menu is as large as the design resolution, so its centre is (750, 375).
    EXPECT_EQ(menu->getContentSize(), Size(1500, 750));
    EXPECT_TRUE(menu->isOpacityCascading());
    EXPECT_TRUE(menu->isColorCascading());
    ASSERT_EQ(menu->getChildCount(), 2u);
    EXPECT_EQ(menu->getChildren().at(0), itemA);
    // Each item's local z-order is its index.
    EXPECT_EQ(itemA->getLocalZOrder(), 0);
    EXPECT_EQ(itemB->getLocalZOrder(), 1);

    // Items are collected up to the first null only.
    Node* stray = picture(1, 1, "stray");
    MenuItemSprite* c = MenuItemSprite::create(stray, nullptr, nullptr);
    // The third item comes after a null and is left out.
    Menu* partial = Menu::create(c, nullptr, MenuItemSprite::create(picture(1, 1, "d"), nullptr, nullptr));
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->getChildCount(), 1u);
    Menu* empty = Menu::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getChildCount(), 0u);
}

TEST_F(MenuTest, ATouchOutsideEveryItemIsNotClaimed) {
    // The window centre lies between A (500-600) and B (900-1000).
    press(750, 375);
    EXPECT_EQ(reachedBehind, 1) << "offered to the listeners behind the menu";
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    lift(750, 375);

    // Inside A: the menu claims the touch and the lift activates A.
    press(550, 375);
    EXPECT_EQ(reachedBehind, 1) << "a claimed touch is swallowed";
    lift(550, 375);
    EXPECT_EQ(activated, std::vector<std::string>{"A"});
}

TEST_F(MenuTest, SlidingOffAnItemAndLiftingActivatesNothing) {
    press(550, 375);
    EXPECT_TRUE(itemA->isSelected());
    EXPECT_EQ(menu->getState(), Menu::State::TRACKING_TOUCH);
    // y = 500 is above A's 345-405, so A is unselected.
    slide(550, 500);
    EXPECT_FALSE(itemA->isSelected());
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    slide(560, 380);
    EXPECT_TRUE(itemA->isSelected()) << "sliding back on selects again";
    // x = 700 lies between the items, so the lift activates nothing.
    slide(700, 375);
    lift(700, 375);
    EXPECT_TRUE(activated.empty());
    EXPECT_FALSE(itemA->isSelected());
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
}

TEST_F(MenuTest, PressingOneItemAndLiftingOnAnotherActivatesTheOther) {
    press(550, 375);
    // Moving onto B moves the selection there.
    slide(950, 375);
    EXPECT_FALSE(itemA->isSelected()) << "unselected when the finger leaves it";
    EXPECT_TRUE(itemB->isSelected());
    lift(950, 375);
    EXPECT_EQ(activated, std::vector<std::string>{"B"});
    EXPECT_FALSE(itemB->isSelected());

    // A cancelled touch unselects without activating.
    press(950, 375);
    cancel(950, 375);
    EXPECT_FALSE(itemB->isSelected());
    EXPECT_EQ(activated, std::vector<std::string>{"B"});
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
}

TEST_F(MenuTest, DisabledOrInvisibleItemsAreNeverHit) {
    const struct {
        const char* what;
        void (*apply)(MenuItem*);
    } cases[] = {
        {"disabled", [](MenuItem* item) { item->setEnabled(false); }},
        {"invisible", [](MenuItem* item) { item->setVisible(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an enabled, visible A.
        itemA->setEnabled(true);
        itemA->setVisible(true);
        c.apply(itemA);
        const int before = reachedBehind;
        press(550, 375);
        EXPECT_EQ(reachedBehind, before + 1) << "not claimed";
        EXPECT_FALSE(itemA->isSelected());
        lift(550, 375);

        // Nor does sliding onto it select it.
        press(950, 375);
        slide(550, 375);
        EXPECT_FALSE(itemA->isSelected());
        EXPECT_EQ(menu->getSelectedItem(), nullptr);
        lift(550, 375);
        EXPECT_TRUE(activated.empty());
    }
}

TEST_F(MenuTest, OverlappingItemsGoToTheEarlierChild) {
    // B now spans 550-650 and overlaps A on 550-600.
    itemB->setPosition(-150, 0);  // now 550-650: overlaps A on 550-600
    // 575 is in both items and goes to A, the earlier child; 625 is only in B.
    press(575, 375);
    lift(575, 375);
    press(625, 375);
    lift(625, 375);
    EXPECT_EQ(activated, (std::vector<std::string>{"A", "B"}));
}

TEST_F(MenuTest, AnInvisibleAncestorOrMenuRefusesEveryTouch) {
    Node* holder = Node::create();
    Node* outer = Node::create();
    // Keeps the menu alive while it is moved under holder, which sits under outer in the scene.
    auto keepMenu = dk::retained(menu);
    menu->removeFromParent();
    holder->addChild(menu);
    outer->addChild(holder);
    scene->addChild(outer);
    keepMenu = nullptr;

    // Hiding any one of them makes the touch on A go unclaimed.
    for (Node* hidden : {outer, holder, static_cast<Node*>(menu)}) {
        hidden->setVisible(false);
        const int before = reachedBehind;
        press(550, 375);
        lift(550, 375);
        EXPECT_EQ(reachedBehind, before + 1);
        hidden->setVisible(true);
    }
    EXPECT_TRUE(activated.empty());
    press(550, 375);
    lift(550, 375);
    EXPECT_EQ(activated, std::vector<std::string>{"A"});
}

TEST_F(MenuTest, ADisabledMenuRefusesUntilEnabledAgain) {
    // Disabled, the menu lets the touch pass to the listener behind.
    menu->setEnabled(false);
    press(550, 375);
    lift(550, 375);
    EXPECT_EQ(reachedBehind, 1);
    EXPECT_TRUE(activated.empty());
    menu->setEnabled(true);
    press(550, 375);
    lift(550, 375);
    EXPECT_EQ(activated, std::vector<std::string>{"A"});
}

TEST_F(MenuTest, ACallbackThatRemovesTheMenuCompletesThePress) {
    int calls = 0;
    bool menuDestroyed = false;
    MenuItemSprite* closer = nullptr;
    closer = MenuItemSprite::create(picture(100, 60, "close"), nullptr, [&](Ref* sender) {
        ++calls;
        EXPECT_EQ(sender, closer);
        menu->removeFromParent();
        EXPECT_FALSE(menuDestroyed) << "the menu outlives the press";
    });
    // After the local reference is dropped, only the menu holds the sentinel, so its destruction
    // shows that the menu was freed.
    auto sentinel = dk::RefPtr<Sentinel>::adopt(new Sentinel(&menuDestroyed));
    menu->addChild(sentinel);
    sentinel = nullptr;
    // 700-800 x 145-205 on screen.
    closer->setPosition(0, -200);  // 700-800 x 145-205
    menu->addChild(closer);
    // Only the scene holds the menu now, so taking it out of the scene frees it mid-press.
    AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    // One reference, the scene's.
    ASSERT_EQ(menu->getReferenceCount(), 1u);

    // Press and lift on the closer; its callback takes the menu out of the scene.
    press(750, 175);
    lift(750, 175);
    EXPECT_EQ(calls, 1);
    // The menu is freed only after the press has been handled.
    EXPECT_TRUE(menuDestroyed);
    // The pointer would dangle from here on.
    menu = nullptr;
    // The menu and its listener are gone: the next touch reaches the listener behind.
    const int before = reachedBehind;
    // The same spot now reaches the listener behind, and the callback is not called again.
    press(750, 175);
    lift(750, 175);
    EXPECT_EQ(reachedBehind, before + 1);
    EXPECT_EQ(calls, 1);
}

TEST_F(MenuTest, LeavingTheSceneMidPressUnselectsAndForgetsTheItem) {
    press(550, 375);
    ASSERT_TRUE(itemA->isSelected());
    // Keeps the menu alive after it leaves the scene, so its state can be read.
    auto keepMenu = dk::retained(menu);
    menu->removeFromParent();
    // Leaving the scene unselects the pressed item and returns the menu to waiting.
    EXPECT_FALSE(itemA->isSelected());
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    keepMenu = nullptr;
    // The lift after the menu has gone activates nothing.
    lift(550, 375);
    EXPECT_TRUE(activated.empty());
}

TEST_F(MenuTest, RemovingTheSelectedItemMidPressActivatesNothing) {
    press(550, 375);
    // Removing the pressed item clears the selection, so the lift activates nothing.
    menu->removeChild(itemA);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    lift(550, 375);
    EXPECT_TRUE(activated.empty());
}

// Emptying the menu mid-press frees items nothing else holds, unless the menu keeps the pressed one:
// the slide and the lift that follow still reach it. Removed, it is no longer the menu's to activate.
TEST_F(MenuTest, EmptyingTheMenuMidPressKeepsThePressedItemUntilTheFingerLifts) {
    // Runs once with a slide before the lift and once with the lift alone.
    for (const char* phase : {"slide", "lift"}) {
        SCOPED_TRACE(phase);
        bool pictureDestroyed = false;
        auto sentinel = dk::RefPtr<Sentinel>::adopt(new Sentinel(&pictureDestroyed));
        sentinel->setContentSize(Size(100, 60));
        // The sentinel is the item's picture, so its flag reports when the item lets go of it.
        MenuItemSprite* item = MenuItemSprite::create(sentinel, nullptr, [this](Ref*) { activated.push_back("C"); });
        sentinel = nullptr;
        item->setPosition(0, -200);  // 700-800 x 145-205
        menu->addChild(item);
        // Only the menu holds the item (and the item its picture) from here on.
        AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();

        press(750, 175);
        ASSERT_EQ(menu->getSelectedItem(), item);
        // The other items and the pressed item are removed; only the pressed one stays alive.
        menu->removeAllChildren();
        EXPECT_FALSE(pictureDestroyed) << "the pressed item is still held";
        if (std::string(phase) == "slide") slide(550, 375);
        lift(550, 375);
        EXPECT_TRUE(activated.empty());
        EXPECT_EQ(menu->getState(), Menu::State::WAITING);
        EXPECT_EQ(menu->getSelectedItem(), nullptr);
        // After the lift the menu releases the pressed item, and with it the picture.
        EXPECT_TRUE(pictureDestroyed) << "let go once the press is over";
    }
}

TEST_F(MenuTest, AnItemWhoseCallbackRemovesItselfCompletesThePress) {
    bool pictureDestroyed = false;
    auto sentinel = dk::RefPtr<Sentinel>::adopt(new Sentinel(&pictureDestroyed));
    sentinel->setContentSize(Size(100, 60));
    int calls = 0;
    MenuItemSprite* item = MenuItemSprite::create(sentinel, nullptr, [&](Ref* sender) {
        ++calls;
        // The sender is the item; it removes itself from the menu inside its own callback.
        menu->removeChild(static_cast<Node*>(static_cast<MenuItem*>(sender)));
        EXPECT_FALSE(pictureDestroyed) << "the item outlives its own callback";
    });
    sentinel = nullptr;
    item->setPosition(0, -200);  // 700-800 x 145-205
    menu->addChild(item);
    AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();

    press(750, 175);
    lift(750, 175);
    EXPECT_EQ(calls, 1);
    // The item and its picture are freed once the press is over.
    EXPECT_TRUE(pictureDestroyed);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
}

TEST_F(MenuTest, OneSpriteAsNormalAndSelectedImageStaysShownWhenPressed) {
    Node* button = picture(80, 80, "pause");
    // The same node is passed as both the normal and the selected image.
    MenuItemSprite* pause = MenuItemSprite::create(button, button, [this](Ref*) { activated.push_back("pause"); });
    EXPECT_EQ(pause->getNormalImage(), button);
    EXPECT_EQ(pause->getSelectedImage(), nullptr) << "the normal image takes no second role";
    EXPECT_EQ(pause->getChildCount(), 1u);
    EXPECT_EQ(pause->getContentSize(), Size(80, 80));
    // The image is placed from its bottom-left corner inside the item.
    EXPECT_EQ(button->getAnchorPoint(), Vec2(0, 0));
    pause->setPosition(0, 200);  // 710-790 x 535-615
    menu->addChild(pause);

    // Pressed and released, the single image stays visible throughout.
    press(750, 575);
    EXPECT_TRUE(pause->isSelected());
    EXPECT_TRUE(button->isVisible());
    lift(750, 575);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(activated, std::vector<std::string>{"pause"});
}

TEST_F(MenuTest, SpriteItemLooks) {
    Node* normal = picture(50, 50, "normal");
    Node* selected = picture(50, 50, "selected");
    Node* disabled = picture(50, 50, "disabled");
    MenuItemSprite* full = MenuItemSprite::create(normal, selected, disabled, nullptr);
    // Names of the visible children, each followed by a space.
    auto shown = [&]() {
        std::string s;
        for (Node* child : full->getChildren())
            if (child->isVisible()) s += child->getName() + " ";
        return s;
    };
    EXPECT_EQ(shown(), "normal ");
    full->selected();
    EXPECT_EQ(shown(), "selected ");
    full->unselected();
    EXPECT_EQ(shown(), "normal ");
    full->setEnabled(false);
    EXPECT_EQ(shown(), "disabled ");
    full->setEnabled(true);
    EXPECT_EQ(shown(), "normal ");

    // Without a disabled image a disabled item keeps its normal look.
    Node* plain = picture(50, 50, "plain");
    // Without a disabled image, disabling keeps the normal image shown.
    MenuItemSprite* bare = MenuItemSprite::create(plain, nullptr, nullptr);
    bare->setEnabled(false);
    EXPECT_TRUE(plain->isVisible());

    // A new normal image replaces the old child and gives the item its size.
    Node* bigger = picture(70, 30, "bigger");
    // The old normal image leaves the item, and the new one sets the content size; three children
    // remain.
    full->setNormalImage(bigger);
    EXPECT_EQ(normal->getParent(), nullptr);
    EXPECT_EQ(bigger->getParent(), full);
    EXPECT_EQ(full->getContentSize(), Size(70, 30));
    EXPECT_EQ(full->getChildCount(), 3u);
}

TEST_F(MenuTest, Descriptions) {
    menu->setTag(3);
    itemA->setTag(9);
    // The menu prints "Tag" and the item prints "tag".
    EXPECT_EQ(menu->getDescription(), "<Menu | Tag = 3>");
    EXPECT_EQ(itemA->getDescription(), "<MenuItem | tag = 9>");
}

}  // namespace
}  // namespace dk::test
