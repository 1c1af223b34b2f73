/*
 * Scans RGBA pixels for stretches of the button's blue and reports liked once enough long
 * stretches have been closed.
 */
#include "varko/share/LikedButtonScan.h"

namespace varko {

bool LikedButtonScan::isButtonBlue(const unsigned char* pixel) {
    // Bytes 0 to 2 are red, green and blue; each must fall within its own narrow inclusive band.
    return pixel[0] >= 44 && pixel[0] <= 47 && pixel[1] >= 63 && pixel[1] <= 66 && pixel[2] >= 117 && pixel[2] <= 121;
}

bool LikedButtonScan::looksLiked(const unsigned char* rgba, std::size_t pixels) {
    std::size_t run = 0;
    int runs = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        if (isButtonBlue(rgba + i * 4)) {
            ++run;
            continue;
        }
        // A run counts only when a pixel of another colour closes it, so the third closed run of
        // at least 41 pixels answers true.
        if (run >= kMinRun && ++runs == kRunsForLiked) return true;
        run = 0;
    }
    return false;
}

}  // namespace varko
