// Particle quads against the GL call recorder: the quad geometry and colours, the index pattern,
// the buffers on both GPU paths, the per-frame upload, the quad command and capacity changes.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "tests/support/glcalls/GLCallRecorder.h"

namespace dk::test {
namespace {

// Subclass that exposes the protected particle arrays and the opacity flag, so tests can place,
// turn or recolour a particle and switch premultiplication without a texture.
class QuadSystem : public ParticleSystemQuad {
public:
    QuadSystem() = default;
    ParticleData& data() { return _particleData; }
    void setOpacityModifyRGB(bool on) { _opacityModifyRGB = on; }
};

// Particles that do not move or change unless a test says so.
QuadSystem* makeQuadSystem(int capacity) {
    // The system is autoreleased, so the pool clear in TearDown frees it. A life of 100 outlasts
    // the few seconds any test updates, and infinite duration keeps the emitter active.
    auto* s = new QuadSystem();
    EXPECT_TRUE(s->initWithTotalParticles(capacity));
    s->autorelease();
    s->setLife(100.0f);
    s->setDuration(ParticleSystem::DURATION_INFINITY);
    return s;
}

// Parameterised on vertex-array support. The TEST_F cases here ignore the parameter and run on the
// vertex-array path set in SetUp.
class ParticleQuadTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { useVertexArrays(true); }
    void TearDown() override {
        Director::getInstance()->getRenderer()->render();  // drops queued commands before their owners go
        // Clearing the pool frees every system a test made. The scale factor and the recorder are
        // then reset so the next test starts from a clean state.
        AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        Director::getInstance()->setContentScaleFactor(1.0f);
        GLCallRecorder::reset();
    }
    // The fake GPU source advertises vertex arrays only when on is true. clearCalls drops the
    // calls made while gathering GPU info, so counts start at zero for the code under test.
    static void useVertexArrays(bool on) {
        GLCallRecorder::reset();
        Configuration::getInstance()->gatherGPUInfo(GLCallRecorder::gpuSource(on, true));
        GLCallRecorder::clearCalls();
    }
    static void draw(ParticleSystemQuad* s) { s->draw(Director::getInstance()->getRenderer(), Mat4::IDENTITY, 0); }
    // A vertex count of 0 is read as no command having been filled by the last draw.
    static std::int32_t drawnVertices(const ParticleSystemQuad* s) {
        return s->getQuadCommand().getTriangles().vertCount;
    }
};

// With capacity 2, quad k uses vertices 4k to 4k+3 as triangles (4k, 4k+1, 4k+2) and (4k+3, 4k+2,
// 4k+1). The same 12 shorts (24 bytes) must also be what was uploaded to the index buffer.
TEST_F(ParticleQuadTest, IndicesFollowTheQuadPattern) {
    QuadSystem* s = makeQuadSystem(2);
    const std::vector<GLushort> expected = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5};
    EXPECT_EQ(std::vector<GLushort>(s->getIndices(), s->getIndices() + 12), expected);
    const std::vector<unsigned char>& uploaded = GLCallRecorder::bufferContents(s->getIndexBuffer());
    ASSERT_EQ(uploaded.size(), expected.size() * sizeof(GLushort));
    EXPECT_EQ(std::memcmp(uploaded.data(), expected.data(), uploaded.size()), 0);
}

TEST_P(ParticleQuadTest, BuffersAreSetUpOnBothGPUPaths) {
    const bool vertexArrays = GetParam();
    useVertexArrays(vertexArrays);
    QuadSystem* s = makeQuadSystem(3);
    // A single glGenBuffers call is expected, yet both buffer names must be nonzero, so one call
    // supplies both names.
    EXPECT_EQ(GLCallRecorder::count("glGenBuffers"), 1u);
    EXPECT_NE(s->getVertexBuffer(), 0u);
    EXPECT_NE(s->getIndexBuffer(), 0u);
    EXPECT_EQ(GLCallRecorder::bufferContents(s->getVertexBuffer()).size(), 3 * sizeof(V3F_C4B_T2F_Quad));

    std::vector<GLenum> usages;
    // Argument 3 of glBufferData is the usage. The vertex buffer comes first as dynamic, because
    // it is rewritten each frame, and the index buffer follows as static.
    for (const GLCall& c : GLCallRecorder::named("glBufferData")) usages.push_back(static_cast<GLenum>(c.args.at(3)));
    EXPECT_EQ(usages, (std::vector<GLenum>{GL_DYNAMIC_DRAW, GL_STATIC_DRAW}));

    if (vertexArrays) {
        EXPECT_NE(s->getVAOName(), 0u);
        EXPECT_EQ(GLCallRecorder::count("glGenVertexArraysOES"), 1u);
        const std::vector<GLCall> pointers = GLCallRecorder::named("glVertexAttribPointer");
        ASSERT_EQ(pointers.size(), 3u);
        // index, size, type, normalised, stride, offset
        const double expected[3][6] = {
            {0, 2, GL_FLOAT, 0, 24, 0}, {1, 4, GL_UNSIGNED_BYTE, 1, 24, 12}, {2, 2, GL_FLOAT, 0, 24, 16}};
        // The stride of 24 is 12 bytes of position, 4 colour bytes at offset 12 and two texcoord
        // floats at offset 16. The position attribute reads 2 of the 3 stored floats.
        for (int a = 0; a < 3; ++a)
            for (int k = 0; k < 6; ++k) EXPECT_EQ(pointers[a].args.at(k), expected[a][k]) << a << "," << k;
        // Left unbound: vertex array last bound is 0.
        const std::vector<GLCall> binds = GLCallRecorder::named("glBindVertexArrayOES");
        ASSERT_FALSE(binds.empty());
        EXPECT_EQ(binds.back().args.at(0), 0.0);
    } else {
        // On the plain path no vertex array is made and no attribute pointers are set up at init.
        EXPECT_EQ(s->getVAOName(), 0u);
        EXPECT_EQ(GLCallRecorder::count("glGenVertexArraysOES"), 0u);
        EXPECT_EQ(GLCallRecorder::count("glVertexAttribPointer"), 0u);
    }
    // The last glBindBuffer must bind 0 (argument 1), so init leaves no buffer bound behind it.
    const std::vector<GLCall> bufferBinds = GLCallRecorder::named("glBindBuffer");
    ASSERT_GE(bufferBinds.size(), 2u);
    EXPECT_EQ(bufferBinds.back().args.at(1), 0.0) << "a buffer stayed bound";

    // Only calls from freeing the system are counted. One glDeleteBuffers call removes both
    // buffers, and a vertex array is deleted only where one was made.
    GLCallRecorder::clearCalls();
    AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(GLCallRecorder::count("glDeleteBuffers"), 1u);
    EXPECT_EQ(GLCallRecorder::count("glDeleteVertexArraysOES"), vertexArrays ? 1u : 0u);
}

// The instances are named VAO and Plain after the parameter.
INSTANTIATE_TEST_SUITE_P(GPUPaths, ParticleQuadTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "VAO" : "Plain"; });

// Grouped particles sit at the origin. Size 10 puts the corners at ±5, and spin 90 at both ends
// keeps the rotation at 90. Clockwise rotation maps (x, y) to (y, -x): bottom-left (-5, -5)
// becomes (-5, 5), top-right (5, 5) becomes (5, -5), and top-left (-5, 5) becomes (5, 5).
TEST_F(ParticleQuadTest, CornersAreRotatedClockwiseAroundTheCentre) {
    QuadSystem* s = makeQuadSystem(1);
    s->setPositionType(ParticleSystem::PositionType::GROUPED);
    s->setStartSize(10.0f);
    s->setStartSpin(90.0f);
    s->setEndSpin(90.0f);
    s->addParticles(1);
    s->updateParticleQuads();
    const V3F_C4B_T2F_Quad& q = s->getQuads()[0];
    EXPECT_NEAR(q.bottomLeft.position.x, -5.0f, 1e-5f);
    EXPECT_NEAR(q.bottomLeft.position.y, 5.0f, 1e-5f);
    EXPECT_NEAR(q.topRight.position.x, 5.0f, 1e-5f);
    EXPECT_NEAR(q.topRight.position.y, -5.0f, 1e-5f);
    EXPECT_NEAR(q.topLeft.position.x, 5.0f, 1e-5f);
    EXPECT_NEAR(q.topLeft.position.y, 5.0f, 1e-5f);
    EXPECT_EQ(q.topLeft.position.z, 0.0f);

    // The arrays are edited directly, with no simulation step. With no rotation, the corners are
    // the position ±5: (15, 25) and (25, 35).
    s->data().rotation[0] = 0.0f;
    s->data().posx[0] = 20.0f;
    s->data().posy[0] = 30.0f;
    s->updateParticleQuads();
    EXPECT_FLOAT_EQ(s->getQuads()[0].bottomLeft.position.x, 15.0f);
    EXPECT_FLOAT_EQ(s->getQuads()[0].bottomLeft.position.y, 25.0f);
    EXPECT_FLOAT_EQ(s->getQuads()[0].topRight.position.x, 25.0f);
    EXPECT_FLOAT_EQ(s->getQuads()[0].topRight.position.y, 35.0f);
}

// Start and end colour are equal, so the colour stays (1, 0.5, 0, 0.5). Premultiplied, the bytes
// are 1·0.5·255 = 127.5 → 127, 0.5·0.5·255 = 63.75 → 63, and alpha 127. Unmultiplied they are 255,
// 127, 0, 127, so fractions are truncated.
TEST_F(ParticleQuadTest, ColoursBecomeBytesPremultipliedWhenAsked) {
    QuadSystem* s = makeQuadSystem(1);
    s->setStartColor(Color4F(1.0f, 0.5f, 0.0f, 0.5f));
    s->setEndColor(Color4F(1.0f, 0.5f, 0.0f, 0.5f));
    s->addParticles(1);
    s->setOpacityModifyRGB(true);
    s->updateParticleQuads();
    const V3F_C4B_T2F_Quad& q = s->getQuads()[0];
    EXPECT_EQ(q.topLeft.color, Color4B(127, 63, 0, 127));
    EXPECT_EQ(q.bottomRight.color, Color4B(127, 63, 0, 127));
    s->setOpacityModifyRGB(false);
    s->updateParticleQuads();
    EXPECT_EQ(s->getQuads()[0].bottomLeft.color, Color4B(255, 127, 0, 127));
}

// Each particle is born with the emitter at (100, 50), and then the emitter moves to (130, 10).
// The quad centre is the midpoint of opposite corners. Size 2 keeps the corners close to it.
TEST_F(ParticleQuadTest, MovedEmitterLeavesFreeAndRelativeParticlesBehind) {
    for (auto type : {ParticleSystem::PositionType::FREE, ParticleSystem::PositionType::RELATIVE,
                      ParticleSystem::PositionType::GROUPED}) {
        QuadSystem* s = makeQuadSystem(1);
        s->setPositionType(type);
        s->setStartSize(2.0f);
        s->setEndSize(2.0f);
        s->setPosition(Vec2(100.0f, 50.0f));
        s->addParticles(1);
        s->setPosition(Vec2(130.0f, 10.0f));
        s->updateParticleQuads();
        const V3F_C4B_T2F_Quad& q = s->getQuads()[0];
        const float cx = (q.bottomLeft.position.x + q.topRight.position.x) / 2.0f;
        const float cy = (q.bottomLeft.position.y + q.topRight.position.y) / 2.0f;
        if (type == ParticleSystem::PositionType::GROUPED) {
            // Grouped particles move with the node, so the centre stays at the node origin.
            EXPECT_FLOAT_EQ(cx, 0.0f);
            EXPECT_FLOAT_EQ(cy, 0.0f);
        } else {
            // In node space: where the particle was born, seen from where the node is now.
            EXPECT_FLOAT_EQ(cx, -30.0f) << static_cast<int>(type);
            EXPECT_FLOAT_EQ(cy, 40.0f) << static_cast<int>(type);
        }
    }
}

// Two live particles out of four. A zero-length update still runs a step, and the step must upload
// once from offset 0 (argument 1) with a size of exactly two quads (argument 2). The uploaded
// bytes must equal the CPU quads.
TEST_F(ParticleQuadTest, PostStepUploadsOnlyTheLiveParticlesQuads) {
    QuadSystem* s = makeQuadSystem(4);
    s->setStartSize(8.0f);
    s->setEndSize(8.0f);
    s->addParticles(2);
    GLCallRecorder::clearCalls();
    s->update(0.0f);
    const std::vector<GLCall> uploads = GLCallRecorder::named("glBufferSubData");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args.at(1), 0.0);
    EXPECT_EQ(uploads[0].args.at(2), static_cast<double>(2 * sizeof(V3F_C4B_T2F_Quad)));
    const std::vector<unsigned char>& bytes = GLCallRecorder::bufferContents(s->getVertexBuffer());
    ASSERT_GE(bytes.size(), 2 * sizeof(V3F_C4B_T2F_Quad));
    EXPECT_EQ(std::memcmp(bytes.data(), s->getQuads(), 2 * sizeof(V3F_C4B_T2F_Quad)), 0);

    // No live particle, no upload.
    QuadSystem* idle = makeQuadSystem(4);
    GLCallRecorder::clearCalls();
    idle->update(0.0f);
    EXPECT_EQ(idle->getParticleCount(), 0);
    EXPECT_EQ(GLCallRecorder::count("glBufferSubData"), 0u);
}

TEST_F(ParticleQuadTest, DrawSubmitsOnlyWithLiveParticlesAndATexture) {
    QuadSystem* s = makeQuadSystem(5);
    // adopt takes the new texture without an extra reference. Once made is cleared, only the
    // system's reference keeps it alive, and the raw pointer is kept only for comparison.
    auto made = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    s->setTexture(made);
    Texture2D* const texture = made;  // the system holds it from here on
    made = nullptr;
    ASSERT_EQ(s->getTexture(), texture);

    // With no live particles the command is left with no vertices.
    draw(s);
    EXPECT_EQ(drawnVertices(s), 0) << "a system without live particles submitted a command";

    s->addParticles(3);
    draw(s);
    // Three live particles give 3 × 4 = 12 vertices and 3 × 6 = 18 indices. The command reads its
    // vertices straight from the first quad.
    EXPECT_EQ(drawnVertices(s), 12);
    EXPECT_EQ(s->getQuadCommand().getTriangles().indexCount, 18);
    EXPECT_EQ(s->getQuadCommand().getBlendType(), s->getBlendFunc());
    EXPECT_EQ(s->getQuadCommand().getTriangles().verts, &s->getQuads()[0].topLeft);

    // Particles alone are not enough: a system that never got a texture submits nothing.
    QuadSystem* bare = makeQuadSystem(5);
    bare->addParticles(3);
    draw(bare);
    EXPECT_EQ(drawnVertices(bare), 0) << "drew without a texture";
}

// Shrinking from 10 to 4 reuses the existing quads and generates no new buffers. The rate is
// rederived as total / life = 4 / 2 = 2.
TEST_F(ParticleQuadTest, SmallerTotalKeepsTheAllocationAndRestarts) {
    QuadSystem* s = makeQuadSystem(10);
    s->setLife(2.0f);
    s->addParticles(6);
    const V3F_C4B_T2F_Quad* quads = s->getQuads();
    GLCallRecorder::clearCalls();
    s->setTotalParticles(4);
    EXPECT_EQ(s->getTotalParticles(), 4);
    EXPECT_EQ(s->getQuads(), quads);
    EXPECT_EQ(GLCallRecorder::count("glGenBuffers"), 0u);
    EXPECT_FLOAT_EQ(s->getEmissionRate(), 2.0f);
    // A zero rate isolates the restart: the six particles born before the resize must be gone. A
    // rate of 1000 for one second then fills exactly the new total of 4.
    s->setEmissionRate(0.0f);
    s->update(0.01f);
    EXPECT_EQ(s->getParticleCount(), 0) << "not restarted";
    s->setEmissionRate(1000.0f);
    s->update(1.0f);
    EXPECT_EQ(s->getParticleCount(), 4);
}

// Growing from 2 to 3 gives a rate of 3 / 4 = 0.75. The index array is refilled, so the last index
// of quad 2 is 4·2 + 1 = 9. Both GPU buffers are resized to 3 quads and 18 shorts.
TEST_F(ParticleQuadTest, LargerTotalReallocatesAndRefillsTheIndices) {
    QuadSystem* s = makeQuadSystem(2);
    s->setLife(4.0f);
    s->addParticles(2);
    GLCallRecorder::clearCalls();
    s->setTotalParticles(3);
    EXPECT_EQ(s->getTotalParticles(), 3);
    EXPECT_FLOAT_EQ(s->getEmissionRate(), 0.75f);
    EXPECT_EQ(s->getIndices()[17], 9);
    EXPECT_EQ(GLCallRecorder::bufferContents(s->getVertexBuffer()).size(), 3 * sizeof(V3F_C4B_T2F_Quad));
    EXPECT_EQ(GLCallRecorder::bufferContents(s->getIndexBuffer()).size(), 18 * sizeof(GLushort));
    s->setEmissionRate(1000.0f);
    s->update(0.01f);
    s->update(1.0f);
    EXPECT_EQ(s->getParticleCount(), 3);
}

// With no texture, coordinates are divided by the rectangle's own size. u is 8/16 = 0.5 at the
// left and (8+16)/16 = 1.5 at the right, and v runs from 0/32 = 0 to 32/32 = 1. Quad 1 is checked
// to show that every slot is filled, not just the first.
TEST_F(ParticleQuadTest, TextureCoordinatesWithoutATextureUseTheRectangleInPoints) {
    QuadSystem* s = makeQuadSystem(2);
    s->initTexCoordsWithRect(Rect(8.0f, 0.0f, 16.0f, 32.0f));
    const V3F_C4B_T2F_Quad& q = s->getQuads()[1];
    EXPECT_FLOAT_EQ(q.topLeft.texCoord.u, 0.5f);
    EXPECT_FLOAT_EQ(q.topLeft.texCoord.v, 0.0f);
    EXPECT_FLOAT_EQ(q.bottomRight.texCoord.u, 1.5f);
    EXPECT_FLOAT_EQ(q.bottomRight.texCoord.v, 1.0f);
}

TEST_F(ParticleQuadTest, DescriptionNamesTagAndCapacity) {
    QuadSystem* s = makeQuadSystem(7);
    s->setTag(3);
    EXPECT_EQ(s->getDescription(), "<ParticleSystemQuad | Tag = 3, Total Particles = 7>");
}

}  // namespace
}  // namespace dk::test
