// Arbitrary bytes as a player's alias through the live ranking's cut: at most 13 bytes of
// well-formed UTF-8 come out, and well-formed text keeps its first characters unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/base/StringUtils.h"
#include "game/presentation/XJLiveRanking.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string alias(reinterpret_cast<const char*>(data), size);
    const std::string cut = XJLiveRanking::cutName(alias);
    if (cut.size() > XJLiveRanking::kNameBytes) std::abort();
    std::u32string characters;
    if (!dk::StringUtils::utf8ToUtf32(cut, characters)) std::abort();
    std::u32string whole;
    if (dk::StringUtils::utf8ToUtf32(alias, whole)) {
        if (alias.compare(0, cut.size(), cut) != 0) std::abort();
        // Nothing that would still have fitted was dropped.
        if (cut.size() < alias.size()) {
            const std::size_t room = XJLiveRanking::kNameBytes - cut.size();
            const unsigned char lead = static_cast<unsigned char>(alias[cut.size()]);
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            if (length <= room) std::abort();
        }
    }
    return 0;
}
