// The GL state cache against the recorder: which requests reach GL and which are skipped.
#include "engine/renderer/GLStateCache.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Texture2D.h"
#include "tests/support/glcalls/GLCallRecorder.h"

namespace dk {
namespace {

using dk::test::GLCallRecorder;
using Calls = std::vector<std::string>;

// The recorded calls in a short form: "glBindTexture 0x0DE1 5", "glActiveTexture 0x84C1", ...
Calls recorded() {
    // Each argument of 0x0100 or more is printed as four-digit hex and anything smaller with %g,
    // so glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA) reads "glBlendFunc 1 0x0303" and texture name
    // 5 reads "5". A name of 256 or more would print in hex.
    Calls out;
    for (const auto& c : GLCallRecorder::calls()) {
        std::string line = c.name;
        for (std::size_t i = 0; i < c.args.size(); ++i) {
            char buf[32];
            const double a = c.args[i];
            if (a >= 0x0100)
                std::snprintf(buf, sizeof buf, " 0x%04X", static_cast<unsigned>(a));
            else
                std::snprintf(buf, sizeof buf, " %g", a);
            line += buf;
        }
        out.push_back(line);
    }
    return out;
}

// Clearing after reading makes each expectation see only the calls made since the previous take.
Calls takeCalls() {
    Calls out = recorded();
    GLCallRecorder::clearCalls();
    return out;
}

class GLStateCacheTest : public ::testing::Test {
protected:
    // The Director instance is made first. The GPU info is gathered with VAO support on; the VAO
    // test flips gpuSource's first argument to take that support away. Invalidate leaves the cache
    // knowing nothing, and whatever these steps recorded is dropped so each test starts from an
    // empty record.
    void SetUp() override {
        Director::getInstance();
        GLCallRecorder::reset();
        Configuration::getInstance()->gatherGPUInfo(GLCallRecorder::gpuSource(true, false));
        GLStateCache::invalidate();
        GLCallRecorder::clearCalls();
    }
};

TEST_F(GLStateCacheTest, BlendFunctionSkipsRepeatsAndMirrorsIntoTheDefaultBlock) {
    auto* block = RenderState::StateBlock::getDefault();
    ASSERT_NE(block, nullptr);

    // Just after invalidate, the pair GL_ONE, GL_ZERO counts as blending off: only
    // glDisable(GL_BLEND) reaches GL, with no glBlendFunc, and the default state block mirrors
    // blend as off.
    GLStateCache::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(takeCalls(), Calls{"glDisable 0x0BE2"});
    EXPECT_FALSE(block->isBlend());

    // Repeating the pair the cache already holds makes no call at all.
    GLStateCache::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_TRUE(takeCalls().empty());

    // A real blend pair turns blending on before setting the function. The default block takes
    // both the flag and the two factors.
    GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(takeCalls(), (Calls{"glEnable 0x0BE2", "glBlendFunc 1 0x0303"}));
    EXPECT_TRUE(block->isBlend());
    EXPECT_EQ(block->getBlendSrc(), GLenum(GL_ONE));
    EXPECT_EQ(block->getBlendDst(), GLenum(GL_ONE_MINUS_SRC_ALPHA));

    // After invalidate the same pair reaches GL again.
    GLStateCache::invalidate();
    GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(takeCalls(), (Calls{"glEnable 0x0BE2", "glBlendFunc 1 0x0303"}));
}

TEST_F(GLStateCacheTest, TextureBindsCachePerUnitAndTheActiveUnit) {
    // The first bind primes unit 0's slot, and its calls are discarded.
    GLStateCache::bindTexture2DN(0, 5);
    GLCallRecorder::clearCalls();
    GLStateCache::bindTexture2DN(0, 5);
    EXPECT_TRUE(takeCalls().empty()) << "the unit already holds the name";

    // Slots are per unit, so the same name on unit 1 still reaches GL. The unit switch
    // (GL_TEXTURE1) comes before the bind.
    GLStateCache::bindTexture2DN(1, 5);
    EXPECT_EQ(takeCalls(), (Calls{"glActiveTexture 0x84C1", "glBindTexture 0x0DE1 5"}));

    // The active unit stays 1: going back to unit 0 switches units again.
    GLStateCache::bindTexture2DN(0, 6);
    EXPECT_EQ(takeCalls(), (Calls{"glActiveTexture 0x84C0", "glBindTexture 0x0DE1 6"}));
    // A slot already holding the name makes no call, not even to switch units.
    GLStateCache::bindTexture2DN(1, 5);
    EXPECT_TRUE(takeCalls().empty());

    // Cube maps share the slot table.
    GLStateCache::bindTextureN(2, 9, GL_TEXTURE_CUBE_MAP);
    // The slot keeps only the name and not the target, so a 2D bind of name 9 on unit 2 after a
    // cube-map bind is expected to be skipped.
    EXPECT_EQ(takeCalls(), (Calls{"glActiveTexture 0x84C2", "glBindTexture 0x8513 9"}));
    GLStateCache::bindTexture2DN(2, 9);
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(GLStateCacheTest, DeletedTextureIsForgottenOnEveryUnit) {
    // Name 7 sits on units 0 and 3, and name 8 on unit 1.
    GLStateCache::bindTexture2DN(0, 7);
    GLStateCache::bindTexture2DN(3, 7);
    GLStateCache::bindTexture2DN(1, 8);
    GLCallRecorder::clearCalls();

    // Deleting issues exactly one glDeleteTextures, even though the name is cached on two units.
    GLStateCache::deleteTexture(7);
    EXPECT_EQ(GLCallRecorder::count("glDeleteTextures"), 1u);
    GLCallRecorder::clearCalls();

    GLStateCache::bindTexture2DN(3, 7);
    GLStateCache::bindTexture2DN(0, 7);
    // Both units that held 7 were cleared, so neither rebind can be skipped.
    EXPECT_EQ(GLCallRecorder::count("glBindTexture"), 2u) << "both units must reach GL again";
    GLCallRecorder::clearCalls();
    GLStateCache::bindTexture2DN(1, 8);
    EXPECT_TRUE(takeCalls().empty()) << "a unit holding another name keeps it";
}

TEST_F(GLStateCacheTest, AttributeArraysChangeOnlyWhereTheMaskDiffers) {
    // Mask 5 enables attributes 0 and 2 (bits 0 and 2).
    GLStateCache::enableVertexAttribs(5);
    GLCallRecorder::clearCalls();

    // 7 differs from 5 only in bit 1, so one glEnableVertexAttribArray(1) goes out and nothing is
    // disabled.
    GLStateCache::enableVertexAttribs(7);
    EXPECT_EQ(GLCallRecorder::named("glEnableVertexAttribArray").size(), 1u);
    EXPECT_EQ(GLCallRecorder::named("glEnableVertexAttribArray").at(0).args.at(0), 1.0);
    EXPECT_EQ(GLCallRecorder::count("glDisableVertexAttribArray"), 0u);
    GLCallRecorder::clearCalls();

    // From 7 to 0 every set bit is cleared, and the disables are expected in ascending index order
    // 0, 1, 2.
    GLStateCache::enableVertexAttribs(0);
    std::vector<double> disabled;
    for (const auto& c : GLCallRecorder::named("glDisableVertexAttribArray")) disabled.push_back(c.args.at(0));
    EXPECT_EQ(disabled, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(GLCallRecorder::count("glEnableVertexAttribArray"), 0u);
    GLCallRecorder::clearCalls();

    // Attributes above the named ones (up to 15) are tracked too.
    GLStateCache::enableVertexAttribs(1u << 15);
    // 1 << 15 is 32768, a mask with only bit 15, so the first enable must name attribute 15.
    EXPECT_EQ(GLCallRecorder::named("glEnableVertexAttribArray").at(0).args.at(0), 15.0);
}

TEST_F(GLStateCacheTest, VertexArrayObjectsWithAndWithoutSupport) {
    GLStateCache::bindVAO(3);
    // With support on, the bind goes through the OES entry point.
    EXPECT_EQ(takeCalls(), Calls{"glBindVertexArrayOES 3"});
    GLStateCache::bindVAO(3);
    EXPECT_TRUE(takeCalls().empty());
    // Enabling arrays unbinds the VAO first, so they land on the default vertex array state.
    GLStateCache::enableVertexAttribs(1);
    EXPECT_EQ(takeCalls(), (Calls{"glBindVertexArrayOES 0", "glEnableVertexAttribArray 0"}));

    // With VAO support taken away, the cache is invalidated and a bind plus an attribute change
    // follow; neither may emit a VAO call.
    Configuration::getInstance()->gatherGPUInfo(GLCallRecorder::gpuSource(false, false));
    GLCallRecorder::clearCalls();
    GLStateCache::invalidate();
    GLStateCache::bindVAO(4);
    GLStateCache::enableVertexAttribs(3);
    EXPECT_EQ(GLCallRecorder::count("glBindVertexArrayOES"), 0u);

    // The refused bind left the cached name at 0: with support back, binding 0 needs no call.
    Configuration::getInstance()->gatherGPUInfo(GLCallRecorder::gpuSource(true, false));
    GLCallRecorder::clearCalls();
    // This passes only if the refused bindVAO(4) did not store 4 as the cached name.
    GLStateCache::bindVAO(0);
    EXPECT_EQ(GLCallRecorder::count("glBindVertexArrayOES"), 0u);
    GLStateCache::bindVAO(4);
    EXPECT_EQ(GLCallRecorder::count("glBindVertexArrayOES"), 1u);
}

TEST_F(GLStateCacheTest, ProgramIsUsedOnceAndAgainAfterInvalidateOrDelete) {
    // Two uses of the same program collapse into one call.
    GLStateCache::useProgram(4);
    GLStateCache::useProgram(4);
    EXPECT_EQ(takeCalls(), Calls{"glUseProgram 4"});

    // GL still has program 4 current, but the cache cannot know that after invalidate.
    GLStateCache::invalidate();
    GLStateCache::useProgram(4);
    EXPECT_EQ(takeCalls(), Calls{"glUseProgram 4"});

    // Deleting a program that is not current leaves the cached current program untouched.
    GLStateCache::deleteProgram(9);
    EXPECT_EQ(takeCalls(), Calls{"glDeleteProgram 9"});
    GLStateCache::useProgram(4);
    EXPECT_TRUE(takeCalls().empty()) << "deleting another program keeps the current one";

    // Deleting the current program makes the cache forget it. The delete comes first and the next
    // use reaches GL again.
    GLStateCache::deleteProgram(4);
    GLStateCache::useProgram(4);
    EXPECT_EQ(takeCalls(), (Calls{"glDeleteProgram 4", "glUseProgram 4"}));
}

TEST_F(GLStateCacheTest, InvalidateResetsTheDirectorMatrixStacks) {
    Director* director = Director::getInstance();
    Mat4 moved;
    Mat4::createTranslation(3, 4, 5, &moved);
    // A pushed ModelView level holding a translation of (3, 4, 5) is left on the stack. The test
    // expects invalidate to bring m[12] of the top back to 0.
    director->pushMatrix(MatrixStackType::ModelView);
    director->loadMatrix(MatrixStackType::ModelView, moved);
    GLStateCache::invalidate();
    EXPECT_EQ(director->getMatrix(MatrixStackType::ModelView).m[12], 0.0f);
}

TEST_F(GLStateCacheTest, TextureObjectBindsItsAlphaCompanionOnUnitOne) {
    const unsigned char pixels[4] = {255, 255, 255, 255};
    auto color = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    auto alpha = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    ASSERT_TRUE(color->initWithData(pixels, 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    ASSERT_TRUE(alpha->initWithData(pixels, 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    // Both units are set to name 0 so that the real names bound next can never match a cached
    // slot.
    GLStateCache::bindTexture2DN(0, 0);
    GLStateCache::bindTexture2DN(1, 0);
    GLCallRecorder::clearCalls();

    GLStateCache::bindTexture2D(color);
    std::vector<std::pair<double, double>> binds;  // (active unit, name)
    // -1 marks a glBindTexture seen before any glActiveTexture; otherwise the unit is the recorded
    // GL_TEXTUREn minus GL_TEXTURE0.
    double unit = -1;
    for (const auto& c : GLCallRecorder::calls()) {
        if (c.name == "glActiveTexture") unit = c.args.at(0) - GL_TEXTURE0;
        if (c.name == "glBindTexture") binds.emplace_back(unit, c.args.at(1));
    }
    ASSERT_EQ(binds.size(), 1u) << "no companion: unit 0 only";
    EXPECT_EQ(binds[0].second, double(color->getGLName()));

    // Unit 0 is reset so the colour bind is not skipped. Unit 1 still holds 0 from the start, so
    // the companion's bind also reaches GL.
    color->setAlphaTexture(alpha);
    GLStateCache::bindTexture2DN(0, 0);
    GLCallRecorder::clearCalls();
    GLStateCache::bindTexture2D(color);
    binds.clear();
    for (const auto& c : GLCallRecorder::calls()) {
        if (c.name == "glActiveTexture") unit = c.args.at(0) - GL_TEXTURE0;
        if (c.name == "glBindTexture") binds.emplace_back(unit, c.args.at(1));
    }
    // The colour texture is expected on unit 0 and its alpha companion on unit 1, in that order.
    EXPECT_EQ(
        binds,
        (std::vector<std::pair<double, double>>{{0, double(color->getGLName())}, {1, double(alpha->getGLName())}}));
}

}  // namespace
}  // namespace dk
