/*
 * Runs the live ranking panel. start builds the table and begins loading; updateScores repeats the
 * load every kReloadSeconds while at most one entry is known. Each answer passes through onScores,
 * which finds the local player, merges him in through sortEntries and fills the rows.
 * updateLocalScore re-sorts that same list as he scores. Only one load is pending at a time
 * through loading_, and stop cuts off both the pending reload and any pending answer.
 */
#include "game/presentation/XJLiveRanking.h"
#include "game/gui/GUILabel.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "engine/core/base/Log.h"
#include "engine/core/base/StringUtils.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/text/Label.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/presentation/XJRankingRow.h"
#include "game/services/ExternalService.h"

namespace {

constexpr const char* kTableFrame = "table_score_4.png";
constexpr std::uint8_t kTableOpacity = 200;
constexpr float kTitleFontSize = 20.0f;
// Rank and score of a local player the leaderboard does not list.
constexpr std::int32_t kUnrankedScore = -1;
constexpr std::int32_t kUnrankedRank = 998;

// Bytes in the UTF-8 character starting at `lead`; 0 for a byte no character starts with.
std::size_t sequenceLength(unsigned char lead) {
    // For example, 'é' is encoded C3 A9, so the lead byte C3 gives 2, while a stray continuation
    // byte A9 on its own gives 0.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

XJLiveRanking* XJLiveRanking::create() {
    auto* ranking = new (std::nothrow) XJLiveRanking();
    if (!ranking) return nullptr;
    if (!ranking->init()) {
        delete ranking;
        return nullptr;
    }
    ranking->autorelease();
    return ranking;
}

XJLiveRanking::~XJLiveRanking() = default;

void XJLiveRanking::start(int fieldType) {
    // Clearing the local entry's id makes the next answer rebuild it through findLocalEntry. Until
    // then updateLocalScore ignores every score.
    localPlayerId_ = ExternalService::getInstance()->getPlayerId();
    localEntry_.playerId.clear();
    localEntry_.alias.clear();
    buildTable(fieldType);
    updateScores(fieldType);
}

void XJLiveRanking::stop() {
    stopped_ = true;
    // Removing the actions cancels a pending reload sequence. stopped_ also makes any later
    // updateScores or getScores call return at once.
    stopAllActions();
    // An answer still on its way finds the token gone and touches nothing.
    answerToken_.reset();
}

void XJLiveRanking::toggleVisible() {
    // Before the table is built only the flag flips; buildTable applies it to the background at
    // its end.
    shown_ = !shown_;
    if (background_) background_->setVisible(shown_);
}

// ---------------------------------------------------------------------------------------------
// The table

std::string XJLiveRanking::getTitle(int fieldType) {
    // Field type 0, and any value without a case below, keeps the classic title key.
    const char* key = XJTextKeys::lr_classicF_title;
    switch (fieldType) {
        case 1:
            key = XJTextKeys::lr_streetF_title;
            break;
        case 2:
            key = XJTextKeys::lr_jupiterF_title;
            break;
        case 3:
            key = XJTextKeys::lr_stormF_title;
            break;
        default:
            break;
    }
    std::string title = XJUtilities::localize(key);
    // Byte by byte, as the C library does in its default locale: other scripts stay as written.
    for (char& c : title) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return title;
}

void XJLiveRanking::buildTable(int fieldType) {
    // The panel's top right corner sits at 98% of the visible width and 80% of its height. For a
    // 1500 x 750 view that is (1470, 600).
    const dk::Size visible = VisibleRect::getRect().size;
    background_ = dk::Sprite::createWithSpriteFrameName(kTableFrame);
    // Without the frame nothing else is built. built_ stays false, and refreshRows ignores every
    // answer.
    if (!background_) {
        dk::log("XJLiveRanking: no sprite frame \"%s\"; the ranking is not shown", kTableFrame);
        return;
    }
    background_->setOpacity(kTableOpacity);
    background_->setAnchorPoint(dk::Vec2(1.0f, 1.0f));
    background_->setPosition(dk::Vec2(visible.width * 0.98f, visible.height * 0.8f));
    addChild(background_);
    const dk::Size table = background_->getContentSize();
    const float width = 0.9f * table.width;

    GUILabel::Options titleOptions;
    titleOptions.dimensions = dk::Size(width, 0.1f * table.height);
    titleOptions.hAlign = dk::TextHAlignment::CENTER;
    titleOptions.vAlign = dk::TextVAlignment::CENTER;
    titleOptions.shadow = false;
    title_ = GUILabel::create(getTitle(fieldType), titleOptions, kTitleFontSize);
    if (title_) {
        title_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
        title_->setPosition(dk::Vec2(table.width / 2.0f, table.height - 30.0f));
        background_->addChild(title_);
    }

    // Ten rows fill the list: L is the height of eleven.
    const float listLength = 0.85f * table.height;
    // For example, a table 330 high gives a list 280.5 long and rows 25.5 high. The list's box is
    // then 280.5 - 25.5 = 255, exactly ten rows.
    const dk::Size rowSize(width, listLength / 11.0f);
    list_ = dk::ui::ListView::create();
    if (!list_) return;
    list_->setDirection(dk::ui::ScrollView::Direction::VERTICAL);
    list_->setScrollBarsOpacity(0);
    list_->setScrollBarsEnabled(false);
    // Shown only: it takes no touches away from the match.
    list_->setEnabled(false);
    list_->setContentSize(dk::Size(width, listLength - listLength / 11.0f));
    // Centred across the table's width, 20 points above its bottom edge.
    list_->setPosition(dk::Vec2((table.width - width) / 2.0f, 20.0f));
    background_->addChild(list_);

    rows_.clear();
    // Each row sits in a holder widget of the row's size, which the list lays out. Rows stay
    // hidden until an answer fills them.
    for (int i = 0; i < kRowCount; ++i) {
        XJRankingRow* row = XJRankingRow::create();
        dk::ui::Widget* holder = dk::ui::Widget::create();
        if (!row || !holder || !row->init(i, rowSize)) {
            dk::log("XJLiveRanking: row %d could not be built", i);
            // A row that fails leaves built_ false, so a partly built table is never filled; rows_
            // keeps the rows made so far.
            return;
        }
        row->setVisible(false);
        holder->setContentSize(rowSize);
        holder->addChild(row);
        list_->appendItem(holder);
        rows_.push_back(row);
    }
    if (dk::ui::Layout* model = dk::ui::Layout::create()) {
        model->setContentSize(rowSize);
        model->setTouchEnabled(false);
        list_->setItemTemplate(model);
    }
    list_->setGravity(dk::ui::ListView::Gravity::CENTER_VERTICAL);
    list_->setItemSpacing(0.0f);

    built_ = true;
    // Applies any toggle made before the table existed.
    background_->setVisible(shown_);
}

std::string XJLiveRanking::cutName(const std::string& alias) {
    std::string cut;
    std::size_t i = 0;
    // Characters are taken whole until the next one would pass kNameBytes. For example,
    // "Café_au_lait_fan" (é takes two bytes) reaches 13 bytes at "Café_au_lait", and the next '_'
    // would make 14, so the cut stops there.
    while (i < alias.size()) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(alias.data()) + i;
        const std::size_t length = sequenceLength(bytes[0]);
        const bool wellFormed =
            length > 0 && i + length <= alias.size() && dk::StringUtils::isLegalUtf8Sequence(bytes, int(length));
        // A malformed or truncated sequence consumes a single byte and yields one '?', so the loop
        // always moves forward.
        const std::size_t taken = wellFormed ? length : 1;
        if (cut.size() + taken > kNameBytes) break;
        if (wellFormed) {
            cut.append(alias, i, length);
        } else {
            cut.push_back('?');
        }
        i += taken;
    }
    return cut;
}

void XJLiveRanking::refreshRows(const std::vector<ScoreInfo>& list) {
    if (!built_) return;
    // Only as many rows as both the list and the table hold are filled. Rows beyond the list's
    // length keep whatever they showed before.
    const std::size_t count = std::min<std::size_t>(list.size(), rows_.size());
    for (std::size_t i = 0; i < count; ++i) {
        ScoreInfo entry = list[i];
        const bool isLocal = entry.playerId == localPlayerId_;
        // A higher local score from this match wins on screen. The raised score and the cut alias
        // change only this copy, not entries_.
        if (isLocal && localEntry_.score > entry.score) entry.score = localEntry_.score;
        entry.alias = cutName(entry.alias);
        rows_[i]->setVisible(true);
        rows_[i]->setEntry(entry, isLocal);
    }
}

// ---------------------------------------------------------------------------------------------
// Loading

void XJLiveRanking::updateScores(int fieldType) {
    if (stopped_) return;
    const std::string leaderboardId = ExternalService::getInstance()->leaderboardManager->getLeaderboardId(fieldType);
    // The load runs at once, then after kReloadSeconds the check may start a whole new cycle. A
    // cycle that comes while an answer is pending skips its load through loading_.
    auto* load = dk::CallFunc::create([this, leaderboardId] { tryGetScores(leaderboardId); });
    auto* again = dk::CallFunc::create([this, fieldType] {
        // Until someone besides the local player is known.
        if (entries_.size() <= 1) updateScores(fieldType);
    });
    runAction(dk::Sequence::create(load, dk::DelayTime::create(kReloadSeconds), again, nullptr));
}

void XJLiveRanking::tryGetScores(const std::string& leaderboardId) {
    // A load still waiting for its answer blocks a new one; onScores clears the flag when the
    // answer arrives.
    if (loading_) return;
    loading_ = true;
    getScores(leaderboardId, {});
}

void XJLiveRanking::getScores(const std::string& leaderboardId, const std::vector<std::string>& playerIds) {
    if (stopped_) return;
    // The answer holds only a weak copy of the token. A shared copy would keep the token alive, so
    // the reset in stop would no longer expire it.
    std::weak_ptr<int> token = answerToken_;
    auto answer = [this, token](std::vector<ScoreInfo> list, bool failed) {
        // The panel was stopped or destroyed while the service worked.
        if (token.expired()) return;
        onScores(std::move(list), failed);
    };
    ExternalService::getInstance()->loadScores(leaderboardId, playerIds, answer);
}

void XJLiveRanking::onScores(std::vector<ScoreInfo> list, bool failed) {
    if (failed) {
        // A failed answer still sets up the local entry, as unranked, but leaves the list and the
        // rows unchanged.
        if (localEntry_.playerId.empty()) localEntry_ = findLocalEntry({});
    } else {
        if (localEntry_.playerId.empty()) localEntry_ = findLocalEntry(list);
        // The list is cut to ten before merging, so the local player is either already among them
        // or takes the tenth place in sortEntries.
        if (list.size() > std::size_t(kRowCount)) list.resize(std::size_t(kRowCount));
        entries_ = std::move(list);
        sortEntries();
        refreshRows(entries_);
    }
    loading_ = false;
}

XJLiveRanking::ScoreInfo XJLiveRanking::findLocalEntry(const std::vector<ScoreInfo>& list) const {
    for (const ScoreInfo& entry : list) {
        if (entry.playerId == localPlayerId_) return entry;
    }
    ExternalService* service = ExternalService::getInstance();
    // He is not listed, so he gets his id and alias from the service with kUnrankedScore and
    // kUnrankedRank. The score of -1 sorts him below any score of zero or more.
    return ScoreInfo(service->getPlayerId(), service->getPlayerAlias(), kUnrankedScore, kUnrankedRank);
}

void XJLiveRanking::sortEntries() {
    bool listed = false;
    for (const ScoreInfo& entry : entries_) {
        if (entry.playerId != localEntry_.playerId) continue;
        // A listed local player keeps the higher of his known score and his listed score.
        localEntry_.score = std::max(localEntry_.score, entry.score);
        listed = true;
    }
    if (!listed) {
        // A full table gives up its last place; one with room takes him in below the others.
        if (entries_.size() >= std::size_t(kRowCount)) {
            entries_.back() = localEntry_;
        } else {
            entries_.push_back(localEntry_);
        }
    }
    if (entries_.size() < 2) return;
    // The sort is stable, so equal scores keep their leaderboard order, and a local player
    // appended at the end stays below others with the same score.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const ScoreInfo& a, const ScoreInfo& b) { return a.score > b.score; });
    // Ranks become positions in the sorted list. For example, sorted to index 3 he gets rank 3; at
    // index 9 he keeps the rank he came with, the leaderboard's or kUnrankedRank.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // Below the ninth place the local player shows his own leaderboard rank.
        if (i >= std::size_t(kRowCount - 1) && entries_[i].playerId == localEntry_.playerId) continue;
        entries_[i].rank = std::int32_t(i);
    }
}

void XJLiveRanking::updateLocalScore(int score) {
    // An empty id means no answer has set up the local entry yet. A score no higher than his best
    // known one is dropped, such as 40 after 55.
    if (localEntry_.playerId.empty() || score <= localEntry_.score) return;
    localEntry_.score = score;
    // Every copy of him in the list takes the new score before re-sorting moves his row up.
    for (ScoreInfo& entry : entries_) {
        if (entry.playerId == localEntry_.playerId) entry.score = score;
    }
    sortEntries();
    refreshRows(entries_);
}
