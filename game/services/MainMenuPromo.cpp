/*
 * Runs the promotional picture step of the main menu's arrival, creating the layer once, wiring
 * its click to the link, then asking it to show.
 */
#include "game/services/MainMenuPromo.h"

#include <string>

#include "engine/core/base/Log.h"
#include "game/match/support/XJUtilities.h"
#include "game/services/Analytics.h"
#include "game/services/CInterstitial.h"
#include "game/services/PromoPictureReader.h"
#include "game/services/state/XJSettings.h"

CInterstitial* promoOnMenuArrival(CInterstitial* promoImage, const XJSettings& settings, dk::Scene* menu) {
    // A layer made on an earlier arrival is handed back untouched when the settings no longer
    // qualify, so it is neither shown nor released.
    if (!settings.promoEnabled || settings.promoImageURL.empty() || settings.promoLink.empty()) return promoImage;
    if (promoImage == nullptr) {
        // A promotion the desktop would open in the clear, or not as a web page at all, is not shown.
        if (!PromoPictureReader::isAllowedAddress(settings.promoLink)) {
            dk::log("promotion: the link is not an https address; no promotion shown");
            return nullptr;
        }
        promoImage = CInterstitial::create(settings.promoImageURL, settings.promoAttemptsToShow,
                                           settings.promoMaxImpressions, menu);
        // A failed creation leaves no layer, so the next qualifying arrival tries again.
        if (promoImage == nullptr) return nullptr;
        // The link is copied now, so a later settings change does not redirect clicks.
        const std::string link = settings.promoLink;
        promoImage->clickCallback = [link]() {
            logAnalyticsEvent("custom_int_click", {});
            XJUtilities::openURL(link.c_str());
        };
    }
    promoImage->tryShow();
    return promoImage;
}
