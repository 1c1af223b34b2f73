/*
 * Makes a ball item whose item and body both take the key and picture; body.body is the key too.
 */
#include "game/match/model/XJGameItemBody.h"

std::shared_ptr<XJGameItemBody> XJGameItemBody::create(const std::string& key, const std::string& image) {
    auto item = std::make_shared<XJGameItemBody>();
    item->key = key;
    item->image = image;
    item->body.body = key;
    item->body.key = key;
    item->body.image = image;
    return item;
}
