/*
 * Builds a catalogue field entry from a key, a type text, an image and a video flag. Key and image
 * are copied into both the item and its field model, and the title and description are localized
 * from keys derived from the key.
 */
#include "game/match/model/XJGameItemField.h"

#include "game/match/support/XJUtilities.h"

std::shared_ptr<XJGameItemField> XJGameItemField::create(const std::string& key, const std::string& fieldType,
                                                         const std::string& image, bool rewardedVideo) {
    auto item = std::make_shared<XJGameItemField>();
    item->key = key;
    item->image = image;
    item->rewardedVideo = rewardedVideo;
    item->field.key = key;
    item->field.image = image;
    // For key "storm1" the lookups are "field_storm1" and "field_storm1_d".
    item->title = XJUtilities::localize("field_" + key, true);
    item->description = XJUtilities::localize("field_" + key + "_d", false);
    // A type text that matches none of the four leaves field.type at the model's default.
    if (fieldType == "classic")
        item->field.type = XJFieldModel::classic;
    else if (fieldType == "street")
        item->field.type = XJFieldModel::street;
    else if (fieldType == "jupiter")
        item->field.type = XJFieldModel::jupiter;
    else if (fieldType == "storm")
        item->field.type = XJFieldModel::storm;
    return item;
}
