// The settings panel and the page of other games, opened from the real main menu under the
// offscreen driver with a recording sound manager: the rows, their colours and switches and what the
// switches do to the sound and the store; the games' tiles, icons, info panel and links through a
// stand-in desktop opener. settings_panel.png and more_games.png show both over the main menu.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/files/FileUtils.h"
#include "engine/core/files/UserDefault.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/gui/GUIButton.h"
#include "game/gui/GUILabel.h"
#include "game/gui/GUISwitch.h"
#include "game/gui/XJMenuHeader.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJLocalization.h"
#include "game/menus/XJMenu.h"
#include "game/menus/model/XJMenuGroup.h"
#include "game/menus/model/XJMenuItem.h"
#include "game/menus/nodes/XJMenuGroupNode.h"
#include "game/menus/nodes/XJMenuInfoNode.h"
#include "game/menus/nodes/XJMenuItemNode.h"
#include "game/menus/sugar/MoreGamesItem.h"
#include "game/menus/sugar/XJMenuSugar.h"
#include "game/menus/sugar/XJSettingsNode.h"
#include "tests/game/app/AppTestSupport.h"
#include "tests/game/menus/MenuTestSupport.h"
#include "tests/game/menus/sugar/MainMenuOnScreen.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedPrivateStore.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace {

using dk::Size;
using dk::Vec2;

// Each test starts with the main menu on screen and the recorded sound calls emptied, so every
// check on `sounds` sees only what the test itself caused.
class Panels : public menutest::MenuTest {
protected:
    // The base fixture runs first; if it failed fatally, nothing here is built, and TearDown's
    // null checks cover the half-made state.
    void SetUp() override {
        MenuTest::SetUp();
        if (HasFatalFailure()) return;
        // The switches' effect is read back by a second process from the file.
        store = std::make_unique<dk::test::ScopedPrivateStore>("panels");
        menutest::loadGreyScale();
        // English strings are loaded so the titles and labels the tests compare ("SETTINGS",
        // "MUSIC", "PLAY") are read from that table.
        XJLocalization::getInstance()->loadFile("en.json");
        // The link base starts empty in every test; only the Play test sets it, and TearDown
        // empties it again so no address outlives its test.
        dk::UserDefault::getInstance()->setStringForKey(MoreGamesItem::kBaseURLKey, "");
        // The menu gets the recording manager, so every effect and music call the menu makes is
        // logged in `sounds->player->calls`.
        menu = std::make_unique<menutest::MainMenuOnScreen>(sounds->manager.get());
        ASSERT_NE(menu->scene, nullptr);
        // Half a second lets the opening settle; clearing the calls afterwards drops whatever the
        // menu played while it appeared.
        run(0.5);
        sounds->player->calls.clear();
    }
    // Both switches are set back on before the menu goes, so a test that turned music or sound off
    // does not leave that in the store for the next test.
    void TearDown() override {
        if (menu && menu->settings) {
            menu->settings->setMusic(true);
            menu->settings->setSounds(true);
        }
        dk::UserDefault::getInstance()->setStringForKey(MoreGamesItem::kBaseURLKey, "");
        // The menu is dropped before the store, the reverse of SetUp's order.
        menu.reset();
        store.reset();
        // An empty table replaces the English strings, so later tests in the process start without
        // them.
        XJLocalization::getInstance()->loadText("{}");
        MenuTest::TearDown();
    }

    XJMenu* mainMenu() const { return menu->scene->getMenu(); }
    // Clicks the main scene's settings entry and runs half a second, then returns whatever submenu
    // is open: null if none opened.
    XJMenu* openSettings() {
        menu->scene->settingsClick();
        run(0.5);
        return mainMenu()->getSubmenu();
    }
    XJMenu* openMoreGames() {
        menu->scene->moreGamesClick();
        run(0.5);
        return mainMenu()->getSubmenu();
    }
    // Needs at least one page; gives null when that page has no item nodes or its first node's
    // content is not a settings panel.
    static XJSettingsNode* panelOf(XJMenu* settings) {
        const auto& nodes = settings->getPages().front()->getItemNodes();
        return nodes.empty() ? nullptr : dynamic_cast<XJSettingsNode*>(nodes.front()->getContent());
    }
    // Looks one level deep only and returns the first switch among the row's direct children.
    static GUISwitch* switchOf(dk::Node* row) {
        for (dk::Node* child : row->getChildren()) {
            if (auto* control = dynamic_cast<GUISwitch*>(child)) return control;
        }
        return nullptr;
    }
    // The row's first child is taken as its background; null when the row has no children or that
    // child is not a colour layer.
    static dk::LayerColor* backgroundOf(dk::Node* row) {
        return row->getChildren().empty() ? nullptr : dynamic_cast<dk::LayerColor*>(row->getChildren().front());
    }
    // Because this helper returns void, a failed ASSERT here ends only the helper, and the calling
    // test goes on to its next line.
    static void expectColour(dk::LayerColor* layer, int r, int g, int b, int a) {
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getColor(), dk::Color3B(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)));
        EXPECT_EQ(layer->getOpacity(), a);
    }
    // Taps the node's centre in world space; for a 200 x 80 node that is local (100, 40) converted
    // to world. It ticks once so the tap is handled before the caller checks anything.
    void tapNode(dk::Node* node) {
        const Size size = node->getContentSize();
        tap(node->convertNodeToWorld(Vec2(size.width / 2, size.height / 2)));
        tick();
    }

    std::unique_ptr<dk::test::ScopedPrivateStore> store;
    std::unique_ptr<menutest::MainMenuOnScreen> menu;
};

// Pixels of a window rectangle [x0, x1) x [y0, y1) whose every colour channel is at least 200.
int lightPixels(const dk::test::Frame& frame, int x0, int y0, int x1, int y1) {
    // The rectangle is half-open, and alpha is ignored. Each pixel whose three channels all reach
    // 200 adds the bool's 1 to the count.
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const dk::test::RGBA c = frame.at(x, y);
            count += c.r >= 200 && c.g >= 200 && c.b >= 200;
        }
    }
    return count;
}

// The header has a back label but no next label. The page has no arrows and no tabs.
TEST_F(Panels, SettingsShowMusicAboveSoundOnAlternatingRowsAndAFiller) {
    XJMenu* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    auto* header = dynamic_cast<XJMenuHeader*>(settings->getHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getOptions().title, "SETTINGS");
    EXPECT_NE(header->getBackLabel(), nullptr);
    EXPECT_EQ(header->getNextLabel(), nullptr);
    EXPECT_EQ(settings->getLeftArrow(), nullptr);
    EXPECT_EQ(settings->getTabs(), nullptr);
    // Layout 0 is checked as a value only.
    EXPECT_EQ(settings->getPages().front()->getGroup()->layout, 0);

    XJSettingsNode* panel = panelOf(settings);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->labels.size(), 2u);
    EXPECT_EQ(panel->labels[0]->getString(), "MUSIC");
    EXPECT_EQ(panel->labels[1]->getString(), "SOUND");
    EXPECT_FLOAT_EQ(panel->fontSize, GUIUtilities::FONT_SIZE_180);
    // The row height is tied to the font: three font sizes per row.
    EXPECT_FLOAT_EQ(panel->rowHeight, 3.0f * GUIUtilities::FONT_SIZE_180);

    // Rows hang from the top edge without gaps; the filler covers the rest.
    dk::Node* container = panel->container;
    ASSERT_NE(container, nullptr);
    const float height = container->getContentSize().height;
    // Three children: the music row, the sound row and the filler, in that order.
    ASSERT_EQ(container->getChildren().size(), 3u);
    dk::Node* music = panel->labels[0]->getParent();
    dk::Node* sound = panel->labels[1]->getParent();
    // Rows are placed by their top edge. With container height H and row height r, music sits at
    // H, sound at H - r, and the filler fills 0 to H - 2r, leaving no gap.
    EXPECT_FLOAT_EQ(music->getPositionY(), height);
    EXPECT_FLOAT_EQ(sound->getPositionY(), height - panel->rowHeight);
    // Row colours alternate, first (21,21,21,100) then (0,0,0,100), and the filler repeats the
    // last row's colour.
    expectColour(backgroundOf(music), 21, 21, 21, 100);
    expectColour(backgroundOf(sound), 0, 0, 0, 100);
    auto* filler = dynamic_cast<dk::LayerColor*>(container->getChildren().back());
    expectColour(filler, 0, 0, 0, 100);
    EXPECT_FLOAT_EQ(filler->getContentSize().height, height - 2.0f * panel->rowHeight);
    EXPECT_FLOAT_EQ(filler->getPositionY(), 0.0f);

    // Switches at three quarters of the row, no taller than one and a half times the font.
    for (dk::Node* row : {music, sound}) {
        GUISwitch* control = switchOf(row);
        ASSERT_NE(control, nullptr);
        // The switch sits at three quarters of the row's width: a 1200-wide row puts it at x =
        // 900. The 1e-3 allows for float rounding of the scaled height.
        EXPECT_FLOAT_EQ(control->getPositionX(), 0.75f * row->getContentSize().width);
        EXPECT_LE(control->getContentSize().height * control->getScale(), 1.5f * panel->fontSize + 1e-3f);
        EXPECT_TRUE(control->isOn());
    }
    // Opening settings through `settingsClick` must not log any effect.
    EXPECT_TRUE(sounds->effects().empty()) << "opening plays no effect of its own";
}

TEST_F(Panels, RowsOverflowAShortPanelWithoutAFiller) {
    // The panel is built by hand. The menu colours are applied before setup so the rows take the
    // dark set.
    auto panel = dk::RefPtr<XJSettingsNode>::adopt(new XJSettingsNode());
    panel->applyMenuColors();
    // The height holds one and a half rows. With row height r, sound's top is at 1.5r - r = 0.5r
    // and its bottom at -0.5r, below the panel.
    const float height = 1.5f * panel->rowHeight;
    ASSERT_TRUE(panel->setup(Size(600, height)));
    panel->addMusicSetting();
    panel->addSoundSetting();
    // `fillRemainder` adds nothing when the rows already pass the bottom, hence only two children.
    panel->fillRemainder();
    ASSERT_EQ(panel->container->getChildren().size(), 2u) << "no filler";
    dk::Node* sound = panel->labels[1]->getParent();
    EXPECT_FLOAT_EQ(sound->getContentSize().height, panel->rowHeight) << "rows keep their height";
    EXPECT_LT(sound->getPositionY() - panel->rowHeight, 0.0f) << "the second row runs out below";

    // The light colour set before the menu colours are applied.
    auto light = dk::RefPtr<XJSettingsNode>::adopt(new XJSettingsNode());
    EXPECT_EQ(light->evenRowColor, dk::Color4B(210, 210, 210, 240));
    EXPECT_EQ(light->oddRowColor, dk::Color4B(221, 221, 221, 240));
    EXPECT_EQ(light->fillerColor, dk::Color4B(221, 221, 221, 240));
    EXPECT_EQ(light->labelOptions.color, dk::Color3B(141, 141, 141));
    EXPECT_FALSE(light->labelOptions.shadow);
    EXPECT_EQ(light->container, nullptr);
}

TEST_F(Panels, MusicOffStopsTheThemeAtOnceAndOnRestartsItFromTheBeginning) {
    XJMenu* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    XJSettingsNode* panel = panelOf(settings);
    ASSERT_NE(panel, nullptr);
    GUISwitch* music = switchOf(panel->labels[0]->getParent());
    ASSERT_NE(music, nullptr);
    // Calls made while opening are dropped, so the counts below come from the taps alone.
    sounds->player->calls.clear();

    // Switching off must stop the theme with exactly one stopMusic and start no music.
    tapNode(music);
    EXPECT_FALSE(music->isOn());
    EXPECT_FALSE(menu->settings->isMusicOn());
    EXPECT_EQ(sounds->player->callsOf("stopMusic").size(), 1u);
    EXPECT_TRUE(sounds->music().empty());

    sounds->player->calls.clear();
    // Switching on again must log the single name "theme".
    tapNode(music);
    EXPECT_TRUE(menu->settings->isMusicOn());
    EXPECT_EQ(sounds->music(), std::vector<std::string>{"theme"}) << "started again from its beginning";
    // The second process reads the key with a default of false, so "on" shows a true value was
    // written.
    EXPECT_EQ(apptest::inSecondProcess([] {
                  return std::string(dk::UserDefault::getInstance()->getBoolForKey("music", false) ? "on" : "off");
              }),
              "on");
}

TEST_F(Panels, SoundOffStopsPlayingEffectsAndLastsAcrossARestart) {
    XJMenu* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    XJSettingsNode* panel = panelOf(settings);
    ASSERT_NE(panel, nullptr);
    GUISwitch* sound = switchOf(panel->labels[1]->getParent());
    ASSERT_NE(sound, nullptr);
    // An effect is started first so that turning sound off has something to stop.
    sounds->manager->playEffect("net", true, 1.0f, 1.0f);
    sounds->player->calls.clear();

    tapNode(sound);
    EXPECT_FALSE(sound->isOn());
    EXPECT_EQ(sounds->player->callsOf("stopAllEffects").size(), 1u);
    EXPECT_FALSE(menu->settings->isSoundOn());
    // The default here is true, so "off" can come only from a stored false.
    EXPECT_EQ(apptest::inSecondProcess([] {
                  return std::string(dk::UserDefault::getInstance()->getBoolForKey("sounds", true) ? "on" : "off");
              }),
              "off");
}

TEST_F(Panels, SettingsBackClosesTheSubmenuAndNothingElse) {
    XJMenu* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    // The switch states are saved before going back, to show that back changes neither.
    const bool music = menu->settings->isMusicOn();
    const bool sound = menu->settings->isSoundOn();
    sounds->player->calls.clear();
    dynamic_cast<XJMenuHeader*>(settings->getHeader())->backPressed();
    run(0.5);
    EXPECT_EQ(mainMenu()->getSubmenu(), nullptr);
    // The only sound call going back makes is the "back" effect.
    EXPECT_EQ(sounds->player->ops(), std::vector<std::string>{"playEffect"});
    EXPECT_EQ(sounds->effects(), std::vector<std::string>{"back"});
    EXPECT_EQ(menu->settings->isMusicOn(), music);
    EXPECT_EQ(menu->settings->isSoundOn(), sound);
}

TEST_F(Panels, SettingsPicture) {
    ASSERT_NE(openSettings(), nullptr);
    // The PNG is written before the pixel checks, so the picture exists even when a check fails.
    const auto& frame = tick();
    ASSERT_TRUE(frame.writePng("settings_panel.png"));

    // Window pixels, origin at the bottom-left: both switches drawn on, their names written.
    const dk::test::RGBA on{40, 182, 209, 255}, knob{250, 245, 234, 255};
    // `near` allows 12 per channel; on failure the pixel actually found is printed.
    EXPECT_TRUE(dk::test::near(frame.at(1078, 620), on, 12)) << "music switch " << frame.at(1078, 620);
    EXPECT_TRUE(dk::test::near(frame.at(1078, 539), on, 12)) << "sound switch " << frame.at(1078, 539);
    EXPECT_TRUE(dk::test::near(frame.at(1131, 620), knob, 12)) << "music knob " << frame.at(1131, 620);
    EXPECT_GT(lightPixels(frame, 240, 605, 345, 640), 300) << "MUSIC";
    EXPECT_GT(lightPixels(frame, 240, 525, 350, 560), 300) << "SOUND";
    // No light pixel may appear between the names and the switches.
    EXPECT_EQ(lightPixels(frame, 400, 605, 1000, 640), 0) << "nothing between the name and the switch";
}

TEST_F(Panels, OtherGamesListEightGamesWithTheFirstExplainedAtOnce) {
    XJMenu* page = openMoreGames();
    ASSERT_NE(page, nullptr);
    auto* header = dynamic_cast<XJMenuHeader*>(page->getHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getOptions().title, "MORE GAMES");
    EXPECT_EQ(header->getNextLabel(), nullptr);
    EXPECT_EQ(page->getTabs(), nullptr);
    EXPECT_NE(page->getLeftArrow(), nullptr);
    EXPECT_NE(page->getRightArrow(), nullptr);

    XJMenuGroupNode* groupNode = page->getPages().front();
    const auto& group = groupNode->getGroup();
    // Eight games, with layout 3 and info-button mode 3, checked as values only; only the first
    // game starts selected.
    ASSERT_EQ(group->items.size(), 8u);
    EXPECT_EQ(group->layout, 3);
    EXPECT_EQ(group->infoButtonMode, 3);
    EXPECT_TRUE(group->items.front()->selected);
    for (const auto& item : group->items) {
        EXPECT_FALSE(item->title.empty());
        EXPECT_FALSE(item->description.empty());
        EXPECT_FALSE(item->icon.empty());
        EXPECT_EQ(item->titleStyle, 4);
        EXPECT_EQ(item->selectionStyle, 3);
        // No item has its own click handlers.
        EXPECT_FALSE(item->onClick);
        EXPECT_FALSE(item->onSelectedClick);
        // Each icon must be a file under the icon folder.
        EXPECT_TRUE(dk::FileUtils::getInstance()->isFileExist(std::string(MoreGamesItem::kIconFolder) + item->icon))
            << item->icon;
    }
    XJMenuInfoNode* info = groupNode->getInfoNode();
    ASSERT_NE(info, nullptr);
    // The info panel already shows the first game's title and description without any selection
    // step.
    EXPECT_EQ(info->getTitleLabel()->getString(), group->items.front()->title);
    EXPECT_EQ(info->getDescriptionLabel()->getString(), group->items.front()->description);
    ASSERT_NE(info->getButton(), nullptr);
    EXPECT_EQ(info->getButton()->getLabel()->getString(), "PLAY");

    // The shown tiles carry their icons; the row builds the others when they come on screen.
    XJMenuItemNode* first = groupNode->getItemNodes().front();
    ASSERT_TRUE(first->isInitialized());
    auto* tile = dynamic_cast<MoreGamesItem*>(first->getContent());
    ASSERT_NE(tile, nullptr);
    EXPECT_NE(tile->getIcon(), nullptr);
}

TEST_F(Panels, IconsAreDrawnAtTheContentScaleAndLeaveTheCacheAtOnce) {
    auto* director = dk::Director::getInstance();
    const std::string path = std::string(MoreGamesItem::kIconFolder) + "orbit_otters.png";
    Size shown[2];
    // The tile is made once at content scale 1 and once at 2.
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        director->setContentScaleFactor(scale);
        auto tile = dk::RefPtr<MoreGamesItem>::adopt(new MoreGamesItem());
        ASSERT_TRUE(tile->init(Size(360, 510), "orbit_otters.png"));
        dk::Node* icon = tile->getIcon();
        ASSERT_NE(icon, nullptr);
        // The icon's scale equals the content scale factor. Multiplying content size by scale
        // therefore gives the same shown size on both, checked after the loop.
        EXPECT_FLOAT_EQ(icon->getScale(), scale);
        // The icon sits at the tile's centre: 360 / 2 and 510 / 2.
        EXPECT_EQ(icon->getPosition(), Vec2(180, 255));
        shown[scale > 1.5f ? 1 : 0] = icon->getContentSize() * icon->getScale();
        // Looked up by its resolved full path, the icon's texture must not remain in the cache
        // once the tile is built.
        EXPECT_EQ(director->getTextureCache()->getTextureForKey(dk::FileUtils::getInstance()->resolveFullPath(path)),
                  nullptr);
    }
    // The factor goes back to 1 for the tests that follow.
    director->setContentScaleFactor(1.0f);
    EXPECT_EQ(shown[0], shown[1]) << "the same size on both kinds of screen";

    // A missing icon leaves the translucent tile alone.
    auto empty = dk::RefPtr<MoreGamesItem>::adopt(new MoreGamesItem());
    ASSERT_TRUE(empty->init(Size(100, 200), "no_such_icon.png"));
    EXPECT_EQ(empty->getIcon(), nullptr);
    ASSERT_EQ(empty->getChildren().size(), 1u);
    auto* layer = dynamic_cast<dk::LayerColor*>(empty->getChildren().front());
    expectColour(layer, 0, 0, 0, 100);
    EXPECT_EQ(layer->getContentSize(), Size(100, 200));
}

TEST_F(Panels, OpeningThePageTwiceLoadsTheIconsTwiceAndTheCacheKeepsNeither) {
    // Holding a reference keeps round zero's texture alive, so round one cannot reuse its address.
    // A different pointer then means a new texture.
    dk::RefPtr<dk::Texture2D> firstTexture;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        XJMenu* page = openMoreGames();
        ASSERT_NE(page, nullptr);
        auto* tile = dynamic_cast<MoreGamesItem*>(page->getPages().front()->getItemNodes().front()->getContent());
        ASSERT_NE(tile, nullptr);
        auto* icon = dynamic_cast<dk::Sprite*>(tile->getIcon());
        ASSERT_NE(icon, nullptr);
        ASSERT_NE(icon->getTexture(), nullptr);
        if (round == 0) {
            firstTexture = dk::RefPtr<dk::Texture2D>(icon->getTexture());
        } else {
            EXPECT_NE(icon->getTexture(), firstTexture.get()) << "a texture of its own";
        }
        const std::string full = dk::FileUtils::getInstance()->resolveFullPath(
            std::string(MoreGamesItem::kIconFolder) + page->getPages().front()->getGroup()->items.front()->icon);
        EXPECT_EQ(dk::Director::getInstance()->getTextureCache()->getTextureForKey(full), nullptr);
        // Going back closes the page, so the next round builds it again from scratch.
        dynamic_cast<XJMenuHeader*>(page->getHeader())->backPressed();
        run(0.5);
        EXPECT_EQ(mainMenu()->getSubmenu(), nullptr);
    }
}

TEST_F(Panels, PlayOpensTheGamesPageOnlyUnderAConfiguredHttpsAddress) {
    const char* path = std::getenv("PATH");
    const std::string dir = dk::test::makeTempDir("more-games-open");
    // A script named xdg-open is put in a temporary folder and only appends its arguments to
    // calls.txt. Putting that folder first on PATH makes the game's opener run it.
    dk::test::writeFile(dir + "/xdg-open", "#!/bin/sh\necho \"$@\" >> '" + dir + "/calls.txt'\n");
    chmod((dir + "/xdg-open").c_str(), 0755);
    // If PATH was unset, only the temporary folder is used; the old value returns when `fake`
    // leaves scope.
    dk::test::ScopedEnv fake("PATH", dir + ":" + (path ? path : ""));

    struct Case {
        std::string base;
        std::string opened;
    };
    // Empty, http and file bases open nothing. An https base gets the game's name appended, and a
    // trailing slash is not doubled.
    for (const Case& c : {Case{"", ""}, Case{"http://games.example.org", ""}, Case{"file:///etc", ""},
                          Case{"https://games.example.org/studio", "https://games.example.org/studio/orbit-otters\n"},
                          Case{"https://games.example.org/", "https://games.example.org/orbit-otters\n"}}) {
        SCOPED_TRACE(c.base);
        dk::UserDefault::getInstance()->setStringForKey(MoreGamesItem::kBaseURLKey, c.base);
        XJMenu* page = openMoreGames();
        ASSERT_NE(page, nullptr);
        XJMenuInfoNode* info = page->getPages().front()->getInfoNode();
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->getButton(), nullptr);
        // Stdout is captured around the tap, so the "no link" message of a refused address can be
        // checked.
        testing::internal::CaptureStdout();
        tapNode(info->getButton());
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(dk::test::waitForFile(dir + "/calls.txt", c.opened), c.opened);
        if (c.opened.empty()) {
            EXPECT_NE(output.find("no link"), std::string::npos) << output;
        }
        // calls.txt is deleted so each case sees only its own call.
        std::remove((dir + "/calls.txt").c_str());
        // The page is closed without going back, so the next case opens a fresh one.
        mainMenu()->closeSubmenu(false);
    }
}

TEST_F(Panels, LinksAreMadeOnlyFromPlainHttpsAddresses) {
    struct Case {
        std::string base;
        std::string link;
    };
    for (const Case& c :
         {Case{"https://a.example", "https://a.example/game"}, Case{"HTTPS://a.example/x/", "HTTPS://a.example/x/game"},
          Case{"https://", ""}, Case{"https://a.example/ x", ""}, Case{"https://a.example/\n", ""},
          Case{"javascript:alert(1)", ""}, Case{"mailto:a@b.c", ""}, Case{"", ""}}) {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(MoreGamesItem::linkFor(c.base, "game"), c.link);
    }
}

TEST_F(Panels, MoreGamesPicture) {
    ASSERT_NE(openMoreGames(), nullptr);
    const auto& frame = tick();
    ASSERT_TRUE(frame.writePng("more_games.png"));

    // Window pixels, origin at the bottom-left: the first game framed in white and shown in full,
    // the next one neither, and the info panel's button.
    const dk::test::RGBA white{255, 255, 255, 255}, moon{216, 210, 196, 255}, button{24, 154, 184, 255};
    // The first tile's frame must be white to within 3. Its neighbour must not come within 40 of
    // white, showing only the first game is selected.
    EXPECT_TRUE(dk::test::near(frame.at(61, 400), white, 3)) << "first tile's frame " << frame.at(61, 400);
    EXPECT_FALSE(dk::test::near(frame.at(450, 400), white, 40)) << "second tile's frame " << frame.at(450, 400);
    EXPECT_TRUE(dk::test::near(frame.at(240, 405), moon, 12)) << "the first game's icon " << frame.at(240, 405);
    EXPECT_TRUE(dk::test::near(frame.at(1150, 75), button, 12)) << "PLAY button " << frame.at(1150, 75);
    // More than 200 light pixels in this strip show the PLAY text was drawn on the button.
    EXPECT_GT(lightPixels(frame, 1200, 60, 1300, 90), 200) << "PLAY";
}

}  // namespace
