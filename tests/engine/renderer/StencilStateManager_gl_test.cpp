// The stencil layers on a real context: the GL state each step leaves, what pop restores, the clear
// quad's effect on the stencil buffer and on the director's matrix stacks.
#include "engine/renderer/StencilStateManager.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "engine/core/Director.h"
#include "engine/renderer/GLStateCache.h"
#include "tests/support/RendererFixture.h"
#include "tests/support/StencilProbe.h"

namespace dk {
namespace {

// Reads one integer of GL state; starting at -1 means a query that writes nothing shows up as a
// mismatch rather than as zero.
GLint integer(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

// Exact element-by-element comparison, so a matrix that comes back even slightly changed counts as
// different.
bool same(const Mat4& a, const Mat4& b) { return std::equal(std::begin(a.m), std::end(a.m), std::begin(b.m)); }

bool depthWrites() {
    GLboolean on = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &on);
    return on != GL_FALSE;
}

// Each test starts from a known stencil state, which the manager's pop must give back: test off,
// all eight bits writable, always pass, keep on every outcome, depth writes on.
class StencilStateManagerTest : public test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // A fatal failure in the base fixture's SetUp leaves no context to query, so the GL calls
        // below are skipped.
        if (HasFatalFailure()) return;
        // The bit arithmetic in these tests (bit 0, bit 1, the 0xFC mask) assumes eight stencil
        // bits.
        ASSERT_EQ(integer(GL_STENCIL_BITS), 8) << "the fixture's context asks for the game's 8 stencil bits";
        glDisable(GL_STENCIL_TEST);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glStencilFunc(GL_ALWAYS, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
};

// Push makes layer 0 with write mask 1 and a test that never passes and replaces on failure, so
// the stencil drawn next sets bit 0 and writes no colour; content then passes where the masked
// value equals 1.
TEST_F(StencilStateManagerTest, OneLayerUsesBitZeroAndPutsEverythingBack) {
    StencilStateManager manager;
    EXPECT_EQ(manager.getAlphaThreshold(), 1.0f);
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);

    manager.pushStencilLayer();
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), 0);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 1);
    EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_NEVER);
    EXPECT_EQ(integer(GL_STENCIL_FAIL), GL_REPLACE) << "the stencil drawn next sets the bit";
    EXPECT_FALSE(depthWrites()) << "the stencil never writes depth";

    manager.useStencilForContent();
    EXPECT_TRUE(depthWrites()) << "the depth mask found at push is back for the content";
    EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(integer(GL_STENCIL_REF), 1);
    EXPECT_EQ(integer(GL_STENCIL_VALUE_MASK), 1);
    EXPECT_EQ(integer(GL_STENCIL_FAIL), GL_KEEP);

    manager.popStencilLayer();
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST)) << "off before, off after";
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK) & 0xFF, 0xFF);
    EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_ALWAYS);
    EXPECT_TRUE(depthWrites());
}

// A nested layer writes bit 1 (mask 2), and its content needs bits 0 and 1 both set: reference and
// value mask are 1 | 2 = 3, so content appears only where both stencils drew.
TEST_F(StencilStateManagerTest, NestedLayerTestsItsBitAndEveryLowerOne) {
    StencilStateManager outer, inner;
    outer.pushStencilLayer();
    outer.useStencilForContent();
    inner.pushStencilLayer();
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), 1);
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 2);
    inner.useStencilForContent();
    EXPECT_EQ(integer(GL_STENCIL_REF), 3);
    EXPECT_EQ(integer(GL_STENCIL_VALUE_MASK), 3);
    inner.popStencilLayer();
    // Back to the outer content's test, still on.
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(integer(GL_STENCIL_REF), 1);
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 1);
    outer.popStencilLayer();
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);
}

// Sets every value the manager touches to something other than the fixture's baseline, so pop must
// restore each one: test enabled, function, reference and value mask, all three operations, write
// mask 0x3C, depth writes off.
TEST_F(StencilStateManagerTest, StateThatWasOnBeforeStaysAsItWas) {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_LESS, 5, 0x0F);
    glStencilOp(GL_INCR, GL_DECR, GL_INVERT);
    glStencilMask(0x3C);
    glDepthMask(GL_FALSE);

    StencilStateManager manager;
    manager.pushStencilLayer();
    manager.useStencilForContent();
    EXPECT_FALSE(depthWrites()) << "depth writes were off at push";
    manager.popStencilLayer();

    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_LESS);
    EXPECT_EQ(integer(GL_STENCIL_REF), 5);
    EXPECT_EQ(integer(GL_STENCIL_VALUE_MASK), 0x0F);
    EXPECT_EQ(integer(GL_STENCIL_FAIL), GL_INCR);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_FAIL), GL_DECR);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_PASS), GL_INVERT);
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 0x3C);
    EXPECT_FALSE(depthWrites());
}

// Fills the stencil with 0xFF first; after two layers are pushed and popped, bits 0 and 1 are
// clear everywhere and the rest kept, 0xFF with 0x03 removed giving 0xFC.
TEST_F(StencilStateManagerTest, PushClearsOnlyItsOwnBitOverTheWholeScreen) {
    glClearStencil(0xFF);
    glStencilMask(0xFF);
    glClear(GL_STENCIL_BUFFER_BIT);
    StencilStateManager outer, inner;
    outer.pushStencilLayer();
    outer.useStencilForContent();
    inner.pushStencilLayer();
    inner.useStencilForContent();
    inner.popStencilLayer();
    outer.popStencilLayer();
    test::StencilProbe probe;
    EXPECT_TRUE(probe.holdsEverywhere(gl(), 0xFC)) << "bits 0 and 1 cleared, the others kept";
    // Resets the state cache after the probe, so later code does not rely on entries recorded
    // before it.
    GLStateCache::invalidate();
}

// Both stacks are two deep with distinct translations, so an unmatched push or an extra pop inside
// the clear quad would change either a top or the matrix below it.
TEST_F(StencilStateManagerTest, TheClearQuadLeavesBothMatrixStacksAsItFoundThem) {
    Mat4 below, modelView, projectionBelow, projection;
    Mat4::createTranslation(1, 2, 3, &below);
    Mat4::createTranslation(4, 5, 6, &modelView);
    Mat4::createTranslation(7, 8, 9, &projectionBelow);
    Mat4::createTranslation(10, 11, 12, &projection);
    _director->loadMatrix(MatrixStackType::ModelView, below);
    _director->pushMatrix(MatrixStackType::ModelView);
    _director->loadMatrix(MatrixStackType::ModelView, modelView);
    _director->loadMatrix(MatrixStackType::Projection, projectionBelow);
    _director->pushMatrix(MatrixStackType::Projection);
    _director->loadMatrix(MatrixStackType::Projection, projection);

    const auto batches = renderer()->getDrawnBatches();
    StencilStateManager manager;
    // The clear quad goes through the renderer as exactly one batch.
    manager.drawFullScreenQuadClearStencil();
    EXPECT_EQ(renderer()->getDrawnBatches(), batches + 1);

    // Same tops, and one pop each reaches the same matrices below: the depths are unchanged.
    EXPECT_TRUE(same(_director->getMatrix(MatrixStackType::ModelView), modelView));
    EXPECT_TRUE(same(_director->getMatrix(MatrixStackType::Projection), projection));
    _director->popMatrix(MatrixStackType::ModelView);
    _director->popMatrix(MatrixStackType::Projection);
    EXPECT_TRUE(same(_director->getMatrix(MatrixStackType::ModelView), below));
    EXPECT_TRUE(same(_director->getMatrix(MatrixStackType::Projection), projectionBelow));
}

}  // namespace
}  // namespace dk
