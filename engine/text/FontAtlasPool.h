#pragma once
// The registry through which labels share glyph atlases: one atlas per font file, size, outline
// and distance-field setting. The pool keeps no reference of its own: every atlas it hands out
// carries one reference for the caller, who gives it back through releaseAtlas, never directly.
// Main thread only.

#include "engine/text/TrueTypeConfig.h"

namespace dk {

class FontAtlas;

class FontAtlasPool {
public:
    // The shared atlas of the config's font, made when there is none yet; null when the font
    // cannot be loaded. The file name goes through the file-name lookup first; a distance field is
    // used only without an outline. The caller holds one reference: give it back with releaseAtlas.
    // Main thread only, like the whole pool.
    static FontAtlas* getTrueTypeAtlas(const TrueTypeConfig& config);
    // Gives back one reference to an atlas from the pool; the last one also takes it out of the
    // registry. False for null or an atlas the registry does not hold (which is then not released).
    static bool releaseAtlas(FontAtlas* atlas);
    // Purges the pages of every registered atlas (their labels are told to fetch fresh ones) and
    // empties the registry.
    static void purgeAll();
};

}  // namespace dk
