// The switches and flags over a key-value store in a fresh writable folder, the sound switches on a
// recording audio player, the used substitute names, and the promotional values from a remote
// configuration whose fetch the test completes.
#include "game/services/state/XJSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/services/Analytics.h"
#include "game/services/AnalyticsClient.h"
#include "game/services/linux/AnalyticsClientLinux.h"
#include "tests/game/app/AppTestSupport.h"
#include "tests/support/RecordedSounds.h"
#include "tests/support/TestFiles.h"

namespace {

// Engine time in steps of a tenth of a second.
void advance(float seconds) {
    // Each pass ticks the shared scheduler by 0.1 s, and the 1e-4 slack lets a float sum that
    // lands just under the target end the loop, so advance(0.3f) gives three ticks and not four.
    for (float t = 0; t < seconds - 1e-4f; t += 0.1f) dk::Director::getInstance()->getScheduler()->update(0.1f);
}

// A remote-configuration client whose fetches complete when the test says so.
class FakeClient : public AnalyticsClient {
public:
    bool createApp() override { return true; }
    void initRemoteConfig() override {}
    void logEvent(const std::string&, const Parameters&) override {}
    void setCurrentScreen(const std::string&) override {}

    // The registrations are counted so a test can see that every loadRemoteConfig call registers
    // the defaults again.
    void setRemoteConfigDefaults(const RemoteConfigValues& values) override {
        defaults = values;
        ++defaultRegistrations;
    }
    // Each call swaps in a new pending fetch that completes only when the test calls complete on
    // it, and keeps each requested expiration in call order.
    std::shared_ptr<RemoteConfigFetch> fetchRemoteConfig(std::int64_t cacheExpirationSeconds) override {
        expirations.push_back(cacheExpirationSeconds);
        fetch = std::make_shared<RemoteConfigFetch>();
        return fetch;
    }
    // Every attempt is counted, failed ones included. Only a complete, successful fetch copies its
    // values into `active`, so after a failed fetch the registered defaults still answer.
    bool activateRemoteConfig() override {
        ++activations;
        if (!fetch || !fetch->isComplete() || !fetch->isSuccessful()) return false;
        active = fetch->getValues();
        return true;
    }
    // A missing key, or one holding another type, reads as false, just as the int getter gives 0
    // and the string getter gives "".
    bool getRemoteConfigBool(const std::string& key) override {
        const auto* value = find(key);
        return value && std::holds_alternative<bool>(*value) && std::get<bool>(*value);
    }
    std::int64_t getRemoteConfigInt(const std::string& key) override {
        const auto* value = find(key);
        return value && std::holds_alternative<std::int64_t>(*value) ? std::get<std::int64_t>(*value) : 0;
    }
    std::string getRemoteConfigString(const std::string& key) override {
        const auto* value = find(key);
        return value && std::holds_alternative<std::string>(*value) ? std::get<std::string>(*value) : "";
    }

    RemoteConfigValues defaults;
    RemoteConfigValues active;
    int defaultRegistrations = 0;
    int activations = 0;
    std::vector<std::int64_t> expirations;
    std::shared_ptr<RemoteConfigFetch> fetch;

private:
    // Active values shadow the defaults: with a default custom_int_enabled=false and an active
    // true, the lookup finds true.
    const RemoteConfigValue* find(const std::string& key) const {
        if (auto it = active.find(key); it != active.end()) return &it->second;
        if (auto it = defaults.find(key); it != defaults.end()) return &it->second;
        return nullptr;
    }
};

// What a later launch reads: the flags, the sound switches and the used names.
std::string nextLaunch() {
    // A new XJSettings with its own sound recorder is built in a second process, so only what
    // load() reads back from the store shows. The fixed-order summary is compared as one string.
    return apptest::inSecondProcess([] {
        dk::test::RecordedSounds sound;
        XJSettings settings(sound.manager.get());
        settings.load();
        return std::string("fl=") + (settings.firstLaunch ? "1" : "0") + " tut=" + (settings.tutorialDone ? "1" : "0") +
            " mtut=" + (settings.mastersTutorialDone ? "1" : "0") + " sounds=" + (settings.isSoundOn() ? "1" : "0") +
            " music=" + (settings.isMusicOn() ? "1" : "0") + " bots=" + std::to_string(settings.usedBots.size());
    });
}

// StoreFixture gives each test a store in a fresh writable folder. A new FakeClient is installed
// before XJSettings is built, so the settings talk to this client.
class Settings : public apptest::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        client = std::make_shared<FakeClient>();
        setAnalyticsClient(client);
        settings = std::make_unique<XJSettings>(sound.manager.get());
    }
    // Teardown runs in the reverse order of SetUp: the settings go first, then the client is
    // unset, and the store folder goes last.
    void TearDown() override {
        settings.reset();
        setAnalyticsClient(nullptr);
        StoreFixture::TearDown();
    }

    // The recorder's manager is what XJSettings drives, and its player records the calls the tests
    // inspect.
    dk::test::RecordedSounds sound;
    std::shared_ptr<FakeClient> client;
    std::unique_ptr<XJSettings> settings;
};

}  // namespace

// On an empty store, load() reports a first launch and writes fl=false at once. Reading it back
// with a default of true proves the key was written, and the second process sees fl=0.
TEST_F(Settings, TheFirstLaunchStaysFirstForTheWholeRun) {
    settings->load();
    EXPECT_TRUE(settings->firstLaunch);
    EXPECT_FALSE(settings->tutorialDone);
    EXPECT_FALSE(settings->mastersTutorialDone);
    EXPECT_TRUE(settings->isSoundOn());
    EXPECT_TRUE(settings->isMusicOn());
    EXPECT_FALSE(store()->getBoolForKey("fl", true));
    EXPECT_EQ(nextLaunch(), "fl=0 tut=0 mtut=0 sounds=1 music=1 bots=0");
    // The run itself stays a first launch.
    EXPECT_TRUE(settings->firstLaunch);
}

TEST_F(Settings, SwitchingEffectsOffStopsThemAndLasts) {
    settings->load();
    // The effect gives stopAllEffects something to stop. Clearing the recorded calls afterwards
    // leaves only the call made by setSounds(false).
    sound.manager->playEffect("net", true, 1.0f, 1.0f);
    sound.player->calls.clear();
    settings->setSounds(false);
    EXPECT_EQ(sound.player->callsOf("stopAllEffects").size(), 1u);
    EXPECT_FALSE(settings->isSoundOn());
    // With effects off, playEffect returns 0.
    EXPECT_EQ(sound.manager->playEffect("net", false, 1.0f, 1.0f), 0u);
    EXPECT_EQ(nextLaunch(), "fl=0 tut=0 mtut=0 sounds=0 music=1 bots=0");

    // Switching back on is stored too, so the next launch reads sounds=1.
    settings->setSounds(true);
    EXPECT_TRUE(settings->isSoundOn());
    EXPECT_EQ(nextLaunch(), "fl=0 tut=0 mtut=0 sounds=1 music=1 bots=0");
}

TEST_F(Settings, SwitchingMusicOffStopsItAndLasts) {
    settings->load();
    sound.manager->playMusic("theme", true);
    sound.player->calls.clear();
    settings->setMusic(false);
    EXPECT_EQ(sound.player->callsOf("stopMusic").size(), 1u);
    EXPECT_FALSE(settings->isMusicOn());
    EXPECT_EQ(nextLaunch(), "fl=0 tut=0 mtut=0 sounds=1 music=0 bots=0");
}

// These keys, written and flushed before load(), stand for an earlier run. load() must hand the
// sound and music switches to the sound manager, not only keep them. mtut is unset and reads as
// false.
TEST_F(Settings, StoredSwitchesReachTheSoundManagerAtLoad) {
    store()->setBoolForKey("fl", false);
    store()->setBoolForKey("sounds", false);
    store()->setBoolForKey("music", false);
    store()->setBoolForKey("tut", true);
    store()->flush();
    settings->load();
    EXPECT_FALSE(settings->firstLaunch);
    EXPECT_TRUE(settings->tutorialDone);
    EXPECT_FALSE(settings->mastersTutorialDone);
    EXPECT_FALSE(sound.manager->isEffectsOn());
    EXPECT_FALSE(sound.manager->isMusicOn());
}

// Each setter stores at once: the second process sees tut=1 before mtut is ever set.
TEST_F(Settings, TutorialsOnceStartedStayDone) {
    settings->load();
    settings->setTutorialDone();
    EXPECT_TRUE(settings->tutorialDone);
    EXPECT_EQ(nextLaunch(), "fl=0 tut=1 mtut=0 sounds=1 music=1 bots=0");
    settings->setMastersTutorialDone();
    EXPECT_TRUE(settings->mastersTutorialDone);
    EXPECT_EQ(nextLaunch(), "fl=0 tut=1 mtut=1 sounds=1 music=1 bots=0");
}

// The names are kept in call order and stored as a bracketed list under ubs, yet the second
// process reports zero of them. Passing the current vector back keeps its contents, and negative
// numbers and an empty list are stored as given.
TEST_F(Settings, UsedBotsAreStoredButEveryLaunchStartsWithNone) {
    settings->load();
    settings->addUsedBot(3);
    settings->addUsedBot(17);
    EXPECT_EQ(settings->usedBots, (std::vector<std::int32_t>{3, 17}));
    EXPECT_EQ(store()->getStringForKey("ubs"), "[3,17]");
    EXPECT_EQ(nextLaunch(), "fl=0 tut=0 mtut=0 sounds=1 music=1 bots=0");

    settings->setUsedBots(settings->usedBots);
    EXPECT_EQ(settings->usedBots, (std::vector<std::int32_t>{3, 17}));
    settings->setUsedBots({-1, 5});
    EXPECT_EQ(store()->getStringForKey("ubs"), "[-1,5]");
    settings->setUsedBots({});
    EXPECT_EQ(store()->getStringForKey("ubs"), "[]");
}

// Whatever the promotional fields held, loadRemoteConfig resets them to off, empty, 10 attempts
// and 1 impression. It registers three defaults, fetches with expiration 0 and keeps the client's
// fetch. A second call registers again and keeps the newer fetch.
TEST_F(Settings, TheFetchStartsFreshWithTheDefaultsRegistered) {
    settings->promoEnabled = true;
    settings->promoImageURL = "https://old.example/a.png";
    settings->promoLink = "https://old.example";
    settings->promoAttemptsToShow = 3;
    settings->promoMaxImpressions = 9;
    settings->loadRemoteConfig();
    EXPECT_FALSE(settings->promoEnabled);
    EXPECT_EQ(settings->promoImageURL, "");
    EXPECT_EQ(settings->promoLink, "");
    EXPECT_EQ(settings->promoAttemptsToShow, 10);
    EXPECT_EQ(settings->promoMaxImpressions, 1);
    const RemoteConfigValues defaults = {
        {"custom_int_enabled", false}, {"custom_int_imgURL", std::string()}, {"custom_int_link", std::string()}};
    EXPECT_EQ(client->defaults, defaults);
    EXPECT_EQ(client->expirations, std::vector<std::int64_t>{0});
    EXPECT_EQ(settings->remoteConfigFetch, client->fetch);

    settings->loadRemoteConfig();
    EXPECT_EQ(client->defaultRegistrations, 2);
    EXPECT_EQ(settings->remoteConfigFetch, client->fetch);
}

// In "disabled" the offered values are ignored and 10 and 1 stand. In "enabled without counts" the
// absent ints read 0 from the client, so they replace 10 and 1. In "failed fetch" activation
// returns false, so the fallbacks stay even though enabled=true was offered.
TEST_F(Settings, PromotionalValuesApplyOnlyWhenEnabled) {
    struct Case {
        const char* name;
        bool successful;
        RemoteConfigValues values;
        bool enabled;
        std::string image, link;
        int attempts, impressions;
    };
    const Case cases[] = {
        {"disabled",
         true,
         {{"custom_int_enabled", false},
          {"custom_int_imgURL", std::string("https://promo.example/i.png")},
          {"custom_int_numAttToShow", std::int64_t{4}},
          {"custom_int_maxImpressions", std::int64_t{7}}},
         false,
         "",
         "",
         10,
         1},
        {"enabled",
         true,
         {{"custom_int_enabled", true},
          {"custom_int_imgURL", std::string("https://promo.example/i.png")},
          {"custom_int_link", std::string("https://promo.example")},
          {"custom_int_numAttToShow", std::int64_t{4}},
          {"custom_int_maxImpressions", std::int64_t{7}}},
         true,
         "https://promo.example/i.png",
         "https://promo.example",
         4,
         7},
        {"enabled without counts", true, {{"custom_int_enabled", true}}, true, "", "", 0, 0},
        {"failed fetch", false, {{"custom_int_enabled", true}}, false, "", "", 10, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh client per case makes `activations` count only this case. The new settings built
        // after the client is installed start the fetch that the test then completes.
        client = std::make_shared<FakeClient>();
        setAnalyticsClient(client);
        settings = std::make_unique<XJSettings>(sound.manager.get());
        settings->load();
        client->fetch->complete(c.successful, c.values);
        // Three ticks let the poll see the completed fetch, activate once and drop it.
        advance(0.3f);
        EXPECT_EQ(client->activations, 1);
        EXPECT_EQ(settings->remoteConfigFetch, nullptr);
        EXPECT_EQ(settings->promoEnabled, c.enabled);
        EXPECT_EQ(settings->promoImageURL, c.image);
        EXPECT_EQ(settings->promoLink, c.link);
        EXPECT_EQ(settings->promoAttemptsToShow, c.attempts);
        EXPECT_EQ(settings->promoMaxImpressions, c.impressions);
    }
}

TEST_F(Settings, ThePollStopsAfterTheFirstCompletedFetch) {
    settings->load();
    advance(1.0f);
    EXPECT_EQ(client->activations, 0);
    EXPECT_NE(settings->remoteConfigFetch, nullptr);

    client->fetch->complete(true, {{"custom_int_enabled", true}, {"custom_int_numAttToShow", std::int64_t{2}}});
    advance(0.2f);
    EXPECT_EQ(client->activations, 1);
    EXPECT_EQ(settings->promoAttemptsToShow, 2);

    // A completed fetch handed over later is never polled: the timer is gone.
    auto later = std::make_shared<RemoteConfigFetch>();
    later->complete(true, {});
    settings->remoteConfigFetch = later;
    advance(2.0f);
    EXPECT_EQ(client->activations, 1);
    EXPECT_EQ(settings->remoteConfigFetch, later);
}

// The 1 s of ticks after the reset shows that nothing from the destroyed settings runs. The single
// activation afterwards belongs to the new object's fetch, because the first fetch never
// completed.
TEST_F(Settings, SettingsThatGoAwayTakeTheirPollWithThem) {
    settings->load();
    settings.reset();
    advance(1.0f);

    settings = std::make_unique<XJSettings>(sound.manager.get());
    settings->load();
    client->fetch->complete(true, {{"custom_int_enabled", true}});
    advance(0.3f);
    EXPECT_EQ(client->activations, 1);
    EXPECT_TRUE(settings->promoEnabled);
}

// The Linux client, installed after the fixture built the settings, still supplies the values, so
// the client in effect at load() is the one used. It reads remote_config.json from the given
// folder, and the values land on a later tick, not inside load().
TEST_F(Settings, TheLinuxClientReadsTheLocalConfigurationFile) {
    dk::test::writeFile(writable + "remote_config.json",
                        R"({"custom_int_enabled": true, "custom_int_imgURL": "https://promo.example/p.png",)"
                        R"( "custom_int_link": "https://promo.example", "custom_int_numAttToShow": 5,)"
                        R"( "custom_int_maxImpressions": 2})");
    setAnalyticsClient(std::make_shared<AnalyticsClientLinux>(writable, ""));
    settings->load();
    EXPECT_FALSE(settings->promoEnabled);
    advance(0.5f);
    EXPECT_EQ(settings->remoteConfigFetch, nullptr);
    EXPECT_TRUE(settings->promoEnabled);
    EXPECT_EQ(settings->promoImageURL, "https://promo.example/p.png");
    EXPECT_EQ(settings->promoLink, "https://promo.example");
    EXPECT_EQ(settings->promoAttemptsToShow, 5);
    EXPECT_EQ(settings->promoMaxImpressions, 2);
}
