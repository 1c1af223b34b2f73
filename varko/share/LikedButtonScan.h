#pragma once
// Whether a picture of the like dialog shows the page as already liked: the network draws a liked
// button as long horizontal stretches of its blue, so three stretches of at least kMinRun pixels of
// that colour mean liked. The picture is scanned in memory order, rows one after another as one
// sequence, so a stretch may run on from the end of one row into the next.
#include <cstddef>

namespace varko {

class LikedButtonScan {
public:
    static constexpr std::size_t kMinRun = 41;
    static constexpr int kRunsForLiked = 3;

    // RGBA, 8 bits a channel, `pixels` pixels. A stretch still open at the end is not counted.
    static bool looksLiked(const unsigned char* rgba, std::size_t pixels);
    static bool isButtonBlue(const unsigned char* pixel);
};

}  // namespace varko
