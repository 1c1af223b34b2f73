#pragma once
// What a player reads on the main menu in a language: every tab and entry title is the language
// file's text upper-cased (never the key), in the language's font, drawn whole at the size the menu
// asks for; the tabs stand apart from one another inside their strip, and the words of each entry
// stay inside the entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gui/GUILabel.h"
#include "game/gui/GUIUtilities.h"
#include "game/menus/XJMainMenuScene.h"
#include "game/menus/XJMenu.h"
#include "game/menus/headers/XJMenuTabs.h"
#include "game/menus/model/XJMenuGroup.h"
#include "game/menus/model/XJMenuItem.h"
#include "game/menus/nodes/XJMenuGroupNode.h"
#include "game/menus/nodes/XJMenuItemNode.h"
#include "tests/game/app/PlayerLanguage.h"
#include "tests/game/gui/LabelFit.h"

namespace menutest {

// The main menu's pages and entries, by text key, in screen order.
inline const char* const kPageKeys[3] = {"mm_play", "mm_social", "mm_options"};
inline const char* const kEntryKeys[3][4] = {
    {"mm_quick", "mm_multiplayer", "mm_challenges", "mm_computer"},
    {"mm_leaderboards", "mm_achievements", "mm_profile", "mm_invite"},
    {"mm_settings", "mm_feedback", "mm_moregames", "mm_howtoplay"},
};

// The title as the file has it, upper-cased, and not the key standing in for a missing text.
inline void expectTranslation(const std::string& shown, const langtest::LanguageFile& file, const std::string& key) {
    EXPECT_FALSE(file.text(key).empty()) << key << " has no text in " << file.code();
    EXPECT_EQ(shown, file.upper(key));
    EXPECT_NE(shown, langtest::upperIn(key, file.locale())) << "the key shows";
}

// A label that shows all of its text on one line at the size it was made with, in the font of the
// language.
inline void expectWholeOnOneLine(GUILabel* label, float fontSize, const langtest::LanguageFile& file) {
    const guitest::LabelFit fit = guitest::measureLabel(label, fontSize);
    EXPECT_TRUE(fit.whole()) << fit;
    EXPECT_EQ(fit.lines, 1) << fit;
    EXPECT_FLOAT_EQ(fit.shrink, 1.0f) << fit;
    EXPECT_EQ(fit.font, file.labelFont()) << fit;
}

inline std::vector<std::string> wordsOf(const std::string& title) {
    std::vector<std::string> words;
    std::string word;
    for (char c : title + ' ') {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

inline void expectTabsReadable(XJMenuTabs* tabs, const langtest::LanguageFile& file) {
    ASSERT_NE(tabs, nullptr);
    const std::vector<GUILabel*>& labels = tabs->getLabels();
    ASSERT_EQ(labels.size(), 3u);
    const float spacing = tabs->getSpacing();
    float right = 0.0f;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(kPageKeys[i]);
        expectTranslation(labels[i]->getString(), file, kPageKeys[i]);
        expectWholeOnOneLine(labels[i], GUIUtilities::FONT_SIZE_SCREEN_085, file);
        const dk::Rect box = labels[i]->getBoundingBox();
        // At least one spacing of air before each title: the strip's edge or the previous title.
        EXPECT_GE(box.getMinX(), right + spacing) << "too close to what stands on its left";
        right = box.getMaxX();
    }
    EXPECT_LE(right, tabs->getContentSize().width - spacing) << "the last tab reaches the strip's edge";
}

inline void expectEntryReadable(XJMenuItemNode* node, const langtest::LanguageFile& file, const std::string& key) {
    ASSERT_NE(node, nullptr);
    const std::string& title = node->getItem()->title;
    expectTranslation(title, file, key);
    const std::vector<std::string> words = wordsOf(title);
    const std::vector<GUILabel*>& labels = node->getTitleLabels();
    ASSERT_EQ(labels.size(), words.size()) << title;
    const float width = node->getContentSize().width;
    const float margin = node->getMargin();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(words[i]);
        EXPECT_EQ(labels[i]->getString(), words[i]);
        expectWholeOnOneLine(labels[i], node->getItem()->fontSize, file);
        const dk::Rect box = labels[i]->getBoundingBox();
        EXPECT_LE(box.getMaxX(), width - margin) << "the word runs into the entry's right margin";
    }
    if (!labels.empty()) {
        EXPECT_GE(labels.back()->getBoundingBox().getMinY(), 0.0f) << "the last word hangs below the entry";
    }
}

// Every tab and every entry of the three pages.
inline void expectMainMenuReadable(XJMainMenuScene* scene, const langtest::LanguageFile& file) {
    ASSERT_NE(scene, nullptr);
    XJMenu* menu = scene->getMenu();
    ASSERT_NE(menu, nullptr);
    expectTabsReadable(menu->getTabs(), file);
    const auto& pages = menu->getPages();
    ASSERT_EQ(pages.size(), 3u);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const auto& nodes = pages[p]->getItemNodes();
        ASSERT_EQ(nodes.size(), 4u);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            SCOPED_TRACE(kEntryKeys[p][i]);
            expectEntryReadable(nodes[i], file, kEntryKeys[p][i]);
        }
    }
}

}  // namespace menutest
