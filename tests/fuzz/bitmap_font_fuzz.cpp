// Arbitrary bytes as a bitmap-font description, read by the text reader, by the binary reader and
// by whichever the bytes ask for: refused whole, or read into a configuration whose character set
// and glyph records agree.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/text/fonts/BMFontConfiguration.h"

namespace {

void check(const dk::BMFontConfiguration* config) {
    if (!config) return;
    if (config->getGlyphs().size() != config->getCharacterSet().size()) std::abort();
    for (std::uint32_t id : config->getCharacterSet()) {
        const auto it = config->getGlyphs().find(id);
        if (it == config->getGlyphs().end() || it->second.charId != id) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string file = "fuzz/font.fnt";
    check(dk::BMFontConfiguration::createWithData(bytes, file));
    // The same bytes as the blocks of a binary file, and as the lines of a text file.
    check(dk::BMFontConfiguration::createWithData(std::string("BMF\x03", 4) + bytes, file));
    check(dk::BMFontConfiguration::createWithData("#\n" + bytes, file));
    dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
