/*
 * Routes the game's analytics calls to one shared client, built lazily on first use as the Linux
 * client over the writable path and the user caches folder, unless another was set. The last
 * screen name is remembered, so repeated reports of the same screen reach the client only once.
 */
#include "game/services/Analytics.h"

#include "engine/core/files/FileUtils.h"
#include "engine/platform/linux/UserFolders.h"
#include "game/services/AnalyticsClient.h"
#include "game/services/linux/AnalyticsClientLinux.h"

namespace {

std::shared_ptr<AnalyticsClient>& currentClient() {
    static std::shared_ptr<AnalyticsClient> client;
    return client;
}

std::string& lastScreenName() {
    static std::string name = "init";
    return name;
}

}  // namespace

std::shared_ptr<AnalyticsClient> getAnalyticsClient() {
    auto& client = currentClient();
    if (!client) {
        const std::string caches = dk::userCachesFolder();
        // An empty caches folder stays empty instead of becoming "/", so the client is never
        // handed the root as its cache path.
        client = std::make_shared<AnalyticsClientLinux>(dk::FileUtils::getInstance()->getWritablePath(),
                                                        caches.empty() ? std::string() : caches + '/');
    }
    return client;
}

void setAnalyticsClient(std::shared_ptr<AnalyticsClient> client) { currentClient() = std::move(client); }

void initRemoteConfig() {
    const auto client = getAnalyticsClient();
    client->createApp();
    client->initRemoteConfig();
}

void initAnalytics() { getAnalyticsClient()->createApp(); }

void setAnalyticsScreen(const std::string& name) {
    std::string& last = lastScreenName();
    if (name == last) return;
    last = name;
    getAnalyticsClient()->setCurrentScreen(name);
}

void logAnalyticsEvent(const std::string& name, const std::map<std::string, std::string>& parameters) {
    getAnalyticsClient()->logEvent(name, AnalyticsClient::Parameters(parameters.begin(), parameters.end()));
}
