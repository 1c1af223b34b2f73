/*
 * Keeps the player's match statistics and completed challenges in the user defaults store, along
 * with the player's name and avatar. Each add-match call updates the outcome and shot counters for
 * its kind of match, remembers the result as the last match, and saves. save writes the stats as a
 * JSON object keyed by the kMembers table and the challenges as a JSON list of strings, then has
 * the achievement manager check the stats. load reads both back, merging the stored challenges
 * into the list in memory. The profile-row getters turn the counters into localised label and
 * value pairs, and setPlayerName tells registered observers when the name changes.
 */
#include "game/services/state/GameState.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_set>

#include "engine/core/base/JsonParse.h"
#include "engine/core/base/Log.h"
#include "engine/core/files/FileUtils.h"
#include "engine/core/files/UserDefault.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/services/ExternalService.h"
#include "game/services/XJAchievementManager.h"
#include "varko/utils/Json.h"

namespace {

const char* const kStatsKey = "cached_gstats";
const char* const kChallengesKey = "gs_chllgs";

using Stats = GameState::GameStats;

// The stored members in the order they are written.
struct Member {
    const char* name;
    // Each entry sets exactly one of counter and accuracy; writeJson and readJson choose the kind
    // by testing counter.
    std::int32_t Stats::*counter;
    float Stats::*accuracy;
};

// The array order is the key order in the written object. The names are the stored keys, so
// renaming one loses its stored value on the next load.
const Member kMembers[] = {
    {"gs_ow", &Stats::onlineWins, nullptr},         {"gs_od", &Stats::onlineDraws, nullptr},
    {"gs_ol", &Stats::onlineLosses, nullptr},       {"gs_obs", &Stats::onlineBestScore, nullptr},
    {"gs_ois", &Stats::onlineInShots, nullptr},     {"gs_oos", &Stats::onlineOutShots, nullptr},
    {"gs_ots", &Stats::onlineTotalShots, nullptr},  {"gs_oswi", &Stats::onlineSwishes, nullptr},
    {"gs_oacc", nullptr, &Stats::onlineAccuracy},   {"gs_lgc", &Stats::offlineGames, nullptr},
    {"gs_lbs", &Stats::offlineBestScore, nullptr},  {"gs_lis", &Stats::offlineInShots, nullptr},
    {"gs_los", &Stats::offlineOutShots, nullptr},   {"gs_lts", &Stats::offlineTotalShots, nullptr},
    {"gs_lswi", &Stats::offlineSwishes, nullptr},   {"gs_lacc", nullptr, &Stats::offlineAccuracy},
    {"gs_mw", &Stats::machineWins, nullptr},        {"gs_md", &Stats::machineDraws, nullptr},
    {"gs_ml", &Stats::machineLosses, nullptr},      {"gs_mbs", &Stats::machineBestScore, nullptr},
    {"gs_mis", &Stats::machineInShots, nullptr},    {"gs_mos", &Stats::machineOutShots, nullptr},
    {"gs_mts", &Stats::machineTotalShots, nullptr}, {"gs_mswi", &Stats::machineSwishes, nullptr},
    {"gs_macc", nullptr, &Stats::machineAccuracy},
};

// The fields one kind of match updates.
struct Record {
    // The members are references into the stats, so a Record passed by value still updates the
    // fields it was built from.
    std::int32_t& bestScore;
    std::int32_t& inShots;
    std::int32_t& outShots;
    std::int32_t& totalShots;
    std::int32_t& swishes;
    float& accuracy;
};

// Counters come back from the store as any 32-bit value, so a sum stops at the type's bounds
// instead of overflowing.
void addSaturated(std::int32_t& counter, std::int64_t amount) {
    // Widening to 64 bits keeps the sum exact before the clamp. A counter at 2147483647 plus 1
    // stays at 2147483647, and a negative amount can pull a counter no lower than the minimum.
    const std::int64_t sum = std::int64_t{counter} + amount;
    counter = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                                 std::numeric_limits<std::int32_t>::max()));
}

void addShots(Record record, const GameState::MatchResult& result) {
    // The best score keeps the higher of the old and new scores.
    record.bestScore = std::max(record.bestScore, result.score);
    addSaturated(record.inShots, result.baskets);
    // Missed shots are shots minus baskets, worked out in 64 bits: 10 shots with 7 baskets add 3.
    addSaturated(record.outShots, std::int64_t{result.shots} - result.baskets);
    addSaturated(record.totalShots, result.shots);
    addSaturated(record.swishes, result.swishes);
    // -1 marks no match of this kind yet, so the first result is taken as it stands. After that,
    // each new result is averaged with the running value, so the latest match weighs half: 80 then
    // 60 gives 70, then 90 gives 80.
    record.accuracy = record.accuracy == -1.0f ? result.accuracy : (record.accuracy + result.accuracy) / 2;
}

void addOutcome(std::int32_t& wins, std::int32_t& draws, std::int32_t& losses, const GameState::MatchResult& result) {
    // Only the score against opponentScore decides the outcome, and equal scores are a draw.
    if (result.score > result.opponentScore) {
        addSaturated(wins, 1);
    } else if (result.score == result.opponentScore) {
        addSaturated(draws, 1);
    } else {
        addSaturated(losses, 1);
    }
}

// The shortest text that reads back as the same double, always with a fraction or an exponent so
// it reads back as a number of that kind; false for a value JSON cannot hold.
bool accuracyText(float accuracy, std::string& out) {
    const double value = accuracy;
    // NaN and infinities have no JSON number form, so the write fails.
    if (!std::isfinite(value)) return false;
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return false;
    out.assign(buffer, end);
    // to_chars gives "1" for 1.0, so ".0" is added to make it read back as a double; "0.5" or
    // "1e+20" are kept as they are.
    if (out.find_first_of(".eE") == std::string::npos) out += ".0";
    return true;
}

// A stored accuracy: any number a float holds; anything else counts as no match yet, so the next
// match is not averaged with a made-up value.
float readAccuracy(const rapidjson::Value& object, const char* name) {
    // A missing member, or one that is not a number, reads as the -1 default, which then means no
    // match yet.
    const double value = varko::jsonGetDouble(object, name, -1.0);
    // A finite double beyond the float range would become infinity when narrowed, so it also
    // counts as no match.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) return -1.0f;
    return static_cast<float>(value);
}

// Decimal digits of the integer part.
std::string integerPart(double value) {
    if (!std::isfinite(value)) return "0";
    char buffer[400];
    // Truncation drops the fraction, so 66.67 prints as 66. Adding 0.0 turns the -0.0 that
    // truncating a small negative gives into +0.0, so it prints "0" rather than "-0". 400 bytes
    // hold all the digits of the largest double.
    std::snprintf(buffer, sizeof buffer, "%.0f", std::trunc(value) + 0.0);
    return buffer;
}

std::string percent(double value) { return integerPart(value) + "%"; }

// No match yet shows as 0%.
std::string accuracyPercent(float accuracy) { return percent(accuracy == -1.0f ? 0.0 : accuracy); }

std::string label(const char* key) { return XJUtilities::localize(key, true); }

GameState::ProfileRows versusRows(std::int32_t wins, std::int32_t draws, std::int32_t losses, std::int32_t bestScore,
                                  std::int32_t inShots, std::int32_t outShots, std::int32_t totalShots,
                                  std::int32_t swishes, float accuracy) {
    // Games are summed in 64 bits so three large counters cannot overflow. A zero total is treated
    // as one, giving 0% rather than a division by zero; 3 wins, 1 draw and 0 losses show 75%.
    const std::int64_t games = std::int64_t{wins} + draws + losses;
    return {
        {label(XJTextKeys::profile_wins), std::to_string(wins)},
        {label(XJTextKeys::profile_draws), std::to_string(draws)},
        {label(XJTextKeys::profile_losses), std::to_string(losses)},
        {label(XJTextKeys::profile_win_percent),
         percent(wins * 100.0 / static_cast<double>(std::max<std::int64_t>(games, 1)))},
        {label(XJTextKeys::profile_best_sc), std::to_string(bestScore)},
        {label(XJTextKeys::profile_in_shots), std::to_string(inShots)},
        {label(XJTextKeys::profile_out_shots), std::to_string(outShots)},
        {label(XJTextKeys::profile_total_shots), std::to_string(totalShots)},
        {label(XJTextKeys::profile_swishes), std::to_string(swishes)},
        {label(XJTextKeys::profile_accuracy), accuracyPercent(accuracy)},
    };
}

}  // namespace

// ---- statistics ----

void GameState::GameStats::addOnlineMatch(const MatchResult& result) {
    // Records the outcome and shots, remembers the result as the last match, and saves at once.
    addOutcome(onlineWins, onlineDraws, onlineLosses, result);
    addShots({onlineBestScore, onlineInShots, onlineOutShots, onlineTotalShots, onlineSwishes, onlineAccuracy}, result);
    lastMatch = result;
    save();
}

void GameState::GameStats::addMachineMatch(const MatchResult& result) {
    addOutcome(machineWins, machineDraws, machineLosses, result);
    addShots({machineBestScore, machineInShots, machineOutShots, machineTotalShots, machineSwishes, machineAccuracy},
             result);
    lastMatch = result;
    save();
}

void GameState::GameStats::addOfflineMatch(const MatchResult& result) {
    // An offline match has no outcome against an opponent, only a game count.
    addSaturated(offlineGames, 1);
    addShots({offlineBestScore, offlineInShots, offlineOutShots, offlineTotalShots, offlineSwishes, offlineAccuracy},
             result);
    lastMatch = result;
    save();
}

void GameState::GameStats::addCompletedChallenge(const std::string& key) {
    // A key already listed is not added again, but the last match is still cleared and the state
    // saved.
    if (!isChallengeCompleted(key)) completedChallenges.push_back(key);
    lastMatch = MatchResult();
    save();
}

bool GameState::GameStats::isChallengeCompleted(const std::string& key) const {
    return std::find(completedChallenges.begin(), completedChallenges.end(), key) != completedChallenges.end();
}

bool GameState::GameStats::writeJson(std::string& out) const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // Each writer step is chained through ok, so the first failure skips the rest and out is left
    // unchanged.
    bool ok = writer.StartObject();
    std::string number;
    for (const Member& member : kMembers) {
        ok = ok && writer.Key(member.name);
        if (member.counter != nullptr) {
            ok = ok && writer.Int(this->*member.counter);
        } else {
            // Accuracy is written as raw number text from accuracyText, so the stored digits are
            // exactly the shortest round-trip form. A non-finite accuracy fails the whole write.
            ok = ok && accuracyText(this->*member.accuracy, number) &&
                writer.RawValue(number.data(), number.size(), rapidjson::kNumberType);
        }
    }
    ok = ok && writer.EndObject();
    if (!ok) return false;
    out.assign(buffer.GetString(), buffer.GetSize());
    return true;
}

bool GameState::GameStats::readJson(const std::string& text) {
    rapidjson::Document document;
    // Text that is not a JSON object changes nothing, and load logs it.
    if (!dk::parseJson(document, text.data(), text.size()) || !document.IsObject()) return false;
    for (const Member& member : kMembers) {
        if (member.counter != nullptr) {
            // Once the text parses, every member is overwritten: a missing counter becomes 0 and a
            // missing accuracy -1, so no earlier value survives.
            this->*member.counter = varko::jsonGetInt(document, member.name, 0);
        } else {
            this->*member.accuracy = readAccuracy(document, member.name);
        }
    }
    return true;
}

bool GameState::GameStats::readChallenges(const std::string& text) {
    std::vector<std::string> stored;
    if (!varko::jsonToStringVector(text, stored)) return false;
    // A key already in the list, or listed twice, is kept once so it is not written back twice.
    std::unordered_set<std::string> seen(completedChallenges.begin(), completedChallenges.end());
    for (std::string& key : stored) {
        if (seen.insert(key).second) completedChallenges.push_back(std::move(key));
    }
    return true;
}

void GameState::GameStats::save() {
    dk::UserDefault* store = dk::UserDefault::getInstance();
    std::string text;
    // A failed stats write leaves the previously stored text in place; the challenges are written
    // either way.
    if (writeJson(text)) {
        store->setStringForKey(kStatsKey, text);
        store->flush();
    } else {
        dk::log("Error parsing Game Stats");
    }
    store->setStringForKey(kChallengesKey, varko::stringVectorToJson(completedChallenges));
    store->flush();
    // Every recorded match and completed challenge may have earned an achievement.
    if (const auto& achievements = ExternalService::getInstance()->achievementManager) achievements->checkStats();
}

void GameState::GameStats::load() {
    dk::UserDefault* store = dk::UserDefault::getInstance();
    const std::string text = store->getStringForKey(kStatsKey);
    // With nothing stored the fields keep their defaults; stored text that cannot be read leaves
    // the fields as they were.
    if (!text.empty() && !readJson(text)) dk::log("Error parsing Game State");
    const std::string challenges = store->getStringForKey(kChallengesKey);
    // A challenge list that cannot be read is skipped without a log.
    if (!challenges.empty()) readChallenges(challenges);
}

GameState::ProfileRows GameState::GameStats::getOnlineProfileRows() const {
    return versusRows(onlineWins, onlineDraws, onlineLosses, onlineBestScore, onlineInShots, onlineOutShots,
                      onlineTotalShots, onlineSwishes, onlineAccuracy);
}

GameState::ProfileRows GameState::GameStats::getMachineProfileRows() const {
    return versusRows(machineWins, machineDraws, machineLosses, machineBestScore, machineInShots, machineOutShots,
                      machineTotalShots, machineSwishes, machineAccuracy);
}

GameState::ProfileRows GameState::GameStats::getOfflineProfileRows() const {
    // The last six rows of a versus list: there is no win, draw or loss alone.
    ProfileRows rows = versusRows(0, 0, 0, offlineBestScore, offlineInShots, offlineOutShots, offlineTotalShots,
                                  offlineSwishes, offlineAccuracy);
    // Erasing the first four rows drops wins, draws, losses and the win percentage, which
    // versusRows worked out from zeros.
    rows.erase(rows.begin(), rows.begin() + 4);
    return rows;
}

// ---- the player ----

GameState* GameState::getInstance() {
    // Made on the first call and never destroyed, so the pointer stays valid until the process
    // ends.
    static GameState* instance = new GameState();
    return instance;
}

GameState::GameState() = default;

GameState::~GameState() = default;

void GameState::load() { stats.load(); }

void GameState::setPlayerName(const std::string& name) {
    // Setting the same name again tells no one.
    if (name == playerName_) return;
    playerName_ = name;
    // Over a copy: an observer may add or remove observers while it is told.
    const auto observers = nameObservers_;
    for (const auto& observer : observers) {
        // An observer registered with an empty callback is skipped.
        if (observer.second) observer.second(this);
    }
}

std::string GameState::getPlayerName() const {
    // With no name set, the service's player alias is shown instead.
    return playerName_.empty() ? ExternalService::getInstance()->getPlayerAlias() : playerName_;
}

void GameState::addObserver(void* owner, NameObserver callback) {
    // The same owner may register more than once, and each registration is called.
    nameObservers_.emplace_back(owner, std::move(callback));
}

void GameState::removeObservers(void* owner) {
    // Removes every registration of the owner at once.
    nameObservers_.erase(std::remove_if(nameObservers_.begin(), nameObservers_.end(),
                                        [owner](const auto& observer) { return observer.first == owner; }),
                         nameObservers_.end());
}

// The avatar file always lives in the writable directory under one fixed name.
std::string GameState::getAvatarPath() { return dk::FileUtils::getInstance()->getWritablePath() + "myavatar.jpg"; }

void GameState::setAvatarSprite(dk::Sprite* sprite) { avatarSprite_.reset(sprite); }

dk::Sprite* GameState::getAvatarSprite() const {
    // Each call makes a new sprite from the stored sprite's frame, so the stored sprite itself is
    // never returned. Without a stored frame, the bundled default avatar frame is used.
    if (avatarSprite_ != nullptr && avatarSprite_->getSpriteFrame() != nullptr) {
        return dk::Sprite::createWithSpriteFrame(avatarSprite_->getSpriteFrame());
    }
    return dk::Sprite::createWithSpriteFrameName("avatar.png");
}
