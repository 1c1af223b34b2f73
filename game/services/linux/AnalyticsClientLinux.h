#pragma once
// The analytics and remote-configuration client on Linux; nothing leaves the machine. Events and
// screens are appended as JSON lines to "analytics.jsonl" in the caches folder (moved to
// "analytics.jsonl.1" once it passes 1 MiB); the remote configuration is read from
// "remote_config.json" in the writable folder, the fetch completing on a later frame. A missing or
// unreadable file leaves the defaults.
#include <cstdint>
#include <memory>
#include <string>

#include "game/services/AnalyticsClient.h"

class AnalyticsClientLinux : public AnalyticsClient {
public:
    static constexpr std::uint64_t kRotateSize = 1024 * 1024;

    // Both folders end with '/'; an empty one turns that half off (nothing written or read).
    AnalyticsClientLinux(std::string writableFolder, std::string cachesFolder);

    bool createApp() override;
    void initRemoteConfig() override {}
    void logEvent(const std::string& name, const Parameters& parameters) override;
    void setCurrentScreen(const std::string& name) override;

    void setRemoteConfigDefaults(const RemoteConfigValues& defaults) override { defaults_ = defaults; }
    std::shared_ptr<RemoteConfigFetch> fetchRemoteConfig(std::int64_t cacheExpirationSeconds) override;
    bool activateRemoteConfig() override;
    bool getRemoteConfigBool(const std::string& key) override;
    std::int64_t getRemoteConfigInt(const std::string& key) override;
    std::string getRemoteConfigString(const std::string& key) override;

    std::string getLogPath() const;
    std::string getRemoteConfigPath() const;

private:
    // One line to the log, rotating first when the log has grown past the limit.
    void append(const std::string& line);
    // The active value, else the default; null when neither has the key.
    const RemoteConfigValue* find(const std::string& key) const;

    std::string writableFolder_;
    std::string cachesFolder_;
    bool created_ = false;
    RemoteConfigValues defaults_;
    RemoteConfigValues active_;
    std::shared_ptr<RemoteConfigFetch> lastFetch_;
};
