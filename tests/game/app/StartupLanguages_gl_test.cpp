// The start-up as a player of German, Japanese or Russian sees it, each launched through the
// application object in a process whose LANG is that player's: the loading scene, the main menu and
// its exit question, every text the language file's own (never a key), in the language's font,
// drawn whole inside its place. loading_<code>.png, main_menu_<code>.png and exit_alert_<code>.png
// show the three screens.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "game/app/XJLoader.h"
#include "game/app/XJLoaderScene.h"
#include "game/gui/GUILabel.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/match/support/GUIUtilities.h"
#include "game/menus/XJMainMenuScene.h"
#include "game/menus/headers/LogoHeader.h"
#include "tests/game/app/PlayerLanguage.h"
#include "tests/game/app/StartupTestSupport.h"
#include "tests/game/menus/MainMenuTexts.h"
#include "tests/game/presentation/DialogTestScreen.h"

namespace {

using langtest::Language;
using langtest::LanguageFile;

const Language kStartupLanguages[] = {{"ge", "de_DE.UTF-8"}, {"ja", "ja_JP.UTF-8"}, {"ru", "ru_RU.UTF-8"}};

// The fixture launches only in the child process; the parent just starts the child.
class LaunchInLanguage : public startuptest::Launch, public ::testing::WithParamInterface<Language> {
protected:
    LaunchInLanguage() : Launch(1500, 750) {}

    void SetUp() override {
        if (langtest::inChild()) Launch::SetUp();
    }
    void TearDown() override {
        if (!langtest::inChild()) return;
        dialogtest::closeEveryDialog();
        Launch::TearDown();
    }

    // Frames until the loader has everything; false after a minute.
    bool waitForResources() {
        XJLoader* loader = XJLoader::getInstance();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (loader->getLoaded() < loader->getTotal() && std::chrono::steady_clock::now() < deadline) {
            tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return loader->getTotal() > 0 && loader->getLoaded() == loader->getTotal();
    }
};

void expectLoadingSceneReadable(XJLoaderScene* loading, const LanguageFile& file) {
    SCOPED_TRACE("loading scene");
    GUILabel* text = loading->getTextLabel();
    GUILabel* percent = loading->getPercentLabel();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(percent, nullptr);
    menutest::expectTranslation(text->getString(), file, "loading_game");
    menutest::expectWholeOnOneLine(text, GUIUtilities::FONT_SIZE_165, file);
    EXPECT_EQ(percent->getString(), "100%");
    // The text hangs from the bar's left end, the percentage from its right end: at least one
    // font size of air between them, with the widest percentage.
    EXPECT_LE(text->getBoundingBox().getMaxX() + GUIUtilities::FONT_SIZE_165, percent->getBoundingBox().getMinX());
}

TEST_P(LaunchInLanguage, LoadingSceneMainMenuAndExitQuestionSpeakThePlayersLanguage) {
    if (!langtest::inChild()) {
        langtest::runAsPlayerOf(GetParam());
        return;
    }
    const LanguageFile file(GetParam());
    ASSERT_TRUE(application_->applicationDidFinishLaunching());
    tick();
    auto* loading = dynamic_cast<XJLoaderScene*>(_director->getRunningScene());
    ASSERT_NE(loading, nullptr);
    ASSERT_TRUE(waitForResources());
    // The bar's last stretch, short of the change to the menu.
    run(0.25);
    const dk::test::Frame& loadingFrame = tick();
    ASSERT_EQ(_director->getRunningScene(), loading);
    expectLoadingSceneReadable(loading, file);
    EXPECT_TRUE(loadingFrame.writePng("loading_" + file.code() + ".png"));

    run(2.0);
    auto* menu = dynamic_cast<XJMainMenuScene*>(_director->getRunningScene());
    ASSERT_NE(menu, nullptr);
    menutest::expectMainMenuReadable(menu, file);
    {
        SCOPED_TRACE("player name");
        GUILabel* name = menu->getHeader()->getNameLabel();
        ASSERT_NE(name, nullptr);
        // The game service's name for the player (the session's user on this platform), whole.
        menutest::expectWholeOnOneLine(name, GUIUtilities::FONT_SIZE_165, file);
    }
    EXPECT_TRUE(tick().writePng("main_menu_" + file.code() + ".png"));

    backKey();
    run(0.5);
    menutest::expectExitQuestionReadable(dynamic_cast<XJAlert*>(XJDialog::getTopDialog()), file);
    EXPECT_TRUE(tick().writePng("exit_alert_" + file.code() + ".png"));
}

INSTANTIATE_TEST_SUITE_P(ThreeLanguages, LaunchInLanguage, ::testing::ValuesIn(kStartupLanguages),
                         langtest::languageName);

}  // namespace
