/*
 * Unit tests for how SpriteFrameCache reads sprite-sheet dictionaries in formats 0 to 3. They also
 * cover how frames convert pixels to points under the content scale, how integer lists are parsed,
 * how format-3 polygon meshes are built or dropped, and how frame names and aliases are kept.
 * Sheets are built in memory by sheet and format3Frame, or written to disk by writeSheet. The
 * cache is a singleton, so the fixture and several loops destroy it and fetch a new one. This
 * gives each check an empty cache, with no frame names and no record of sheet files already read.
 */
#include "engine/scene/sprites/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/scene/sprites/PolygonInfo.h"
#include "engine/scene/sprites/SpriteFrame.h"
#include "tests/support/FileUtilsFixture.h"

namespace dk::test {
namespace {

// Builds the top-level dictionary. The "format" key is set after extraMetadata is moved in, so a
// caller's metadata can add keys such as "size" but can never replace the format. For example,
// sheet(3, frames, {{"size", "{100,100}"}}) yields metadata {size, format = 3}.
ValueMap sheet(int format, ValueMap frames, ValueMap extraMetadata = {}) {
    ValueMap metadata = std::move(extraMetadata);
    metadata["format"] = Value(format);
    ValueMap dict;
    dict["frames"] = Value(frames);
    dict["metadata"] = Value(metadata);
    return dict;
}

// A format-3 frame with zero offset, not rotated, whose source size equals its sprite size. The
// "aliases" key is always written, as an empty list when none are given, so a test that needs it
// absent must erase it.
ValueMap format3Frame(const std::string& textureRect, const std::string& spriteSize,
                      const std::vector<std::string>& aliases = {}) {
    ValueMap f;
    f["textureRect"] = Value(textureRect);
    f["spriteSize"] = Value(spriteSize);
    f["spriteSourceSize"] = Value(spriteSize);
    f["spriteOffset"] = Value("{0,0}");
    f["textureRotated"] = Value(false);
    ValueVector list;
    for (const auto& a : aliases) list.emplace_back(a);
    f["aliases"] = Value(list);
    return f;
}

// SetUp destroys the singleton before getInstance, so no frames or read-sheet names carry over
// between tests. TearDown puts the content scale back to 1 because it lives on the global
// Director. Tests here compare getRect with getRectInPixels, and those are equal only at scale 1.
class SpriteFrameCacheTest : public FileUtilsFixture {
protected:
    void SetUp() override {
        FileUtilsFixture::SetUp();
        SpriteFrameCache::destroyInstance();
        cache = SpriteFrameCache::getInstance();
        ASSERT_NE(cache, nullptr);
    }
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        Director::getInstance()->setContentScaleFactor(1.0f);
        FileUtilsFixture::TearDown();
    }
    // Writes the sheet at the path at(name), and tests then pass the same short name to
    // addSpriteFramesWithFile. A failed ASSERT here returns only from this helper, not from the
    // test.
    void writeSheet(const std::string& name, ValueMap dict) { ASSERT_TRUE(fu->writeValueMapToFile(dict, at(name))); }

    SpriteFrameCache* cache = nullptr;
};

// Each format takes a frame's numbers from different keys. Format 0 uses separate x/y/width/height
// keys and ignores "rotated". Its negative originalWidth of -40 is expected back as 40. Format 1
// shares format 2's keys but ignores "rotated". Format 3 takes the origin from textureRect and the
// size from spriteSize, so the 99 x 99 in textureRect is discarded and (10,20,30,40) results.
TEST_F(SpriteFrameCacheTest, EachFormatReadsItsOwnKeys) {
    ValueMap f0;
    f0["x"] = Value(1.0f);
    f0["y"] = Value(2.0f);
    f0["width"] = Value(30.0f);
    f0["height"] = Value(40.0f);
    f0["offsetX"] = Value(3.0f);
    f0["offsetY"] = Value(-4.0f);
    f0["originalWidth"] = Value(-40);
    f0["originalHeight"] = Value(50);
    f0["rotated"] = Value(true);  // format 0 is never rotated

    ValueMap f12;
    f12["frame"] = Value("{{1,2},{30,40}}");
    f12["rotated"] = Value(true);
    f12["offset"] = Value("{3,-4}");
    f12["sourceSize"] = Value("{40,50}");

    ValueMap f3 = format3Frame("{{10,20},{99,99}}", "{30,40}");
    f3["spriteOffset"] = Value("{3,-4}");
    f3["spriteSourceSize"] = Value("{40,50}");
    f3["textureRotated"] = Value(true);

    struct Case {
        int format;
        ValueMap frame;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size original;
    };
    const Case cases[] = {
        {0, f0, Rect(1, 2, 30, 40), false, Vec2(3, -4), Size(40, 50)},
        {1, f12, Rect(1, 2, 30, 40), false, Vec2(3, -4), Size(40, 50)},
        {2, f12, Rect(1, 2, 30, 40), true, Vec2(3, -4), Size(40, 50)},
        {3, f3, Rect(10, 20, 30, 40), true, Vec2(3, -4), Size(40, 50)},
        {2, ValueMap{}, Rect(), false, Vec2(), Size()},  // missing keys give zeros
    };
    // All cases use the name "f.png", and the first registration of a name wins. The cache is
    // therefore rebuilt per case, or later cases would read the first frame.
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        SpriteFrameCache::destroyInstance();
        cache = SpriteFrameCache::getInstance();
        cache->addSpriteFramesWithDictionary(sheet(c.format, {{"f.png", Value(c.frame)}}), nullptr);
        SpriteFrame* frame = cache->getSpriteFrameByName("f.png");
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->getRectInPixels().equals(c.rect));
        EXPECT_TRUE(frame->getRect().equals(c.rect));
        EXPECT_EQ(frame->isRotated(), c.rotated);
        EXPECT_TRUE(frame->getOffsetInPixels().equals(c.offset));
        EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(c.original));
        EXPECT_EQ(frame->getTexture(), nullptr);
        EXPECT_FALSE(frame->hasPolygonInfo());
        EXPECT_FALSE(frame->hasAnchorPoint());
    }
}

// At scale 2 every point value is the pixel value halved: rect (10,20,30,40) becomes (5,10,15,20),
// offset (6,-8) becomes (3,-4), and size (50,60) becomes (25,30).
TEST_F(SpriteFrameCacheTest, PointsArePixelsOverTheContentScale) {
    Director::getInstance()->setContentScaleFactor(2.0f);
    SpriteFrame* frame =
        SpriteFrame::createWithTexture(nullptr, Rect(10, 20, 30, 40), false, Vec2(6, -8), Size(50, 60));
    EXPECT_TRUE(frame->getRect().equals(Rect(5, 10, 15, 20)));
    EXPECT_TRUE(frame->getRectInPixels().equals(Rect(10, 20, 30, 40)));
    EXPECT_TRUE(frame->getOffset().equals(Vec2(3, -4)));
    EXPECT_TRUE(frame->getOriginalSize().equals(Size(25, 30)));
}

// Tokens are split on single spaces, so the double space in "1 2  3" yields an empty token read as
// 0. An empty string still gives one 0. A token is read from its leading digits: "x9" gives 0 and
// "12abc" gives 12. Values past the int range clamp to INT_MAX or INT_MIN.
TEST_F(SpriteFrameCacheTest, IntegerLists) {
    struct Case {
        std::string text;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"1 2  3", {1, 2, 0, 3}},
        {"", {0}},
        {"7", {7}},
        {"-5 x9 12abc", {-5, 0, 12}},
        {"99999999999 -99999999999", {INT_MAX, INT_MIN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        EXPECT_EQ(SpriteFrameCache::parseIntegerList(c.text), c.expected);
    }
}

// Vertex y is flipped within the frame height of 10: (0,0) becomes (0,10), (10,0) becomes (10,10),
// and (10,10) becomes (10,0). UVs are divided by the 100 x 100 texture size from the metadata, so
// 10 becomes 0.1, and they are not flipped. Every vertex is opaque white, and indices are copied
// as given.
TEST_F(SpriteFrameCacheTest, Format3PolygonTurnsYUpAndDividesByTheTextureSize) {
    ValueMap f = format3Frame("{{0,0},{10,10}}", "{10,10}");
    f["vertices"] = Value("0 0 10 0 10 10");
    f["verticesUV"] = Value("0 0 10 0 10 10");
    f["triangles"] = Value("0 1 2");
    f["anchor"] = Value("{0.25,0.75}");
    cache->addSpriteFramesWithDictionary(sheet(3, {{"p.png", Value(f)}}, {{"size", Value("{100,100}")}}), nullptr);
    SpriteFrame* frame = cache->getSpriteFrameByName("p.png");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->hasPolygonInfo());
    const PolygonInfo& poly = frame->getPolygonInfo();
    ASSERT_EQ(poly.triangles.vertCount, 3);
    ASSERT_EQ(poly.triangles.indexCount, 3);
    const float positions[3][2] = {{0, 10}, {10, 10}, {10, 0}};
    const float uvs[3][2] = {{0, 0}, {0.1f, 0}, {0.1f, 0.1f}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(poly.triangles.verts[i].position.x, positions[i][0]);
        EXPECT_FLOAT_EQ(poly.triangles.verts[i].position.y, positions[i][1]);
        EXPECT_FLOAT_EQ(poly.triangles.verts[i].texCoord.u, uvs[i][0]);
        EXPECT_FLOAT_EQ(poly.triangles.verts[i].texCoord.v, uvs[i][1]);
        EXPECT_EQ(poly.triangles.verts[i].color, Color4B(255, 255, 255, 255));
        EXPECT_EQ(poly.triangles.indices[i], i);
    }
    EXPECT_TRUE(poly.getRect().equals(Rect(0, 0, 10, 10)));
    EXPECT_TRUE(frame->hasAnchorPoint());
    EXPECT_TRUE(frame->getAnchorPoint().equals(Vec2(0.25f, 0.75f)));

    // The clone copies the polygon deeply and leaves the anchor behind.
    SpriteFrame* copy = frame->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->hasAnchorPoint());
    ASSERT_EQ(copy->getPolygonInfo().triangles.vertCount, 3);
    // Distinct vertex pointers show that the clone owns its own mesh rather than sharing the
    // original's.
    EXPECT_NE(copy->getPolygonInfo().triangles.verts, poly.triangles.verts);
    EXPECT_TRUE(copy->getRectInPixels().equals(frame->getRectInPixels()));
}

// Each case breaks the mesh in a different way. Index 3 has only three vertices to point at. Index
// -1 is negative. Without a metadata "size" the UVs cannot be divided. "0 0 10" holds three
// numbers where three vertices need six. The frame still loads with the rectangle from
// textureRect.
TEST_F(SpriteFrameCacheTest, PolygonsThatDoNotMakeAMeshAreDropped) {
    struct Case {
        const char* what;
        const char* vertices;
        const char* uv;
        const char* triangles;
        bool withSize;
    };
    const Case cases[] = {
        {"index past the vertices", "0 0 10 0 10 10", "0 0 10 0 10 10", "0 1 3", true},
        {"negative index", "0 0 10 0 10 10", "0 0 10 0 10 10", "0 -1 2", true},
        {"no texture size", "0 0 10 0 10 10", "0 0 10 0 10 10", "0 1 2", false},
        {"texture positions short", "0 0 10 0 10 10", "0 0 10", "0 1 2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilt per case because every case reuses the name "p.png", and the first frame
        // registered under a name would otherwise stay.
        SpriteFrameCache::destroyInstance();
        cache = SpriteFrameCache::getInstance();
        ValueMap f = format3Frame("{{4,5},{10,10}}", "{10,10}");
        f["vertices"] = Value(c.vertices);
        f["verticesUV"] = Value(c.uv);
        f["triangles"] = Value(c.triangles);
        ValueMap metadata;
        if (c.withSize) metadata["size"] = Value("{100,100}");
        cache->addSpriteFramesWithDictionary(sheet(3, {{"p.png", Value(f)}}, metadata), nullptr);
        SpriteFrame* frame = cache->getSpriteFrameByName("p.png");
        ASSERT_NE(frame, nullptr) << "the frame stays, as a plain quad";
        EXPECT_FALSE(frame->hasPolygonInfo());
        EXPECT_TRUE(frame->getRectInPixels().equals(Rect(4, 5, 10, 10)));
    }
}

// The cache records each sheet file name it is asked for. A second call with a recorded name
// returns without reading the file, even if the file has since appeared or changed.
TEST_F(SpriteFrameCacheTest, ASheetFileIsReadOncePerName) {
    writeSheet("a.plist", sheet(3, {{"one.png", Value(format3Frame("{{0,0},{1,1}}", "{1,1}"))}}));
    cache->addSpriteFramesWithFile("a.plist", nullptr);
    EXPECT_NE(cache->getSpriteFrameByName("one.png"), nullptr);

    // Rewritten on disk: the name was read already, so nothing changes.
    writeSheet("a.plist", sheet(3, {{"two.png", Value(format3Frame("{{0,0},{1,1}}", "{1,1}"))}}));
    cache->addSpriteFramesWithFile("a.plist", nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("two.png"), nullptr);

    // A missing file is marked as read too.
    cache->addSpriteFramesWithFile("missing.plist", nullptr);
    // The file now exists, but its name was recorded by the failed call above, so "late.png" never
    // loads.
    writeSheet("missing.plist", sheet(3, {{"late.png", Value(format3Frame("{{0,0},{1,1}}", "{1,1}"))}}));
    cache->addSpriteFramesWithFile("missing.plist", nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("late.png"), nullptr);
}

// A second sheet's entry under an existing frame name is skipped whole. Its rectangle (9,9,7,7)
// and its alias "second" are both ignored, while the first entry's alias stays.
TEST_F(SpriteFrameCacheTest, TheFirstSheetKeepsAFrameNameAndItsAliases) {
    cache->addSpriteFramesWithDictionary(
        sheet(3, {{"ball.png", Value(format3Frame("{{1,1},{5,5}}", "{5,5}", {"first"}))}}), nullptr);
    SpriteFrame* first = cache->getSpriteFrameByName("ball.png");
    cache->addSpriteFramesWithDictionary(
        sheet(3, {{"ball.png", Value(format3Frame("{{9,9},{7,7}}", "{7,7}", {"second"}))}}), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("ball.png"), first);
    EXPECT_TRUE(first->getRectInPixels().equals(Rect(1, 1, 5, 5)));
    EXPECT_EQ(cache->getSpriteFrameByName("first"), first);
    EXPECT_EQ(cache->getSpriteFrameByName("second"), nullptr) << "the skipped entry's aliases are not registered";
}

// b.png lists "a.png" as an alias, yet lookup still returns the frame a.png. Origin x 1 identifies
// that frame, where b.png would give 2. Aliases differ from frame names in one way: an alias given
// again is taken over by the later frame, so "x" ends up on d.png.
TEST_F(SpriteFrameCacheTest, Aliases) {
    // An alias named like a frame never hides the frame.
    cache->addSpriteFramesWithDictionary(sheet(3,
                                               {{"a.png", Value(format3Frame("{{1,0},{1,1}}", "{1,1}"))},
                                                {"b.png", Value(format3Frame("{{2,0},{1,1}}", "{1,1}", {"a.png"}))}}),
                                         nullptr);
    ASSERT_NE(cache->getSpriteFrameByName("a.png"), nullptr);
    EXPECT_FLOAT_EQ(cache->getSpriteFrameByName("a.png")->getRectInPixels().origin.x, 1.0f);

    // Registered twice: the later registration wins.
    cache->addSpriteFramesWithDictionary(sheet(3, {{"c.png", Value(format3Frame("{{3,0},{1,1}}", "{1,1}", {"x"}))}}),
                                         nullptr);
    cache->addSpriteFramesWithDictionary(sheet(3, {{"d.png", Value(format3Frame("{{4,0},{1,1}}", "{1,1}", {"x"}))}}),
                                         nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("x"), cache->getSpriteFrameByName("d.png"));
    EXPECT_EQ(cache->getSpriteFrameByName("nothing"), nullptr);
}

// Format 4 is not one the cache reads, so its frame is not added. A "frames" value that is text,
// and a dictionary with no keys at all, only need to return without adding anything.
TEST_F(SpriteFrameCacheTest, SheetsThatCannotBeReadAddNothing) {
    ValueMap withoutAliases = format3Frame("{{0,0},{1,1}}", "{1,1}");
    withoutAliases.erase("aliases");
    cache->addSpriteFramesWithDictionary(sheet(3, {{"plain.png", Value(withoutAliases)}}), nullptr);
    EXPECT_NE(cache->getSpriteFrameByName("plain.png"), nullptr) << "a missing alias list reads as empty";

    cache->addSpriteFramesWithDictionary(sheet(4, {{"future.png", Value(ValueMap{})}}), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("future.png"), nullptr);

    ValueMap notADictionary;
    notADictionary["frames"] = Value("text");
    cache->addSpriteFramesWithDictionary(notADictionary, nullptr);
    cache->addSpriteFramesWithDictionary(ValueMap{}, nullptr);
}

// A frame whose rectangle, offset or size is not a finite number is refused with a line naming it;
// the sheet's other frames load.
TEST_F(SpriteFrameCacheTest, FramesWithNumbersThatAreNotFiniteAreRefused) {
    // Each case puts one good and one bad frame in the same sheet. This checks that a refusal
    // drops only the bad frame. In "rectangle beyond a float", 1e39 is above the largest float, so
    // the width read is not finite.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ValueMap f0;
    // Format-0 frames here have no originalWidth or originalHeight keys, so their original size
    // reads as zero. That is a finite number and is accepted.
    for (const char* key : {"x", "y", "offsetX", "offsetY"}) f0[key] = Value(0.0f);
    f0["width"] = f0["height"] = Value(4.0f);
    auto format0 = [&](const char* key, float value) {
        ValueMap f = f0;
        f[key] = Value(value);
        return f;
    };
    auto format2 = [](const char* rect, const char* offset, const char* source) {
        ValueMap f;
        f["frame"] = Value(rect);
        f["offset"] = Value(offset);
        f["sourceSize"] = Value(source);
        f["rotated"] = Value(false);
        return f;
    };
    auto format3 = [](const char* alias, const char* rect, const char* size, const char* offset, const char* source) {
        ValueMap f = format3Frame(rect, size, {alias});
        f["spriteOffset"] = Value(offset);
        f["spriteSourceSize"] = Value(source);
        return f;
    };
    struct Case {
        const char* what;
        int format;
        ValueMap good;
        ValueMap bad;
    };
    const Case cases[] = {
        {"x not a number", 0, f0, format0("x", nan)},
        {"height infinite", 0, f0, format0("height", inf)},
        {"offset not a number", 0, f0, format0("offsetY", nan)},
        {"rectangle", 1, format2("{{0,0},{4,4}}", "{0,0}", "{4,4}"), format2("{{nan,0},{4,4}}", "{0,0}", "{4,4}")},
        {"rectangle beyond a float", 2, format2("{{0,0},{4,4}}", "{0,0}", "{4,4}"),
         format2("{{0,0},{1e39,4}}", "{0,0}", "{4,4}")},
        {"offset", 2, format2("{{0,0},{4,4}}", "{0,0}", "{4,4}"), format2("{{0,0},{4,4}}", "{inf,0}", "{4,4}")},
        {"source size", 2, format2("{{0,0},{4,4}}", "{0,0}", "{4,4}"), format2("{{0,0},{4,4}}", "{0,0}", "{4,-inf}")},
        {"texture rectangle", 3, format3("good alias", "{{0,0},{4,4}}", "{4,4}", "{0,0}", "{4,4}"),
         format3("bad alias", "{{inf,0},{4,4}}", "{4,4}", "{0,0}", "{4,4}")},
        {"sprite size", 3, format3("good alias", "{{0,0},{4,4}}", "{4,4}", "{0,0}", "{4,4}"),
         format3("bad alias", "{{0,0},{4,4}}", "{nan,4}", "{0,0}", "{4,4}")},
        {"sprite offset", 3, format3("good alias", "{{0,0},{4,4}}", "{4,4}", "{0,0}", "{4,4}"),
         format3("bad alias", "{{0,0},{4,4}}", "{4,4}", "{0,nan}", "{4,4}")},
        {"sprite source size", 3, format3("good alias", "{{0,0},{4,4}}", "{4,4}", "{0,0}", "{4,4}"),
         format3("bad alias", "{{0,0},{4,4}}", "{4,4}", "{0,0}", "{inf,4}")},
    };
    // Stdout is captured per case and compared whole. This proves the good frame logs nothing and
    // the bad frame logs exactly one line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteFrameCache::destroyInstance();
        cache = SpriteFrameCache::getInstance();
        testing::internal::CaptureStdout();
        cache->addSpriteFramesWithDictionary(sheet(c.format, {{"good.png", Value(c.good)}, {"bad.png", Value(c.bad)}}),
                                             nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "SpriteFrameCache: frame \"bad.png\" refused: its rectangle, offset or size is not a finite "
                  "number\n");
        EXPECT_NE(cache->getSpriteFrameByName("good.png"), nullptr);
        EXPECT_EQ(cache->getSpriteFrameByName("bad.png"), nullptr);
        EXPECT_EQ(cache->getSpriteFrameByName("bad alias"), nullptr);
        // Only format-3 frames carry alias lists here, so the good frame's alias can be checked
        // only in those cases. The bad frame's alias must never appear in any of them.
        if (c.format == 3) {
            EXPECT_NE(cache->getSpriteFrameByName("good alias"), nullptr);
        }
    }
}

}  // namespace
}  // namespace dk::test
