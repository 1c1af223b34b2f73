/*
 * Picks a computer opponent's handle from the fixed table, avoiding indices in the settings' used
 * list, and records the pick there. It then copies the handle into the player model as alias and
 * id and loads its picture. candidates() lists the free indices, and lastTenReversed() shrinks the
 * list once the table is exhausted.
 */
#include "game/flow/XJFakeOpponent.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/sprites/Sprite.h"
#include "game/flow/FakeOpponentNames.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/XJUtilities.h"
#include "game/services/ExternalService.h"
#include "game/services/state/XJSettings.h"

namespace {

// Handles kept, newest first, when the whole table has been used.
constexpr std::size_t kKeptWhenExhausted = 10;

// The table indices not in the used list, in table order.
std::vector<std::int32_t> candidates(const std::vector<std::int32_t>& used) {
    // Indices in the used list that fall outside the table are ignored.
    std::vector<bool> taken(kFakeOpponentCount, false);
    for (std::int32_t index : used) {
        if (index >= 0 && static_cast<std::size_t>(index) < kFakeOpponentCount) taken[std::size_t(index)] = true;
    }
    std::vector<std::int32_t> free;
    free.reserve(kFakeOpponentCount);
    for (std::size_t i = 0; i < kFakeOpponentCount; ++i) {
        if (!taken[i]) free.push_back(static_cast<std::int32_t>(i));
    }
    return free;
}

// The last ten entries, newest first.
std::vector<std::int32_t> lastTenReversed(const std::vector<std::int32_t>& used) {
    const std::size_t kept = std::min(used.size(), kKeptWhenExhausted);
    return std::vector<std::int32_t>(used.rbegin(), used.rbegin() + std::ptrdiff_t(kept));
}

}  // namespace

void generateFakeOpponent(std::shared_ptr<XJPlayerModel>& player) {
    if (!player) return;
    XJSettings* settings = ExternalService::getInstance()->settings.get();
    std::vector<std::int32_t> free;
    if (settings) {
        // A list at least as long as the table counts as exhausted without being scanned. A
        // shorter list whose entries still cover every index reaches the same reset through an
        // empty result. Example: 484 used entries are cut to their last 10, leaving 474
        // candidates.
        free = settings->usedBots.size() < kFakeOpponentCount ? candidates(settings->usedBots)
                                                              : std::vector<std::int32_t>{};
        if (free.empty()) {
            settings->setUsedBots(lastTenReversed(settings->usedBots));
            free = candidates(settings->usedBots);
        }
    } else {
        // Before start-up there is no list to keep: any handle will do.
        free = candidates({});
    }
    // free cannot be empty here, because the reset leaves at most ten indices taken.
    const std::size_t pick = static_cast<std::size_t>(XJUtilities::randomInt(0, free.size() - 1));
    const std::int32_t index = free[pick];
    if (settings) settings->addUsedBot(index);

    const std::string handle(fakeOpponentNames[std::size_t(index)]);
    player->alias = handle;
    // Only the alias may be capitalised, and only when it starts with a lowercase ASCII letter.
    // The id keeps the table's spelling, which is also the picture's name.
    if (XJUtilities::random01() > 0.5 && !player->alias.empty()) {
        char& first = player->alias[0];
        if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 'a' + 'A');
    }
    player->playerId = handle;
    loadFakeOpponentAvatar(player);
}

void loadFakeOpponentAvatar(std::shared_ptr<XJPlayerModel>& player) {
    if (!player) return;
    if (dk::Sprite* picture = dk::Sprite::create(fakeOpponentPicture(player->playerId))) player->setAvatar(picture);
}
