#pragma once
// An analytics client that records what it is told, in the forms the checks read: every event as
// one line ("name" or "name key=value ..."), every screen, both interleaved ("screen NAME" for a
// screen), the events with their parameters as given, and every call to the client in order. The
// scoped holder installs one for its life, the Linux client after it.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/services/Analytics.h"
#include "game/services/AnalyticsClient.h"

namespace dk::test {

class RecordingAnalyticsClient : public AnalyticsClient {
public:
    struct Event {
        std::string name;
        Parameters parameters;
    };

    bool createApp() override {
        calls.push_back("createApp");
        return true;
    }
    void initRemoteConfig() override { calls.push_back("initRemoteConfig"); }
    void logEvent(const std::string& name, const Parameters& parameters) override {
        std::string line = name;
        for (const auto& [key, value] : parameters) line += " " + key + "=" + value;
        events.push_back(line);
        lines.push_back(line);
        calls.push_back("event " + line);
        logged.push_back({name, parameters});
        if (onEvent) onEvent(name);
    }
    void setCurrentScreen(const std::string& name) override {
        screens.push_back(name);
        lines.push_back("screen " + name);
        calls.push_back("screen " + name);
    }
    void setRemoteConfigDefaults(const RemoteConfigValues&) override {}
    // A fetch that never completes.
    std::shared_ptr<RemoteConfigFetch> fetchRemoteConfig(std::int64_t) override {
        calls.push_back("fetch");
        return std::make_shared<RemoteConfigFetch>();
    }
    bool activateRemoteConfig() override { return false; }
    bool getRemoteConfigBool(const std::string&) override { return false; }
    std::int64_t getRemoteConfigInt(const std::string&) override { return 0; }
    std::string getRemoteConfigString(const std::string&) override { return {}; }

    // How many recorded lines are exactly `line`.
    long count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }

    // Event lines only.
    std::vector<std::string> events;
    std::vector<std::string> screens;
    // Events and screens in the order told.
    std::vector<std::string> lines;
    // Every call: "createApp", "initRemoteConfig", "event LINE", "screen NAME", "fetch"; a test
    // may add its own marks in between.
    std::vector<std::string> calls;
    std::vector<Event> logged;
    // Told the name of each event as it is logged.
    std::function<void(const std::string&)> onEvent;
};

class ScopedRecordingAnalytics {
public:
    ScopedRecordingAnalytics() { setAnalyticsClient(client_); }
    ~ScopedRecordingAnalytics() { setAnalyticsClient(nullptr); }
    ScopedRecordingAnalytics(const ScopedRecordingAnalytics&) = delete;
    ScopedRecordingAnalytics& operator=(const ScopedRecordingAnalytics&) = delete;

    RecordingAnalyticsClient& operator*() const { return *client_; }
    RecordingAnalyticsClient* operator->() const { return client_.get(); }
    const std::shared_ptr<RecordingAnalyticsClient>& client() const { return client_; }

private:
    std::shared_ptr<RecordingAnalyticsClient> client_ = std::make_shared<RecordingAnalyticsClient>();
};

}  // namespace dk::test
