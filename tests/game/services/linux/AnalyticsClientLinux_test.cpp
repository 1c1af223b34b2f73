// The Linux client on temporary folders: the JSON-lines log with its rotation, and the remote
// configuration read from the local file on a later frame.
#include "game/services/linux/AnalyticsClientLinux.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "tests/support/TestPaths.h"

namespace {

// Each call is one 60 Hz frame through the scheduler. A remote fetch completes only on a later
// frame, so the tests run three.
void update(int count = 1) {
    for (int i = 0; i < count; ++i) dk::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
}

// A missing file reads as an empty list.
std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The file is opened in binary mode and overwritten, so tests control its exact size and bytes.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class AnalyticsClientLinuxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own temporary root, named after the test, so logs and configs never
        // carry over. Only the writable folder is made here; the client has to create the caches
        // folder itself.
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::string root = dk::test::makeTempDir("analytics-" + test);
        writable = root + "/data/";
        caches = root + "/caches/";  // made by the client
        ::mkdir(writable.c_str(), 0700);
        client = std::make_unique<AnalyticsClientLinux>(writable, caches);
        // A second createApp on an app that is already created must also succeed.
        ASSERT_TRUE(client->createApp());
        ASSERT_TRUE(client->createApp());
    }

    std::string writable, caches;
    std::unique_ptr<AnalyticsClientLinux> client;
};

// Two events, a screen and an event whose name and value contain a quote, a newline and a
// backslash. Each record must still be one parseable JSON line, so those characters have to be
// escaped.
TEST_F(AnalyticsClientLinuxTest, OneJsonLinePerEventAndScreen) {
    client->logEvent("resolution_device", {{"resolution", "1920x1080"}});
    client->logEvent("rewarded_completed", {});
    client->setCurrentScreen("screen_versus");
    client->logEvent("quote\"and\nline", {{"k", "v\\"}});

    EXPECT_EQ(client->getLogPath(), caches + "analytics.jsonl");
    const auto written = lines(client->getLogPath());
    ASSERT_EQ(written.size(), 4u);
    std::vector<rapidjson::Document> docs(4);
    for (std::size_t i = 0; i < 4; ++i) {
        docs[i].Parse(written[i].c_str());
        ASSERT_FALSE(docs[i].HasParseError()) << written[i];
        ASSERT_TRUE(docs[i].IsObject());
        EXPECT_TRUE(docs[i].HasMember("time") && docs[i]["time"].IsInt64());
    }
    EXPECT_STREQ(docs[0]["event"].GetString(), "resolution_device");
    EXPECT_STREQ(docs[0]["parameters"]["resolution"].GetString(), "1920x1080");
    EXPECT_STREQ(docs[1]["event"].GetString(), "rewarded_completed");
    // An event with no parameters leaves out the "parameters" member entirely.
    EXPECT_FALSE(docs[1].HasMember("parameters"));
    EXPECT_STREQ(docs[2]["screen"].GetString(), "screen_versus");
    EXPECT_STREQ(docs[3]["event"].GetString(), "quote\"and\nline");
    EXPECT_STREQ(docs[3]["parameters"]["k"].GetString(), "v\\");

    struct stat info {};
    ASSERT_EQ(::stat(client->getLogPath().c_str(), &info), 0);
    // Only the owner may read and write the log.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Bytes that are not valid UTF-8, in a parameter value or in a screen name, drop that whole
// record. Only "fine" reaches the file.
TEST_F(AnalyticsClientLinuxTest, TextThatIsNotUtf8IsNotLogged) {
    client->logEvent("game_center_login_failed", {{"error", "bad \xff byte"}});
    client->setCurrentScreen("\xc3");
    client->logEvent("fine", {});
    const auto written = lines(client->getLogPath());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NE(written[0].find("\"fine\""), std::string::npos);
}

// An old log 10 bytes short of kRotateSize cannot take the next record without passing the limit.
// The old content moves to ".1" and the new file starts with just that record.
TEST_F(AnalyticsClientLinuxTest, LogMovesAsideOnceItWouldPassOneMebibyte) {
    const std::string old(AnalyticsClientLinux::kRotateSize - 10, 'x');
    writeFile(client->getLogPath(), old);
    client->logEvent("next", {});
    const auto rotated = lines(caches + "analytics.jsonl.1");
    ASSERT_EQ(rotated.size(), 1u);
    EXPECT_EQ(rotated[0], old);
    const auto current = lines(client->getLogPath());
    ASSERT_EQ(current.size(), 1u);
    EXPECT_NE(current[0].find("\"next\""), std::string::npos);

    // Below the limit it grows in place.
    client->logEvent("again", {});
    EXPECT_EQ(lines(client->getLogPath()).size(), 2u);
}

// The config file lives in the writable folder, not the caches folder.
TEST_F(AnalyticsClientLinuxTest, RemoteConfigurationFromTheLocalFile) {
    writeFile(client->getRemoteConfigPath(),
              "{\"custom_int_enabled\": true, \"custom_int_imgURL\": \"https://example.org/p.png\","
              " \"custom_int_numAttToShow\": 4, \"custom_int_maxImpressions\": \"2\"}");
    EXPECT_EQ(client->getRemoteConfigPath(), writable + "remote_config.json");
    client->setRemoteConfigDefaults({{"custom_int_enabled", false},
                                     {"custom_int_imgURL", std::string()},
                                     {"custom_int_link", std::string("https://example.org/default")}});
    // Before any fetch, values come from the defaults.
    EXPECT_FALSE(client->getRemoteConfigBool("custom_int_enabled"));
    EXPECT_EQ(client->getRemoteConfigString("custom_int_link"), "https://example.org/default");

    const auto fetch = client->fetchRemoteConfig(0);
    ASSERT_NE(fetch, nullptr);
    EXPECT_FALSE(fetch->isComplete());
    // Activation fails while the fetch is still pending.
    EXPECT_FALSE(client->activateRemoteConfig());
    update(3);
    ASSERT_TRUE(fetch->isComplete());
    EXPECT_TRUE(fetch->isSuccessful());
    // Fetched values count only once activated.
    EXPECT_FALSE(client->getRemoteConfigBool("custom_int_enabled"));
    ASSERT_TRUE(client->activateRemoteConfig());
    EXPECT_TRUE(client->getRemoteConfigBool("custom_int_enabled"));
    EXPECT_EQ(client->getRemoteConfigString("custom_int_imgURL"), "https://example.org/p.png");
    // Keys that are absent from the file keep their default values.
    EXPECT_EQ(client->getRemoteConfigString("custom_int_link"), "https://example.org/default");
    EXPECT_EQ(client->getRemoteConfigInt("custom_int_numAttToShow"), 4);
    // A value of another kind reads as nothing.
    EXPECT_EQ(client->getRemoteConfigInt("custom_int_maxImpressions"), 0);
    EXPECT_EQ(client->getRemoteConfigString("custom_int_numAttToShow"), "");
    EXPECT_FALSE(client->getRemoteConfigBool("absent"));
}

TEST_F(AnalyticsClientLinuxTest, MissingOrMalformedFileLeavesTheDefaults) {
    client->setRemoteConfigDefaults({{"custom_int_enabled", false}, {"custom_int_link", std::string("d")}});
    // The first pass writes nothing, so the fetch finds no file. The later passes write JSON that
    // is truncated, then valid JSON that is not an object. In every case the fetch completes
    // unsuccessfully, activation fails and the defaults stay.
    for (const char* text : {static_cast<const char*>(nullptr), "{\"custom_int_enabled\": true", "[true]"}) {
        if (text) writeFile(client->getRemoteConfigPath(), text);
        const auto fetch = client->fetchRemoteConfig(0);
        update(3);
        ASSERT_TRUE(fetch->isComplete());
        EXPECT_FALSE(fetch->isSuccessful());
        EXPECT_FALSE(client->activateRemoteConfig());
        EXPECT_FALSE(client->getRemoteConfigBool("custom_int_enabled"));
        EXPECT_EQ(client->getRemoteConfigString("custom_int_link"), "d");
    }
}

// With empty folder paths, createApp still succeeds, the log path is empty and the fetch completes
// without success.
TEST(AnalyticsClientLinuxFolders, WithoutFoldersNothingIsWrittenOrRead) {
    AnalyticsClientLinux client("", "");
    EXPECT_TRUE(client.createApp());
    client.logEvent("x", {});
    EXPECT_EQ(client.getLogPath(), "");
    const auto fetch = client.fetchRemoteConfig(0);
    update(3);
    EXPECT_TRUE(fetch->isComplete());
    EXPECT_FALSE(fetch->isSuccessful());
}

}  // namespace
