// The texture cache without a GL context: what never reaches the upload. The leak check of this
// executable covers the requests a cache drops.
#include "engine/renderer/TextureCache.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/files/FileUtils.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TestPaths.h"

namespace {

using dk::Texture2D;
using dk::TextureCache;

// A platform that refuses to start the loader thread.
class NoThreadCache : public TextureCache {
protected:
    bool startLoader() override { return false; }
};

class TextureCacheNoGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = dk::test::makeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        const dk::test::Bytes png = dk::test::makePng({2, 2, PNG_COLOR_TYPE_RGBA, 8, dk::test::Bytes(16, 7), {}, {}});
        std::ofstream(_dir + "/a.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        _files = dk::FileUtils::getInstance();
        _savedSearchPaths = _files->getSearchPaths();
        _files->setSearchPaths({_dir + "/"});
    }
    void TearDown() override { _files->setSearchPaths(_savedSearchPaths); }

    std::string _dir;
    dk::FileUtils* _files = nullptr;
    std::vector<std::string> _savedSearchPaths;
};

TEST_F(TextureCacheNoGLTest, AnEmptyCacheReportsOnlyTheTotal) {
    auto cache = dk::RefPtr<TextureCache>::adopt(new TextureCache());
    EXPECT_EQ(cache->getCachedTextureInfo(), "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n");
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
    EXPECT_EQ(cache->getTextureForKey("a.png"), nullptr);
    EXPECT_EQ(cache->getTextureFilePath(nullptr), "");
    cache->waitForQuit();  // no loader: nothing to join
}

TEST_F(TextureCacheNoGLTest, AMissingFileIsAnsweredWithNullAtOnce) {
    auto cache = dk::RefPtr<TextureCache>::adopt(new TextureCache());
    std::vector<Texture2D*> answers;
    cache->addImageAsync("missing.png", [&](Texture2D* texture) { answers.push_back(texture); });
    EXPECT_EQ(answers, std::vector<Texture2D*>{nullptr});
}

TEST_F(TextureCacheNoGLTest, ALoaderThatCannotStartAnswersWithNull) {
    auto cache = dk::RefPtr<NoThreadCache>::adopt(new NoThreadCache());
    std::vector<Texture2D*> answers;
    cache->addImageAsync("a.png", [&](Texture2D* texture) { answers.push_back(texture); });
    EXPECT_EQ(answers, std::vector<Texture2D*>{nullptr}) << "answered before returning, not left pending";
    cache = nullptr;
    dk::Director::getInstance()->getScheduler()->update(0.0f);
}

// Requests still pending when the cache goes are freed with it (the leak check sees any that are
// not), the loader is stopped even without waitForQuit, and the completion step no longer runs.
TEST_F(TextureCacheNoGLTest, PendingRequestsDieWithTheCache) {
    for (bool quitFirst : {true, false}) {
        SCOPED_TRACE(quitFirst ? "after waitForQuit" : "without waitForQuit");
        auto cache = dk::RefPtr<TextureCache>::adopt(new TextureCache());
        int answers = 0;
        for (int i = 0; i < 3; ++i) cache->addImageAsync("a.png", [&](Texture2D*) { ++answers; });
        if (quitFirst) cache->waitForQuit();
        cache = nullptr;
        dk::Director::getInstance()->getScheduler()->update(0.0f);
        EXPECT_EQ(answers, 0);
    }
}

}  // namespace
