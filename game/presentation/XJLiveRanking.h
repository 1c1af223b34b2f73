#pragma once
// The live ranking: a small panel at the top right of a match listing the ten best scores of the
// field's leaderboard with the local player merged in at his best known score, his row in green
// and moving up as he scores. It loads the leaderboard at once and again every 10 seconds until
// more than the local player is known; after that only his own baskets change the table. Hidden
// until the head-up display's cup button toggles it. Main thread only.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "game/match/control/XJMatchRanking.h"
#include "game/services/XJLeaderboardManager.h"

namespace dk {
class Label;
class Sprite;
namespace ui {
class ListView;
}
}
class GUILabel;
class XJRankingRow;

class XJLiveRanking : public XJMatchRanking {
public:
    using ScoreInfo = XJLeaderboardManager::ScoreInfo;

    static constexpr int kRowCount = 10;
    // The longest alias a row shows, in bytes of UTF-8.
    static constexpr std::size_t kNameBytes = 13;
    // Between two loads while nobody but the local player is known.
    static constexpr float kReloadSeconds = 10.0f;

    static XJLiveRanking* create();
    ~XJLiveRanking() override;

    // Builds the table for the field type and starts loading. The caller adds the panel to its layer.
    void start(int fieldType) override;
    // No load starts any more and an answer still on its way is dropped.
    void stop() override;
    // The local player's score in this match; ignored before the first answer and unless it beats
    // his best known score.
    void updateLocalScore(int score) override;
    // Shows or hides the panel; loading goes on either way.
    void toggleVisible();

    // The localised title of the field type's table, upper-cased; any unknown type is classic.
    static std::string getTitle(int fieldType);
    // At most the first 13 bytes of the alias, cut between characters; a byte that is not part of a
    // well-formed UTF-8 character becomes '?', so a label never keeps an earlier text instead.
    static std::string cutName(const std::string& alias);

    bool isBuilt() const { return built_; }
    bool isShown() const { return shown_; }
    bool isStopped() const { return stopped_; }
    bool isLoading() const { return loading_; }
    const std::vector<ScoreInfo>& getEntries() const { return entries_; }
    const ScoreInfo& getLocalEntry() const { return localEntry_; }
    const std::vector<XJRankingRow*>& getRows() const { return rows_; }
    dk::Sprite* getBackground() const { return background_; }
    GUILabel* getTitleLabel() const { return title_; }
    dk::ui::ListView* getList() const { return list_; }

private:
    XJLiveRanking() = default;

    void buildTable(int fieldType);
    void updateScores(int fieldType);
    void tryGetScores(const std::string& leaderboardId);
    void getScores(const std::string& leaderboardId, const std::vector<std::string>& playerIds);
    void onScores(std::vector<ScoreInfo> list, bool failed);
    ScoreInfo findLocalEntry(const std::vector<ScoreInfo>& list) const;
    void sortEntries();
    void refreshRows(const std::vector<ScoreInfo>& list);

    // Held by the list's item widgets.
    std::vector<XJRankingRow*> rows_;
    std::vector<ScoreInfo> entries_;
    bool built_ = false;
    bool shown_ = false;
    bool stopped_ = false;
    // A child of the panel; the title and the list are its children.
    dk::Sprite* background_ = nullptr;
    GUILabel* title_ = nullptr;
    dk::ui::ListView* list_ = nullptr;
    ScoreInfo localEntry_;
    std::string localPlayerId_;
    bool loading_ = false;
    // A pending answer acts only while this token lives: stop and the destructor drop it.
    std::shared_ptr<int> answerToken_ = std::make_shared<int>(0);
};
