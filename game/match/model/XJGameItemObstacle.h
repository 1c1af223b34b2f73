/*
 * Declares an item that holds an obstacle model and also keeps the obstacle's iA, scale and kind
 * on the item itself.
 */
#pragma once
#include <memory>

#include "game/match/model/XJGameItem.h"
#include "game/match/model/XJObstacleModel.h"

// A meteorite of the meteor challenge.
class XJGameItemObstacle : public XJGameItem {
public:
    static std::shared_ptr<XJGameItemObstacle> create(const std::string& key, const std::string& image, bool iA,
                                                      int kind, float scale);

    bool iA = false;
    float scale = 1.0f;
    int kind = 0;
    XJObstacleModel obstacle;
};
