/*
 * Exercises the texture cache on a real GL director: synchronous loads keyed by short name or full
 * path, asynchronous loads whose callbacks arrive in later scheduler frames, unbinding of pending
 * callbacks, nine-patch insets, ETC1 alpha companions, and textures that stay in their file until
 * first drawn. The fixture writes small PNGs into a per-test temporary directory and makes it the
 * only search path. frame() drives one scheduler step and then drains the autorelease pool.
 * framesUntil polls frames with a deadline, and recorder() collects every callback so the order,
 * textures and reference counts can be checked.
 */
#include "engine/renderer/TextureCache.h"

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/core/base/ZipUtils.h"
#include "engine/core/files/FileUtils.h"
#include "engine/renderer/images/Image.h"
#include "tests/engine/renderer/TextureTestSupport.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TestPaths.h"

namespace {

using dk::Texture2D;
using dk::TextureCache;
using dk::test::Bytes;

// Every byte is 0xC8, so each pixel is RGBA (200, 200, 200, 200).
Bytes pngOfSize(int width, int height) {
    Bytes pixels(static_cast<size_t>(width) * height * 4, 0xC8);
    return dk::test::makePng({width, height, PNG_COLOR_TYPE_RGBA, 8, pixels, {}, {}});
}

class TextureCacheTest : public dk::test::DirectorGLTest {
protected:
    // Stops early if the base fixture failed, since later steps need its director.
    void SetUp() override {
        DirectorGLTest::SetUp();
        if (HasFatalFailure()) return;
        _dir = dk::test::makeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The button files are written over with marked pixels by the nine-patch test.
        for (const char* name : {"a.png", "b.png", "c.png", "button.9.png", "button.png"}) write(name, pngOfSize(2, 2));
        write("big.png", pngOfSize(64, 64));
        // The trailing slash lets bare names such as "a.png" resolve inside the temporary
        // directory.
        dk::FileUtils::getInstance()->setSearchPaths({_dir + "/"});
        _cache = _director->getTextureCache();
        ASSERT_NE(_cache, nullptr);
    }

    void write(const std::string& name, const Bytes& bytes) const {
        std::ofstream(_dir + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string full(const std::string& name) const { return _dir + "/" + name; }

    // One scheduler frame (the completion step runs in it), then the frame's autorelease pool.
    void frame() {
        _director->getScheduler()->update(1.0f / 60);
        // Clearing the pool here releases whatever the frame autoreleased. The shared-file test
        // relies on this to see a texture's count drop from 2 back to 1.
        dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    }
    // Frames until done() holds; false after 10 s of frames.
    bool framesUntil(const std::function<bool()>& done) {
        // Each pass sleeps 2 ms before running a frame, giving the loader threads time to finish.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            frame();
        }
        return true;
    }

    // Records each callback as "key:texture".
    std::function<void(Texture2D*)> recorder(const std::string& key) {
        // The reference count is recorded only for non-null textures, so _referenceCounts can be
        // shorter than _calls.
        return [this, key](Texture2D* texture) {
            _calls.push_back(key);
            _textures.push_back(texture);
            if (texture) _referenceCounts.push_back(texture->getReferenceCount());
        };
    }

    std::string _dir;
    TextureCache* _cache = nullptr;
    std::vector<std::string> _calls;
    std::vector<Texture2D*> _textures;
    std::vector<unsigned> _referenceCounts;
};

// A short name and the full path resolve to one texture and one cache entry. The cache keeps the
// only reference and the full path. A missing file, or one that does not decode, gives null and
// caches nothing.
TEST_F(TextureCacheTest, OneTexturePerFileWhateverTheName) {
    Texture2D* byName = _cache->addImage("a.png");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(_cache->addImage(full("a.png")), byName);
    EXPECT_EQ(byName->getReferenceCount(), 1u) << "the cache holds the only reference";
    EXPECT_EQ(_cache->getTextureForKey("a.png"), byName);
    EXPECT_EQ(_cache->getTextureForKey(full("a.png")), byName);
    EXPECT_EQ(_cache->getTextureFilePath(byName), full("a.png"));
    EXPECT_EQ(byName->getPath(), full("a.png"));
    EXPECT_EQ(_cache->getDescription(), "<TextureCache | Number of textures = 1>");

    EXPECT_EQ(_cache->addImage("missing.png"), nullptr);
    // Ten arbitrary bytes, not a valid PNG.
    write("broken.png", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(_cache->addImage("broken.png"), nullptr);
    EXPECT_EQ(_cache->getTextureForKey("broken.png"), nullptr) << "nothing cached for a file that cannot be read";

    _cache->removeTextureForKey("a.png");
    EXPECT_EQ(_cache->getTextureForKey(full("a.png")), nullptr);
    _cache->removeTextureForKey("a.png");  // nothing left: no effect
}

// A texture made from an Image is cached under the given key. A null image gives null, and
// removing null has no effect.
TEST_F(TextureCacheTest, ImagesAreCachedUnderTheirKey) {
    dk::Image image;
    const Bytes png = pngOfSize(2, 2);
    ASSERT_TRUE(image.initWithImageData(png.data(), static_cast<int64_t>(png.size())));
    Texture2D* texture = _cache->addImage(&image, "/generated");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(_cache->addImage(&image, "/generated"), texture);
    EXPECT_EQ(_cache->getTextureForKey("/generated"), texture);
    EXPECT_EQ(_cache->addImage(nullptr, "/other"), nullptr);
    _cache->removeTexture(texture);
    EXPECT_EQ(_cache->getTextureForKey("/generated"), nullptr);
    _cache->removeTexture(nullptr);
}

// 64 × 64 pixels × 4 bytes = 16,384 bytes = 16 KB, and 16 / 1024 = 0.0156, printed as 0.02 MB.
// After removeAllTextures the report has only the total line.
TEST_F(TextureCacheTest, ReportListsEveryTextureAndTheTotal) {
    Texture2D* texture = _cache->addImage("big.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(_cache->getCachedTextureInfo(),
              "\"" + full("big.png") + "\" rc=1 id=" + std::to_string(texture->getGLName()) +
                  " 64 x 64 @ 32 bpp => 16 KB\n"
                  "TextureCache dumpDebugInfo: 1 textures, for 16 KB (0.02 MB)\n");
    _cache->removeAllTextures();
    EXPECT_EQ(_cache->getCachedTextureInfo(), "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n");
}

// Requests that a cached texture, a missing file or an empty name can answer are called back
// before addImageAsync returns, in call order.
TEST_F(TextureCacheTest, CachedOrMissingFilesAreAnsweredBeforeReturning) {
    Texture2D* texture = _cache->addImage("a.png");
    _cache->addImageAsync("a.png", recorder("cached"));
    _cache->addImageAsync("missing.png", recorder("missing"));
    _cache->addImageAsync(full("absent.png"), recorder("absent"));
    _cache->addImageAsync("", recorder("empty"));
    EXPECT_EQ(_calls, (std::vector<std::string>{"cached", "missing", "absent", "empty"}));
    EXPECT_EQ(_textures, (std::vector<Texture2D*>{texture, nullptr, nullptr, nullptr}));
    _cache->addImageAsync("missing.png", nullptr);  // no callback: nothing to call
}

// Two requests naming one file by different paths get the same texture, one callback each, in
// request order. During the callbacks the frame's pool holds a reference alongside the cache's.
TEST_F(TextureCacheTest, TwoRequestsForOneFileShareOneTexture) {
    _cache->addImageAsync("a.png", recorder("first"), "first");
    _cache->addImageAsync(full("a.png"), recorder("second"), "second");
    EXPECT_TRUE(_calls.empty()) << "loaded later, on the loader thread";
    ASSERT_TRUE(framesUntil([this] { return _calls.size() == 2; }));
    EXPECT_EQ(_calls, (std::vector<std::string>{"first", "second"}));
    ASSERT_NE(_textures[0], nullptr);
    EXPECT_EQ(_textures[1], _textures[0]);
    EXPECT_EQ(_cache->getTextureForKey("a.png"), _textures[0]);
    EXPECT_EQ(_referenceCounts[0], 2u) << "the frame's pool keeps it alive through the callbacks";
    EXPECT_EQ(_textures[0]->getReferenceCount(), 1u) << "and lets go at the end of the frame";
}

// Unbinding the "menu" key drops only a's callback: a still loads and is cached. After
// unbindAllImageAsync, c loads with no callback, and three more frames make sure none arrives
// late.
TEST_F(TextureCacheTest, UnboundRequestsStillLoadButCallNobody) {
    _cache->addImageAsync("a.png", recorder("a"), "menu");
    _cache->addImageAsync("b.png", recorder("b"), "game");
    _cache->unbindImageAsync("menu");
    ASSERT_TRUE(framesUntil([this] { return _calls.size() == 1; }));
    EXPECT_EQ(_calls, (std::vector<std::string>{"b"}));
    EXPECT_NE(_cache->getTextureForKey("a.png"), nullptr);

    _cache->addImageAsync("c.png", recorder("c"));
    _cache->unbindAllImageAsync();
    ASSERT_TRUE(framesUntil([this] { return _cache->getTextureForKey("c.png") != nullptr; }));
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(_calls, (std::vector<std::string>{"b"}));
}

// The scheduler answers no questions, but a paused target tells: pausing the cache holds back its
// completion step only while that step is scheduled.
TEST_F(TextureCacheTest, TheCompletionTimerRunsOnlyWhileRequestsArePending) {
    // Twenty frames of 5 ms give the loader time to finish. The callback can only be held back by
    // the paused step.
    dk::Scheduler* scheduler = _director->getScheduler();

    _cache->addImageAsync("a.png", recorder("a"));
    scheduler->pauseTarget(_cache);
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        frame();
    }
    EXPECT_TRUE(_calls.empty()) << "the pending request's step was paused with its target";
    scheduler->resumeTarget(_cache);
    ASSERT_TRUE(framesUntil([this] { return _calls.size() == 1; }));

    // The frame that completed the last request also removed the step: pausing now finds nothing,
    // and the next request schedules a fresh, running one.
    scheduler->pauseTarget(_cache);
    // The cache is paused again here, yet this request must still complete, which shows its step
    // was scheduled afresh and unpaused.
    _cache->addImageAsync("b.png", recorder("b"));
    EXPECT_TRUE(framesUntil([this] { return _calls.size() == 2; }));
    // Leaves the cache target resumed for later tests.
    scheduler->resumeTarget(_cache);
}

TEST_F(TextureCacheTest, NinePatchNamesGetCapInsets) {
    // Border markers: the top row marks columns 3 to 6, the left column rows 2 to 4.
    Bytes pixels(10 * 10 * 4, 0);
    // Setting alpha at byte x × 4 + 3 of row 0 marks columns 3 to 6. Byte y × 40 + 3 is the first
    // pixel of row y, marking rows 2 to 4.
    for (int x = 3; x < 7; ++x) pixels[std::size_t(x * 4 + 3)] = 255;
    for (int y = 2; y < 5; ++y) pixels[std::size_t(y * 10 * 4 + 3)] = 255;
    const Bytes marked = dk::test::makePng({10, 10, PNG_COLOR_TYPE_RGBA, 8, pixels, {}, {}});
    write("button.9.png", marked);
    write("button.png", marked);
    const float scale = _director->getContentScaleFactor();
    // Four marked columns from 3 and three marked rows from 2, divided by the content scale
    // factor.
    const dk::Rect expected(3 / scale, 2 / scale, 4 / scale, 3 / scale);

    Texture2D* ninePatch = _cache->addImage("button.9.png");
    Texture2D* plain = _cache->addImage("button.png");
    ASSERT_NE(ninePatch, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(ninePatch->hasNinePatchInfo());
    EXPECT_FALSE(plain->hasNinePatchInfo()) << "the same picture under a plain name has no insets";
    EXPECT_TRUE(ninePatch->getNinePatchInsets(nullptr).equals(expected));

    // Emptying the cache first keeps the asynchronous request from being answered at once from the
    // cached texture.
    _cache->removeAllTextures();
    _cache->addImageAsync("button.9.png", recorder("async"));
    ASSERT_TRUE(framesUntil([this] { return _calls.size() == 1; }));
    ASSERT_NE(_textures[0], nullptr);
    EXPECT_TRUE(_textures[0]->hasNinePatchInfo());
    EXPECT_TRUE(_textures[0]->getNinePatchInsets(nullptr).equals(expected));
}

// A .pkm file with a "@alpha" file beside it gets a second texture, held only by the first, and
// premultiplied alpha. A lone file gets neither.
TEST_F(TextureCacheTest, Etc1ImagesTakeTheirAlphaCompanion) {
    const Bytes pkm = dk::test::pkmFile(4, 4, 4, 4, 8);
    write("lone.pkm", pkm);
    write("paired.pkm", pkm);
    write("paired.pkm@alpha", pkm);
    write("async.pkm", pkm);
    write("async.pkm@alpha", pkm);

    Texture2D* lone = _cache->addImage("lone.pkm");
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->getAlphaTextureName(), 0u);
    EXPECT_FALSE(lone->hasPremultipliedAlpha());

    Texture2D* paired = _cache->addImage("paired.pkm");
    ASSERT_NE(paired, nullptr);
    EXPECT_NE(paired->getAlphaTextureName(), 0u);
    EXPECT_NE(paired->getAlphaTextureName(), paired->getGLName());
    EXPECT_TRUE(paired->hasPremultipliedAlpha());
    EXPECT_EQ(paired->getAlphaTexture()->getReferenceCount(), 1u) << "held by the texture alone";

    _cache->addImageAsync("async.pkm", recorder("async"));
    ASSERT_TRUE(framesUntil([this] { return _calls.size() == 1; }));
    ASSERT_NE(_textures[0], nullptr);
    EXPECT_NE(_textures[0]->getAlphaTextureName(), 0u);
}

}  // namespace

namespace {

// A zstd-packed PVR texture of w x h premultiplied RGBA pixels.
Bytes packedTexture(int w, int h, uint8_t value) {
    Bytes file = dk::test::pvr3Header(0x0808080861626772ull, w, h, 1, 0x02);
    // Appends w × h × 4 bytes of `value` after the header. A 12 × 6 texture gives 288 bytes, the
    // upload total checked below.
    file.resize(file.size() + static_cast<size_t>(w) * h * 4, value);
    return dk::ZipUtils::makeZstdDKZ(file.data(), file.size(), 1);
}

// The huge file goes first and has 2048 × 2048 × 4 = 16 MiB of pixels to decode. The four small
// files could finish before it, yet the callbacks must still arrive in request order.
TEST_F(TextureCacheTest, LoadersWorkSideBySideButCallBackInRequestOrder) {
    EXPECT_GE(TextureCache::loaderCount(), 1);
    EXPECT_LE(TextureCache::loaderCount(), 4);
    // The first file takes far longer to decode than the small ones behind it.
    write("huge.png", pngOfSize(2048, 2048));
    std::vector<std::string> order = {"huge"};
    _cache->addImageAsync("huge.png", recorder("huge"));
    for (const char* name : {"a", "b", "c", "big"}) {
        _cache->addImageAsync(std::string(name) + ".png", recorder(name));
        order.push_back(name);
    }
    ASSERT_TRUE(framesUntil([this] { return _calls.size() == 5; }));
    EXPECT_EQ(_calls, order);
    for (Texture2D* texture : _textures) EXPECT_NE(texture, nullptr);
    EXPECT_EQ(_textures[0]->getPixelsWide(), 2048);
}

TEST_F(TextureCacheTest, ATextureCanWaitInItsFileUntilItIsDrawn) {
    write("sheet.pvr.dkz", packedTexture(12, 6, 0x80));
    const uint64_t decodedBefore = dk::Image::getDecodedBytesTotal();
    // Width, height, format and premultiplied alpha come from the header alone. The decoded-byte
    // total stays unchanged, and the report shows GL name 0.
    Texture2D* texture = _cache->addImageOnFirstUse("sheet.pvr.dkz");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(_cache->addImageOnFirstUse(full("sheet.pvr.dkz")), texture) << "cached under its full path";
    EXPECT_EQ(_cache->getTextureForKey("sheet.pvr.dkz"), texture);
    EXPECT_EQ(_cache->addImage("sheet.pvr.dkz"), texture);
    EXPECT_TRUE(texture->isLoadPending());
    EXPECT_EQ(texture->getPixelsWide(), 12);
    EXPECT_EQ(texture->getPixelsHigh(), 6);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->getPixelFormat(), dk::PixelFormat::RGBA8888);
    // A report reads nothing.
    EXPECT_NE(_cache->getCachedTextureInfo().find("id=0 12 x 6"), std::string::npos) << _cache->getCachedTextureInfo();
    EXPECT_EQ(dk::Image::getDecodedBytesTotal(), decodedBefore);

    const uint64_t uploadedBefore = Texture2D::getUploadedBytesTotal();
    // Asking for the GL name is what triggers the load. It uploads 12 × 6 × 4 = 288 bytes and
    // clears the pending state, and a second call does not load again.
    const GLuint name = texture->getGLName();
    EXPECT_NE(name, 0u);
    EXPECT_FALSE(texture->isLoadPending());
    EXPECT_EQ(Texture2D::getUploadedBytesTotal() - uploadedBefore, 12u * 6u * 4u);
    EXPECT_EQ(texture->getGLName(), name) << "loaded once";
    EXPECT_EQ(texture->getPixelsWide(), 12);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
}

TEST_F(TextureCacheTest, ATextureThatCannotWaitOrBreaksItsWordIsRefusedOrLeftEmpty) {
    // A PNG announces nothing without being decoded.
    EXPECT_EQ(_cache->addImageOnFirstUse("a.png"), nullptr);
    EXPECT_EQ(_cache->addImageOnFirstUse("absent.pvr.dkz"), nullptr);
    EXPECT_EQ(_cache->getTextureForKey("a.png"), nullptr);

    // The file changed after its header was read: the texture stays without pixels, and says so.
    write("changed.pvr.dkz", packedTexture(8, 8, 0x40));
    Texture2D* texture = _cache->addImageOnFirstUse("changed.pvr.dkz");
    ASSERT_NE(texture, nullptr);
    // The file now decodes to 16 × 8, not the announced 8 × 8. The load fails, the GL name stays 0
    // and the texture keeps its announced width.
    write("changed.pvr.dkz", packedTexture(16, 8, 0x40));
    testing::internal::CaptureStdout();
    EXPECT_EQ(texture->getGLName(), 0u);
    EXPECT_EQ(texture->getGLName(), 0u);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("does not decode to the 8 x 8 texture it announced"), std::string::npos) << log;
    // A search for "announced" past the first match must find nothing, so the failure is logged
    // once and the second getGLName makes no new attempt.
    EXPECT_EQ(log.find("announced", log.find("announced") + 1), std::string::npos) << "one attempt: " << log;
    EXPECT_EQ(texture->getPixelsWide(), 8);
}

}  // namespace
