// The main menu as the player of each of the twelve languages reads it, each in a process whose
// LANG is that player's: every tab and entry title is the language's own text, in its font, whole
// and at its size, the tabs apart and the words inside their entries; the exit question whole in
// its box. main_menu_pages_<code>.png shows the three pages one above the other.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/base/RefPtr.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJLocalization.h"
#include "game/menus/XJMainMenuScene.h"
#include "game/menus/XJMenu.h"
#include "tests/game/app/PlayerLanguage.h"
#include "tests/game/menus/MainMenuTexts.h"
#include "tests/game/menus/MenuTestSupport.h"
#include "tests/game/presentation/DialogTestScreen.h"

namespace {

using langtest::Language;
using langtest::LanguageFile;

// The fixture stands up the screen only in the child process; the parent just starts the child.
class MainMenuInLanguage : public menutest::MenuTest, public ::testing::WithParamInterface<Language> {
protected:
    // Twelve menus: pictures for a person and boxes in points, no pixel probed.
    float drawScale() const override { return 0.5f; }

    void SetUp() override {
        if (!langtest::inChild()) return;
        MenuTest::SetUp();
        if (HasFatalFailure()) return;
        menutest::loadGreyScale();
        // The language comes from the application's view of the locale, as at start-up.
        apptest::ensureApplication();
        XJLocalization::getInstance()->load();
    }
    void TearDown() override {
        if (!langtest::inChild()) return;
        dialogtest::closeEveryDialog();
        menutest::retireMenu(menuScene_.get());
        menuScene_ = nullptr;
        MenuTest::TearDown();
    }

    XJMainMenuScene* arrive() {
        menuScene_ = dk::RefPtr<XJMainMenuScene>(XJMainMenuScene::create());
        if (!menuScene_) return nullptr;
        GUIUtilities::transitionScene(menuScene_.get(), false);
        run(0.5);
        return menuScene_.get();
    }

    // The three pages, first on top, in one picture.
    void writePages(const std::string& name) {
        dk::test::Frame pages;
        XJMenu* menu = menuScene_->getMenu();
        for (int page = 0; page < 3; ++page) {
            menu->tabSelected(page);
            run(0.5);
            const dk::test::Frame& frame = tick();
            ASSERT_FALSE(frame.empty());
            pages.width = frame.width;
            pages.height += frame.height;
            // Rows run bottom-up: each later page goes underneath the ones before.
            pages.pixels.insert(pages.pixels.begin(), frame.pixels.begin(), frame.pixels.end());
        }
        EXPECT_TRUE(pages.writePng(name));
    }

    dk::RefPtr<XJMainMenuScene> menuScene_;
};

TEST_P(MainMenuInLanguage, TitlesAndTheExitQuestionAreTheLanguagesOwnAndFitWhole) {
    if (!langtest::inChild()) {
        langtest::runAsPlayerOf(GetParam());
        return;
    }
    const LanguageFile file(GetParam());
    ASSERT_EQ(XJLocalization::getInstance()->get("exit_ask", false), file.text("exit_ask"))
        << GetParam().locale << " did not pick " << file.code() << ".json";
    XJMainMenuScene* scene = arrive();
    ASSERT_NE(scene, nullptr);
    menutest::expectMainMenuReadable(scene, file);
    writePages("main_menu_pages_" + file.code() + ".png");

    backKey();
    run(0.5);
    menutest::expectExitQuestionReadable(dynamic_cast<XJAlert*>(XJDialog::getTopDialog()), file);
}

INSTANTIATE_TEST_SUITE_P(TwelveLanguages, MainMenuInLanguage, ::testing::ValuesIn(langtest::kLanguages),
                         langtest::languageName);

}  // namespace
