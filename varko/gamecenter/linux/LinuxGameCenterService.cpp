/*
 * Implements the game service for a machine with no server: each call reads the settings store,
 * answers from it or updates it, and posts its answer to the main queue. The player id is ensured
 * at create and again before sign-in and each score report. Sign-in is only an in-memory flag, so
 * getLocalPlayer stays signed out until login has run. Every write is flushed, and a failed write
 * becomes the answer's error. addScore chains loadScores into reportScore, and the screens go to
 * the installed presenter.
 */
#include "varko/gamecenter/linux/LinuxGameCenterService.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_set>
#include <utility>

#include "engine/core/files/UserDefault.h"
#include "varko/gamecenter/linux/AchievementCatalogue.h"
#include "varko/gamecenter/linux/AchievementStore.h"
#include "varko/gamecenter/linux/LocalCalendar.h"
#include "varko/gamecenter/linux/LocalIdentity.h"
#include "varko/gamecenter/linux/ScoreStore.h"
#include "varko/utils/Dispatch.h"
#include "varko/utils/Text.h"

namespace varko::gamecenter {

namespace {

using Error = GameCenterService::Error;

// The message of every loadPlayerImage answer for a known player; no image is ever loaded.
constexpr char kNoPhoto[] = "Unkown error";
constexpr char kPlayerNotFound[] = "Player not found";
// The page size when a query leaves rangeLength at 0.
constexpr std::int64_t kDefaultRangeLength = 25;

double systemNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// With no store instance this reads as empty text, which the parsers take as no data and
// ensurePlayerID as no stored id.
std::string readStore(const char* key) {
    dk::UserDefault* store = dk::UserDefault::getInstance();
    return store != nullptr ? store->getStringForKey(key) : std::string();
}

// Answers on a later turn of the main queue, like a service that answers over the network.
void post(std::function<void()> answer) { runOnMainQueue(answer, 0); }

// The code and text of an errno value, such as one from a failed getrandom draw.
Error errnoError(int code) { return Error{code, std::strerror(code)}; }

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum;
    // The builtin reports whether the exact sum fits. Only a b with the same sign as a can
    // overflow, so the result saturates toward b's sign: INT64_MAX + 1 gives INT64_MAX.
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

Score toScore(const StoredScore& stored, const std::string& leaderboardID, std::int64_t rank) {
    Score score;
    score.value = stored.value;
    score.formattedValue = formatNumber(stored.value);
    score.leaderboardIdentifier = leaderboardID;
    score.date = stored.date;
    score.playerID = stored.playerID;
    score.rank = rank;
    return score;
}

}  // namespace

std::shared_ptr<LinuxGameCenterService> LinuxGameCenterService::create(Clock clock) {
    // An empty clock falls back to the system clock, so _clock can always be called.
    if (!clock) clock = systemNow;
    std::shared_ptr<LinuxGameCenterService> service(new LinuxGameCenterService(std::move(clock)));
    // A failed draw leaves _playerID empty. create still returns the service, and login and
    // reportScore retry the draw.
    service->ensurePlayerID();
    return service;
}

LinuxGameCenterService::LinuxGameCenterService(Clock clock) : _clock(std::move(clock)) {}

int LinuxGameCenterService::ensurePlayerID() {
    if (!_playerID.empty()) return 0;
    const std::string stored = readStore(kPlayerIDKey);
    // A stored value is used only in the id's exact form; anything else, an empty store included,
    // draws a new id.
    if (isLocalPlayerID(stored)) {
        _playerID = stored;
        return 0;
    }
    std::string drawn;
    if (const int error = drawLocalPlayerID(drawn); error != 0) return error;
    _playerID = drawn;
    // A failed flush keeps the id in memory; the next successful write stores it.
    writeStore(kPlayerIDKey, _playerID);
    return 0;
}

std::string LinuxGameCenterService::currentAlias() const {
    // The stored alias is cleaned first. One that is empty after cleaning falls back to the
    // cleaned system user name, which may itself be empty.
    std::string alias = cleanAlias(readStore(kAliasKey));
    return alias.empty() ? cleanAlias(operatingSystemUserName()) : alias;
}

bool LinuxGameCenterService::isKnownPlayer(const std::string& playerID) const {
    if (playerID.empty()) return false;
    if (playerID == _playerID) return true;
    // Reads and parses the whole score store on each call; any entry on any leaderboard makes the
    // player known.
    for (const auto& [id, board] : parseScoreBoards(readStore(kScoresKey))) {
        for (const StoredScore& score : board) {
            if (score.playerID == playerID) return true;
        }
    }
    return false;
}

Error LinuxGameCenterService::writeStore(const char* key, const std::string& text) {
    dk::UserDefault* store = dk::UserDefault::getInstance();
    // A missing store and a failed flush both answer code 0 with the write-failed text.
    if (store == nullptr) return Error{0, kWriteFailedMessage};
    store->setStringForKey(key, text);
    return store->flush() ? Error{} : Error{0, kWriteFailedMessage};
}

void LinuxGameCenterService::login(const LoginCallback& callback) {
    if (const int error = ensurePlayerID(); error != 0) {
        if (callback) post([callback, error] { callback(LocalPlayer{}, errnoError(error)); });
        return;
    }
    // Only the first login since create tells the listeners; later logins just answer.
    const bool firstSignIn = !_signedIn;
    _signedIn = true;
    const LocalPlayer player = getLocalPlayer();
    // The posted answer holds a weak reference, so a pending answer does not keep the service
    // alive. If the service is gone by then, the callback gets the player captured here.
    std::weak_ptr<LinuxGameCenterService> weak = weak_from_this();
    post([weak, firstSignIn, callback, player] {
        auto self = weak.lock();
        if (self && firstSignIn) {
            // Read again at answer time, so an alias changed between the call and the answer
            // shows.
            const LocalPlayer now = self->getLocalPlayer();
            for (GameCenterServiceListener* listener : self->_listeners.copy()) {
                listener->onGameCenterLoginStateChanged(self.get(), now, Error{});
            }
        }
        if (callback) callback(self ? self->getLocalPlayer() : player, Error{});
    });
}

LocalPlayer LinuxGameCenterService::getLocalPlayer() {
    LocalPlayer player;
    // Signed out, the player keeps its defaults: empty id and alias, not authenticated.
    if (!_signedIn) return player;
    player.playerID = _playerID;
    player.alias = currentAlias();
    player.isAuthenticated = true;
    return player;
}

void LinuxGameCenterService::loadPlayerImage(const std::string& playerID, const std::string& path,
                                             const ErrorCallback& callback) {
    if (!callback) return;
    // An empty id stands for the local player and counts as known without reading the store.
    const bool known = playerID.empty() || isKnownPlayer(playerID);
    post([callback, known] { callback(Error{0, known ? kNoPhoto : kPlayerNotFound}); });
}

void LinuxGameCenterService::loadPlayers(const std::vector<std::string>& playerIDs, const PlayersCallback& callback) {
    if (!callback) return;
    const std::string alias = currentAlias();
    const ScoreBoards boards = parseScoreBoards(readStore(kScoresKey));
    std::vector<Player> players;
    std::unordered_set<std::string> answered;
    for (const std::string& id : playerIDs) {
        // Empty ids, repeats and ids found nowhere are skipped; the answer keeps the order in
        // which each id was first asked for.
        if (id.empty() || answered.count(id) > 0) continue;
        std::optional<Player> player;
        // The local player answers with the current alias even without a stored score. Others take
        // the alias stored with the first score found, searching the boards in map order.
        if (id == _playerID) {
            player = Player{id, alias, false};
        } else {
            for (const auto& [board, scores] : boards) {
                const auto it = std::find_if(scores.begin(), scores.end(),
                                             [&](const StoredScore& score) { return score.playerID == id; });
                if (it != scores.end()) {
                    player = Player{id, it->alias, false};
                    break;
                }
            }
        }
        if (!player) continue;
        answered.insert(id);
        players.push_back(std::move(*player));
    }
    post([callback, players = std::move(players)] { callback(players, Error{}); });
}

void LinuxGameCenterService::loadFriends(const PlayersCallback& callback) {
    if (callback) post([callback] { callback(std::vector<Player>{}, Error{}); });
}

void LinuxGameCenterService::loadAchievements(const AchievementsCallback& callback) {
    if (!callback) return;
    std::vector<Achievement> achievements;
    for (const auto& [id, stored] : parseAchievementTable(readStore(kAchievementsKey))) {
        achievements.push_back(Achievement{id, stored.percent, stored.date});
    }
    post([callback, achievements = std::move(achievements)] { callback(achievements, Error{}); });
}

void LinuxGameCenterService::loadAchievementDescriptions(const AchievementDescriptionsCallback& callback) {
    if (callback) post([callback] { callback(achievementDescriptions(), Error{}); });
}

void LinuxGameCenterService::loadScores(const Leaderboard& leaderboard, const LeaderboardCallback& callback) {
    if (!callback) return;
    const LeaderboardQuery& query = leaderboard.query;
    // The answer starts as a copy of the request, so its query comes back with it.
    Leaderboard answer = leaderboard;
    answer.title = query.leaderboardID;

    const ScoreBoards boards = parseScoreBoards(readStore(kScoresKey));
    std::vector<Score> ranked;
    // A leaderboard with no stored scores answers no scores, and localPlayerScore stays as it was
    // in the request.
    if (const auto found = boards.find(query.leaderboardID); found != boards.end()) {
        ScoreScope scope = ScoreScope::allTime;
        std::optional<TimePeriod> period;
        // Any other timeScope, -1 included, reads the all-time bests with no period filter.
        if (query.timeScope == LeaderboardQuery::today) {
            scope = ScoreScope::day;
            period = localDay(_clock());
        }
        if (query.timeScope == LeaderboardQuery::thisWeek) {
            scope = ScoreScope::week;
            period = localWeek(_clock());
        }
        // Each player's best of the scope, when reached inside the period, in rank order.
        std::vector<StoredScore> inScope;
        for (const StoredScore& stored : found->second) {
            const ScoreRecord best = bestIn(stored, scope);
            // A day or week best reached outside the current period is dropped, such as
            // yesterday's best under today.
            if (period && !period->contains(best.date)) continue;
            inScope.push_back(StoredScore{stored.playerID, stored.alias, best.value, best.date});
        }
        // stable_sort keeps the stored order for entries the comparator holds equal.
        std::stable_sort(inScope.begin(), inScope.end(), ranksBefore);
        for (const StoredScore& stored : inScope) {
            // A rank is the position after sorting, from 1. It is given before the player and
            // range filters, so a filtered page keeps the board-wide ranks.
            ranked.push_back(toScore(stored, query.leaderboardID, static_cast<std::int64_t>(ranked.size()) + 1));
            // Taken from the full ranking, so it is set even when the page below leaves the local
            // player out.
            if (!_playerID.empty() && stored.playerID == _playerID) answer.localPlayerScore = ranked.back();
        }
    }

    // chosen points into ranked, which stays unchanged while the page is copied below.
    std::vector<const Score*> chosen;
    // friendsOnly leaves chosen empty, as the player has no friends.
    if (query.playerScope != LeaderboardQuery::friendsOnly) {
        // An empty playerIDs list keeps every ranked score.
        const std::unordered_set<std::string> wanted(query.playerIDs.begin(), query.playerIDs.end());
        for (const Score& score : ranked) {
            if (wanted.empty() || wanted.count(score.playerID) > 0) chosen.push_back(&score);
        }
    }
    std::int64_t first = 1;
    std::int64_t length = kDefaultRangeLength;
    if (query.rangeLength != 0) {
        // A rangeLocation below 1 counts as 1. Location 3 with length 2 picks the third and fourth
        // chosen scores, indexes 2 and 3.
        first = std::max<std::int64_t>(1, query.rangeLocation);
        length = query.rangeLength;
    }
    // A negative length picks nothing, and a page running past the end stops at the last chosen
    // score.
    for (std::int64_t i = first - 1; length > 0 && i < first - 1 + length && i < std::int64_t(chosen.size()); ++i) {
        answer.scores.push_back(*chosen[static_cast<std::size_t>(i)]);
    }
    post([callback, answer = std::move(answer)] { callback(answer, Error{}); });
}

void LinuxGameCenterService::reportScore(const Score& score, const ErrorCallback& callback) {
    Error error;
    if (const int drawError = ensurePlayerID(); drawError != 0) {
        error = errnoError(drawError);
    } else {
        ScoreBoards boards = parseScoreBoards(readStore(kScoresKey));
        // operator[] creates an empty board for a new leaderboard id. Only the value of the
        // reported score is used; the alias stored with it is the current one.
        recordScore(boards[score.leaderboardIdentifier], _playerID, currentAlias(), score.value, _clock());
        // The write's result is the answer: success, or code 0 with the write-failed text.
        error = writeStore(kScoresKey, scoreBoardsToJson(boards));
    }
    if (callback) post([callback, error] { callback(error); });
}

void LinuxGameCenterService::addScore(const Score& score, const ErrorCallback& callback) {
    Leaderboard current;
    current.query.leaderboardID = score.leaderboardIdentifier;
    // localPlayerScore is only set for a non-empty _playerID, so with no id the sum below is just
    // the value.
    current.query.playerIDs = {_playerID};
    current.query.timeScope = LeaderboardQuery::allTime;
    current.query.playerScope = LeaderboardQuery::allPlayers;
    // The service stays alive until the report, so the callback is answered once either way.
    loadScores(current, [self = shared_from_this(), score, callback](const Leaderboard& loaded, const Error& error) {
        if (!error.isSuccess()) {
            if (callback) callback(error);
            return;
        }
        Score sum = score;
        // A stored best of 120 plus 30 reports 150.
        sum.value = saturatingAdd(score.value, loaded.localPlayerScore.value);
        // reportScore posts its own answer, so the callback comes one main-queue turn after the
        // load's answer.
        self->reportScore(sum, callback);
    });
}

void LinuxGameCenterService::reportAchievements(const std::vector<Achievement>& achievements,
                                                const ErrorCallback& callback) {
    // Reports are merged into what is stored, so a report never lowers a percent. Every report in
    // this call gets the same date, and the table is written back whether it changed or not.
    AchievementTable table = parseAchievementTable(readStore(kAchievementsKey));
    const double now = _clock();
    for (const Achievement& achievement : achievements) {
        recordAchievement(table, achievement.identifier, achievement.percentComplete, now);
    }
    const Error error = writeStore(kAchievementsKey, achievementTableToJson(table));
    if (callback) post([callback, error] { callback(error); });
}

void LinuxGameCenterService::resetAchievements(const ErrorCallback& callback) {
    // Writes an empty JSON object rather than removing the key; loadAchievements then answers with
    // none.
    const Error error = writeStore(kAchievementsKey, achievementTableToJson(AchievementTable{}));
    if (callback) post([callback, error] { callback(error); });
}

namespace {

// The presenter's close notice: calls the caller's callback once, however often it is called.
std::function<void()> closedOnce(const GameCenterService::ErrorCallback& callback) {
    // The callback sits in a shared slot, so every copy of the returned function sees when it has
    // been used.
    auto pending = std::make_shared<GameCenterService::ErrorCallback>(callback);
    return [pending] {
        if (!*pending) return;
        // It is moved out and cleared before the call, so a presenter that calls the notice again
        // from inside the callback finds the slot empty.
        const GameCenterService::ErrorCallback call = std::move(*pending);
        *pending = nullptr;
        call(Error{});
    };
}

}  // namespace

void LinuxGameCenterService::showAchievements(const ErrorCallback& callback) {
    // Copied into a local so the presenter stays alive through the call, even if
    // setScreenPresenter replaces it meanwhile.
    if (std::shared_ptr<ScreenPresenter> presenter = _presenter) {
        presenter->presentAchievements(closedOnce(callback));
    } else if (callback) {
        // With no presenter the answer is success, given at once inside the call rather than
        // posted.
        callback(Error{});
    }
}

void LinuxGameCenterService::showLeaderboards(const std::string& leaderboardID, const ErrorCallback& callback) {
    if (std::shared_ptr<ScreenPresenter> presenter = _presenter) {
        presenter->presentLeaderboards(leaderboardID, closedOnce(callback));
    } else if (callback) {
        callback(Error{});
    }
}

}  // namespace varko::gamecenter
