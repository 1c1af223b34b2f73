#pragma once
// What a player reads on the main menu in a language: every tab and entry title is the language
// file's text upper-cased (never the key), in the language's font, drawn whole at the size the menu
// asks for; the tabs stand apart from one another inside their strip, and the words of each entry
// stay inside the entry. The exit question likewise.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/gui/GUIButton.h"
#include "game/gui/GUILabel.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/match/support/GUIUtilities.h"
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
    // Some English texts are their own keys ("Exit").
    if (file.text(key) != key) {
        EXPECT_NE(shown, langtest::upperIn(key, file.locale())) << "the key shows";
    }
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

// Labels in fixed boxes may shrink their font a little, never lose a letter.
inline void expectWholeAndNearItsSize(GUILabel* label, float fontSize, const langtest::LanguageFile& file) {
    ASSERT_NE(label, nullptr);
    const guitest::LabelFit fit = guitest::measureLabel(label, fontSize);
    EXPECT_TRUE(fit.whole()) << fit;
    EXPECT_GE(fit.shrink, 0.8f) << fit;
    EXPECT_EQ(fit.font, file.labelFont()) << fit;
}

// The question the back key asks at the top level: title, message and buttons whole, the
// buttons inside the box and below the message.
inline void expectExitQuestionReadable(XJAlert* alert, const langtest::LanguageFile& file) {
    SCOPED_TRACE("exit question");
    ASSERT_NE(alert, nullptr);
    expectTranslation(alert->getTitle(), file, "Exit");
    EXPECT_EQ(alert->getMessage(), file.text("exit_ask"));
    EXPECT_EQ(alert->getButtonTexts(), (std::vector<std::string>{file.upper("Exit"), file.upper("Cancel")}));

    GUILabel* title = alert->getTitleLabel();
    GUILabel* message = alert->getMessageLabel();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(message, nullptr);
    expectWholeAndNearItsSize(title, 1.1f * GUIUtilities::FONT_SIZE_250, file);
    EXPECT_EQ(guitest::measureLabel(title, 1.1f * GUIUtilities::FONT_SIZE_250).lines, 1);
    expectWholeAndNearItsSize(message, GUIUtilities::FONT_SIZE_250, file);

    const dk::Size box = title->getParent()->getContentSize();
    EXPECT_LE(title->getBoundingBox().getMaxY(), box.height) << "the title leaves the box";
    const auto& buttons = alert->getButtons();
    ASSERT_EQ(buttons.size(), 2u);
    float rowTop = 0.0f;
    for (GUIButton* button : buttons) {
        SCOPED_TRACE(button->getLabel()->getString());
        expectWholeOnOneLine(button->getLabel(), GUIUtilities::FONT_SIZE_200, file);
        const dk::Rect face = button->getBoundingBox();
        EXPECT_GE(face.getMinX(), 0.0f) << "the button leaves the box";
        EXPECT_LE(button->getLabel()->getBoundingBox().getMaxX(), button->getContentSize().width)
            << "the text leaves its button";
        rowTop = std::max(rowTop, face.getMaxY());
    }
    EXPECT_GE(message->getBoundingBox().getMinY(), rowTop) << "the message runs into the buttons";
}

}  // namespace menutest
