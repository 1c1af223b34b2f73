#pragma once
// Least stand-in for a player's score model: the score, read and written in the owner's player
// model. Streaks, multipliers and the shot counters come with the real score model.
class XJPlayer;

class XJScoreModel {
public:
    explicit XJScoreModel(XJPlayer* owner) : owner_(owner) {}

    int getScore() const;
    void setScore(int score);

private:
    XJPlayer* owner_;  // not retained
};
