#include "varko/share/Share.h"

#include <memory>

#include "varko/share/SharePicture.h"
#include "varko/share/linux/SharePictureLoader.h"
#include "varko/share/linux/ShareSheetLinux.h"
#include "varko/utils/Dispatch.h"

namespace varko {

void Share::share(const Message& message, const Callback& callback) {
    // The folders and certificates are read here, on the main thread, before the work moves.
    const SharePictureLoader::Context context = SharePictureLoader::currentContext();
    const std::string text = message.text;
    const std::string source = message.image;
    runInBackground([text, source, context, callback] {
        std::shared_ptr<SharePicture> picture = SharePictureLoader::load(source, context);
        runOnMainQueue([text, picture, callback] { ShareSheetLinux::present(text, picture, callback); }, 0);
    });
}

}  // namespace varko
