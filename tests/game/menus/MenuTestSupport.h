#pragma once
// What the menu checks stand on: the GUI fixture (menu sheets, label font, fixed frames, touches)
// with the gameplay sheet for the trophy, a recording sound manager in place of the menus' one,
// and small builders of entries and groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/events/Touch.h"
#include "engine/core/files/FileUtils.h"
#include "engine/renderer/BuiltinShaders.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/gui/XJMenuSounds.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/menus/XJMainMenuScene.h"
#include "game/menus/model/XJMenuGroup.h"
#include "game/menus/model/XJMenuItem.h"
#include "game/services/state/GameState.h"
#include "tests/game/gui/GUITestScene.h"
#include "tests/support/RecordedSounds.h"

namespace menutest {

using dk::test::RecordedSounds;

class MenuTest : public guitest::GUISceneTest {
protected:
    void SetUp() override {
        GUISceneTest::SetUp();
        if (HasFatalFailure()) return;
        loadSheets({"gameplay"});
        if (HasFatalFailure()) return;
        sounds = std::make_unique<RecordedSounds>();
        XJMenuSounds::set(sounds->manager.get());
        scene = dk::RefPtr<dk::Scene>(dk::Scene::create());
        _director->replaceScene(scene.get());
        tick();
    }
    void TearDown() override {
        XJMenuSounds::set(nullptr);
        scene = nullptr;
        GUISceneTest::TearDown();
        sounds.reset();
    }

    // A touch at a scene point, as the view would report it (view coordinates, y down).
    dk::RefPtr<dk::Touch> touchAt(dk::Vec2 p) {
        auto touch = dk::RefPtr<dk::Touch>::adopt(new dk::Touch());
        touch->setTouchInfo(0, p.x, _view->getDesignResolutionSize().height - p.y);
        return touch;
    }

    std::unique_ptr<RecordedSounds> sounds;
    dk::RefPtr<dk::Scene> scene;
};

// A main menu shown through the game's fade keeps the reference its showing gave it until the game
// moves on from it, so it may outlive the test that made it, and with it its header, which follows
// the player's name: a later test's new name would have it rebuild its labels under a GL context
// that is not the one it drew with. The header stops following.
inline void retireMenu(XJMainMenuScene* menu) {
    if (menu && menu->getHeader()) GameState::getInstance()->removeObservers(menu->getHeader());
}

// The grey-scale program unselected entries are drawn with, as the loader registers it.
inline void loadGreyScale() {
    auto* cache = dk::GLProgramCache::getInstance();
    if (cache->getGLProgram("greyScale")) return;
    const std::string source = dk::FileUtils::getInstance()->getStringFromFile("shaders/greyScale.fsh");
    ASSERT_FALSE(source.empty());
    dk::GLProgram* program =
        dk::GLProgram::createWithSource(dk::shaders::positionTextureColorNoMVPVert, source.c_str());
    ASSERT_NE(program, nullptr);
    cache->addGLProgram(program, "greyScale");
}

inline std::shared_ptr<XJMenuItem> entry(const std::string& title, const std::string& icon = std::string(),
                                         std::function<void()> onClick = {}) {
    return std::make_shared<XJMenuItem>(title, icon, std::move(onClick));
}

// `count` entries "E0", "E1" ... with the given selection style, the first selected.
inline XJMenuGroup::Items entries(int count, int selectionStyle, const std::string& icon = "fld_classic.png") {
    XJMenuGroup::Items items;
    for (int i = 0; i < count; ++i) {
        auto item = entry("E" + std::to_string(i), icon);
        item->selectionStyle = selectionStyle;
        item->selected = i == 0;
        items.push_back(item);
    }
    return items;
}

}  // namespace menutest
