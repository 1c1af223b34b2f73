/*
 * Shows an alert after each desktop share. install registers show as the share sheet's notice, and
 * line builds the text: the clipboard message, or the saved-picture message followed by the file.
 */
#include "game/services/linux/XJShareNotice.h"

#include "game/gui/dialogs/XJAlert.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "varko/share/linux/ShareSheetLinux.h"

void XJShareNotice::install() { varko::ShareSheetLinux::setNotice(&XJShareNotice::show); }

std::string XJShareNotice::line(const std::string& pictureFile) {
    if (pictureFile.empty()) return XJUtilities::localize(XJTextKeys::share_on_clipboard);
    return XJUtilities::localize(XJTextKeys::share_picture_saved) + " " + pictureFile;
}

void XJShareNotice::show(const std::string& pictureFile) {
    // The running scene keeps the alert while it is open.
    XJAlert::showAlert(line(pictureFile), "", nullptr, true, nullptr);
}
