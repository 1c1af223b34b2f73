/*
 * Puts the shared text on SDL's clipboard, then either writes the picture as a PNG into the
 * writable folder or removes the file a picture-less share would leave stale, logs any error,
 * tells the installed notice and finally reports to the callback. The notice lives in a
 * function-local static, reached only through notice(). A clipboard failure skips both the file
 * step and the notice.
 */
#include "varko/share/linux/ShareSheetLinux.h"

#include <SDL.h>

#include <utility>
#include <vector>

#include "engine/core/base/Data.h"
#include "engine/core/base/Log.h"
#include "engine/core/files/FileUtils.h"
#include "varko/share/SharePicture.h"

namespace varko {
namespace {

// Main thread only, like the sheet.
ShareSheetLinux::Notice& notice() {
    static ShareSheetLinux::Notice installed;
    return installed;
}

}  // namespace

void ShareSheetLinux::setNotice(Notice notice) { varko::notice() = std::move(notice); }

std::string ShareSheetLinux::picturePath() {
    dk::FileUtils* files = dk::FileUtils::getInstance();
    return files != nullptr ? files->getWritablePath() + kPictureFile : std::string();
}

void ShareSheetLinux::present(const std::string& text, const std::shared_ptr<SharePicture>& picture,
                              const Share::Callback& callback) {
    Share::Error error;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        error = {kClipboardFailed, "the clipboard needs the game's window"};
    } else if (SDL_SetClipboardText(text.c_str()) != 0) {
        error = {kClipboardFailed, std::string("the clipboard refused the text: ") + SDL_GetError()};
    }

    // Everything after the clipboard depends on this: without the text on the clipboard the
    // picture file is left as it was.
    const bool onClipboard = !error.isError();
    bool written = false;
    const std::string path = picturePath();
    dk::FileUtils* files = dk::FileUtils::getInstance();
    if (onClipboard && picture) {
        const std::vector<unsigned char> png = picture->encodePng();
        dk::Data data;
        data.copy(png.data(), static_cast<std::int64_t>(png.size()));
        // Since onClipboard means no earlier error, a failure here is the only error the callback
        // can get from this step.
        written = files != nullptr && !path.empty() && !png.empty() && files->writeDataToFile(data, path);
        if (!written) error = {kPictureNotWritten, "the picture could not be written to " + path};
    } else if (onClipboard && files != nullptr && !path.empty() && files->isFileExist(path)) {
        files->removeFile(path);
    }
    if (error.isError()) dk::log("share: %s", error.message.c_str());
    if (onClipboard && notice()) {
        // A copy: the notice may replace itself. The text went out even when its picture did not.
        const Notice told = notice();
        told(written ? kPictureFile : "");
    }

    if (!callback) return;
    Share::Result result;
    // The activity type is set only on success, so a failed share reports an empty one.
    result.completed = !error.isError();
    if (result.completed) result.activityType = kActivity;
    callback(result, error);
}

}  // namespace varko
