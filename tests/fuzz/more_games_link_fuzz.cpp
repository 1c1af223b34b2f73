// Arbitrary bytes as the setting "more_games_url": a link comes out only for an https address of
// plain visible ASCII, it starts with the setting unchanged and ends with the game's part, and the
// desktop opener would accept it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/platform/linux/DesktopURLOpener.h"
#include "game/menus/sugar/MoreGamesItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string base(reinterpret_cast<const char*>(data), size);
    const std::string link = MoreGamesItem::linkFor(base, "orbit-otters");
    if (link.empty()) return 0;
    if (link.compare(0, base.size(), base) != 0) std::abort();
    if (link.size() < 13 || link.compare(link.size() - 12, 12, "orbit-otters") != 0) std::abort();
    for (unsigned char c : link) {
        if (c <= 0x20 || c >= 0x7F) std::abort();
    }
    if (!dk::DesktopURLOpener::isOpenable(link)) std::abort();
    return 0;
}
