/*
 * Builds an online level item from a key, title and image; its matchmaking request keeps the
 * defaults declared on the request type.
 */
#include "game/match/model/XJGameItemOnlineLevel.h"

std::shared_ptr<XJGameItemOnlineLevel> XJGameItemOnlineLevel::create(const std::string& key, const std::string& title,
                                                                     const std::string& image) {
    auto item = std::make_shared<XJGameItemOnlineLevel>();
    item->key = key;
    item->title = title;
    item->image = image;
    return item;
}
