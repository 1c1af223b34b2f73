#pragma once
// The registry through which labels share glyph atlases: one atlas per font file, size, outline
// and distance-field setting, per bitmap font and image offset, and per character map. The pool keeps no reference of its own: every atlas it hands out
// carries one reference for the caller, who gives it back through releaseAtlas, never directly.
// Main thread only.

#include <string>

#include "engine/core/math/Vec2.h"
#include "engine/text/TrueTypeConfig.h"

namespace dk {

class FontAtlas;
class Texture2D;

class FontAtlasPool {
public:
    // The shared atlas of the config's font, made when there is none yet; null when the font
    // cannot be loaded. The file name goes through the file-name lookup first; a distance field is
    // used only without an outline. The caller holds one reference: give it back with releaseAtlas.
    // Main thread only, like the whole pool.
    static FontAtlas* getTrueTypeAtlas(const TrueTypeConfig& config);
    // The atlas of a .fnt bitmap font (its page moved by the image offset, pixels); null when the
    // file or its page cannot be read.
    static FontAtlas* getBitmapFontAtlas(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    // Character maps: from a property list, from an image file or from a texture, with cells of
    // itemWidth x itemHeight pixels holding the codes from startChar on. Null when the image or the
    // list cannot be read, or the grid has no cell.
    static FontAtlas* getCharMapAtlasFromPlist(const std::string& plistFile);
    static FontAtlas* getCharMapAtlasFromFile(const std::string& imageFile, int itemWidth, int itemHeight,
                                              int startChar);
    static FontAtlas* getCharMapAtlasFromTexture(Texture2D* texture, int itemWidth, int itemHeight, int startChar);
    // Gives back one reference to an atlas from the pool; the last one also takes it out of the
    // registry. False for null or an atlas the registry does not hold (which is then not released).
    static bool releaseAtlas(FontAtlas* atlas);
    // Purges the pages of every registered atlas (their labels are told to fetch fresh ones) and
    // empties the registry.
    static void purgeAll();
};

}  // namespace dk
