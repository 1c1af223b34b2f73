#pragma once
// What the dialog pictures and tests stand on: a screen with a court-coloured backdrop, a back-key
// counter and a head-up layer at the visible origin (as a match screen has), court lines and menu
// pictures to see through the dimming, and a way to leave no dialog open for the next test.
#include <gtest/gtest.h>

#include <new>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/gui/GUIScene.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/match/support/VisibleRect.h"

namespace dialogtest {

class HostScreen : public GUIScene {
public:
    static HostScreen* create() {
        auto screen = dk::RefPtr<HostScreen>::adopt(new (std::nothrow) HostScreen());
        if (!screen || !screen->init()) return nullptr;
        HostScreen* made = screen.release();
        made->autorelease();
        return made;
    }
    bool init() override {
        if (!GUIScene::init()) return false;
        const dk::Size win = getContentSize();
        addChild(dk::LayerColor::create(dk::Color4B(214, 120, 40, 255), win.width, win.height), -1);
        hud = dk::Node::create();
        hud->setContentSize(VisibleRect::getRect().size);
        hud->setPosition(VisibleRect::getLeftBottom());
        addChild(hud, 9);
        return true;
    }
    void handleBack() override { ++backs; }
    int backs = 0;
    dk::Node* hud = nullptr;  // child
};

// Court lines and the menu's pictures on `host`, from the loaded sheets.
inline void addCourtAndPictures(dk::Node* host) {
    for (float x : {40.0f, 745.0f, 1450.0f}) {
        dk::LayerColor* line = dk::LayerColor::create(dk::Color4B(255, 255, 255, 255), 10, 750);
        line->setPosition(x, 0);
        host->addChild(line);
    }
    const char* pictures[] = {"menu_logo.png", "quickMatch.png", "challenge.png", "leaderboards.png"};
    const dk::Vec2 places[] = {{750, 620}, {300, 300}, {1200, 300}, {750, 180}};
    for (int i = 0; i < 4; ++i) {
        dk::Sprite* picture = dk::Sprite::createWithSpriteFrameName(pictures[i]);
        ASSERT_NE(picture, nullptr) << pictures[i];
        picture->setPosition(places[i]);
        host->addChild(picture);
    }
}

inline void closeEveryDialog() {
    while (XJDialog* dialog = XJDialog::getTopDialog()) dialog->close(false, -1);
}

}  // namespace dialogtest
