#pragma once
// The game's analytics calls over the analytics and remote-configuration client. Main thread only.
#include <map>
#include <memory>
#include <string>

class AnalyticsClient;

// Starts the client and its remote-configuration part (before the settings load).
void initRemoteConfig();
// Asks the client once more for its application object (after the managers are built).
void initAnalytics();
// Tells the client the screen on show, unless it is the last one told ("init" before any).
void setAnalyticsScreen(const std::string& name);
// Logs the event with every parameter, in the map's order.
void logAnalyticsEvent(const std::string& name, const std::map<std::string, std::string>& parameters);

// The client in use: the Linux client on the game's folders unless another was set.
std::shared_ptr<AnalyticsClient> getAnalyticsClient();
// Replaces the client (tests record with their own); null goes back to the Linux client.
void setAnalyticsClient(std::shared_ptr<AnalyticsClient> client);
