// The background video layer on the offscreen context with a director whose time advances only when
// a test ticks: one frame per 0.04 s tick read back from the texture, the loop, a failed read, leaving
// and entering the scene, the low-end still, missing and broken videos, a width the decoder pads,
// and the menu's own loop behind a menu picture.
#include "game/presentation/PWVideoObjC.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/BuiltinShaders.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/match/support/XJUtilities.h"
#include "game/presentation/linux/AVVideoFrameExtractor.h"
#include "tests/game/match/MatchTestResources.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RendererFixture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace {

using dk::test::RGBA;

std::string clip(const std::string& name) { return dk::test::testVideoDir() + "/" + name; }

constexpr int kCountWidth = 96;
constexpr int kCountHeight = 32;
constexpr int kCountFrames = 60;
constexpr double kTick = 0.04;

// The texture's pixels as they were uploaded (rows in upload order), through a framebuffer.
std::vector<std::uint8_t> readTexture(dk::Texture2D* texture) {
    std::vector<std::uint8_t> bytes;
    if (!texture) return bytes;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getGLName(), 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        bytes.resize(static_cast<std::size_t>(texture->getPixelsWide()) * texture->getPixelsHigh() * 4);
        glReadPixels(0, 0, texture->getPixelsWide(), texture->getPixelsHigh(), GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &fbo);
    return bytes;
}

// The number the count clip's bands spell; -1 for a picture that is not one of its frames.
int frameNumber(const std::vector<std::uint8_t>& bgra) {
    if (bgra.size() != std::size_t(kCountWidth) * kCountHeight * 4) return -1;
    int number = 0;
    for (int band = 0; band < 6; ++band) {
        const std::uint8_t* p = bgra.data() + (std::size_t(kCountHeight / 2) * kCountWidth + band * 16 + 8) * 4;
        const bool white = p[0] > 200 && p[1] > 200 && p[2] > 200;
        const bool black = p[0] < 55 && p[1] < 55 && p[2] < 55;
        if (white == black) return -1;
        if (white) number |= 1 << band;
    }
    return number;
}

class VideoLayerTest : public dk::test::RendererTest {
protected:
    // The low-end child process runs on a narrow frame, as a low-end device has.
    int contextWidth() const override { return lowEndChild() ? 1000 : dk::test::GLContext::kDefaultWidth; }
    int contextHeight() const override { return lowEndChild() ? 500 : dk::test::GLContext::kDefaultHeight; }
    static bool lowEndChild() { return std::getenv("DK_VIDEO_LOW_END_CHILD") != nullptr; }

    void SetUp() override {
        dk::Director::setClockSource([this] { return now_; });
        RendererTest::SetUp();
        if (HasFatalFailure()) return;
        _director->setContentScaleFactor(1.0f);
        // As the game's resource loader does at start-up.
        const std::string fragment =
            dk::test::readFile(matchtest::resDir() + "/shaders/" + PWVideoObjC::kProgramName + ".fsh");
        ASSERT_FALSE(fragment.empty());
        dk::GLProgram* program =
            dk::GLProgram::createWithSource(dk::shaders::positionTextureColorNoMVPVert, fragment.c_str());
        ASSERT_NE(program, nullptr);
        dk::GLProgramCache::getInstance()->addGLProgram(program, PWVideoObjC::kProgramName);
    }

    void TearDown() override {
        dk::SpriteFrameCache::destroyInstance();
        RendererTest::TearDown();
        paths_.reset();
        dk::Director::setClockSource(nullptr);
    }

    // Resources come from a folder of the test's own holding the clip under the video's name (none
    // for an empty clip name), then from the generated pictures (the still); the generated tree's
    // own video is not on the path.
    void useClip(const std::string& clipName, const std::string& contents = {}) {
        const std::string dir = dk::test::makeTempDir("video_layer");
        const std::string target = dir + "/" + PWVideoObjC::kVideoFile;
        if (!clipName.empty()) {
            std::filesystem::create_directories(std::filesystem::path(target).parent_path());
            std::filesystem::copy_file(clip(clipName), target);
        } else if (!contents.empty()) {
            dk::test::writeFile(target, contents);
        }
        useSearchPaths({dir, matchtest::resDir() + "/sd"});
    }
    void useSearchPaths(std::vector<std::string> paths) {
        paths_.reset();
        paths_ = std::make_unique<matchtest::ScopedSearchPaths>(std::move(paths));
    }

    // A scene holding the layer as its first child, entered by one frame.
    PWVideoObjC* enterLayer() {
        scene_ = dk::Scene::create();
        layer_ = PWVideoObjC::create();
        scene_->addChild(layer_);
        _director->runWithScene(scene_);
        tick(0.0);
        return layer_;
    }

    void tick(double seconds = kTick) {
        now_ += std::chrono::microseconds(std::llround(seconds * 1e6));
        _director->mainLoop();
    }

    int shown() { return frameNumber(readTexture(layer_->getTexture())); }
    const dk::test::Frame& screen() const { return _view->lastFrame(); }

    dk::Director::Clock::time_point now_{std::chrono::seconds(1000)};
    std::unique_ptr<matchtest::ScopedSearchPaths> paths_;
    dk::Scene* scene_ = nullptr;
    PWVideoObjC* layer_ = nullptr;
};

TEST_F(VideoLayerTest, EachTickShowsTheNextFrameAndTheFileLoopsBackToItsFirst) {
    ASSERT_FALSE(XJUtilities::isLowResDevice()) << "the 1500 x 750 window counts as a full device";
    useClip("count.mp4");
    enterLayer();
    ASSERT_NE(layer_->getTexture(), nullptr);
    EXPECT_TRUE(layer_->isPlaying());
    EXPECT_EQ(layer_->getTexture()->getPixelsWide(), kCountWidth);
    EXPECT_EQ(layer_->getTexture()->getPixelsHigh(), kCountHeight);
    EXPECT_EQ(shown(), 0);
    // The timer's first tick only starts its clock.
    tick();
    EXPECT_EQ(shown(), 0);
    for (int n = 1; n < kCountFrames; ++n) {
        tick();
        ASSERT_EQ(shown(), n);
        if (n == 10) {
            EXPECT_TRUE(screen().writePng("video_count_frame10.png"));
        }
    }
    tick();
    EXPECT_EQ(shown(), 0);
    tick();
    EXPECT_EQ(shown(), 1);
}

TEST_F(VideoLayerTest, AThirtyFramesASecondVideoPlaysTwentyFiveFramesASecond) {
    useClip("count.mp4");
    enterLayer();
    // One second of 60 Hz frames, the first of which starts the timer's clock.
    for (int i = 0; i < 60; ++i) tick(1.0 / 60.0);
    EXPECT_NEAR(shown(), 24, 1);
}

TEST_F(VideoLayerTest, AFailedReadCostsOneTickThenPlaybackGoesOnAfterTheLastFrameShown) {
    useClip("count.mp4");
    enterLayer();
    tick();
    for (int n = 1; n <= 40; ++n) tick();
    ASSERT_EQ(shown(), 40);
    ASSERT_NE(layer_->getExtractor(), nullptr);
    layer_->getExtractor()->cancelReading();
    tick();
    EXPECT_EQ(shown(), 40);
    tick();
    EXPECT_EQ(shown(), 41);
    tick();
    EXPECT_EQ(shown(), 42);
}

TEST_F(VideoLayerTest, LeavingTheSceneStopsTheTimerAndEnteringAgainRestartsIt) {
    useClip("count.mp4");
    enterLayer();
    const dk::RefPtr<dk::Scene> keepScene(scene_);
    for (int i = 0; i < 6; ++i) tick();
    ASSERT_EQ(shown(), 5);

    _director->replaceScene(dk::Scene::create());
    tick();  // the timer still runs in this frame's update, before the scene changes
    EXPECT_FALSE(layer_->isPlaying());
    EXPECT_FALSE(layer_->isRunning());
    const int left = shown();
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_EQ(shown(), left) << "no frame while off screen";

    _director->replaceScene(scene_);
    tick();
    EXPECT_TRUE(layer_->isPlaying());
    tick();
    tick();
    EXPECT_EQ(shown(), left + 1);
    tick();
    EXPECT_EQ(shown(), left + 2);
}

TEST_F(VideoLayerTest, AMissingOrBrokenVideoLeavesAnEmptyLayerWithoutTimerOrMessage) {
    struct Case {
        const char* what;
        const char* clipName;
        std::string contents;
    };
    const Case cases[] = {{"missing", "", ""},
                          {"text", "", "not a video at all\n"},
                          {"sound only", "audio_only.mp4", ""},
                          {"other container", "count.mkv", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useClip(c.clipName, c.contents);
        testing::internal::CaptureStderr();
        PWVideoObjC* layer = PWVideoObjC::create();
        const std::string printed = testing::internal::GetCapturedStderr();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(printed, "");
        EXPECT_TRUE(layer->getChildren().empty());
        EXPECT_EQ(layer->getTexture(), nullptr);
        EXPECT_EQ(layer->getSprite(), nullptr);
        EXPECT_EQ(layer->getExtractor(), nullptr);
        EXPECT_FALSE(layer->isPlaying());
        // Entering does not start anything either, and a tick has nothing to do.
        layer->onEnter();
        EXPECT_FALSE(layer->isPlaying());
        layer->renderNextFrame();
        layer->onExit();
    }
    // On screen: nothing drawn over the cleared frame.
    enterLayer();
    tick();
    EXPECT_TRUE(dk::test::near(screen().at(750, 375), RGBA{0, 0, 0, 255}, 2)) << screen().at(750, 375);
}

TEST_F(VideoLayerTest, PaddedDecoderRowsShowAStraightPictureInItsOwnColours) {
    useClip("odd_width.mp4");
    enterLayer();
    tick();
    ASSERT_NE(layer_->getTexture(), nullptr);
    EXPECT_EQ(layer_->getTexture()->getPixelsWide(), 101);
    EXPECT_EQ(layer_->getTexture()->getPixelsHigh(), 37);
    // The texture holds the bytes as they came: blue first.
    const std::vector<std::uint8_t> bytes = readTexture(layer_->getTexture());
    ASSERT_EQ(bytes.size(), 101u * 37 * 4);
    EXPECT_GT(bytes[5 * 4 + 2], 240);
    EXPECT_LT(bytes[5 * 4 + 0], 15);

    const dk::test::Frame& frame = screen();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("video_odd_width.png"));
    // Covered by height: 37 rows over 750 pixels, the 101 columns centred, 20.27 pixels each.
    const double scale = 750.0 / 37.0;
    auto screenX = [&](double column) { return int(std::lround(750.0 + (column - 50.5) * scale)); };
    for (int y : {12, 200, 375, 550, 737}) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(dk::test::near(frame.at(screenX(20.5), y), RGBA{255, 0, 0, 255}, 8)) << frame.at(screenX(20.5), y);
        EXPECT_TRUE(dk::test::near(frame.at(screenX(26.5), y), RGBA{255, 255, 255, 255}, 8));
        EXPECT_TRUE(dk::test::near(frame.at(screenX(40.5), y), RGBA{255, 0, 0, 255}, 8));
        EXPECT_TRUE(dk::test::near(frame.at(screenX(75.5), y), RGBA{0, 0, 255, 255}, 8)) << frame.at(screenX(75.5), y);
    }
}

// The low-end decision is taken once per process, from the first window it sees: this test runs
// its checks in a child process of its own on a 1000 x 500 frame at content scale 1.
TEST_F(VideoLayerTest, ALowEndDeviceShowsTheStillWithoutTimerOrDecoding) {
    if (!std::getenv("DK_VIDEO_LOW_END_CHILD")) {
        dk::test::ScopedEnv child("DK_VIDEO_LOW_END_CHILD", "1");
        const auto run = dk::test::runProcess(
            "/proc/self/exe", {"--gtest_filter=VideoLayerTest.ALowEndDeviceShowsTheStillWithoutTimerOrDecoding"},
            std::chrono::seconds(120));
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
        return;
    }
    _view->setDesignResolutionSize(1000, 500, dk::ResolutionPolicy::SHOW_ALL);
    ASSERT_TRUE(XJUtilities::isLowResDevice());
    useClip("count.mp4");
    enterLayer();
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_FALSE(layer_->isPlaying());
    EXPECT_EQ(layer_->getExtractor(), nullptr);
    EXPECT_EQ(layer_->getTexture(), nullptr);
    ASSERT_EQ(layer_->getChildren().size(), 1u);
    auto* still = dynamic_cast<dk::Sprite*>(layer_->getChildren().at(0));
    ASSERT_NE(still, nullptr);
    // Covering the 1000 x 500 layer from its centre.
    EXPECT_FLOAT_EQ(still->getContentSize().width * still->getScaleX(), 1000.0f);
    EXPECT_FLOAT_EQ(still->getPosition().x, 500.0f);
    EXPECT_FLOAT_EQ(still->getPosition().y, 250.0f);
    // Leaving and entering starts nothing.
    layer_->onExit();
    layer_->onEnter();
    EXPECT_FALSE(layer_->isPlaying());
    tick();
    const dk::test::Frame& frame = screen();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("video_low_end_still.png"));
    // The still's court floor is a dark blue, its sky darker still: nothing of the count clip's grey.
    const RGBA floor = frame.at(750, 100);
    EXPECT_GT(floor.b, floor.r) << floor;
    EXPECT_GT(floor.b, 30) << floor;
}

// Until the main menu scene exists, a scene holding the layer as its first child and the menu's word
// mark over it stands in for it.
TEST_F(VideoLayerTest, TheMenuBackgroundMovesBehindTheMenuAndStartsOnTheStill) {
    useSearchPaths({matchtest::resDir() + "/sd", matchtest::resDir()});
    dk::Texture2D* sheet = _director->getTextureCache()->addImage("menu.webp");
    ASSERT_NE(sheet, nullptr);
    dk::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("menu.plist", sheet);

    // The still as a low-end device shows it, for comparison.
    {
        auto* stillScene = dk::Scene::create();
        auto* still = dk::Sprite::create(PWVideoObjC::kStillFile);
        ASSERT_NE(still, nullptr);
        still->setPosition(750, 375);
        still->setScale(1500.0f / still->getContentSize().width);
        stillScene->addChild(still);
        _director->runWithScene(stillScene);
        tick(0.0);
    }
    const dk::test::Frame stillFrame = screen();
    EXPECT_TRUE(stillFrame.writePng("menu_still.png"));

    scene_ = dk::Scene::create();
    layer_ = PWVideoObjC::create();
    ASSERT_NE(layer_->getTexture(), nullptr) << "res/" << PWVideoObjC::kVideoFile << " did not play";
    scene_->addChild(layer_);
    auto* logo = dk::Sprite::createWithSpriteFrameName("menu_logo.png");
    ASSERT_NE(logo, nullptr);
    logo->setPosition(750, 560);
    scene_->addChild(logo);
    _director->replaceScene(scene_);
    tick(0.0);
    const dk::test::Frame first = screen();
    EXPECT_TRUE(first.writePng("menu_video.png"));
    for (int i = 0; i < 25; ++i) tick();
    const dk::test::Frame second = screen();
    EXPECT_TRUE(second.writePng("menu_video_1s.png"));

    // Below the word mark only the background shows: it has moved in that second.
    double moved = 0;
    int count = 0;
    for (int y = 20; y < 420; y += 8) {
        for (int x = 20; x < 1480; x += 8) {
            const RGBA a = first.at(x, y), b = second.at(x, y);
            moved += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            ++count;
        }
    }
    EXPECT_GT(moved / count, 3.0);
    // The first frame is the still, save for the word mark over it, scaling and compression.
    double same = 0;
    count = 0;
    for (int y = 20; y < 420; y += 8) {
        for (int x = 20; x < 1480; x += 8) {
            const RGBA a = first.at(x, y), b = stillFrame.at(x, y);
            same += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            ++count;
        }
    }
    EXPECT_LT(same / count, 12.0);
}

}  // namespace
