#pragma once
// What the match asks of the game's services: whether a player is signed in and who, the bonus
// time's rewarded video, the final score of a local match and the achievements play counts. The
// services implement it and register their one instance when it is made; until then (a match run
// on its own, as in tests) nobody is signed in, nothing is reported and the rewarded video is
// granted at once, as the services do without an ad network. Main thread only.
#include <cstdint>
#include <functional>
#include <string>

class XJMatchServices {
public:
    virtual ~XJMatchServices() = default;

    virtual bool isLoggedIn() const = 0;
    // The signed-in player's id on the game service; empty while nobody is signed in.
    virtual std::string getPlayerId() const = 0;
    // `callback`, when set, learns whether the reward was granted.
    virtual void showRewardedVideo(bool flag, const std::function<void(bool)>& callback) = 0;
    // Reports the final score of a local match to the leaderboard of its field type.
    virtual void submitFieldScore(int fieldType, std::int64_t score) = 0;
    // One triple multiplier reached, for the achievement that counts them.
    virtual void onTripleMultiplier() = 0;

    // The registered services, or the stand-in described above; never null.
    static XJMatchServices* get();
    // Null puts the stand-in back.
    static void set(XJMatchServices* services);
};
