#pragma once
// What the match handler checks stand on: the menu fixture (menu sheets, fixed frames, touches,
// recorded menu sounds) with the gameplay and classic field sheets, the physics shapes, the English
// texts and recorded analytics; the real main menu on screen; and a handler that plays its match
// in any mode the test names.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/flow/handlers/XJMatchHandler.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/match/control/XJGameController.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJLocalization.h"
#include "game/match/world/XJGameContext.h"
#include "game/menus/XJMainMenuScene.h"
#include "game/menus/XJMenu.h"
#include "game/services/ExternalService.h"
#include "tests/assets/GameData.h"
#include "tests/game/match/TestPlayerModel.h"
#include "tests/game/menus/MenuTestSupport.h"
#include "tests/game/presentation/DialogTestScreen.h"
#include "tests/support/RecordingAnalytics.h"

namespace handlertest {

// A handler whose run is the common start of every mode: a fresh context, the local player (and
// any extra players the test adds), the mode, the controller. A replay runs it again.
class ScriptedHandler : public XJMatchHandler {
public:
    ScriptedHandler(std::shared_ptr<XJGameConfiguration> configuration, XJMatchMode mode)
        : XJMatchHandler(std::move(configuration)), mode_(mode) {}

    void run() override {
        ++runs;
        prepareGame();
        if (!context) return;
        context->players.push_back(createLocalPlayerModel(configuration->playerSetup));
        for (const auto& extra : extraPlayers) context->players.push_back(extra());
        setMatchMode(static_cast<int>(mode_));
        if (alterContext) alterContext(*context);
        showGame();
    }
    void playAgain() override { run(); }

    // Changes the context of every run before its match is built.
    std::function<void(XJGameContext&)> alterContext;
    // Each makes one more player for every run.
    std::vector<std::function<std::shared_ptr<XJPlayerModel>()>> extraPlayers;
    int runs = 0;

private:
    XJMatchMode mode_;
};

class HandlerTest : public menutest::MenuTest {
protected:
    // Whole matches from the menu: small frames (their pictures are for a person to look at).
    float drawScale() const override { return 0.4f; }

    void SetUp() override {
        MenuTest::SetUp();
        if (HasFatalFailure()) return;
        loadSheets({"classic_f"});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(gamedata::loadShapes());
        menutest::loadGreyScale();
        XJLocalization::getInstance()->loadFile("en.json");
        menu = dk::RefPtr<XJMainMenuScene>(XJMainMenuScene::create());
        ASSERT_NE(menu, nullptr);
        GUIUtilities::transitionScene(menu.get(), false);
        run(0.5);
        ASSERT_EQ(_director->getRunningScene(), menu.get());
    }
    void TearDown() override {
        dialogtest::closeEveryDialog();
        handlers.clear();
        run(0.5);
        ExternalService::getInstance()->invitationCallback = nullptr;
        menutest::retireMenu(menu.get());
        menu = nullptr;
        XJLocalization::getInstance()->loadText("{}");
        MenuTest::TearDown();
    }

    static std::shared_ptr<XJGameConfiguration> configurationFor(const std::string& key) {
        auto configuration = std::make_shared<XJGameConfiguration>();
        configuration->fieldItem = gamedata::findItem(key);
        EXPECT_NE(configuration->fieldItem, nullptr) << key;
        return configuration;
    }

    // A handler of the given mode on the field `key`, returning to the test's menu; kept until the
    // test ends.
    template <class Handler = ScriptedHandler, class... Args>
    std::shared_ptr<Handler> makeHandler(Args&&... args) {
        auto handler = std::make_shared<Handler>(std::forward<Args>(args)...);
        handler->menuScene = menu.get();
        handler->setSoundManager(sounds->manager.get());
        handlers.push_back(handler);
        return handler;
    }

    // Frames until the scene is on screen (at most two seconds).
    bool runUntilShown(const dk::Scene* scene) {
        for (int i = 0; i < 128 && _director->getRunningScene() != scene; ++i) tick();
        return _director->getRunningScene() == scene;
    }

    template <class T>
    T* runningAs() const {
        return dynamic_cast<T*>(_director->getRunningScene());
    }

    static XJAlert* topAlert() { return dynamic_cast<XJAlert*>(XJDialog::getTopDialog()); }

    // The menu's open submenu, as the field menu leaves it.
    void openSubmenu() {
        XJMenu::Options options;
        options.groups.push_back(XJMenuGroup::create("FIELDS", menutest::entries(2, 3)));
        ASSERT_NE(menu->getMenu()->showSubmenu(options, false), nullptr);
    }

    dk::test::ScopedRecordingAnalytics analytics;
    dk::RefPtr<XJMainMenuScene> menu;
    std::vector<std::shared_ptr<XJMatchHandler>> handlers;
};

}  // namespace handlertest
