// Arbitrary bytes as a bitmap-font description, read by the text reader, by the binary reader and
// by whichever the bytes ask for: refused whole, or read into a configuration whose character set
// and glyph records agree, whose numbers lie within their fields and whose page lies in the font's
// folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/files/FileUtils.h"
#include "engine/text/fonts/BMFontConfiguration.h"

namespace {

bool inPage(float v) { return v >= 0.0f && v <= 65535.0f; }

void check(const dk::BMFontConfiguration* config) {
    if (!config) return;
    if (config->getGlyphs().size() != config->getCharacterSet().size()) std::abort();
    for (std::uint32_t id : config->getCharacterSet()) {
        const auto it = config->getGlyphs().find(id);
        if (it == config->getGlyphs().end() || it->second.charId != id) std::abort();
        const dk::BitmapFontGlyph& g = it->second;
        if (id > 0x10FFFF || !inPage(g.x) || !inPage(g.y) || !inPage(g.width) || !inPage(g.height)) std::abort();
    }
    for (const auto& [key, amount] : config->getKerning()) {
        if ((key >> 32) > 0x10FFFF || (key & 0xFFFFFFFFu) > 0x10FFFF || amount < -32768 || amount > 32767) std::abort();
    }
    if (config->getFontSize() < 0 || config->getCommonHeight() < 0) std::abort();
    // The page stays in the font's folder.
    const std::string& atlas = config->getAtlasName();
    if (!atlas.empty() && (atlas.rfind("fuzz/", 0) != 0 || !dk::FileUtils::isSafeRelativeName(atlas.substr(5))))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The lines about refused fonts would flood the fuzzer's own report.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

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
