#pragma once
// The analytics and remote-configuration client the game's analytics calls and settings talk to.
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// One remote-configuration value.
using RemoteConfigValue = std::variant<bool, std::int64_t, std::string>;
using RemoteConfigValues = std::map<std::string, RemoteConfigValue>;

// A fetch in flight; polled until complete (successfully or not).
class RemoteConfigFetch {
public:
    bool isComplete() const { return complete_; }
    bool isSuccessful() const { return successful_; }
    const RemoteConfigValues& getValues() const { return values_; }

    void complete(bool successful, RemoteConfigValues values) {
        complete_ = true;
        successful_ = successful;
        values_ = std::move(values);
    }

private:
    bool complete_ = false;
    bool successful_ = false;
    RemoteConfigValues values_;
};

class AnalyticsClient {
public:
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    virtual ~AnalyticsClient() = default;

    // Creates the client's application object with default options; a second request changes nothing.
    virtual bool createApp() = 0;
    virtual void initRemoteConfig() = 0;
    // Parameters in the order given; none is allowed.
    virtual void logEvent(const std::string& name, const Parameters& parameters) = 0;
    // The screen on show (no screen class).
    virtual void setCurrentScreen(const std::string& name) = 0;

    // Values read when neither the active configuration nor a fetch has the key.
    virtual void setRemoteConfigDefaults(const RemoteConfigValues& defaults) = 0;
    // Starts a fetch; values cached for less than `cacheExpirationSeconds` may be answered instead.
    virtual std::shared_ptr<RemoteConfigFetch> fetchRemoteConfig(std::int64_t cacheExpirationSeconds) = 0;
    // Makes the values of the last successful fetch the active ones; false when there are none.
    virtual bool activateRemoteConfig() = 0;
    // The active value of the key, else its default, else false / 0 / "" (also when the value is of
    // another kind).
    virtual bool getRemoteConfigBool(const std::string& key) = 0;
    virtual std::int64_t getRemoteConfigInt(const std::string& key) = 0;
    virtual std::string getRemoteConfigString(const std::string& key) = 0;
};
