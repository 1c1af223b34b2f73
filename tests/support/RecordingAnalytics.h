#pragma once
// An analytics client that records every event as one line ("name" or "name key=value ...") and
// every screen as "screen NAME"; installed for the life of the object, the Linux client after it.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/services/Analytics.h"
#include "game/services/AnalyticsClient.h"

namespace dk::test {

class RecordingAnalyticsClient : public AnalyticsClient {
public:
    bool createApp() override { return true; }
    void initRemoteConfig() override {}
    void logEvent(const std::string& name, const Parameters& parameters) override {
        std::string line = name;
        for (const auto& [key, value] : parameters) line += " " + key + "=" + value;
        lines.push_back(line);
    }
    void setCurrentScreen(const std::string& name) override { lines.push_back("screen " + name); }
    void setRemoteConfigDefaults(const RemoteConfigValues&) override {}
    std::shared_ptr<RemoteConfigFetch> fetchRemoteConfig(std::int64_t) override { return nullptr; }
    bool activateRemoteConfig() override { return false; }
    bool getRemoteConfigBool(const std::string&) override { return false; }
    std::int64_t getRemoteConfigInt(const std::string&) override { return 0; }
    std::string getRemoteConfigString(const std::string&) override { return {}; }

    // How many recorded lines are exactly `line`.
    long count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }

    std::vector<std::string> lines;
};

class ScopedRecordingAnalytics {
public:
    ScopedRecordingAnalytics() { setAnalyticsClient(client_); }
    ~ScopedRecordingAnalytics() { setAnalyticsClient(nullptr); }
    ScopedRecordingAnalytics(const ScopedRecordingAnalytics&) = delete;
    ScopedRecordingAnalytics& operator=(const ScopedRecordingAnalytics&) = delete;

    RecordingAnalyticsClient& operator*() const { return *client_; }
    RecordingAnalyticsClient* operator->() const { return client_.get(); }

private:
    std::shared_ptr<RecordingAnalyticsClient> client_ = std::make_shared<RecordingAnalyticsClient>();
};

}  // namespace dk::test
