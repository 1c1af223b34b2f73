// What a TrueType atlas uploads, read off the recorder of GL calls: the first page in its format,
// one partial upload per preparation covering only the rows it touched (taken from the right rows
// of the page copy), nothing for text already in the atlas, and a filled page finished before the
// next one opens.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontAtlasPool.h"
#include "engine/text/FontFreeType.h"
#include "tests/engine/text/FontTestSupport.h"
#include "tests/support/glcalls/GLCallRecorder.h"

namespace dk {
namespace {

using Recorder = dk::test::GLCallRecorder;
using test::fonts::kNoto;
using test::fonts::kRusso;

// The page side in pixels: every first page is checked to be kSide wide and kSide high, and the
// page copy is addressed as rows of kSide pixels, so a row y begins y × kSide pixels into it.
constexpr int kSide = FontAtlas::CacheTextureWidth;

// One recorded partial upload. The x offset is not kept, because reading the calls already fails
// the test unless it is 0.
struct Upload {
    int y = 0;
    int width = 0;
    int height = 0;
    GLenum format = 0;
    // The pixel pointer argument held as an integer, so it can be compared with the page copy's
    // address plus a row offset.
    std::uintptr_t pixels = 0;
};

// Every glTexSubImage2D recorded since the last clearCalls, in call order. The argument positions
// follow the GL signature (target, level, xoffset, yoffset, width, height, format, type, pixels):
// 3 to 6 give y, width, height and format, and 8 gives the pointer.
std::vector<Upload> uploads() {
    std::vector<Upload> out;
    for (const test::GLCall& call : Recorder::named("glTexSubImage2D")) {
        // A non-zero x offset fails the current test, but the call is still collected so that the
        // other checks still run.
        EXPECT_EQ(call.args[2], 0.0) << "uploads always span whole rows";
        out.push_back({int(call.args[3]), int(call.args[4]), int(call.args[5]), GLenum(call.args[6]),
                       std::uintptr_t(call.args[8])});
    }
    return out;
}

// The texture bound when the last partial upload ran.
GLuint textureOfLastUpload() {
    // Replays the calls in order, remembering the name given to the latest glBindTexture and
    // taking it at each upload. It returns 0 if nothing was uploaded. Neither the bind target nor
    // the texture unit is looked at.
    GLuint bound = 0, uploaded = 0;
    for (const test::GLCall& call : Recorder::calls()) {
        if (call.name == "glBindTexture") bound = GLuint(call.args[1]);
        if (call.name == "glTexSubImage2D") uploaded = bound;
    }
    return uploaded;
}

// The largest V + height among the valid cells of one page, which is where an upload that reaches
// the lowest cell must stop. It is 0 if the page has no valid cell.
float lowestCellBottom(FontAtlas* atlas, int page) {
    float bottom = 0;
    for (const auto& entry : atlas->getLetterDefinitions())
        if (entry.second.valid && entry.second.textureId == page)
            bottom = std::max(bottom, entry.second.V + entry.second.height);
    return bottom;
}

// The V of the last row in use: the largest V on the highest page that holds a valid cell with a
// width. Entries come in any order: cells at V 0 and 34 on page 0 and at V 0 on page 1 give 0,
// because an entry on a higher page always takes over and lower pages are then ignored.
float currentRowTop(FontAtlas* atlas) {
    float top = 0;
    int page = 0;
    for (const auto& entry : atlas->getLetterDefinitions()) {
        const LetterDefinition& d = entry.second;
        // Cells with no width, such as a space, are skipped.
        if (!d.valid || d.width <= 0) continue;
        if (d.textureId > page || (d.textureId == page && d.V > top)) {
            page = d.textureId;
            top = d.V;
        }
    }
    return top;
}

class AtlasUploads : public ::testing::Test {
protected:
    // GPU info comes from the recorder's source, the GL state cache is invalidated, and the
    // recorder is emptied. Content scale 1 makes font sizes equal to pixels.
    void SetUp() override {
        Configuration::getInstance()->gatherGPUInfo(Recorder::gpuSource(false, false));
        GLStateCache::invalidate();
        Recorder::reset();
        Director::getInstance()->setContentScaleFactor(1.0f);
    }
    // Each test ends by releasing the FreeType library, so the next font starts it anew.
    void TearDown() override { FontFreeType::releaseLibrary(); }

    // The atlas and the address of its page copy, as its first page was made from it.
    FontAtlas* make(const char* file, float size, int outline, std::uintptr_t* pageCopy, GLenum* format) {
        // Clearing first means the one glTexImage2D found below can only be this atlas's first
        // page.
        Recorder::clearCalls();
        TrueTypeConfig config;
        config.fontFilePath = file;
        config.fontSize = size;
        config.outlineSize = outline;
        FontAtlas* atlas = FontAtlasPool::getTrueTypeAtlas(config);
        const std::vector<test::GLCall> images = Recorder::named("glTexImage2D");
        EXPECT_EQ(images.size(), 1u);
        // If there is not exactly one page image, the test has already failed and the outputs are
        // left untouched.
        if (images.size() != 1) return atlas;
        EXPECT_EQ(images[0].args[3], double(kSide));
        EXPECT_EQ(images[0].args[4], double(kSide));
        *format = GLenum(images[0].args[6]);
        *pageCopy = std::uintptr_t(images[0].args[8]);
        // Cleared again, so the test sees only what its own preparations record.
        Recorder::clearCalls();
        return atlas;
    }

    // Held as a member so the search path lasts for the whole test.
    test::fonts::ResSearchPath _paths;
};

TEST_F(AtlasUploads, EachPreparationUploadsOnlyTheRowsItTouched) {
    std::uintptr_t pageCopy = 0;
    GLenum format = 0;
    // A plain atlas with no outline, whose first page must be one byte a pixel (GL_ALPHA).
    FontAtlas* atlas = make(kRusso, 30, 0, &pageCopy, &format);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(format, GLenum(GL_ALPHA));

    // On the empty page, "AB" fills part of row 0, so the single upload starts at y 0, spans the
    // full width, and stops at the bottom of the tallest new cell.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"AB"));
    std::vector<Upload> up = uploads();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].y, 0);
    EXPECT_EQ(up[0].width, kSide);
    EXPECT_EQ(float(up[0].height), lowestCellBottom(atlas, 0)) << "the row's tallest cell, no more";
    EXPECT_EQ(up[0].pixels, pageCopy);

    Recorder::clearCalls();
    // A string whose every letter is already defined returns false and sends nothing to GL,
    // neither an upload nor a new page.
    EXPECT_FALSE(atlas->prepareLetterDefinitions(U"BABA"));
    EXPECT_EQ(Recorder::count("glTexSubImage2D"), 0u) << "nothing new, nothing uploaded";
    EXPECT_EQ(Recorder::count("glTexImage2D"), 0u);

    // Fill a few rows, then add to the last one: the upload starts at that row.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"CDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
    // Taken before the lowercase batch, because that batch's upload must begin at the row it first
    // writes into, not at 0.
    const float rowTop = currentRowTop(atlas);
    ASSERT_GT(rowTop, 0.0f) << "the capitals and digits take more than one row";
    Recorder::clearCalls();
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"abcdefghijklmnopqrstuvwxyz"));
    up = uploads();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(float(up[0].y), rowTop);
    EXPECT_EQ(float(up[0].y + up[0].height), lowestCellBottom(atlas, 0));
    // With one byte a pixel, row y of the copy starts at pageCopy + y × kSide. For example, y 68
    // on a 512 side would start 34816 bytes in.
    EXPECT_EQ(up[0].pixels, pageCopy + std::uintptr_t(up[0].y) * kSide) << "the same rows of the page copy";
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(atlas));
}

TEST_F(AtlasUploads, AFullPageIsFinishedBeforeTheNextOpens) {
    std::uintptr_t pageCopy = 0;
    GLenum format = 0;
    // Large CJK glyphs at size 100: eight of them leave page 0 partly full, and the 32 more in the
    // second string are expected to overflow it into page 1.
    FontAtlas* atlas = make(kNoto, 100, 0, &pageCopy, &format);
    ASSERT_NE(atlas, nullptr);
    std::u32string first, second;
    // Consecutive code points from U+4E00, so the two strings share no character.
    for (char32_t c = 0x4E00; c < 0x4E00 + 8; ++c) first.push_back(c);
    for (char32_t c = 0x4E00 + 8; c < 0x4E00 + 40; ++c) second.push_back(c);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(first));
    // The row where the second preparation begins writing on page 0.
    const float startY = currentRowTop(atlas);
    Recorder::clearCalls();

    ASSERT_TRUE(atlas->prepareLetterDefinitions(second));
    ASSERT_NE(atlas->getTexture(1), nullptr);
    const std::vector<Upload> up = uploads();
    ASSERT_EQ(up.size(), 2u);
    // Page 0 from where this preparation began to its end, then page 1 from its top.
    EXPECT_EQ(float(up[0].y), startY);
    // The upload that finishes page 0 runs to the page's bottom edge, not just to its lowest cell.
    EXPECT_EQ(up[0].y + up[0].height, kSide);
    EXPECT_EQ(up[0].pixels, pageCopy + std::uintptr_t(up[0].y) * kSide);
    EXPECT_EQ(up[1].y, 0);
    EXPECT_EQ(float(up[1].height), lowestCellBottom(atlas, 1));
    // Page 1 is uploaded from the start of the same buffer that fed page 0.
    EXPECT_EQ(up[1].pixels, pageCopy) << "one page copy, reused";
    // The last upload went to page 1's texture, so the binding changed between the two uploads.
    EXPECT_EQ(textureOfLastUpload(), atlas->getTexture(1)->getGLName());

    // The new page: made once, from the cleared copy, filtered linearly.
    const std::vector<test::GLCall> images = Recorder::named("glTexImage2D");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(GLenum(images[0].args[6]), GLenum(GL_ALPHA));
    bool linear = false;
    // Any recorded GL_TEXTURE_MIN_FILTER set to GL_LINEAR counts. The texture it applied to is not
    // checked.
    for (const test::GLCall& call : Recorder::named("glTexParameteri"))
        linear |= call.args[1] == GL_TEXTURE_MIN_FILTER && call.args[2] == GL_LINEAR;
    EXPECT_TRUE(linear);
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(atlas));
}

TEST_F(AtlasUploads, OutlinedPagesCarryTwoBytesAPixel) {
    std::uintptr_t pageCopy = 0;
    GLenum format = 0;
    // Outline 2 makes pages of two bytes a pixel (GL_LUMINANCE_ALPHA), for both the first page and
    // each partial upload.
    FontAtlas* atlas = make(kRusso, 30, 2, &pageCopy, &format);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(format, GLenum(GL_LUMINANCE_ALPHA));
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    const float rowTop = currentRowTop(atlas);
    Recorder::clearCalls();
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"abc"));
    const std::vector<Upload> up = uploads();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].format, GLenum(GL_LUMINANCE_ALPHA));
    EXPECT_EQ(float(up[0].y), rowTop);
    // The row offset doubles with two bytes a pixel: y × kSide × 2.
    EXPECT_EQ(up[0].pixels, pageCopy + std::uintptr_t(up[0].y) * kSide * 2);
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(atlas));
}

}  // namespace
}  // namespace dk
