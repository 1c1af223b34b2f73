// The main menu's promotional picture, on a stand-in menu scene that does on each arrival what the
// menu will: one layer for all arrivals, one attempt per arrival, and a click that is logged and
// opens the link through the desktop's opener as one argument.
#include "game/services/MainMenuPromo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/services/Analytics.h"
#include "game/services/AnalyticsClient.h"
#include "game/services/state/XJSettings.h"
#include "tests/game/services/InterstitialFixture.h"
#include "tests/support/RecordingAnalytics.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace dk::test {
namespace {

// Does on every arrival what the main menu does with its promotion.
class MenuStandIn : public Scene {
public:
    // Keeps a reference, not a copy, so edits the test makes to `settings` between arrivals reach
    // the next call; the fixture declares `settings` before `menu` and drops `menu` in TearDown,
    // so the settings outlive it.
    explicit MenuStandIn(const XJSettings& settings) : settings_(settings) {}

    void onEnterTransitionEnd() override {
        Scene::onEnterTransitionEnd();
        ++arrivals;
        // Hands back the layer from the previous arrival and keeps what comes back: the tests
        // expect the same pointer once a layer exists, and null on every arrival while the
        // configuration is refused.
        promoImage = promoOnMenuArrival(promoImage, settings_, this);
    }

    CInterstitial* promoImage = nullptr;
    int arrivals = 0;

    int promoLayers() const {
        int n = 0;
        // Counts by type among the children rather than trusting `promoImage`, so a second layer
        // added on a later arrival would show up even though the pointer stays the same.
        for (Node* child : getChildren()) n += dynamic_cast<CInterstitial*>(child) != nullptr ? 1 : 0;
        return n;
    }

private:
    const XJSettings& settings_;
};

class MainMenuPromoTest : public InterstitialTest {
protected:
    void SetUp() override {
        InterstitialTest::SetUp();
        if (HasFatalFailure()) return;
        setAnalyticsClient(analytics);

        // A fake xdg-open first in PATH records every argument it is given, one per line.
        const std::string dir =
            makeTempDir(std::string("promo-open-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        openerLog = dir + "/calls.txt";
        const std::string script = dir + "/xdg-open";
        // The script quotes "$@", so each argument lands on its own line untouched; `argc=1` in
        // the log therefore shows the link reached the opener as a single argument, whatever shell
        // characters it holds.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "echo \"argc=$#\" >> '"
                              << openerLog << "'\nfor a in \"$@\"; do echo \"arg=$a\" >> '" << openerLog << "'; done\n";
        chmod(script.c_str(), 0755);
        const char* old = std::getenv("PATH");
        // An unset PATH leaves just the temp folder followed by an empty entry.
        path = std::make_unique<ScopedEnv>("PATH", dir + ":" + (old ? old : ""));

        settings.promoEnabled = true;
        settings.promoImageURL = server->url("/promo.png");
        settings.promoLink = "https://example.test/promo";
        // Two counted attempts before the picture shows, and one showing in all; the first test
        // traces both limits.
        settings.promoAttemptsToShow = 2;
        settings.promoMaxImpressions = 1;
        servePicture("/promo.png", plainPng(600, 300, {30, 90, 200, 255}));
        other = retained(Scene::create());
        // Built with new since it takes the settings; init must succeed before any arrival can
        // run.
        menu = RefPtr<MenuStandIn>::adopt(new MenuStandIn(settings));
        ASSERT_TRUE(menu->init());
    }
    void TearDown() override {
        setAnalyticsClient(nullptr);
        path.reset();
        menu = nullptr;
        other = nullptr;
        InterstitialTest::TearDown();
    }

    // Leaves for another scene (when the menu runs) and comes back: one arrival.
    void enterMenu() {
        // Leaving first makes replaceScene(menu) enter the menu anew, so onEnterTransitionEnd runs
        // once per call; one tick per replacement lets the director swap scenes. The first call
        // skips the detour, giving arrival 1.
        if (director_->getRunningScene() == menu.get()) {
            director_->replaceScene(other);
            tick();
        }
        director_->replaceScene(menu);
        tick();
    }

    std::string openerCalls() const {
        // A log never written, because the opener never ran, reads as an empty string.
        std::ifstream in(openerLog);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    XJSettings settings;
    RefPtr<MenuStandIn> menu;
    RefPtr<Scene> other;
    std::shared_ptr<dk::test::RecordingAnalyticsClient> analytics =
        std::make_shared<dk::test::RecordingAnalyticsClient>();
    std::string openerLog;
    std::unique_ptr<ScopedEnv> path;
};

TEST_F(MainMenuPromoTest, ThreeArrivalsMakeOneLayerAndOneAttemptEach) {
    enterMenu();
    ASSERT_EQ(menu->arrivals, 1);
    CInterstitial* layer = menu->promoImage;
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getParent(), menu.get());
    EXPECT_EQ(layer->getImageURL(), server->url("/promo.png"));
    EXPECT_EQ(layer->getNumAttToShow(), 2);
    EXPECT_EQ(layer->getMaxImpressions(), 1);
    EXPECT_EQ(layer->getAttempts(), 0) << "the first arrival came before the picture";
    // Only arrivals after the picture has loaded count as attempts, so the test waits for it here.
    ASSERT_TRUE(tickUntil([layer] { return layer->isLoaded(); }));

    // Read once: a link changed later is not the one opened.
    settings.promoLink = "https://example.test/changed";
    // Attempt 1 of 2: the layer is kept but stays hidden.
    enterMenu();
    EXPECT_EQ(menu->promoImage, layer);
    EXPECT_EQ(layer->getAttempts(), 1);
    EXPECT_FALSE(layer->isVisible());
    enterMenu();
    EXPECT_EQ(menu->arrivals, 3);
    EXPECT_EQ(menu->promoImage, layer);
    EXPECT_EQ(menu->promoLayers(), 1);
    EXPECT_EQ(layer->getAttempts(), 2);
    // Attempt 2 reaches promoAttemptsToShow, so the picture shows.
    ASSERT_TRUE(layer->isVisible());

    // The picture's middle, (300, 150) in its own 600 x 300 points, turned into world coordinates
    // for the injected finger.
    tap(layer->getPicture()->convertNodeToWorld(Vec2(300, 150)));
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(analytics->events, std::vector<std::string>{"custom_int_click"});
    const std::string opened = "argc=1\narg=https://example.test/promo\n";
    EXPECT_EQ(waitForFile(openerLog, opened), opened);  // the opener runs on its own

    // Its one impression used: later arrivals keep it hidden.
    enterMenu();
    EXPECT_EQ(menu->promoLayers(), 1);
    EXPECT_FALSE(layer->isVisible());
}

TEST_F(MainMenuPromoTest, OnlyThePictureOutsideItsCornerOpensTheLinkAsOneArgument) {
    // A link full of shell characters: the log must show it unchanged as one argument.
    settings.promoLink = "https://example.test/promo?a=1&b=$(touch%20x);y|z";
    // One attempt shows the picture at the second arrival, and two impressions let it show a
    // second time after the corner closes it.
    settings.promoAttemptsToShow = 1;
    settings.promoMaxImpressions = 2;
    enterMenu();
    CInterstitial* layer = menu->promoImage;
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(tickUntil([layer] { return layer->isLoaded(); }));
    enterMenu();
    ASSERT_TRUE(layer->isVisible());
    // Near the top-right of the 600 x 300 picture, inside its close corner: it hides the picture
    // without a click event or an opener call.
    tap(layer->getPicture()->convertNodeToWorld(Vec2(590, 290)));
    EXPECT_FALSE(layer->isVisible());
    EXPECT_TRUE(analytics->events.empty()) << "the close corner opens nothing";
    EXPECT_EQ(openerCalls(), "");

    enterMenu();
    ASSERT_TRUE(layer->isVisible());
    // Near the bottom-left, outside the corner, so this tap counts as a click on the picture.
    tap(layer->getPicture()->convertNodeToWorld(Vec2(10, 10)));
    EXPECT_EQ(analytics->events, std::vector<std::string>{"custom_int_click"});
    const std::string opened = "argc=1\narg=https://example.test/promo?a=1&b=$(touch%20x);y|z\n";
    EXPECT_EQ(waitForFile(openerLog, opened), opened);  // the opener runs on its own
}

TEST_F(MainMenuPromoTest, AnIncompleteOrUnsafeConfigurationMakesNoLayer) {
    struct Case {
        const char* what;
        bool enabled;
        std::string image;
        std::string link;
    };
    const std::string image = server->url("/promo.png");
    const Case cases[] = {
        {"disabled", false, image, "https://example.test/promo"},
        {"no picture", true, "", "https://example.test/promo"},
        {"no link", true, image, ""},
        {"a link in the clear", true, image, "http://example.test/promo"},
        {"a link that is no web page", true, image, "file:///etc/passwd"},
        {"a link that is an option", true, image, "--help"},
    };
    // The previous layer is null on every pass, so each case gets a fresh decision from its own
    // settings.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.promoEnabled = c.enabled;
        settings.promoImageURL = c.image;
        settings.promoLink = c.link;
        enterMenu();
        EXPECT_EQ(menu->promoImage, nullptr);
        EXPECT_EQ(menu->promoLayers(), 0);
    }
    EXPECT_EQ(openerCalls(), "");
}

}  // namespace
}  // namespace dk::test
