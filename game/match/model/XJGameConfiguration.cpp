/*
 * Builds the default configuration from the catalogue and turns a configuration into a match
 * context: the chosen field item's layout is read again, its model copied by modelOf, and any
 * chosen obstacles appended.
 */
#include "game/match/model/XJGameConfiguration.h"

#include <cstdio>

#include "game/match/model/XJGameItemCatalog.h"

std::shared_ptr<XJGameConfiguration> XJGameConfiguration::createDefault() {
    auto config = std::make_shared<XJGameConfiguration>();
    const auto& fields = XJGameItemCatalog::getFields();
    if (!fields.empty()) config->fieldItem = fields.front();
    return config;
}

std::shared_ptr<XJGameContext> XJGameConfiguration::createGameContext() const {
    if (!fieldItem) return nullptr;
    // The reload uses the default wind, so each context draws a fresh storm factor; a failed load
    // is ignored and the item's previous lists are used.
    if (!fieldItem->field.fileName.empty()) XJGameItemCatalog::loadFieldLayout(fieldItem->field.fileName, *fieldItem);
    auto context = std::make_shared<XJGameContext>();
    auto& model = context->model;
    model = modelOf(*fieldItem);
    if (extraObstacles) {
        for (const auto& item : obstacleItems) {
            if (item) model.obstacles.push_back(item->obstacle);
        }
    }
    return context;
}

XJMatchModel XJGameConfiguration::modelOf(const XJGameItemField& field) {
    XJMatchModel model;
    char gravity[64];
    // "%f" gives six decimals, so a gravity of -9.8 is stored as "-9.800000".
    std::snprintf(gravity, sizeof gravity, "%f", static_cast<double>(field.field.gravity));
    model.definitions["field"] = field.key;
    model.definitions["fieldBkgImg"] = field.image;
    model.definitions["gravity"] = gravity;
    // Whole field model, then the world lists the layout gave the item.
    model.field = field.field;
    // After a layout load the spawn areas sit on the item, so they replace the field model's own.
    model.field.spawnAreas = field.spawnAreas;
    model.edges = field.edges;
    model.forces = field.forces;
    model.sensors = field.sensors;
    model.obstacles = field.obstacles;
    model.staticBodies = field.staticBodies;
    return model;
}

void XJGameConfiguration::clearObstacles() {
    extraObstacles = false;
    obstacleItems.clear();
}
