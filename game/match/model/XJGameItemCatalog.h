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
#include "game/match/model/XJObstacleModel.h"
#include "game/match/model/XJShapeModel.h"

class XJGameItemCatalog {
public:
    using Balls = std::vector<std::shared_ptr<XJGameItemBody>>;
    using Fields = std::vector<std::shared_ptr<XJGameItemField>>;
    using Obstacles = std::vector<std::shared_ptr<XJGameItemObstacle>>;
    using OnlineLevels = std::vector<std::shared_ptr<XJGameItemOnlineLevel>>;

    // What a layout leaves to chance: the storm's force x is multiplied by a factor drawn from
    // these two in every match.
    static constexpr const char* kStormForce = "storm";
    static constexpr float kStormFactorLow = 0.7f;
    static constexpr float kStormFactorHigh = 1.01f;

    // The meteor challenge adds meteorites of one kind to its layout's obstacles.
    static constexpr const char* kMeteorChallenge = "ch_meteors";
    static constexpr int kMeteorChallengeKind = XJObstacleModel::kindMeteorite;
    static constexpr int kMeteorChallengeCount = 10;
    // A meteorite is drawn once per process: half of them the plain picture at scale 1, the others
    // the second picture at a scale in [kMeteoriteScaleLow, kMeteoriteScaleHigh); a start x left of
    // the screen, truncated; a whole start y between the two fractions of the visible height; a
    // whole delay in seconds; a spin either way; a drift of one field width in that many seconds.
    static constexpr const char* kMeteoriteImage = "jf_meteorite01.png";
    static constexpr const char* kScaledMeteoriteImage = "jf_meteorite00.png";
    static constexpr float kMeteoriteScaleLow = 0.6f;
    static constexpr float kMeteoriteScaleHigh = 1.0f;
    static constexpr float kMeteoriteLeft = -350.0f;
    static constexpr float kMeteoriteRight = -100.0f;
    static constexpr float kMeteoriteLowest = 0.45f;
    static constexpr float kMeteoriteHighest = 0.95f;
    static constexpr int kMeteoriteDelayLow = 1;
    static constexpr int kMeteoriteDelayHigh = 10;
    static constexpr float kMeteoriteSpinLow = 0.5f;
    static constexpr float kMeteoriteSpinHigh = 1.5f;
    static constexpr float kMeteoriteDriftLow = 5.0f;
    static constexpr float kMeteoriteDriftHigh = 12.0f;
    // How a layout's storm blows once read: as drawn for a match, or as the file writes it.
    enum class Wind { drawn, asWritten };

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
    static bool loadFieldLayout(const std::string& fileName, XJGameItemField& field, Wind wind = Wind::drawn);
    // Meteorite `index` of `kind` before its place and motion are drawn: the plain picture at scale
    // 1, or the second one (`scaled`) at `scale`, with the shape of its picture at that scale.
    static std::shared_ptr<XJGameItemObstacle> makeMeteorite(int index, int kind, bool scaled, float scale);
    // The first fixture of the named shape-cache body, times `scale`; empty when unknown.
    static XJShapeModel getShapeVertices(const std::string& name, float scale);
};
