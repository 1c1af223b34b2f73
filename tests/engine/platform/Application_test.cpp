/*
 * Checks Application's process-wide instance pointer, the conversion of an animation interval into
 * display refreshes, the mapping of locale strings to languages, and the order in which locale
 * variables are consulted. QuietApp is the smallest concrete subclass that can be built; each test
 * constructs its own. OpenURLTest puts a logging xdg-open script first in PATH, so openURL's
 * launches can be read back from a file. ScopedEnv objects restore every changed variable when
 * they go out of scope.
 */
#include "engine/platform/Application.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace {

using dk::Application;
using dk::LanguageType;
using dk::test::ScopedEnv;

// Every lifecycle hook is a no-op, so constructing the app starts nothing.
class QuietApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return false; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// The instance pointer is null before and after, and points at the app only while it lives. The
// reported platform is OS_IPHONE, and the version equals DK_VERSION_TEXT, which must not be empty.
TEST(Application, TheOneInstanceRegistersItself) {
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        QuietApp app;
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_EQ(app.getTargetPlatform(), Application::Platform::OS_IPHONE);
        EXPECT_EQ(app.getVersion(), DK_VERSION_TEXT);
        EXPECT_FALSE(app.getVersion().empty());
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

// Intervals are counted in 60 Hz refreshes: 0.25 s gives 15, 1/30 s gives 2 and 0.05 s gives 3.
// Shorter intervals (1/120 s and 0) give at least 1. The stored interval is returned exactly as it
// was set.
TEST(Application, FrameIntervalInDisplayRefreshes) {
    QuietApp app;
    struct Case {
        float seconds;
        int refreshes;
    } cases[] = {{1.0f / 60, 1}, {0.25f, 15}, {1.0f / 30, 2}, {0.05f, 3}, {1.0f / 120, 1}, {0.0f, 1}};
    for (const Case& c : cases) {
        app.setAnimationInterval(c.seconds);
        EXPECT_EQ(app.getFrameInterval(), c.refreshes) << c.seconds;
        EXPECT_EQ(app.getAnimationInterval(), c.seconds);
    }
}

// zh with TW, HK or Hant maps to traditional Chinese, and other zh locales to Chinese. Encoding
// and @modifier suffixes are ignored. Unlisted languages such as sv, "C" and the empty string fall
// back to English.
TEST(Application, LanguageFromTheLocale) {
    struct Case {
        const char* locale;
        LanguageType language;
    } cases[] = {
        {"zh_TW.UTF-8", LanguageType::TRADITIONAL_CHINESE},
        {"zh_HK", LanguageType::TRADITIONAL_CHINESE},
        {"zh_Hant_TW", LanguageType::TRADITIONAL_CHINESE},
        {"zh_CN.UTF-8", LanguageType::CHINESE},
        {"zh", LanguageType::CHINESE},
        {"pt_BR.UTF-8", LanguageType::PORTUGUESE},
        {"de_DE@euro", LanguageType::GERMAN},
        {"nb_NO", LanguageType::NORWEGIAN},
        {"id_ID", LanguageType::INDONESIAN},
        {"sv_SE.UTF-8", LanguageType::ENGLISH},
        {"C", LanguageType::ENGLISH},
        {"", LanguageType::ENGLISH},
    };
    for (const Case& c : cases) EXPECT_EQ(Application::languageFromLocale(c.locale), c.language) << c.locale;
}

// LANGUAGE comes first, using the first entry of its colon list, then LC_ALL, then LANG. A
// variable set to "" is skipped as if unset. English reports an empty language code.
TEST(Application, LanguageEnvironmentInOrderOfPreference) {
    QuietApp app;
    ScopedEnv language("LANGUAGE", "fr_FR:de_DE");
    ScopedEnv all("LC_ALL", "ja_JP.UTF-8");
    ScopedEnv lang("LANG", "ru_RU.UTF-8");
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::FRENCH);
    EXPECT_STREQ(app.getCurrentLanguageCode(), "fr");
    language.set("");
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::JAPANESE);
    EXPECT_STREQ(app.getCurrentLanguageCode(), "ja");
    all.set("");
    // Set empty so an LC_MESSAGES inherited from the environment running the test cannot come
    // before LANG.
    ScopedEnv messages("LC_MESSAGES", "");
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::RUSSIAN);
    lang.set("");
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::ENGLISH);
    EXPECT_STREQ(app.getCurrentLanguageCode(), "");
}

// A fake xdg-open first in PATH records every argument it is given, one per line.
class OpenURLTest : public ::testing::Test {
protected:
    // Writes a shell script that appends "argc=N" and then one "arg=..." line per argument to the
    // log. It then makes the script executable and prepends its directory to PATH.
    void SetUp() override {
        dir = dk::test::makeTempDir("openurl");
        log = dir + "/calls.txt";
        const std::string script = dir + "/xdg-open";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "echo \"argc=$#\" >> '"
                              << log
                              << "'\n"
                                 "for a in \"$@\"; do echo \"arg=$a\" >> '"
                              << log << "'; done\n";
        // Without execute permission the script would not be run as xdg-open.
        chmod(script.c_str(), 0755);
        const char* old = std::getenv("PATH");
        // Held through unique_ptr because the new PATH is only known here. Destroying the fixture
        // restores the old PATH.
        path = std::make_unique<ScopedEnv>("PATH", dir + ":" + (old ? old : ""));
    }
    // Returns the whole log, or an empty string if xdg-open never ran and the file was never
    // created.
    std::string calls() const {
        std::ifstream in(log);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    QuietApp app;
    std::string dir;
    std::string log;
    std::unique_ptr<ScopedEnv> path;
};

// Shell metacharacters ($(...), &, ;) must reach the script unchanged as one argument (argc=1),
// and an upper-case scheme is still accepted. waitForFile waits until the cumulative log equals
// the expected text.
TEST_F(OpenURLTest, WebAndMailAddressesReachXdgOpenAsOneArgument) {
    // The opener runs on while the game goes on: each call is awaited before the next starts.
    std::string expected = "argc=1\narg=https://example.org/page?a=1&b=$(touch%20x);x\n";
    EXPECT_TRUE(app.openURL("https://example.org/page?a=1&b=$(touch%20x);x"));
    EXPECT_EQ(dk::test::waitForFile(log, expected), expected);
    expected += "argc=1\narg=mailto:someone@example.org?subject=Hi\n";
    EXPECT_TRUE(app.openURL("mailto:someone@example.org?subject=Hi"));
    EXPECT_EQ(dk::test::waitForFile(log, expected), expected);
    expected += "argc=1\narg=HTTP://example.org\n";
    EXPECT_TRUE(app.openURL("HTTP://example.org"));
    EXPECT_EQ(dk::test::waitForFile(log, expected), expected);
}

// Refused inputs include non-web schemes, leading dashes, embedded newline, space or escape
// characters, an empty host and an empty string. An empty log proves xdg-open never started for
// any of them.
TEST_F(OpenURLTest, OtherAddressesNeverStartTheOpener) {
    for (const char* url : {"file:///etc/passwd", "-x", "--help", "javascript:alert(1)", "https://a.org/\nrm",
                            "https://a.org/ b", "http://", "", "ftp://example.org", "https://a.org/\x1b[1m"}) {
        EXPECT_FALSE(app.openURL(url)) << url;
    }
    EXPECT_EQ(calls(), "");
}

}  // namespace
