#include "game/menus/XJMainMenuScene.h"

#include <new>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerCustom.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/app/XJLocalMatch.h"
#include "game/gui/GUIUtilities.h"
#include "game/match/control/XJGameController.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/world/XJGameContext.h"
#include "game/presentation/VisibleRect.h"

XJMainMenuScene* XJMainMenuScene::create() {
    auto scene = dk::RefPtr<XJMainMenuScene>::adopt(new (std::nothrow) XJMainMenuScene());
    if (!scene || !scene->init()) return nullptr;
    XJMainMenuScene* made = scene.release();
    made->autorelease();
    return made;
}

XJMainMenuScene::~XJMainMenuScene() {
    if (resetListener_) dk::Director::getInstance()->getEventDispatcher()->removeEventListener(resetListener_);
}

bool XJMainMenuScene::init() {
    if (!GUIScene::init()) return false;
    logo_ = dk::Sprite::createWithSpriteFrameName("menu_logo.png");
    if (logo_) {
        logo_->setPosition(VisibleRect::getCenter());
        addChild(logo_);
        GUIUtilities::addClickCallback(
            logo_, [this] { startMatch(); }, dk::Size(0.0f, 0.0f));
    } else {
        dk::log("menu: no logo picture menu_logo.png");
    }
    resetListener_ = dk::Director::getInstance()->getEventDispatcher()->addCustomListener(
        dk::Director::EVENT_RESET, [this](dk::EventCustom*) { match_.reset(); });
    return true;
}

void XJMainMenuScene::startMatch() {
    if (dk::Director::getInstance()->getRunningScene() != this) return;
    auto configuration = XJGameConfiguration::createDefault();
    std::string error;
    auto match = configuration ? XJLocalMatch::start(*configuration, XJMatchMode::local, &error) : nullptr;
    if (!match) {
        dk::log("match: cannot start: %s", configuration ? error.c_str() : "no configuration");
        return;
    }
    // The match before goes only now: its own callback brought the player back here.
    match_ = std::move(match);
    match_->onGameEnded = [this](bool) { GUIUtilities::transitionScene(this, true); };
}
