#pragma once
// One line of the live ranking's table: rank, name and score, in the local player's green or in
// white.
#include "engine/core/math/Size.h"
#include "engine/scene/Node.h"
#include "game/services/XJLeaderboardManager.h"

namespace dk {
class Label;
}

class XJRankingRow : public dk::Node {
public:
    static XJRankingRow* create();

    using dk::Node::init;
    // Lays out the three labels over a row of that size; the texts are placeholders until the
    // first entry. False when the font cannot be loaded.
    bool init(int index, const dk::Size& size);
    // Rank + 1 ("-" below 0), the alias as given, the score ("0" below 0).
    void setEntry(const XJLeaderboardManager::ScoreInfo& entry, bool isLocal);

    dk::Label* getRankLabel() const { return rankLabel_; }
    dk::Label* getNameLabel() const { return nameLabel_; }
    dk::Label* getScoreLabel() const { return scoreLabel_; }

    static constexpr float kFontSize = 16.0f;

private:
    XJRankingRow() = default;

    // Children of the row.
    dk::Label* rankLabel_ = nullptr;
    dk::Label* nameLabel_ = nullptr;
    dk::Label* scoreLabel_ = nullptr;
};
