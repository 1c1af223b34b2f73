/*
 * Hands out shared font atlases from one process-wide registry, keyed by a string built from each
 * request's font source and settings. Every getter builds its key. It then either returns the
 * registered atlas with one more reference, or builds a font, asks it for its atlas and registers
 * that atlas under the key. The registry stores raw pointers and adds no reference of its own, so
 * an entry must leave the registry before its atlas's last reference goes.
 */
#include "engine/text/FontAtlasPool.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/files/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/fonts/FontCharMap.h"
#include "engine/text/fonts/FontFNT.h"

namespace dk {

namespace {

// Built on first use and shared by every getter and by releaseAtlas and purgeAll.
std::unordered_map<std::string, FontAtlas*>& registry() {
    static std::unordered_map<std::string, FontAtlas*> atlases = [] {
        std::unordered_map<std::string, FontAtlas*> empty;
        empty.max_load_factor(1.0f);
        return empty;
    }();
    return atlases;
}

// The file name is appended whole: two long paths that share a beginning never share an atlas.
std::string trueTypeKey(bool distanceField, float fontSize, int outlineSize, const std::string& fontFile) {
    char prefix[128];
    // snprintf returns the length it wanted, which can exceed the buffer, so the length is clamped
    // to the 127 bytes actually written. Example: distance field on, size 24, outline 0 gives the
    // prefix "df 24.00 0 ".
    const int length =
        std::snprintf(prefix, sizeof prefix, distanceField ? "df %.2f %d " : "%.2f %d ", double(fontSize), outlineSize);
    std::string key(prefix, length > 0 ? std::size_t(std::min<int>(length, int(sizeof prefix) - 1)) : 0);
    key += fontFile;
    return key;
}

// The numbers first, the name appended whole (see above).
std::string numberedKey(const char* format, double a, double b, const std::string& name) {
    char prefix[128];
    // Same clamping as trueTypeKey: a negative result gives an empty prefix, and a truncated one
    // keeps the bytes written.
    const int length = std::snprintf(prefix, sizeof prefix, format, a, b);
    std::string key(prefix, length > 0 ? std::size_t(std::min<int>(length, int(sizeof prefix) - 1)) : 0);
    key += name;
    return key;
}

std::string lookedUp(const std::string& file) {
    FileUtils* files = FileUtils::getInstance();
    // Without a FileUtils instance the name is used as given, so the key and the load see the same
    // string either way.
    return files ? files->lookupFilename(file) : file;
}

// The registered atlas under the key (one more reference), or the one `make` builds, registered.
template <class Make>
FontAtlas* sharedAtlas(const std::string& key, Make make) {
    auto& atlases = registry();
    // A hit hands out the same atlas again, with the reference added for this caller.
    auto it = atlases.find(key);
    if (it != atlases.end()) {
        it->second->retain();
        return it->second;
    }
    Font* font = make();
    if (!font) return nullptr;
    FontAtlas* atlas = font->createFontAtlas();
    if (!atlas) return nullptr;
    // Registered only after both the font and its atlas are made, so a failed load leaves no entry
    // and the next request tries again.
    atlases.emplace(key, atlas);
    return atlas;
}

}  // namespace

FontAtlas* FontAtlasPool::getBitmapFontAtlas(const std::string& fntFile, const Vec2& imageOffset) {
    const std::string file = lookedUp(fntFile);
    const std::string key = numberedKey("%.2f %.2f ", double(imageOffset.x), double(imageOffset.y), file);
    return sharedAtlas(key, [&]() -> Font* { return FontFNT::create(file, imageOffset); });
}

FontAtlas* FontAtlasPool::getCharMapAtlasFromPlist(const std::string& plistFile) {
    // The plist path itself is the key, taken as given without the file-name lookup.
    return sharedAtlas(plistFile, [&]() -> Font* { return FontCharMap::createFromPlist(plistFile); });
}

FontAtlas* FontAtlasPool::getCharMapAtlasFromFile(const std::string& imageFile, int itemWidth, int itemHeight,
                                                  int startChar) {
    char prefix[64];
    // Example: 16 x 24 cells from code 32 give the prefix "16 24 32 " in front of the image name.
    std::snprintf(prefix, sizeof prefix, "%d %d %d ", itemWidth, itemHeight, startChar);
    return sharedAtlas(prefix + imageFile, [&]() -> Font* {
        return FontCharMap::createFromFile(imageFile, itemWidth, itemHeight, startChar);
    });
}

FontAtlas* FontAtlasPool::getCharMapAtlasFromTexture(Texture2D* texture, int itemWidth, int itemHeight, int startChar) {
    if (!texture) return nullptr;
    char key[96];
    // Keyed by the texture's GL name rather than by any file, so each texture object has its own
    // key.
    std::snprintf(key, sizeof key, "name:%u_%d_%d_%d", texture->getGLName(), itemWidth, itemHeight, startChar);
    return sharedAtlas(
        key, [&]() -> Font* { return FontCharMap::createFromTexture(texture, itemWidth, itemHeight, startChar); });
}

FontAtlas* FontAtlasPool::getTrueTypeAtlas(const TrueTypeConfig& config) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fontFile = files ? files->lookupFilename(config.fontFilePath) : config.fontFilePath;
    // The outline wins over the distance field: with outline 2, both the key and the font are
    // built without a distance field even when the config asks for one.
    const bool useDistanceField = config.distanceFieldEnabled && !(config.outlineSize > 0);
    const std::string key = trueTypeKey(useDistanceField, config.fontSize, config.outlineSize, fontFile);

    auto& atlases = registry();
    auto it = atlases.find(key);
    if (it != atlases.end()) {
        it->second->retain();
        return it->second;
    }

    FontFreeType* font = FontFreeType::create(fontFile, config.fontSize, config.glyphs, config.customGlyphs,
                                              useDistanceField, float(config.outlineSize));
    if (!font) return nullptr;
    FontAtlas* atlas = font->createFontAtlas();
    // The font is only autoreleased once it has made its atlas, so on this failure its creation
    // reference is given back here.
    if (!atlas) {
        font->release();
        return nullptr;
    }
    atlases.emplace(key, atlas);
    return atlas;
}

bool FontAtlasPool::releaseAtlas(FontAtlas* atlas) {
    if (!atlas) return false;
    auto& atlases = registry();
    for (auto it = atlases.begin(); it != atlases.end(); ++it) {
        if (it->second != atlas) continue;
        // On the last reference the entry is erased before the release, so the registry does not
        // keep a pointer to a freed atlas. With more references the entry stays and only one
        // reference is given back.
        if (atlas->getReferenceCount() == 1) atlases.erase(it);
        atlas->release();
        return true;
    }
    return false;
}

void FontAtlasPool::purgeAll() {
    // Labels release and fetch atlases while the purge events run, changing the registry: walk a copy.
    std::vector<FontAtlas*> purged;
    purged.reserve(registry().size());
    for (const auto& entry : registry()) purged.push_back(entry.second);
    // Entries are dropped without releasing any reference; those references stay with whoever
    // fetched the atlases.
    for (FontAtlas* atlas : purged) atlas->releaseTextures();
    registry().clear();
}

}  // namespace dk
