#pragma once
// Everything the menus offer and a match is built from. Each list is built on first use and kept
// for the life of the process.
#include <memory>
#include <string>
#include <vector>

#include "game/match/model/XJGameItemBody.h"
#include "game/match/model/XJGameItemField.h"
#include "game/match/model/XJGameItemObstacle.h"
#include "game/match/model/XJGameItemOnlineLevel.h"
#include "game/match/model/XJShapeModel.h"

class XJGameItemCatalog {
public:
    using Balls = std::vector<std::shared_ptr<XJGameItemBody>>;
    using Fields = std::vector<std::shared_ptr<XJGameItemField>>;
    using Obstacles = std::vector<std::shared_ptr<XJGameItemObstacle>>;
    using OnlineLevels = std::vector<std::shared_ptr<XJGameItemOnlineLevel>>;

    // The six balls; the order is part of the contract.
    static const Balls& getBalls();
    // The items of "fields/main_fields.json" / "fields/main_challenges.json"; read again while empty.
    static const Fields& getFields();
    static const Fields& getChallenges();
    // Appends the well-formed items of one field list file; a malformed element is skipped with a
    // log line. Absent "gravity" and "ballLifeTime" take -9.8 and 4; a gravity that is not a finite
    // negative number refuses the item, as does an entry of two or more balls an attempt whose
    // layout has a single spawn area.
    static void parseFields(const std::string& path, Fields& list);
    // One meteorite list for every call; each of the kinds 1 and 2 is added once, on its first call.
    static const Obstacles& getObstacles(int kind, int count);
    static const OnlineLevels& getOnlineLevels();
    // Replaces the item's world lists with those of "fields/" + fileName. A missing, unparsable or
    // malformed file (a bad member, a spawn shape under 3 points, no "SBBasketHoop") leaves the
    // lists as they were and answers false.
    static bool loadFieldLayout(const std::string& fileName, XJGameItemField& field);
    // The first fixture of the named shape-cache body, times `scale`; empty when unknown.
    static XJShapeModel getShapeVertices(const std::string& name, float scale);
};
