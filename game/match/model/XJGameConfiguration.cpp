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
    const XJGameItemField& field = *fieldItem;
    auto context = std::make_shared<XJGameContext>();
    auto& model = context->model;
    char gravity[64];
    std::snprintf(gravity, sizeof gravity, "%f", static_cast<double>(field.field.gravity));
    model.definitions["field"] = field.key;
    model.definitions["fieldBkgImg"] = field.image;
    model.definitions["gravity"] = gravity;

    if (!field.field.fileName.empty()) XJGameItemCatalog::loadFieldLayout(field.field.fileName, *fieldItem);

    // Whole field model, then the world lists the layout gave the item.
    model.field = field.field;
    model.field.spawnAreas = field.spawnAreas;
    model.edges = field.edges;
    model.forces = field.forces;
    model.sensors = field.sensors;
    model.obstacles = field.obstacles;
    model.staticBodies = field.staticBodies;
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
