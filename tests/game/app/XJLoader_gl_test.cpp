// The resource loader with the start-up list: what moves the bar when, when the particle system is
// made, when loading ends, and how it goes on past a missing sheet image or shader.
#include "game/app/XJLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/images/Image.h"
#include "engine/scene/sprites/SpriteFrame.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/app/AppDelegate.h"
#include "game/gui/GUILabel.h"
#include "game/match/effects/XJParticleManager.h"
#include "tests/game/app/StartupTestSupport.h"

namespace {

using startuptest::HeldTextureCache;
using startuptest::RecordingLoaderScene;
using Type = XJLoader::ResourceType;

class Loader : public startuptest::LaunchScreenTest {
protected:
    Loader() : LaunchScreenTest(1500, 750) {}

    void SetUp() override {
        LaunchScreenTest::SetUp();
        if (HasFatalFailure()) return;
        scene_ = RecordingLoaderScene::create();
        ASSERT_NE(scene_, nullptr);
        _director->replaceScene(scene_);
        tick();
    }
    void TearDown() override {
        loader_.reset();
        LaunchScreenTest::TearDown();
    }

    XJLoader& loader(dk::TextureCache* textures) {
        loader_ = std::make_unique<XJLoader>(textures);
        loader_->showLoadingScreen(scene_);
        return *loader_;
    }
    std::function<void()> countFinished() {
        return [this] { ++finished_; };
    }

    static dk::ParticleSystem* fire() { return XJParticleManager::getInstance()->getParticleSystem("ps_fire"); }
    static std::vector<float> twelfths(int from, int to) {
        std::vector<float> values;
        for (int i = from; i <= to; ++i) values.push_back(float(i) / 12.0f);
        return values;
    }

    RecordingLoaderScene* scene_ = nullptr;  // the director's
    std::unique_ptr<XJLoader> loader_;
    int finished_ = 0;
};

TEST_F(Loader, TheWalkStepsTheSheetsLeftForTheFieldsAndEachMenuSheetImageOnceMore) {
    auto cache = dk::RefPtr<HeldTextureCache>::adopt(new HeldTextureCache());
    XJLoader& l = loader(cache.get());
    const uint64_t decodedBefore = dk::Image::getDecodedBytesTotal();
    l.loadResources(AppDelegate::startupResources(), countFinished());
    // The fields' and the match's five sheets, the shapes and the two shaders are in at once; the
    // menu's three sheet images are on their way.
    EXPECT_EQ(scene_->shown, twelfths(1, 8));
    ASSERT_EQ(cache->pending.size(), 3u);
    const char* images[] = {"menu.pvr.dkz", "menu_items.pvr.dkz", "menu_challenges.pvr.dkz"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cache->pending[i].path, images[i]);
    EXPECT_NE(dk::GLProgramCache::getInstance()->getGLProgram("greyScale"), nullptr);
    EXPECT_NE(dk::GLProgramCache::getInstance()->getGLProgram("pwbgra"), nullptr);
    // Their frames are there, on textures whose pixels nobody has decoded yet.
    EXPECT_EQ(dk::Image::getDecodedBytesTotal(), decodedBefore);
    for (const char* name : {"ball_basket.png", "cf_basketHoop.png", "jf_sun.png", "sf_cloud00.png", "stf_cat.png"}) {
        dk::SpriteFrame* frame = dk::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        ASSERT_NE(frame, nullptr) << name;
        ASSERT_NE(frame->getTexture(), nullptr) << name;
        EXPECT_TRUE(frame->getTexture()->isLoadPending()) << name;
        EXPECT_GT(frame->getTexture()->getPixelsWide(), 0) << name;
        EXPECT_TRUE(frame->getTexture()->hasPremultipliedAlpha()) << name;
    }

    for (int i = 0; i < 2; ++i) cache->answerNext();
    EXPECT_EQ(scene_->shown, twelfths(1, 10)) << "the particles wait for the last sheet";
    EXPECT_EQ(scene_->getPercentLabel()->getString(), "83%");

    // The last image brings the particle system in the same step: 10/12 to 12/12.
    cache->answerNext();
    std::vector<float> expected = twelfths(1, 10);
    expected.push_back(1.0f);
    EXPECT_EQ(scene_->shown, expected);
    EXPECT_NE(fire(), nullptr);
    EXPECT_EQ(l.getLoaded(), 12);
    EXPECT_EQ(scene_->getPercentLabel()->getString(), "100%");
    // The menu sheets' frames come with the textures the images made.
    dk::SpriteFrame* quickMatch = dk::SpriteFrameCache::getInstance()->getSpriteFrameByName("quickMatch.png");
    ASSERT_NE(quickMatch, nullptr);
    ASSERT_NE(quickMatch->getTexture(), nullptr);
    EXPECT_FALSE(quickMatch->getTexture()->isLoadPending());
    EXPECT_NE(quickMatch->getTexture()->getGLName(), 0u);
    // Each field's sheet, and the match's, comes in when first drawn, at the size it announced.
    for (const char* name : {"ball_basket.png", "cf_basketHoop.png", "jf_sun.png", "sf_cloud00.png", "stf_cat.png"}) {
        dk::Texture2D* texture = dk::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)->getTexture();
        const int wide = texture->getPixelsWide();
        EXPECT_NE(texture->getGLName(), 0u) << name;
        EXPECT_FALSE(texture->isLoadPending()) << name;
        EXPECT_EQ(texture->getPixelsWide(), wide) << name;
    }

    // Loading ends when the bar stops, and only once.
    run(0.4);
    EXPECT_EQ(finished_, 0);
    run(0.2);
    EXPECT_EQ(finished_, 1);
    run(1.0);
    EXPECT_EQ(finished_, 1);
}

TEST_F(Loader, ImagesAnsweredDuringTheWalkStillBringTheParticlesAndTheEnd) {
    // Every sheet image missing: each comes back before the particle entry is even reached.
    auto cache = dk::RefPtr<HeldTextureCache>::adopt(new HeldTextureCache());
    cache->answerAtOnce = true;
    XJLoader& l = loader(cache.get());

    testing::internal::CaptureStdout();
    l.loadResources(AppDelegate::startupResources(), countFinished());
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_EQ(l.getLoaded(), 12);
    EXPECT_EQ(scene_->shown.back(), 1.0f);
    EXPECT_NE(fire(), nullptr);
    const std::regex line("loader: the sheet [a-z_]+\\.plist has no image");
    // The five sheets left for the fields never asked for their images.
    EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), line), std::sregex_iterator()), 3) << log;
    run(0.6);
    EXPECT_EQ(finished_, 1);
}

TEST_F(Loader, TheParticleEntryIsLoadedOnceWhenLaterStepsFindEveryImageIn) {
    auto cache = dk::RefPtr<HeldTextureCache>::adopt(new HeldTextureCache());
    cache->answerAtOnce = true;
    XJLoader& l = loader(cache.get());
    const std::vector<XJLoader::Resource> list = {
        {"gameplay.plist", "pw_gameplay", Type::SPRITE_SHEET_WEBP},
        {"shapes/shapes.plist", "shapes", Type::PHYSICS_SHAPES},
        {"particles/d_fire.plist", "ps_fire", Type::PARTICLE_SYSTEM},
        {"shaders/greyScale.fsh", "greyScale", Type::FRAGMENT_SHADER},
        {"shaders/pwbgra.fsh", "pwbgra", Type::FRAGMENT_SHADER},
    };
    testing::internal::CaptureStdout();
    l.loadResources(list, countFinished());
    testing::internal::GetCapturedStdout();
    // The first shader's step loads the particles; the second finds nothing left to load.
    EXPECT_EQ(scene_->shown, (std::vector<float>{0.2f, 0.4f, 0.8f, 1.0f}));
    EXPECT_EQ(l.getLoaded(), 5);
    EXPECT_NE(fire(), nullptr);
}

TEST_F(Loader, AShaderThatCannotBeReadLeavesNoProgramAndLoadingGoesOn) {
    auto cache = dk::RefPtr<HeldTextureCache>::adopt(new HeldTextureCache());
    XJLoader& l = loader(cache.get());
    l.loadResources({{"shaders/absent.fsh", "absentProgram", Type::FRAGMENT_SHADER},
                     {"shaders/greyScale.fsh", "greyScaleAgain", Type::FRAGMENT_SHADER}},
                    countFinished());
    EXPECT_EQ(dk::GLProgramCache::getInstance()->getGLProgram("absentProgram"), nullptr);
    EXPECT_NE(dk::GLProgramCache::getInstance()->getGLProgram("greyScaleAgain"), nullptr);
    EXPECT_EQ(scene_->shown, (std::vector<float>{0.5f, 1.0f}));
    run(0.6);
    EXPECT_EQ(finished_, 1);
}

TEST_F(Loader, ANewListDropsWhatTheListBeforeLeftOnItsWay) {
    auto cache = dk::RefPtr<HeldTextureCache>::adopt(new HeldTextureCache());
    XJLoader& l = loader(cache.get());
    l.loadResources({{"gameplay.plist", "pw_gameplay", Type::SPRITE_SHEET_WEBP},
                     {"particles/d_fire.plist", "ps_fire", Type::PARTICLE_SYSTEM}},
                    [] { ADD_FAILURE() << "the first list never ends"; });
    ASSERT_EQ(cache->pending.size(), 1u);

    l.loadResources({{"shapes/shapes.plist", "shapes", Type::PHYSICS_SHAPES}}, countFinished());
    EXPECT_TRUE(cache->pending.empty()) << "the first list's image no longer calls back";
    EXPECT_EQ(l.getLoaded(), 1);
    EXPECT_EQ(scene_->shown, (std::vector<float>{1.0f}));
    run(0.6);
    EXPECT_EQ(finished_, 1);
}

// The generated tree linked entry by entry into a folder of its own, without the named files.
std::string treeWithout(const std::string& tag, const std::vector<std::string>& left) {
    namespace fs = std::filesystem;
    const fs::path res = matchtest::resDir();
    const fs::path root = dk::test::makeTempDir(tag);
    for (const char* scale : {"hd", "sd"}) {
        fs::create_directories(root / "res" / scale);
        for (const auto& entry : fs::directory_iterator(res / scale)) {
            const std::string relative = std::string(scale) + "/" + entry.path().filename().string();
            if (std::find(left.begin(), left.end(), relative) != left.end()) continue;
            fs::create_symlink(entry.path(), root / "res" / scale / entry.path().filename());
        }
    }
    for (const auto& entry : fs::directory_iterator(res)) {
        const std::string name = entry.path().filename().string();
        if (name == "hd" || name == "sd") continue;
        fs::create_symlink(entry.path(), root / "res" / name);
    }
    return root.string();
}

TEST_F(Loader, ASheetImageDeletedFromTheTreeIsLoggedOnceAndLoadingFinishes) {
    // A menu sheet, and a field's sheet, whose texture cannot then wait in its file.
    files_->setBundlePath(
        treeWithout("loader-no-menu-items",
                    {"hd/menu_items.pvr.dkz", "sd/menu_items.pvr.dkz", "hd/street_f.pvr.dkz", "sd/street_f.pvr.dkz"}));
    AppDelegate::setSearchPaths(_view);
    XJLoader& l = loader(nullptr);

    testing::internal::CaptureStdout();
    l.loadResources(AppDelegate::startupResources(), countFinished());
    // The other images come back from the texture cache's loader thread on later frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (l.getLoaded() < 12 && std::chrono::steady_clock::now() < deadline) {
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    run(0.6);
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_EQ(l.getLoaded(), 12);
    EXPECT_EQ(finished_, 1);
    const std::regex line("loader: the sheet ([a-z_.]+) has no image");
    std::vector<std::string> named;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        named.push_back((*it)[1].str());
    EXPECT_EQ(named, (std::vector<std::string>{"menu_items.plist", "street_f.plist"})) << log;
    EXPECT_NE(fire(), nullptr);
}

}  // namespace
