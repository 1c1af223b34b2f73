#pragma once
// The local player's state: the name with its observers, the picture, and the statistics of every
// finished match with the completed challenges, kept in the key-value store. Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/base/RefPtr.h"

namespace dk {
class Sprite;
}

class GameState {
public:
    // One finished match as the match handlers report it.
    struct MatchResult {
        std::int32_t score = 0;
        std::int32_t baskets = 0;
        std::int32_t shots = 0;
        std::int32_t swishes = 0;
        // Percent 0..100 of this match.
        float accuracy = 0.0f;
        // -1 when the match had no opponent.
        std::int32_t opponentScore = -1;
    };

    // (label, value) rows of the profile panel.
    using ProfileRows = std::vector<std::pair<std::string, std::string>>;

    // The statistics by kind of match: online (against a person or the substitute opponent), alone
    // against the clock, and against the computer. An accuracy of -1 means no match yet; otherwise
    // it is a running value that weights the latest match by one half.
    struct GameStats {
        std::int32_t onlineWins = 0;
        std::int32_t onlineDraws = 0;
        std::int32_t onlineLosses = 0;
        std::int32_t onlineBestScore = 0;
        std::int32_t onlineInShots = 0;
        std::int32_t onlineOutShots = 0;
        std::int32_t onlineTotalShots = 0;
        std::int32_t onlineSwishes = 0;
        float onlineAccuracy = -1.0f;
        std::int32_t offlineBestScore = 0;
        std::int32_t offlineInShots = 0;
        std::int32_t offlineOutShots = 0;
        std::int32_t offlineTotalShots = 0;
        std::int32_t offlineSwishes = 0;
        float offlineAccuracy = -1.0f;
        std::int32_t offlineGames = 0;
        std::int32_t machineWins = 0;
        std::int32_t machineDraws = 0;
        std::int32_t machineLosses = 0;
        std::int32_t machineBestScore = 0;
        std::int32_t machineInShots = 0;
        std::int32_t machineOutShots = 0;
        std::int32_t machineTotalShots = 0;
        std::int32_t machineSwishes = 0;
        float machineAccuracy = -1.0f;
        // Not stored.
        MatchResult lastMatch;
        // In completion order, each once; stored apart from the counters.
        std::vector<std::string> completedChallenges;

        // Each records the match and saves; the counters stop at the bounds of their type.
        void addOnlineMatch(const MatchResult& result);
        void addMachineMatch(const MatchResult& result);
        void addOfflineMatch(const MatchResult& result);
        // Adds the key unless it is there, forgets the last match and saves (also for a key
        // already there).
        void addCompletedChallenge(const std::string& key);
        bool isChallengeCompleted(const std::string& key) const;

        // Writes the counters ("cached_gstats") and the completed challenges ("gs_chllgs") through
        // to the store.
        void save();
        // Reads both back; what cannot be read leaves the fields as they are.
        void load();

        // The stored forms. writeJson is false (nothing written) when a value has no JSON form.
        // readJson takes a JSON object and is false, changing nothing, for any other text; a member
        // that is missing or not a number reads as 0, or as -1 for an accuracy. readChallenges
        // appends the string elements of a JSON array that are not in the list yet and is false,
        // changing nothing, for any other text.
        bool writeJson(std::string& out) const;
        bool readJson(const std::string& text);
        bool readChallenges(const std::string& text);

        // Ten rows for online and computer matches, six for matches alone.
        ProfileRows getOnlineProfileRows() const;
        ProfileRows getMachineProfileRows() const;
        ProfileRows getOfflineProfileRows() const;
    };

    using NameObserver = std::function<void(GameState*)>;

    // The one instance, built on first use and never destroyed.
    static GameState* getInstance();

    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    // The platform facade's sign-in hook; nothing to do here.
    virtual void onPlayerLoggedIn() {}

    // Reads the statistics from the store (once, at start-up).
    void load();

    // A different name is stored and every observer is told, in order; the observers may add or
    // remove observers meanwhile. The same name again tells nobody.
    void setPlayerName(const std::string& name);
    // The stored name, or the platform facade's alias for the player while none is stored.
    std::string getPlayerName() const;
    // `owner` only identifies the entry for removeObservers.
    void addObserver(void* owner, NameObserver callback);
    void removeObservers(void* owner);
    // How many observers are registered.
    std::size_t getObserverCount() const { return nameObservers_.size(); }

    // Where the platform facade keeps the player's photo: the writable folder + "myavatar.jpg".
    static std::string getAvatarPath();
    // Holds the sprite (null: none) with a reference.
    void setAvatarSprite(dk::Sprite* sprite);
    // A new autoreleased sprite of the held avatar's current frame, or of the cached frame
    // "avatar.png"; null when neither exists.
    dk::Sprite* getAvatarSprite() const;

    GameStats stats;

private:
    GameState();
    virtual ~GameState();

    std::string playerName_;
    dk::RefPtr<dk::Sprite> avatarSprite_;
    std::vector<std::pair<void*, NameObserver>> nameObservers_;
};
