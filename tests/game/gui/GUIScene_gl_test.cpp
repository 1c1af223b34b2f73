// The back key of every screen: escape released closes the topmost dialog with -1, or else asks the
// screen; a screen that is not on screen hears nothing.
#include "game/gui/GUIScene.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventListenerKeyboard.h"
#include "game/gui/dialogs/XJAlert.h"
#include "tests/game/gui/GUITestScene.h"

namespace {

// A screen that only counts handleBack calls, so the tests can tell whether the back key reached
// it.
class BackScreen : public GUIScene {
public:
    static BackScreen* create() {
        auto* screen = new (std::nothrow) BackScreen();
        // A failed init frees the object here instead of autoreleasing it.
        if (screen && screen->init()) {
            screen->autorelease();
            return screen;
        }
        delete screen;
        return nullptr;
    }
    void handleBack() override { ++backs; }
    int backs = 0;
};

class ScreenBackKey : public guitest::GUISceneTest {
protected:
    // The frame after replaceScene makes the screen the running one, which is when its keyboard
    // listener turns on.
    BackScreen* showScreen() {
        BackScreen* screen = BackScreen::create();
        _director->replaceScene(screen);
        tick();
        return screen;
    }
};

TEST_F(ScreenBackKey, EscapeClosesTheTopDialogWithMinusOneThenReachesTheScreen) {
    BackScreen* screen = showScreen();
    ASSERT_NE(screen, nullptr);
    std::vector<int> results;
    XJAlert* lower = XJAlert::create();
    XJAlert* upper = XJAlert::create();
    ASSERT_TRUE(lower->initWithTitle("LOWER", ""));
    ASSERT_TRUE(upper->initWithTitle("UPPER", ""));
    // The offsets show which dialog closed: a result of -1 appears as 9 for the lower dialog and
    // 19 for the upper.
    lower->onDismiss = [&](int r) { results.push_back(10 + r); };
    upper->onDismiss = [&](int r) { results.push_back(20 + r); };
    lower->show(true, screen);
    upper->show(true, screen);

    // The first back key closes only the upper dialog, the second closes the lower, and the third
    // reaches the screen.
    backKey();
    EXPECT_EQ(results, (std::vector<int>{19})) << "only the top dialog, with -1";
    EXPECT_TRUE(upper->isClosing());
    EXPECT_EQ(XJDialog::getTopDialog(), lower);
    EXPECT_EQ(screen->backs, 0);
    backKey();
    EXPECT_EQ(results, (std::vector<int>{19, 9}));
    EXPECT_EQ(screen->backs, 0);
    backKey();
    EXPECT_EQ(screen->backs, 1);
}

TEST_F(ScreenBackKey, OnlyTheReleaseOfEscapeCounts) {
    BackScreen* screen = showScreen();
    key(dk::EventKeyboard::KeyCode::KEY_ESCAPE, true);
    EXPECT_EQ(screen->backs, 0) << "the press";
    // A key code other than escape, released.
    key(static_cast<dk::EventKeyboard::KeyCode>(7), false);
    key(dk::EventKeyboard::KeyCode::KEY_NONE, false);
    EXPECT_EQ(screen->backs, 0) << "other keys";
    key(dk::EventKeyboard::KeyCode::KEY_ESCAPE, false);
    EXPECT_EQ(screen->backs, 1);
}

TEST_F(ScreenBackKey, AScreenHearsTheKeyOnlyWhileOnScreen) {
    // Held by RefPtr because no director owns the screen before it is shown.
    dk::RefPtr<BackScreen> screen(BackScreen::create());
    ASSERT_NE(screen->getKeyboardListener(), nullptr);
    EXPECT_FALSE(screen->getKeyboardListener()->isEnabled());
    backKey();
    EXPECT_EQ(screen->backs, 0) << "made but not shown";

    _director->replaceScene(screen.get());
    tick();
    EXPECT_TRUE(screen->getKeyboardListener()->isEnabled());
    backKey();
    EXPECT_EQ(screen->backs, 1);

    BackScreen* next = showScreen();
    // Replacing the screen switches its listener off, so only the new screen counts the key.
    EXPECT_FALSE(screen->getKeyboardListener()->isEnabled());
    backKey();
    EXPECT_EQ(screen->backs, 1) << "left";
    EXPECT_EQ(next->backs, 1) << "the screen on screen hears it";
}

}  // namespace
