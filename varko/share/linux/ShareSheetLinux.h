#pragma once
// The share sheet on the Linux desktop: the text goes to the clipboard, where any application can
// paste it, and the picture, when there is one, is written as "share.png" in the writable folder.
// Main thread only; the window (SDL's video) must be up for the clipboard.
#include <functional>
#include <memory>
#include <string>

#include "varko/share/Share.h"

namespace varko {

struct SharePicture;

class ShareSheetLinux {
public:
    static constexpr const char* kActivity = "clipboard";
    static constexpr const char* kPictureFile = "share.png";
    // Error codes the callback may get.
    static constexpr std::int64_t kClipboardFailed = 1;
    static constexpr std::int64_t kPictureNotWritten = 2;

    // Completed with the activity "clipboard" when the text is on the clipboard and the picture (if
    // any) written; otherwise not completed, with the error saying what failed. A share without a
    // picture removes the file an earlier one left, so the file always goes with the last text.
    static void present(const std::string& text, const std::shared_ptr<SharePicture>& picture,
                        const Share::Callback& callback);

    // The full path of the picture file.
    static std::string picturePath();

    // Told after each share that put its text on the clipboard, just before the callback: the name
    // of the picture file written with it, or empty when no picture was written (there was none,
    // or writing it failed). Whoever shows the game on screen installs it to tell the player where
    // the share went; none by default.
    using Notice = std::function<void(const std::string& pictureFile)>;
    static void setNotice(Notice notice);
};

}  // namespace varko
