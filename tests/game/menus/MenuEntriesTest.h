#pragma once
// What the checks of the main menu's entries stand on: the handler fixture's menu on screen, with a
// fresh installation's settings ("tut" and "mtut" unset, put back afterwards), a signed-in scripted
// game service, a recording multiplayer service, the loopback pair of the computer's matches, a
// network the test switches on and off, the classic and street field sheets, and the entries found
// by their place in the menu. The context is a quarter of the usual pixels: match scenes are slow
// under the software rasteriser, and every size follows the visible height.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/files/UserDefault.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/flow/handlers/XJMatchHandlerChallenge.h"
#include "game/flow/handlers/XJMatchHandlerLocal.h"
#include "game/flow/handlers/XJMatchHandlerOnline.h"
#include "game/flow/handlers/XJMatchHandlerTutorial.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/match/control/XJGameController.h"
#include "game/match/support/XJUtilities.h"
#include "game/menus/XJMainMenuScene.h"
#include "game/menus/XJMenu.h"
#include "game/menus/model/XJMenuGroup.h"
#include "game/menus/model/XJMenuItem.h"
#include "game/menus/nodes/XJMenuGroupNode.h"
#include "game/presentation/fields/XJGameplayScene.h"
#include "game/services/ExternalService.h"
#include "game/services/state/XJSettings.h"
#include "tests/game/flow/handlers/HandlerTestSupport.h"
#include "tests/game/match/MatchTestResources.h"
#include "tests/support/RecordingMultiplayerService.h"
#include "tests/support/ScriptedGameCenter.h"
#include "varko/multiplayer/MultiplayerLoopback.h"

namespace entriestest {

// An entry by its page (tab) and its place on the page.
struct EntryAt {
    int page;
    int index;
};
constexpr EntryAt kQuickMatch{0, 0}, kOnline{0, 1}, kChallenges{0, 2}, kComputer{0, 3};
constexpr EntryAt kLeaderboards{1, 0}, kAchievements{1, 1}, kProfile{1, 2}, kInvite{1, 3};
constexpr EntryAt kSettings{2, 0}, kFeedback{2, 1}, kMoreGames{2, 2}, kHowToPlay{2, 3};

// Places in the field, challenge and obstacle-level menus.
constexpr int kStreetField = 3;
constexpr int kWeirdBalls = 2;
constexpr int kLevelFolder = 1;
constexpr int kLevelTutorial = 0;

class MenuEntriesTest : public handlertest::HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        if (HasFatalFailure()) return;
        dk::Texture2D* street = _director->getTextureCache()->addImage("street_f.webp");
        ASSERT_NE(street, nullptr);
        dk::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("street_f.plist", street);
        auto* store = dk::UserDefault::getInstance();
        savedTutorial_ = store->getBoolForKey("tut", false);
        savedMastersTutorial_ = store->getBoolForKey("mtut", false);
        store->setBoolForKey("tut", false);
        store->setBoolForKey("mtut", false);
        savedSettings_ = ExternalService::getInstance()->settings;
        settings = std::make_shared<XJSettings>(sounds->manager.get());
        ExternalService::getInstance()->settings = settings;
        gameCenter = std::make_unique<dk::test::ScopedGameCenter>();
        service = std::make_shared<dk::test::RecordingMultiplayerService>();
        ExternalService::getInstance()->multiplayerService = service;
        // The pair the computer's matches are played over.
        savedLoopback_ = ExternalService::getInstance()->loopbackServices;
        ExternalService::getInstance()->loopbackServices = {varko::multiplayer::MultiplayerLoopback::create(),
                                                            varko::multiplayer::MultiplayerLoopback::create()};
        XJUtilities::setConnectivitySource([this] { return connected; });
    }

    void TearDown() override {
        dialogtest::closeEveryDialog();
        if (menu) {
            // Handlers first: the online one still talks to the services.
            menu->onlineHandler.reset();
            menu->localHandler.reset();
            menu->challengeHandler.reset();
            menu->tutorialHandler.reset();
        }
        HandlerTest::TearDown();
        XJUtilities::setConnectivitySource(nullptr);
        ExternalService::getInstance()->multiplayerService = nullptr;
        ExternalService::getInstance()->loopbackServices = savedLoopback_;
        ExternalService::getInstance()->settings = savedSettings_;
        gameCenter.reset();
        auto* store = dk::UserDefault::getInstance();
        store->setBoolForKey("tut", savedTutorial_);
        store->setBoolForKey("mtut", savedMastersTutorial_);
    }

    std::shared_ptr<XJMenuItem> entry(EntryAt at) const {
        return menu->getMenu()->getPages()[std::size_t(at.page)]->getGroup()->items[std::size_t(at.index)];
    }
    // What a tap on the entry does (through the rating wrapper, which asks nothing in a fresh run).
    void click(EntryAt at) { entry(at)->onClick(); }

    // The top submenu's entry at `index`, played as a second tap on a selected entry plays it.
    // The submenu on top (the obstacle levels open over the challenge list), or null.
    XJMenu* topSubmenu() const {
        XJMenu* top = menu->getMenu()->getSubmenu();
        while (top && top->getSubmenu()) top = top->getSubmenu();
        return top;
    }
    std::shared_ptr<XJMenuItem> submenuEntry(int index) const {
        XJMenu* submenu = topSubmenu();
        if (!submenu || submenu->getPages().empty()) return nullptr;
        const auto& items = submenu->getPages().front()->getGroup()->items;
        return index < int(items.size()) ? items[std::size_t(index)] : nullptr;
    }
    void play(int index) {
        auto item = submenuEntry(index);
        ASSERT_NE(item, nullptr) << index;
        ASSERT_TRUE(item->onSelectedClick);
        item->onSelectedClick();
    }

    static dk::Vec2 centreOf(const dk::Node* node) {
        const dk::Size size = node->getContentSize();
        return node->convertNodeToWorld(dk::Vec2(size.width / 2.0f, size.height / 2.0f));
    }
    void tapNode(const dk::Node* node) { tap(centreOf(node)); }

    // Taps the button of the alert on top (0 the first).
    void tapAlertButton(int index) {
        XJAlert* alert = topAlert();
        ASSERT_NE(alert, nullptr);
        ASSERT_LT(index, int(alert->getButtons().size()));
        tapNode(alert->getButtons().at(std::size_t(index)));
    }

    // The match on screen, when a field scene runs.
    XJGameController* runningMatch() const {
        auto* scene = runningAs<XJGameplayScene>();
        return scene ? scene->getController() : nullptr;
    }

    // Frames until `done` holds (at most `seconds`); whether it held.
    template <class Done>
    bool runUntil(Done done, double seconds = 5.0) {
        for (double t = 0.0; t < seconds; t += kStep) {
            if (done()) return true;
            tick();
        }
        return done();
    }

    // Frames until the tutorial's first panel is up, then its "SKIP".
    void skipTutorial() {
        ASSERT_TRUE(runUntil([this] {
            XJGameController* match = runningMatch();
            return match && match->getMode() == XJMatchMode::tutorial && topAlert() &&
                topAlert()->getButtonTexts().size() == 2;
        })) << "the tutorial's first panel";
        run(0.3);  // the panel's entrance
        tapAlertButton(1);
    }

    // Events of the menu's table (and the masters tutorial's), in order.
    std::vector<std::string> menuEvents() const {
        std::vector<std::string> events;
        for (const auto& line : analytics->lines) {
            if (line.rfind("menu_", 0) == 0 || line == "tutorial_masters" || line == "send_feedback_ok_btn")
                events.push_back(line);
        }
        return events;
    }

    std::shared_ptr<XJSettings> settings;
    std::unique_ptr<dk::test::ScopedGameCenter> gameCenter;
    std::shared_ptr<dk::test::RecordingMultiplayerService> service;
    bool connected = true;

private:
    std::shared_ptr<XJSettings> savedSettings_;
    std::vector<std::shared_ptr<varko::multiplayer::MultiplayerServiceLoopback>> savedLoopback_;
    bool savedTutorial_ = false;
    bool savedMastersTutorial_ = false;
};

}  // namespace entriestest
