/*
 * Ranks the players by score without reordering the context's own list.
 */
#include "game/match/world/XJGameContext.h"

#include <algorithm>

std::shared_ptr<XJPlayerModel> XJGameContext::getWinner() const {
    auto sorted = players;
    // Nulls are removed first so the comparator never dereferences one.
    sorted.erase(std::remove(sorted.begin(), sorted.end(), nullptr), sorted.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->score > b->score; });
    if (sorted.size() >= 2 && sorted[0]->score > sorted[1]->score) return sorted[0];
    return nullptr;
}
