/*
 * Builds one row node of three labels and refills them from leaderboard entries. The rank sits at
 * the left edge, the name at a fifth of the width and the score right-aligned at the right edge,
 * all centred vertically. init(index, size) must succeed before setEntry can change anything.
 */
#include "game/presentation/XJRankingRow.h"

#include <cstdint>
#include <new>
#include <string>

#include "engine/core/math/Color.h"
#include "engine/text/Label.h"
#include "game/match/support/XJUtilities.h"

namespace {

// Text colour for the local player's row; every other row is drawn in white.
const dk::Color3B kLocalColour(0, 245, 156);
const dk::Color3B kOtherColour(255, 255, 255);

// Makes a label in the shared font at kFontSize with a zero box, so it sizes to its text, then
// anchors and places it; null when creation fails.
dk::Label* makeLabel(const std::string& text, dk::TextHAlignment alignment, const dk::Vec2& anchor,
                     const dk::Vec2& position) {
    dk::Label* label = dk::Label::createWithFontFile(text, XJUtilities::getFontFile(), XJRankingRow::kFontSize,
                                                     dk::Size::ZERO, alignment, dk::TextVAlignment::TOP);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    return label;
}

}  // namespace

XJRankingRow* XJRankingRow::create() {
    auto* row = new (std::nothrow) XJRankingRow();
    if (!row) return nullptr;
    if (!row->init()) {
        delete row;
        return nullptr;
    }
    row->autorelease();
    return row;
}

bool XJRankingRow::init(int index, const dk::Size& size) {
    setContentSize(size);
    const float middle = size.height / 2.0f;
    // Placeholder texts until setEntry: index 0 shows rank 1 and score 10000, and index 2 shows
    // rank 3 and score 9400.
    rankLabel_ =
        makeLabel(std::to_string(index + 1), dk::TextHAlignment::LEFT, dk::Vec2(0.0f, 0.5f), dk::Vec2(5.0f, middle));
    nameLabel_ =
        makeLabel("test name", dk::TextHAlignment::LEFT, dk::Vec2(0.0f, 0.5f), dk::Vec2(0.2f * size.width, middle));
    scoreLabel_ = makeLabel(std::to_string(10000 - 300 * index), dk::TextHAlignment::RIGHT, dk::Vec2(1.0f, 0.5f),
                            dk::Vec2(size.width - 5.0f, middle));
    // All three are checked before any is added, so a row that fails here has no label children.
    if (!rankLabel_ || !nameLabel_ || !scoreLabel_) return false;
    addChild(rankLabel_);
    addChild(nameLabel_);
    addChild(scoreLabel_);
    return true;
}

void XJRankingRow::setEntry(const XJLeaderboardManager::ScoreInfo& entry, bool isLocal) {
    // Does nothing on a row whose init never made the rank label.
    if (!rankLabel_) return;
    // The rank is converted to a 64-bit integer before adding 1, so stored rank 4 prints as 5; any
    // negative rank prints a dash.
    rankLabel_->setString(entry.rank < 0 ? std::string("-") : std::to_string(std::int64_t(entry.rank) + 1));
    nameLabel_->setString(entry.alias);
    scoreLabel_->setString(entry.score < 0 ? std::string("0") : std::to_string(entry.score));
    const dk::Color3B& colour = isLocal ? kLocalColour : kOtherColour;
    rankLabel_->setColor(colour);
    nameLabel_->setColor(colour);
    scoreLabel_->setColor(colour);
}
