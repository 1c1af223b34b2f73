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
    auto context = std::make_shared<XJGameContext>();
    auto& model = context->model;
    char gravity[64];
    std::snprintf(gravity, sizeof gravity, "%f", static_cast<double>(fieldItem->field.gravity));
    model.definitions["field"] = fieldItem->key;
    model.definitions["fieldBkgImg"] = fieldItem->image;
    model.definitions["gravity"] = gravity;

    if (!fieldItem->field.fileName.empty()) {
        XJGameItemCatalog::loadFieldLayout(fieldItem->field.fileName, *fieldItem);
    }

    // Whole field model, then the world lists the layout gave the item.
    model.field = fieldItem->field;
    model.field.spawnAreas = fieldItem->spawnAreas;
    model.edges = fieldItem->edges;
    model.forces = fieldItem->forces;
    model.sensors = fieldItem->sensors;
    model.obstacles = fieldItem->obstacles;
    model.staticBodies = fieldItem->staticBodies;
    if (extraObstacles) {
        for (const auto& item : obstacleItems) {
            if (item) model.obstacles.push_back(item->obstacle);
        }
    }
    return context;
}

void XJGameConfiguration::clearObstacles() {
    extraObstacles = false;
    obstacleItems.clear();
}
