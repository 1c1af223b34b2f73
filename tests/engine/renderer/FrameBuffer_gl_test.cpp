/*
 * Tests the default FrameBuffer. It is made only when a view is given and is shared after that. It
 * is forgotten once its last reference is released. It wraps whichever framebuffer is bound at
 * creation and leaves that framebuffer alive. clearAllFBOs clears colour, depth and stencil and
 * then restores the current binding. The fixture clears the autorelease pool before the base
 * TearDown, so objects made in a test are released while their context still exists. A last test
 * checks Viewport's default and argument order.
 */
#include "engine/renderer/FrameBuffer.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/renderer/Viewport.h"
#include "tests/support/FixtureGLView.h"
#include "tests/support/GLFixture.h"
#include "tests/support/StencilProbe.h"

namespace dk {
namespace {

using experimental::FrameBuffer;

class FrameBufferGLTest : public test::GLTest {
protected:
    void TearDown() override {
        AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        test::GLTest::TearDown();
    }
};

GLint boundFramebuffer() {
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return bound;
}

TEST_F(FrameBufferGLTest, DefaultIsMadeOnceAndOnlyWithAView) {
    ASSERT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), nullptr) << "no view, no default";
    // Calling a second time shows that the failed first call cached nothing.
    ASSERT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), nullptr) << "a failed call leaves nothing behind";

    test::FixtureGLView* view = test::FixtureGLView::create(gl());
    FrameBuffer* fbo = FrameBuffer::getOrCreateDefaultFBO(view);
    ASSERT_NE(fbo, nullptr);
    EXPECT_TRUE(fbo->isDefaultFBO());
    EXPECT_EQ(fbo->getFBO(), 0u) << "the window's framebuffer";
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(view), fbo);
    // Once the default exists, a null view is enough to fetch it.
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), fbo) << "once made, the view is not needed";
    EXPECT_EQ(fbo->getClearDepth(), 1.0f);
    EXPECT_EQ(fbo->getClearStencil(), 0);

    AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();  // the last reference goes
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), nullptr) << "a destroyed default is forgotten";
}

TEST_F(FrameBufferGLTest, DefaultBorrowsTheViewsFramebufferAndNeverDeletesIt) {
    GLuint own = 0, colour = 0;
    // Builds a complete framebuffer with a 16 × 16 colour renderbuffer and leaves it bound, so the
    // default wrapper adopts this name rather than 0.
    glGenFramebuffers(1, &own);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 16, 16);
    glBindFramebuffer(GL_FRAMEBUFFER, own);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);

    FrameBuffer* fbo = FrameBuffer::getOrCreateDefaultFBO(test::FixtureGLView::create(gl()));
    ASSERT_NE(fbo, nullptr);
    EXPECT_EQ(fbo->getFBO(), own);
    AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), nullptr);
    EXPECT_TRUE(glIsFramebuffer(own)) << "the view's framebuffer outlives the wrapper";

    // The test's own framebuffer is unbound before it and its renderbuffer are deleted.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &own);
    glDeleteRenderbuffers(1, &colour);
}

TEST_F(FrameBufferGLTest, PerFrameClearResetsColourDepthStencilAndKeepsTheBinding) {
    test::FixtureGLView* view = test::FixtureGLView::create(gl());
    FrameBuffer* fbo = FrameBuffer::getOrCreateDefaultFBO(view);
    ASSERT_NE(fbo, nullptr);

    test::StencilProbe probe;
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClearStencil(5);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    ASSERT_TRUE(probe.holdsEverywhere(gl(), 5)) << "the probe sees the stencil it was given";
    glClear(GL_STENCIL_BUFFER_BIT);

    // Another framebuffer is bound when the clear runs: it is bound again afterwards.
    GLuint other = 0;
    glGenFramebuffers(1, &other);
    glBindFramebuffer(GL_FRAMEBUFFER, other);
    // The clear runs while `other` is bound, to show that the previous binding comes back
    // afterwards.
    FrameBuffer::clearAllFBOs();
    EXPECT_EQ(boundFramebuffer(), GLint(other));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &other);

    // Pixel (10, 10) reads opaque black even though the GL clear colour was set to (0.2, 0.4,
    // 0.6). Together with the depth value of 1 and the stencil of 0, this matches the wrapper's
    // own clear values read earlier.
    EXPECT_EQ(gl().pixel(10, 10), (test::RGBA{0, 0, 0, 255}));
    GLfloat depthClear = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depthClear);
    EXPECT_EQ(depthClear, 1.0f);
    EXPECT_TRUE(probe.holdsEverywhere(gl(), 0));

    FrameBuffer::clearAllFBOs();
    // With the window framebuffer bound, it stays bound.
    EXPECT_EQ(boundFramebuffer(), 0);
}

TEST(Viewport, DefaultIsTheUnitRectangle) {
    const experimental::Viewport unit;
    EXPECT_EQ(unit.getLeft(), 0.0f);
    EXPECT_EQ(unit.getBottom(), 0.0f);
    EXPECT_EQ(unit.getWidth(), 1.0f);
    EXPECT_EQ(unit.getHeight(), 1.0f);
    const experimental::Viewport v(1, 2, 3, 4);
    // Each getter lands in its own decimal digit: 1 + 2×10 + 3×100 + 4×1000 = 4321, so any swap in
    // the argument order changes the sum.
    EXPECT_EQ(v.getLeft() + v.getBottom() * 10 + v.getWidth() * 100 + v.getHeight() * 1000, 4321.0f);
}

}  // namespace
}  // namespace dk
