// The main menu as the loader puts it on screen (resources loaded by the fixture, the scene shown
// through the game's scene change): the theme and the analytics screen on arrival and on return,
// the exit question and the back key, the promotional picture's incomplete configuration, the
// entries' texts and the rating question before the entries. main_menu.png shows the screen,
// main_menu_swipe.png a swipe half-way between two pages.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/files/FileUtils.h"
#include "engine/core/files/UserDefault.h"
#include "game/app/AppDelegate.h"
#include "game/app/XJLoader.h"
#include "game/flow/handlers/XJMatchHandlerLocal.h"
#include "game/gui/GUILabel.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/match/control/XJGameController.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJLocalization.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/menus/XJMainMenuScene.h"
#include "game/menus/XJMenu.h"
#include "game/menus/headers/LogoHeader.h"
#include "game/menus/nodes/XJMenuGroupNode.h"
#include "game/menus/nodes/XJMenuItemNode.h"
#include "game/services/Analytics.h"
#include "game/services/AnalyticsClient.h"
#include "game/services/CInterstitial.h"
#include "game/services/ExternalService.h"
#include "game/services/XJRateController.h"
#include "game/services/state/GameState.h"
#include "game/services/state/XJSettings.h"
#include "tests/game/menus/MenuTestSupport.h"
#include "tests/game/presentation/DialogTestScreen.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/RecordingAnalytics.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/XWindowFinder.h"
#include "tests/support/XvfbDisplay.h"
#include "varko/share/linux/LikeDialog.h"

// Last: Xlib's macros (None, Bool, Status...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using dk::Vec2;

class MainMenu : public menutest::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        if (HasFatalFailure()) return;
        menutest::loadGreyScale();
        XJLocalization::getInstance()->loadFile("en.json");
        setAnalyticsClient(analytics);
        setAnalyticsScreen("screen_loading");
        savedSettings = ExternalService::getInstance()->settings;
        settings = std::make_shared<XJSettings>(sounds->manager.get());
        ExternalService::getInstance()->settings = settings;
    }
    void TearDown() override {
        dialogtest::closeEveryDialog();
        menutest::retireMenu(menuScene.get());
        menuScene = nullptr;
        ExternalService::getInstance()->settings = savedSettings;
        ExternalService::getInstance()->invitationCallback = nullptr;
        setAnalyticsClient(nullptr);
        XJLocalization::getInstance()->loadText("{}");
        MenuTest::TearDown();
    }

    // The loader's last step: the scene built once the resources are in, shown through the fade.
    XJMainMenuScene* arrive() {
        if (!menuScene) menuScene = dk::RefPtr<XJMainMenuScene>(XJMainMenuScene::create());
        EXPECT_NE(menuScene, nullptr);
        if (!menuScene) return nullptr;
        GUIUtilities::transitionScene(menuScene.get(), false);
        run(0.5);
        return menuScene.get();
    }
    // The start-up resources a match needs, through the game's loader; the sheet images come back
    // from the loader thread on later frames.
    bool loadStartupResources() {
        XJLoader loader;
        bool done = false;
        loader.loadResources(AppDelegate::startupResources(), [&done] { done = true; });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            run(1.0 / 60.0);
            if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done;
    }
    void leaveTo(dk::Scene* other) {
        GUIUtilities::transitionScene(other, false);
        run(0.5);
    }
    static std::shared_ptr<XJMenuItem> item(XJMainMenuScene* scene, int page, int entry) {
        return scene->getMenu()->getPages()[std::size_t(page)]->getGroup()->items[std::size_t(entry)];
    }
    static XJAlert* topAlert() { return dynamic_cast<XJAlert*>(XJDialog::getTopDialog()); }

    std::shared_ptr<dk::test::RecordingAnalyticsClient> analytics =
        std::make_shared<dk::test::RecordingAnalyticsClient>();
    std::shared_ptr<XJSettings> settings;
    std::shared_ptr<XJSettings> savedSettings;
    dk::RefPtr<XJMainMenuScene> menuScene;
};

TEST_F(MainMenu, TheFirstArrivalStartsTheThemeAndNamesTheScreenOnce) {
    XJMainMenuScene* scene = arrive();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(dk::Director::getInstance()->getRunningScene(), scene);
    EXPECT_EQ(sounds->music(), std::vector<std::string>{"theme"});
    EXPECT_EQ(analytics->count("screen screen_main_menu"), 1);
    run(0.5);
    EXPECT_EQ(sounds->music(), std::vector<std::string>{"theme"});

    XJMenu* menu = scene->getMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getHeader(), scene->getHeader()) << "the logo bar is the menu's header";
    EXPECT_EQ(menu->getPages().size(), 3u);
    EXPECT_NE(menu->getLeftArrow(), nullptr);
    EXPECT_FALSE(menu->getOptions().fadePages);
    std::vector<std::string> tabs;
    for (GUILabel* label : menu->getTabs()->getLabels()) tabs.push_back(label->getString());
    EXPECT_EQ(tabs, (std::vector<std::string>{"PLAY", "SOCIAL", "MORE"}));
    EXPECT_EQ(item(scene, 0, 0)->title, "QUICK MATCH");
    EXPECT_EQ(item(scene, 0, 0)->icon, "quickMatch.png");
    EXPECT_EQ(item(scene, 1, 1)->icon, "archievements.png");
    EXPECT_EQ(item(scene, 2, 3)->title, "HOW TO PLAY");
}

TEST_F(MainMenu, ComingBackWithTheThemePlayingNeitherRestartsItNorNamesTheScreenAgain) {
    ASSERT_NE(arrive(), nullptr);
    auto other = dk::RefPtr<dialogtest::HostScreen>(dialogtest::HostScreen::create());
    leaveTo(other.get());
    setAnalyticsScreen("screen_gameplay");
    ASSERT_NE(arrive(), nullptr);
    EXPECT_EQ(sounds->music(), std::vector<std::string>{"theme"});
    EXPECT_EQ(analytics->count("screen screen_main_menu"), 1);
    EXPECT_EQ(analytics->calls.back(), "screen screen_gameplay");
}

TEST_F(MainMenu, TheBackKeyAsksBeforeLeavingCancelStaysAndExitEndsTheGame) {
    ASSERT_NE(arrive(), nullptr);
    dk::Director* director = dk::Director::getInstance();
    // Cancel first: once the director is ending the test draws no frame of its own.
    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer == 0 ? "Exit" : "Cancel");
        backKey();
        XJAlert* alert = topAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getTitle(), "EXIT");
        EXPECT_EQ(alert->getMessage(), "Do you really want to quit the game?");
        EXPECT_EQ(alert->getButtonTexts(), (std::vector<std::string>{"EXIT", XJUtilities::localize("Cancel", true)}));
        alert->pressButton(answer);
        EXPECT_EQ(XJDialog::getOpenCount(), 0);
        // As closing the window does: the director ends on its next tick and the frame loop returns.
        EXPECT_EQ(director->isEnding(), answer == 0);
        if (!director->isEnding()) run(0.3);
        EXPECT_EQ(director->getRunningScene(), menuScene.get());
    }
}

TEST_F(MainMenu, TheBackKeyClosesAnOpenDialogOrTheSubmenuOnly) {
    XJMainMenuScene* scene = arrive();
    ASSERT_NE(scene, nullptr);
    backKey();
    XJAlert* alert = topAlert();
    ASSERT_NE(alert, nullptr);
    std::vector<int> results;
    alert->onDismiss = [&results](int result) { results.push_back(result); };
    backKey();
    run(0.3);
    EXPECT_EQ(results, std::vector<int>{-1});
    EXPECT_EQ(XJDialog::getOpenCount(), 0) << "no second question: the screen was not asked";

    XJMenu::Options options;
    std::vector<std::string> backs;
    options.header.onBack = [&backs](XJMenuHeader*) { backs.push_back("fields"); };
    scene->getMenu()->showSubmenu(options, false);
    backKey();
    EXPECT_EQ(backs, std::vector<std::string>{"fields"});
    EXPECT_EQ(XJDialog::getOpenCount(), 0);
    EXPECT_EQ(sounds->effects(), std::vector<std::string>{"back"});

    // A submenu whose header has no back action: the key is taken and nothing sounds.
    scene->getMenu()->closeSubmenu(false);
    sounds->player->calls.clear();
    XJMenu::Options silent;
    silent.header.showBack = false;
    XJMenu* sub = scene->getMenu()->showSubmenu(silent, false);
    backKey();
    EXPECT_TRUE(sounds->effects().empty());
    EXPECT_EQ(XJDialog::getOpenCount(), 0);
    EXPECT_EQ(scene->getMenu()->getSubmenu(), sub);
}

TEST_F(MainMenu, AnIncompletePromotionMakesNoLayerAndNoLine) {
    settings->promoEnabled = true;
    settings->promoImageURL = "https://promo.example/picture.png";
    settings->promoLink.clear();
    testing::internal::CaptureStdout();
    XJMainMenuScene* scene = arrive();
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getPromoImage(), nullptr);
    for (dk::Node* child : scene->getChildren()) EXPECT_EQ(dynamic_cast<CInterstitial*>(child), nullptr);
    EXPECT_EQ(output.find("promot"), std::string::npos) << output;
}

TEST_F(MainMenu, AnEntryWithoutAnyTextShowsItsKeyUpperCased) {
    std::string text = dk::FileUtils::getInstance()->getStringFromFile("lang/en.json");
    rapidjson::Document document;
    ASSERT_FALSE(document.Parse(text.c_str()).HasParseError());
    document.RemoveMember("mm_quick");
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    ASSERT_TRUE(XJLocalization::getInstance()->loadText(buffer.GetString()));

    XJMainMenuScene* scene = arrive();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(item(scene, 0, 0)->title, "MM_QUICK");
    EXPECT_EQ(item(scene, 0, 1)->title, "PLAY ONLINE");
}

TEST_F(MainMenu, FeedbackNeverWaitsForTheRatingQuestion) {
    // The question is asked only while the game is not rated.
    dk::UserDefault::getInstance()->setBoolForKey("xj_rated_v_1", false);
    XJRateController* rate = XJRateController::getInstance();
    if (!rate->getPolicy()) GTEST_SKIP() << "the game was rated earlier in this run";
    XJMainMenuScene* scene = arrive();
    ASSERT_NE(scene, nullptr);
    for (int i = 0; i < 5; ++i) rate->countMatch();
    ASSERT_TRUE(rate->getPolicy()->isSatisfied());

    item(scene, 2, 1)->onClick();  // "mm_feedback"
    EXPECT_EQ(XJDialog::getOpenCount(), 1);
    ASSERT_NE(topAlert(), nullptr);
    EXPECT_EQ(topAlert()->getTitle(), XJUtilities::localize("dialog_feedback_t", true)) << "no rating question first";
    dialogtest::closeEveryDialog();
    run(0.3);

    item(scene, 2, 0)->onClick();  // "mm_settings"
    XJAlert* question = topAlert();
    ASSERT_NE(question, nullptr) << "the other entries may ask first";
    EXPECT_EQ(question->getTitle(), XJUtilities::localize("menu_opinion", true));
    dialogtest::closeEveryDialog();
    rate->getPolicy()->reset();
}

TEST_F(MainMenu, QuickMatchOpensTheFieldMenuAndPlaysTheChosenFieldUntilItIsLeft) {
    XJMainMenuScene* scene = arrive();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(loadStartupResources());
    dk::UserDefault::getInstance()->setBoolForKey("xj_rated_v_1", false);
    if (auto policy = XJRateController::getInstance()->getPolicy()) policy->reset();
    settings->tutorialDone = true;  // the tutorial that comes first has its own checks
    item(scene, 0, 0)->onClick();
    run(0.5);
    EXPECT_EQ(analytics->count("menu_quickMatch"), 1);
    XJMenu* fields = scene->getMenu()->getSubmenu();
    ASSERT_NE(fields, nullptr) << "the field menu opens first";
    EXPECT_EQ(scene->localHandler, nullptr) << "no match before a field is chosen";

    // The field menu's play action on its first field.
    fields->getPages().front()->getGroup()->items.front()->onSelectedClick();
    ASSERT_NE(scene->localHandler, nullptr);
    const auto& match = scene->localHandler->controller;
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->getGame()->getContext()->model.field.key, "classic");
    EXPECT_EQ(scene->localHandler->menuScene, scene);
    run(0.5);
    EXPECT_NE(dk::Director::getInstance()->getRunningScene(), scene) << "the field is on screen";

    // Left without finishing: straight back to the top of the menu.
    match->stopGame();
    run(0.5);
    EXPECT_EQ(dk::Director::getInstance()->getRunningScene(), scene) << "back on the menu";
    EXPECT_EQ(scene->getMenu()->getSubmenu(), nullptr);
}

TEST_F(MainMenu, MainMenuPictures) {
    GameState::getInstance()->setPlayerName("ALICE");
    XJMainMenuScene* scene = arrive();
    ASSERT_NE(scene, nullptr);
    run(0.5);
    const auto& frame = tick();
    ASSERT_TRUE(frame.writePng("main_menu.png"));

    // Half-way from the first page to the second: 750 points of a 1500-point menu.
    press(Vec2(1100, 300));
    drag(Vec2(1000, 300));
    drag(Vec2(350, 300));
    EXPECT_NEAR(scene->getMenu()->getOffset(), -0.5f, 1e-3f);
    const auto& swiped = tick();
    ASSERT_TRUE(swiped.writePng("main_menu_swipe.png"));
    lift(Vec2(350, 300));
    run(0.5);
}

// The frame with the helper window's visible pixels over it; false when the window is not up.
bool composeScreen(const dk::test::Frame& frame, dk::test::Frame& screen, dk::test::RGBA& webCentre) {
    dk::test::XWindowPlace helper;
    if (!dk::test::findViewableWindow("Dunkora", helper) || helper.shape.empty()) return false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XImage* image = XGetImage(display, DefaultRootWindow(display), helper.x, helper.y, helper.width, helper.height,
                              AllPlanes, ZPixmap);
    XCloseDisplay(display);
    if (image == nullptr) return false;
    screen = frame;
    for (const auto& box : helper.shape) {
        for (int y = box.y; y < box.y + box.height; ++y) {
            for (int x = box.x; x < box.x + box.width; ++x) {
                const int sx = helper.x + x, sy = helper.y + y;
                if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height) continue;
                const unsigned long p = XGetPixel(image, x, y);
                std::uint8_t* out =
                    &screen.pixels[(static_cast<std::size_t>(screen.height - 1 - sy) * screen.width + sx) * 4];
                out[0] = static_cast<std::uint8_t>(p >> 16);
                out[1] = static_cast<std::uint8_t>(p >> 8);
                out[2] = static_cast<std::uint8_t>(p);
                out[3] = 255;
            }
        }
    }
    // Below the page's header, above its box.
    const unsigned long centre = XGetPixel(image, helper.width / 2, 60);
    webCentre = {static_cast<std::uint8_t>(centre >> 16), static_cast<std::uint8_t>(centre >> 8),
                 static_cast<std::uint8_t>(centre), 255};
    XDestroyImage(image);
    return true;
}

TEST_F(MainMenu, LikeDialogOverTheMenuPicture) {
    // The game draws offscreen as in every menu check; the helper's window goes to a private X
    // display as large as the frame, at its top-left corner.
    dk::test::XvfbDisplay xvfb(false, "1500x750x24");
    ASSERT_TRUE(xvfb.ok()) << xvfb.error();
    // The page is answered only once the first picture is taken: the spinner runs over an empty
    // view until then.
    const std::string body =
        "<!DOCTYPE html><html><body style='margin:0;background:#e9ebee;font:16px sans-serif'>"
        "<div style='background:#3b5998;color:white;padding:14px;font-weight:bold'>Dunkora</div>"
        "<div style='margin:40px auto;width:360px;background:white;padding:24px;border:1px solid #ccc'>"
        "<p>Dunkora: basketball shooting game</p><button style='background:#4267b2;color:white;border:0;"
        "padding:6px 14px'>Like</button></div></body></html>";
    dk::test::Gate answer;
    dk::test::TestHttpServer server([&body, &answer](const dk::test::RecordedRequest&) {
        answer.wait(std::chrono::seconds(600));
        return dk::test::TestReply{
            dk::test::TestHttpServer::response(200, "OK", body, {"Content-Type: text/html; charset=utf-8"})};
    });
    // Whichever way the test leaves, the server's waiting answer goes before the server is joined.
    struct OpenOnExit {
        dk::test::Gate& gate;
        ~OpenOnExit() { gate.open(); }
    } openOnExit{answer};
    ASSERT_TRUE(server.isListening());
    auto* settings = dk::UserDefault::getInstance();
    const std::string savedAddress = settings->getStringForKey(varko::LikeDialog::kAddressKey, "");
    settings->setStringForKey(varko::LikeDialog::kAddressKey, server.url(""));
    varko::LikeDialog::setHelperPath(dk::test::buildDir() + "/dunkora-webview");

    GameState::getInstance()->setPlayerName("ALICE");
    XJMainMenuScene* scene = arrive();
    ASSERT_NE(scene, nullptr);
    int calls = 0;
    auto dialog = dk::RefPtr<varko::LikeDialog>(
        varko::LikeDialog::create([&calls](bool) { ++calls; }, dk::Sprite::createWithSpriteFrameName("close.png")));
    ASSERT_NE(dialog, nullptr);
    dialog->show("4242", "https://game.example/liked");
    run(varko::LikeDialog::kTransitionSeconds + 0.1);

    // Frames until the helper's window is on screen and its centre pixel is what `wanted` says.
    dk::test::Frame screen;
    // What the last look saw, for the message when the wait ends without it.
    std::string lastSeen = "no window";
    const auto waitFor = [&](const std::function<bool(const dk::test::RGBA&)>& wanted) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        dk::test::RGBA top;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto& frame = tick();
            const bool found = composeScreen(frame, screen, top);
            if (found && wanted(top)) return true;
            lastSeen = found ? "centre " + ::testing::PrintToString(top) : "no window";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    const auto at = [&screen](int x, int y) { return screen.at(x, screen.height - 1 - y); };
    // The web view is inset 5 %: (75, 38) to (1425, 713) of the 1500 x 750 window.
    const auto checkFrameOfTheView = [&] {
        // The backdrop darkens the menu, and the web view's corner is round: the corner pixel
        // shows the backdrop, not the page.
        const dk::test::RGBA corner = at(1424, 711);
        EXPECT_LT(corner.r + corner.g + corner.b, 3 * 70) << corner;
        const dk::test::RGBA backdrop = at(30, 400);
        EXPECT_LT(backdrop.r + backdrop.g + backdrop.b, 3 * 70) << backdrop;
    };

    ASSERT_TRUE(waitFor([](const dk::test::RGBA& c) { return c.r + c.g + c.b < 30; }))
        << "no dark view over the menu: " << lastSeen << ", callback calls " << calls;
    // The spinner turns in the middle: some pixel near the centre is light, once the helper has drawn
    // it (its window may show before its first paint).
    const auto spinnerShows = [&] {
        for (int y = 355; y < 396; ++y) {
            for (int x = 730; x < 771; ++x) {
                if (at(x, y).r > 150) return true;
            }
        }
        return false;
    };
    bool spinnerSeen = spinnerShows();
    const auto spinnerDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (!spinnerSeen && std::chrono::steady_clock::now() < spinnerDeadline) {
        dk::test::RGBA top;
        spinnerSeen = composeScreen(tick(), screen, top) && spinnerShows();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(spinnerSeen);
    EXPECT_TRUE(dialog->isSpinnerRunning());
    checkFrameOfTheView();
    ASSERT_TRUE(screen.writePng("like_dialog_over_menu_loading.png"));

    answer.open();
    ASSERT_TRUE(waitFor([](const dk::test::RGBA& c) {
        return dk::test::near(c, {233, 235, 238, 255}, 2);
    })) << "the page never showed over the menu: "
        << lastSeen;
    EXPECT_FALSE(dialog->isSpinnerRunning());
    checkFrameOfTheView();
    EXPECT_TRUE(dk::test::near(at(1413, 700), {233, 235, 238, 255}, 2)) << at(1413, 700);
    // The round close button is centred on the view's top-left corner (75, 38). Beside it, in the
    // square around it, the page's header shows; on it, the button shows whole.
    for (const auto& [x, y] : {std::pair{94, 48}, std::pair{85, 57}}) {
        EXPECT_TRUE(dk::test::near(at(x, y), {59, 89, 152, 255}, 2)) << x << ", " << y << ": " << at(x, y);
    }
    EXPECT_GT(at(83, 46).r, 150) << at(83, 46);
    ASSERT_TRUE(screen.writePng("like_dialog_over_menu.png"));

    dialog->dismiss();
    EXPECT_EQ(calls, 1);
    run(varko::LikeDialog::kTransitionSeconds + 0.1);
    EXPECT_EQ(dialog->getParent(), nullptr);
    dialog = nullptr;
    settings->setStringForKey(varko::LikeDialog::kAddressKey, savedAddress);
    varko::LikeDialog::setHelperPath({});
}

}  // namespace
