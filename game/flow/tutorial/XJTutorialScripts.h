#pragma once
// The two tutorial scripts as data, one row per step, and how rows become steps. A row's point is
// an anchor (the basket point B, the hands' home at the bottom centre, the window's top right
// corner, the live ranking's corner) plus an offset.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Vec2.h"
#include "game/flow/tutorial/MGTutorialStep.h"

class MGNodeTutorialActor;

struct XJTutorialScriptRow {
    enum class Kind : std::int32_t { delay, panel, ball, move, press, release, custom };
    enum class Anchor : std::int32_t { none, basket, home, topRight, rankingCorner };

    Kind kind = Kind::delay;
    std::int32_t hand = 0;  // 1 for "h1", 2 for "h2"; 0 for steps without a hand
    Anchor anchor = Anchor::none;
    dk::Vec2 offset;
    float seconds = 0.0f;
    const char* key = nullptr;  // panels only
    bool final = false;  // panels only
    std::int32_t custom = 0;  // custom steps only
};

namespace XJTutorialScripts {

// The eight quick throws of the standard script.
constexpr std::size_t kQuickThrows = 8;
// Rows of the quick-throw table a throw may take.
constexpr int kQuickThrowRows = 4;

// The anchors' points for one build of a script, in points from the visible origin.
struct Points {
    dk::Vec2 basket;
    dk::Vec2 home;
    dk::Vec2 topRight;
    dk::Vec2 rankingCorner;
};

// From the director's window and visible sizes, with B given.
Points pointsFor(const dk::Vec2& basket);
// The row's anchor plus its offset, added in double precision.
dk::Vec2 pointOf(const XJTutorialScriptRow& row, const Points& points);

// The standard script's 74 rows; throw i of the quick throws takes row `quickThrowRows[i]` (0 to 3)
// of the quick-throw table for its ball, first hand point and drag end.
std::vector<XJTutorialScriptRow> standardRows(const std::array<int, kQuickThrows>& quickThrowRows);
// The masters script's 81 rows.
std::vector<XJTutorialScriptRow> mastersRows();

// One new step per row, in order; hand 2 rows act on `h2`, the others on `h1`.
std::vector<dk::RefPtr<MGTutorialStep>> makeSteps(const std::vector<XJTutorialScriptRow>& rows, const Points& points,
                                                  MGNodeTutorialActor* h1, MGNodeTutorialActor* h2);

}  // namespace XJTutorialScripts
