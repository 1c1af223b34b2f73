/*
 * Keeps the player's switches and flags in the key-value store and fetches the promotional values
 * from the remote configuration. load reads the stored flags, hands the sound switches to the
 * sound manager, then calls loadRemoteConfig. That registers defaults, starts a fetch and
 * schedules pollRemoteConfig every 0.2 s under one key. The poll waits for the fetch to complete,
 * activates and applies the configuration, then unschedules itself. polling_ records whether that
 * schedule is live, so the destructor knows to cancel it.
 */
#include "game/services/state/XJSettings.h"

#include <algorithm>
#include <limits>

#include "engine/core/files/UserDefault.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/support/XJUtilities.h"
#include "game/services/Analytics.h"
#include "game/services/AnalyticsClient.h"
#include "varko/utils/Json.h"

namespace {

const char* const kFirstLaunchKey = "fl";
const char* const kTutorialKey = "tut";
const char* const kMastersTutorialKey = "mtut";
const char* const kSoundsKey = "sounds";
const char* const kMusicKey = "music";
const char* const kUsedBotsKey = "ubs";

const char* const kPollKey = "pw_r_config_intv";
constexpr float kPollInterval = 0.2f;

const char* const kPromoEnabledKey = "custom_int_enabled";
const char* const kPromoImageKey = "custom_int_imgURL";
const char* const kPromoLinkKey = "custom_int_link";
const char* const kPromoAttemptsKey = "custom_int_numAttToShow";
const char* const kPromoImpressionsKey = "custom_int_maxImpressions";

// Clamps rather than truncates: 5000000000 becomes 2147483647, and -5000000000 becomes
// -2147483648.
std::int32_t toInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Flushes after every single write, so each change is written to the store at once rather than at
// a later flush.
void storeBool(const char* key, bool value) {
    dk::UserDefault* store = dk::UserDefault::getInstance();
    store->setBoolForKey(key, value);
    store->flush();
}

}  // namespace

XJSettings::XJSettings(XJSoundManager* sound) : sound_(sound) {}

XJSettings::~XJSettings() {
    // The poll callback captures this; cancelling the schedule keeps it from running after the
    // object is gone.
    if (polling_) XJUtilities::unschedule(kPollKey);
}

// A null sound_ falls back to the shared sound manager on each call, not once at construction.
XJSoundManager* XJSettings::sound() const { return sound_ != nullptr ? sound_ : XJSoundManager::getInstance(); }

void XJSettings::load() {
    dk::UserDefault* store = dk::UserDefault::getInstance();
    firstLaunch = store->getBoolForKey(kFirstLaunchKey, true);
    tutorialDone = store->getBoolForKey(kTutorialKey, false);
    mastersTutorialDone = store->getBoolForKey(kMastersTutorialKey, false);
    const bool sounds = store->getBoolForKey(kSoundsKey, true);
    const bool music = store->getBoolForKey(kMusicKey, true);
    sound()->setEffectsOn(sounds);
    sound()->setMusicOn(music);
    // The flag stays set for this whole run; only the next launch reads false.
    if (firstLaunch) storeBool(kFirstLaunchKey, false);
    loadRemoteConfig();
}

void XJSettings::setSounds(bool on) {
    sound()->setEffectsOn(on);
    storeBool(kSoundsKey, on);
}

void XJSettings::setMusic(bool on) {
    sound()->setMusicOn(on);
    storeBool(kMusicKey, on);
}

bool XJSettings::isSoundOn() const { return sound()->isEffectsOn(); }

bool XJSettings::isMusicOn() const { return sound()->isMusicOn(); }

void XJSettings::setTutorialDone() {
    tutorialDone = true;
    storeBool(kTutorialKey, true);
}

void XJSettings::setMastersTutorialDone() {
    mastersTutorialDone = true;
    storeBool(kMastersTutorialKey, true);
}

void XJSettings::addUsedBot(std::int32_t index) {
    usedBots.push_back(index);
    saveUsedBots();
}

void XJSettings::setUsedBots(const std::vector<std::int32_t>& bots) {
    // Skips the copy when the caller passes usedBots itself, for instance after editing it in
    // place, but still saves.
    if (&bots != &usedBots) usedBots = bots;
    saveUsedBots();
}

void XJSettings::saveUsedBots() {
    dk::UserDefault* store = dk::UserDefault::getInstance();
    // The whole list is rewritten as JSON each time, so adding one index rewrites every stored
    // index.
    store->setStringForKey(kUsedBotsKey, varko::intVectorToJson(usedBots));
    store->flush();
}

void XJSettings::loadRemoteConfig() {
    // Resets to the built-in values first. Until a fetch completes, or when it brings the
    // promotion disabled, these stay off, empty, 10 and 1.
    promoEnabled = false;
    promoImageURL.clear();
    promoLink.clear();
    promoAttemptsToShow = 10;
    promoMaxImpressions = 1;

    // Built once; defaults are registered only for the enabled flag, the image and the link, not
    // for the two counts.
    static const RemoteConfigValues defaults = {
        {kPromoEnabledKey, false},
        {kPromoImageKey, std::string()},
        {kPromoLinkKey, std::string()},
    };
    const auto client = getAnalyticsClient();
    client->setRemoteConfigDefaults(defaults);
    // Expiring at once: the values are fetched anew at every launch.
    remoteConfigFetch = client->fetchRemoteConfig(0);

    polling_ = true;
    // Each tick calls pollRemoteConfig until that call unschedules the key itself.
    XJUtilities::interval(kPollInterval, kPollKey, [this] { pollRemoteConfig(); });
}

void XJSettings::pollRemoteConfig() {
    // Returns on every tick while the fetch is still pending, so the values are applied at most
    // once per fetch.
    if (!remoteConfigFetch || !remoteConfigFetch->isComplete()) return;
    getAnalyticsClient()->activateRemoteConfig();
    applyRemoteConfig();
    // Clearing the fetch and polling_ before unscheduling means the destructor will not cancel the
    // key again.
    remoteConfigFetch.reset();
    polling_ = false;
    XJUtilities::unschedule(kPollKey);
}

void XJSettings::applyRemoteConfig() {
    const auto client = getAnalyticsClient();
    promoEnabled = client->getRemoteConfigBool(kPromoEnabledKey);
    // With the promotion off, the image, link and counts keep whatever they held before this call.
    if (!promoEnabled) return;
    promoImageURL = client->getRemoteConfigString(kPromoImageKey);
    promoLink = client->getRemoteConfigString(kPromoLinkKey);
    // The configuration returns a 64-bit value, which is clamped to fit the 32-bit field.
    promoAttemptsToShow = toInt32(client->getRemoteConfigInt(kPromoAttemptsKey));
    promoMaxImpressions = toInt32(client->getRemoteConfigInt(kPromoImpressionsKey));
}
