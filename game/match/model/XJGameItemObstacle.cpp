/*
 * Builds an obstacle item and mirrors its key, image, iA, kind and scale into its obstacle model,
 * whose shape comes from the catalogue's vertices for that image at that scale.
 */
#include "game/match/model/XJGameItemObstacle.h"

#include "game/match/model/XJGameItemCatalog.h"

std::shared_ptr<XJGameItemObstacle> XJGameItemObstacle::create(const std::string& key, const std::string& image,
                                                               bool iA, int kind, float scale) {
    auto item = std::make_shared<XJGameItemObstacle>();
    item->key = key;
    item->image = image;
    item->iA = iA;
    item->kind = kind;
    item->scale = scale;
    item->obstacle.key = key;
    item->obstacle.image = image;
    item->obstacle.iA = iA;
    item->obstacle.scale = scale;
    item->obstacle.kind = kind;
    // Position, motion and material stay at the model's defaults.
    item->obstacle.shape = XJGameItemCatalog::getShapeVertices(image, scale);
    return item;
}
