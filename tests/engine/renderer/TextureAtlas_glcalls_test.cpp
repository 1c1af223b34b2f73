// Texture atlas: quad bookkeeping, uploads and draws, checked against the recorder of GL calls on both
// the VAO + mapped-buffer path and the plain-buffer path.
#include "engine/renderer/TextureAtlas.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "tests/support/glcalls/GLCallRecorder.h"

namespace dk {
namespace {

using Recorder = dk::test::GLCallRecorder;

// A quad whose four vertices carry `tag` in their z, so moved quads can be told apart.
V3F_C4B_T2F_Quad tagged(float tag) {
    // Value-initialised, so everything but the z of each vertex is zero and only the tag tells
    // quads apart.
    V3F_C4B_T2F_Quad q{};
    for (V3F_C4B_T2F* v : {&q.topLeft, &q.bottomLeft, &q.topRight, &q.bottomRight}) v->position.z = tag;
    return q;
}

// The index is taken as a signed 64-bit value so the range tests can pass negative and very large
// indices straight through.
void update(TextureAtlas& atlas, float tag, std::int64_t index) {
    const V3F_C4B_T2F_Quad q = tagged(tag);
    atlas.updateQuad(&q, index);
}

void insert(TextureAtlas& atlas, float tag, std::int64_t index) {
    const V3F_C4B_T2F_Quad q = tagged(tag);
    atlas.insertQuad(&q, index);
}

// Reads the tag of each of the first `count` slots from the live array, whatever the total says.
// getQuads marks the atlas dirty, as the tests below show, so calling tags() counts as a change.
std::vector<float> tags(TextureAtlas& atlas, std::int64_t count) {
    std::vector<float> out;
    const V3F_C4B_T2F_Quad* quads = atlas.getQuads();
    for (std::int64_t i = 0; i < count; ++i) out.push_back(quads[i].topLeft.position.z);
    return out;
}

// Configures the engine from the recorder's GPU description, with both flags set to the chosen
// path. It then invalidates the state cache, so binds cached by an earlier test cannot hide calls.
// It resets the recorder so each test starts from fresh state.
void useGPU(bool vertexArrays) {
    Configuration::getInstance()->gatherGPUInfo(Recorder::gpuSource(vertexArrays, vertexArrays));
    GLStateCache::invalidate();
    Recorder::reset();
}

// Owns one atlas and keeps the result of initWithTexture in `ok`. When no texture is passed, the
// atlas has none.
struct Atlas {
    dk::RefPtr<TextureAtlas> atlas = dk::RefPtr<TextureAtlas>::adopt(new TextureAtlas());
    explicit Atlas(std::int64_t capacity, Texture2D* texture = nullptr) {
        ok = atlas->initWithTexture(texture, capacity);
    }
    TextureAtlas* operator->() const { return atlas; }
    TextureAtlas& operator*() const { return *atlas; }
    bool ok = false;
};

// ---- bookkeeping: the same on both paths ----

class TextureAtlasQuads : public ::testing::Test {
protected:
    // The bookkeeping tests run on the plain-buffer path only.
    void SetUp() override { useGPU(false); }
};

// A new atlas of capacity 4 holds no quads yet counts as dirty, has every slot zeroed, and has its
// whole index array already filled: slot i holds the six indices 4i, 4i+1, 4i+2, 4i+3, 4i+2, 4i+1,
// which are two triangles over its four vertices.
TEST_F(TextureAtlasQuads, NewAtlasHoldsZeroedQuadsAndTheIndexPattern) {
    Atlas a(4);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a->getCapacity(), 4);
    EXPECT_EQ(a->getTotalQuads(), 0);
    EXPECT_TRUE(a->isDirty());
    // Slot 2 starts at index 2 × 6 = 12, and its vertices are 8 to 11.
    const GLushort* slot2 = a->getIndices() + 12;
    EXPECT_EQ(std::vector<GLushort>(slot2, slot2 + 6), (std::vector<GLushort>{8, 9, 10, 11, 10, 9}));
    // Index 23 is 3 × 6 + 5, the last entry of slot 3, so it is 4 × 3 + 1 = 13.
    EXPECT_EQ(a->getIndices()[23], 13);
    const V3F_C4B_T2F_Quad zero{};
    EXPECT_EQ(std::memcmp(&a->getQuads()[3], &zero, sizeof zero), 0);
    EXPECT_EQ(a->getDescription(), "<TextureAtlas | totalQuads = 0>");
}

// Updating slot 5 of an atlas holding 2 quads raises the total to 5 + 1 = 6. Slots 2 to 4 keep
// their zeroed quads, so they read as tag 0.
TEST_F(TextureAtlasQuads, UpdatePastTheTotalRaisesItAndLeavesTheGap) {
    Atlas a(8);
    update(*a, 1, 0);
    update(*a, 2, 1);
    update(*a, 6, 5);
    EXPECT_EQ(a->getTotalQuads(), 6);
    EXPECT_EQ(tags(*a, 6), (std::vector<float>{1, 2, 0, 0, 0, 6}));
    update(*a, 9, 1);
    EXPECT_EQ(a->getTotalQuads(), 6) << "an update inside the total keeps it";
}

// Inserting at the current total appends; inserting lower moves every quad from that index up by
// one slot.
TEST_F(TextureAtlasQuads, InsertAtTheTotalAppendsAndAtZeroShiftsEveryQuad) {
    Atlas a(8);
    for (int i = 0; i < 3; ++i) insert(*a, float(i + 1), a->getTotalQuads());
    EXPECT_EQ(tags(*a, 3), (std::vector<float>{1, 2, 3}));
    insert(*a, 9, 0);
    EXPECT_EQ(a->getTotalQuads(), 4);
    EXPECT_EQ(tags(*a, 4), (std::vector<float>{9, 1, 2, 3}));
    insert(*a, 7, 2);
    EXPECT_EQ(tags(*a, 5), (std::vector<float>{9, 1, 7, 2, 3}));
}

// Removing the last quad only lowers the total and leaves its bytes in place. Removing an earlier
// quad moves the later ones down.
TEST_F(TextureAtlasQuads, RemovingMovesLaterQuadsDownAndTheLastOnlyLowersTheTotal) {
    Atlas a(8);
    for (int i = 0; i < 4; ++i) update(*a, float(i + 1), i);
    a->removeQuadAtIndex(3);
    EXPECT_EQ(a->getTotalQuads(), 3);
    EXPECT_EQ(tags(*a, 4), (std::vector<float>{1, 2, 3, 4})) << "slot 3 keeps its old quad";
    a->removeQuadAtIndex(0);
    EXPECT_EQ(a->getTotalQuads(), 2);
    EXPECT_EQ(tags(*a, 2), (std::vector<float>{2, 3}));
}

// drawQuads uploads and clears the dirty flag. removeAllQuads and addToTotalQuads change only the
// count, so the flag stays clear until getQuads hands out the array.
TEST_F(TextureAtlasQuads, RemoveAllAndAddToTotalLeaveDirtyAlone) {
    Atlas a(8);
    update(*a, 1, 2);
    a->drawQuads();  // uploads
    ASSERT_FALSE(a->isDirty());
    a->removeAllQuads();
    EXPECT_EQ(a->getTotalQuads(), 0);
    a->addToTotalQuads(3);
    EXPECT_EQ(a->getTotalQuads(), 3);
    EXPECT_FALSE(a->isDirty());
    a->getQuads();
    EXPECT_TRUE(a->isDirty()) << "handing out the array marks it";
}

// Shrinking from 6 to 3 with 5 quads cuts the total down to the new capacity. Growing keeps the
// total, zeroes the new slots and extends the index pattern.
TEST_F(TextureAtlasQuads, ResizeKeepsTheQuadsThatFit) {
    Atlas a(6);
    for (int i = 0; i < 5; ++i) update(*a, float(i + 1), i);

    ASSERT_TRUE(a->resizeCapacity(3));
    EXPECT_EQ(a->getCapacity(), 3);
    EXPECT_EQ(a->getTotalQuads(), 3);
    EXPECT_EQ(tags(*a, 3), (std::vector<float>{1, 2, 3}));

    ASSERT_TRUE(a->resizeCapacity(10));
    EXPECT_EQ(a->getTotalQuads(), 3);
    EXPECT_EQ(tags(*a, 4), (std::vector<float>{1, 2, 3, 0})) << "added slots are zeroed";
    // 6 × 9 + 3 = 57 is the fourth index of slot 9, which is 4 × 9 + 3 = 39.
    EXPECT_EQ(a->getIndices()[6 * 9 + 3], 4 * 9 + 3) << "the pattern covers the new slots";
    EXPECT_TRUE(a->isDirty());

    Recorder::clearCalls();
    EXPECT_TRUE(a->resizeCapacity(10));
    EXPECT_TRUE(Recorder::calls().empty()) << "the same capacity touches no GL";

    ASSERT_TRUE(a->resizeCapacity(0));
    EXPECT_EQ(a->getTotalQuads(), 0);
    EXPECT_EQ(a->getCapacity(), 0);
}

// Each quad takes 96 bytes of vertices (four 24-byte vertices) and 12 bytes of indices (six
// GLushort), so capacity 5 asks for 480 and 60 bytes.
TEST_F(TextureAtlasQuads, ResizeReSpecifiesBothBuffersAtTheNewSize) {
    Atlas a(2);
    Recorder::clearCalls();
    ASSERT_TRUE(a->resizeCapacity(5));
    const auto data = Recorder::named("glBufferData");
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].args[0], GL_ARRAY_BUFFER);
    EXPECT_EQ(data[0].args[1], 5 * 96);
    EXPECT_EQ(data[1].args[0], GL_ELEMENT_ARRAY_BUFFER);
    EXPECT_EQ(data[1].args[1], 5 * 12);
}

// Every index or count outside the capacity (or, for removals, the total) logs one line and leaves
// the atlas exactly as it was.
TEST_F(TextureAtlasQuads, OutOfRangeCallsLogAndChangeNothing) {
    // Each case pairs a label for SCOPED_TRACE with one call made on a fresh atlas of capacity 4
    // holding 2 quads.
    struct Case {
        const char* name;
        std::function<void(TextureAtlas&)> call;
    };
    const V3F_C4B_T2F_Quad q = tagged(5);
    // Here the bounds are 4 for capacity-checked indices and 2 for the total. A draw of 2 quads
    // from slot 3 would end at slot 5, past the capacity. Resizing is capped at 16,384 quads,
    // whose highest vertex index, 4 × 16,384 − 1 = 65,535, is the top of GLushort.
    const Case cases[] = {
        {"update at the capacity", [&](TextureAtlas& a) { a.updateQuad(&q, 4); }},
        {"update far past it", [&](TextureAtlas& a) { a.updateQuad(&q, 1000000); }},
        {"update negative", [&](TextureAtlas& a) { a.updateQuad(&q, -1); }},
        {"update without a quad", [&](TextureAtlas& a) { a.updateQuad(nullptr, 0); }},
        {"insert at the capacity", [&](TextureAtlas& a) { a.insertQuad(&q, 4); }},
        {"insert negative", [&](TextureAtlas& a) { a.insertQuad(&q, -1); }},
        {"remove at the total", [&](TextureAtlas& a) { a.removeQuadAtIndex(2); }},
        {"remove negative", [&](TextureAtlas& a) { a.removeQuadAtIndex(-1); }},
        {"add past the capacity", [&](TextureAtlas& a) { a.addToTotalQuads(3); }},
        {"add below zero", [&](TextureAtlas& a) { a.addToTotalQuads(-3); }},
        {"draw past the capacity", [&](TextureAtlas& a) { a.drawNumberOfQuads(2, 3); }},
        {"draw a negative count", [&](TextureAtlas& a) { a.drawNumberOfQuads(-1, 0); }},
        {"draw from a negative start", [&](TextureAtlas& a) { a.drawNumberOfQuads(1, -1); }},
        {"resize past 16,384 quads", [&](TextureAtlas& a) { a.resizeCapacity(16385); }},
        {"resize negative", [&](TextureAtlas& a) { a.resizeCapacity(-1); }},
    };
    // Each case gets its own atlas, so a case that did change something cannot affect the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Atlas a(4);
        update(*a, 1, 0);
        update(*a, 2, 1);
        a->drawQuads();  // clean, so a change of the dirty flag would show
        // The snapshot covers all four slots, so a write into an unused slot would also show.
        std::vector<unsigned char> before(reinterpret_cast<const unsigned char*>(a->getQuads()),
                                          reinterpret_cast<const unsigned char*>(a->getQuads() + 4));
        // Taking the snapshot called getQuads, which marks the atlas dirty, so this second draw
        // makes it clean again before the call under test.
        a->drawQuads();
        Recorder::clearCalls();

        // Each refused call must print exactly one line that mentions TextureAtlas.
        testing::internal::CaptureStdout();
        c.call(*a);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("TextureAtlas"), std::string::npos) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_TRUE(Recorder::calls().empty());
        EXPECT_EQ(a->getTotalQuads(), 2);
        EXPECT_EQ(a->getCapacity(), 4);
        EXPECT_FALSE(a->isDirty());
        // This getQuads comes after the dirty check because handing out the array marks the atlas
        // dirty.
        EXPECT_EQ(std::memcmp(before.data(), a.atlas->getQuads(), before.size()), 0);
    }
}

// Both inserts go in at slot 0, so the quads end up as 2 then 1. The third insert finds the total
// equal to the capacity and is logged and refused.
TEST_F(TextureAtlasQuads, InsertIntoAFullAtlasIsRefused) {
    Atlas a(2);
    insert(*a, 1, 0);
    insert(*a, 2, 0);
    testing::internal::CaptureStdout();
    insert(*a, 3, 0);
    EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
    EXPECT_EQ(a->getTotalQuads(), 2);
    EXPECT_EQ(tags(*a, 2), (std::vector<float>{2, 1}));
}

// A negative capacity, or one past kMaxCapacity, makes initWithTexture fail with a log line and
// leaves the capacity at 0.
TEST_F(TextureAtlasQuads, CapacityOutsideTheIndexRangeFailsInitialisation) {
    for (std::int64_t capacity : {std::int64_t{-1}, TextureAtlas::kMaxCapacity + 1}) {
        testing::internal::CaptureStdout();
        Atlas a(capacity);
        EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
        EXPECT_FALSE(a.ok) << capacity;
        EXPECT_EQ(a->getCapacity(), 0);
    }
    Atlas most(TextureAtlas::kMaxCapacity);
    EXPECT_TRUE(most.ok);
    // 6 × 16,383 + 3 is the fourth index of the last slot: 4 × 16,383 + 3 = 65,535, the largest
    // GLushort.
    EXPECT_EQ(most->getIndices()[6 * 16383 + 3], 65535);
}

// ---- GL traffic, per path ----

class TextureAtlasGL : public ::testing::TestWithParam<bool> {
protected:
    // Each test runs once per path and starts from zeroed draw statistics.
    void SetUp() override {
        useGPU(vao());
        renderer = Director::getInstance()->getRenderer();
        ASSERT_NE(renderer, nullptr);
        renderer->clearDrawStats();
    }
    bool vao() const { return GetParam(); }
    // The upload of quads on this path: a mapping, or a sub-range update.
    std::size_t uploads() const {
        // The VAO path uploads through glMapBufferOES and the plain path through glBufferSubData,
        // so counting the matching call counts uploads.
        return vao() ? Recorder::count("glMapBufferOES") : Recorder::count("glBufferSubData");
    }
    Renderer* renderer = nullptr;
};

// Capacity zero is valid: nothing is drawn, so drawing makes no GL call and adds no batch.
TEST_P(TextureAtlasGL, CapacityZeroInitialisesAndDrawsNothing) {
    Atlas a(0);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a->getCapacity(), 0);
    Recorder::clearCalls();
    a->drawQuads();
    EXPECT_TRUE(Recorder::calls().empty());
    EXPECT_EQ(renderer->getDrawnBatches(), 0);
}

// getQuads has marked the atlas dirty, yet with no quads to draw there is not even an upload. A
// zero count from slot 2 is also silent.
TEST_P(TextureAtlasGL, DrawingZeroQuadsMakesNoCall) {
    Atlas a(4);
    a->getQuads();
    Recorder::clearCalls();
    a->drawQuads();
    a->drawNumberOfQuads(0, 2);
    EXPECT_TRUE(Recorder::calls().empty());
    EXPECT_EQ(renderer->getDrawnBatches(), 0);
    EXPECT_EQ(renderer->getDrawnVertices(), 0);
}

// Both buffers are sized for the full capacity: 3 × 96 and 3 × 12 bytes. On the VAO path the three
// attributes are recorded once inside a freshly bound VAO, and it is then unbound. The plain path
// sets no attributes at creation.
TEST_P(TextureAtlasGL, CreationRecordsTheLayoutOrUploadsBothBuffers) {
    Atlas a(3);
    const auto data = Recorder::named("glBufferData");
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].args[1], 3 * 96);
    EXPECT_EQ(data[1].args[1], 3 * 12);
    if (vao()) {
        EXPECT_EQ(Recorder::count("glGenVertexArraysOES"), 1u);
        EXPECT_EQ(Recorder::count("glEnableVertexAttribArray"), 3u);
        EXPECT_EQ(Recorder::count("glVertexAttribPointer"), 3u);
        const auto binds = Recorder::named("glBindVertexArrayOES");
        ASSERT_EQ(binds.size(), 2u);
        EXPECT_NE(binds[0].args[0], 0);
        EXPECT_EQ(binds[1].args[0], 0);
    } else {
        EXPECT_EQ(Recorder::count("glGenVertexArraysOES"), 0u);
        EXPECT_EQ(Recorder::count("glVertexAttribPointer"), 0u);
    }
}

// An upload happens only when the atlas is dirty. A repeat draw with no change only issues
// glDrawElements.
TEST_P(TextureAtlasGL, DrawUploadsOnlyAfterAChange) {
    Atlas a(4);
    update(*a, 3, 0);
    update(*a, 4, 1);
    Recorder::clearCalls();
    a->drawQuads();
    EXPECT_EQ(uploads(), 1u);
    EXPECT_FALSE(a->isDirty());

    Recorder::clearCalls();
    a->drawQuads();
    EXPECT_EQ(uploads(), 0u) << "nothing changed";
    EXPECT_EQ(Recorder::count("glBufferData"), 0u);
    EXPECT_EQ(Recorder::count("glDrawElements"), 1u);

    Recorder::clearCalls();
    a->getQuads();  // nothing written, yet it counts as a change
    a->drawQuads();
    EXPECT_EQ(uploads(), 1u);
}

TEST_P(TextureAtlasGL, UploadCarriesTheQuadsInUse) {
    Atlas a(4);
    update(*a, 3, 0);
    update(*a, 4, 1);
    Recorder::clearCalls();
    a->drawQuads();
    // The vertex buffer is the one bound to GL_ARRAY_BUFFER for the upload.
    GLuint vbo = 0;
    // The last nonzero GL_ARRAY_BUFFER bind is taken as the buffer the upload went to.
    for (const auto& c : Recorder::named("glBindBuffer"))
        if (c.args[0] == GL_ARRAY_BUFFER && c.args[1] != 0) vbo = GLuint(c.args[1]);
    ASSERT_NE(vbo, 0u);
    const auto& bytes = Recorder::bufferContents(vbo);
    ASSERT_GE(bytes.size(), 2 * 96u);
    // The recorded buffer bytes must equal the first 2 × 96 bytes of the quad array.
    EXPECT_EQ(std::memcmp(bytes.data(), a->getQuads(), 2 * 96), 0);
    if (vao()) {
        // Orphaned at full capacity first, then written through a write-only mapping.
        const auto data = Recorder::named("glBufferData");
        ASSERT_EQ(data.size(), 1u);
        EXPECT_EQ(data[0].args[1], 4 * 96);
        EXPECT_EQ(data[0].args[2], 0) << "no data: the old storage is dropped";
        EXPECT_EQ(Recorder::named("glMapBufferOES")[0].args[1], GL_WRITE_ONLY_OES);
        EXPECT_EQ(Recorder::count("glUnmapBufferOES"), 1u);
    } else {
        const auto sub = Recorder::named("glBufferSubData");
        EXPECT_EQ(sub[0].args[1], 0);
        EXPECT_EQ(sub[0].args[2], 2 * 96) << "only the quads in use";
    }
}

// With one texture reference given up, a count of 1 shows the atlas holds its own reference.
// addToTotalQuads(5) then drawQuads uploads the five zeroed quads, so the draw after clearCalls
// records no upload.
TEST_P(TextureAtlasGL, DrawsTheRangeAndCountsIt) {
    auto texture = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    const GLubyte pixel[4] = {255, 255, 255, 255};
    ASSERT_TRUE(texture->initWithData(pixel, 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    Atlas a(8, texture);
    Texture2D* const held = texture;
    texture = nullptr;
    EXPECT_EQ(held->getReferenceCount(), 1u) << "the atlas holds it";
    a->addToTotalQuads(5);
    a->drawQuads();
    GLStateCache::invalidate();  // so the texture bind reaches GL again
    Recorder::clearCalls();
    renderer->clearDrawStats();
    // Draws 3 quads from slot 2: 3 × 6 = 18 indices, starting at byte 2 × 6 × 2 = 24 of the index
    // buffer. The renderer counts the 18 indices as vertices.
    a->drawNumberOfQuads(3, 2);
    const auto draws = Recorder::named("glDrawElements");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], GL_TRIANGLES);
    EXPECT_EQ(draws[0].args[1], 18);
    EXPECT_EQ(draws[0].args[2], GL_UNSIGNED_SHORT);
    EXPECT_EQ(draws[0].args[3], 2 * 12) << "byte offset of slot 2";
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    EXPECT_EQ(renderer->getDrawnVertices(), 18);

    const auto names = Recorder::names();
    // Position of the first call with that name in the recorded sequence.
    const auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(at("glBindTexture"), at("glDrawElements")) << "the texture is bound before the draw";
    EXPECT_EQ(Recorder::named("glBindTexture").at(0).args.at(1), a->getTexture()->getGLName());
    // On the VAO path the VAO is bound around the draw and no attribute is set again. On the plain
    // path the three attributes are pointed into one 24-byte vertex: 3 floats of position at 0, 4
    // normalised bytes of colour at 12 and 2 floats of texture coordinate at 16.
    if (vao()) {
        const auto binds = Recorder::named("glBindVertexArrayOES");
        ASSERT_EQ(binds.size(), 2u);
        EXPECT_NE(binds[0].args[0], 0);
        EXPECT_EQ(binds[1].args[0], 0) << "left unbound";
        EXPECT_EQ(Recorder::count("glVertexAttribPointer"), 0u) << "the VAO holds the layout";
    } else {
        const auto ptrs = Recorder::named("glVertexAttribPointer");
        ASSERT_EQ(ptrs.size(), 3u);
        // index, size, type, normalised, stride, offset
        const std::vector<std::vector<double>> expected = {
            {0, 3, GL_FLOAT, GL_FALSE, 24, 0},
            {1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, 12},
            {2, 2, GL_FLOAT, GL_FALSE, 24, 16},
        };
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(ptrs[i].args, expected[i]) << "attribute " << i;
        const auto binds = Recorder::named("glBindBuffer");
        ASSERT_GE(binds.size(), 2u);
        // The last two buffer binds both go to 0.
        EXPECT_EQ(binds[binds.size() - 2].args[1], 0);
        EXPECT_EQ(binds.back().args[1], 0) << "both targets left unbound";
    }
}

// Dropping the last reference deletes both buffers in one glDeleteBuffers call, and the VAO only
// where one was made.
TEST_P(TextureAtlasGL, DestructionDeletesItsGLObjects) {
    auto atlas = dk::RefPtr<TextureAtlas>::adopt(new TextureAtlas());
    ASSERT_TRUE(atlas->initWithTexture(nullptr, 2));
    Recorder::clearCalls();
    atlas = nullptr;
    EXPECT_EQ(Recorder::count("glDeleteBuffers"), 1u);
    EXPECT_EQ(Recorder::count("glDeleteVertexArraysOES"), vao() ? 1u : 0u);
}

// Runs each TextureAtlasGL test once with VAOs and mapping and once on plain buffers, named after
// the path.
INSTANTIATE_TEST_SUITE_P(Paths, TextureAtlasGL, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "VAOAndMapBuffer" : "PlainBuffers"; });

}  // namespace
}  // namespace dk
