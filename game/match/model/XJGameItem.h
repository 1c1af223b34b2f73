#pragma once
// An entry the menus offer and a match is built from: a ball, a field or challenge, a meteorite or
// an online level.
#include <functional>
#include <string>

class XJGameItem {
public:
    virtual ~XJGameItem() = default;

    std::string key;
    std::string title;
    std::string description;
    std::string image;
    bool rewardedVideo = false;
    // The player level it opens at and the coins it wins; 0 for fields and challenges.
    int minLevel = 0;
    int coins = 0;
    std::function<void()> onCompleted;  // called by the challenge flow when the challenge is met
};
