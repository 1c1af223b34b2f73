// State blocks against the recorder of the GL calls they make.
#include "engine/renderer/RenderState.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "engine/core/base/RefPtr.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "tests/support/glcalls/GLCallRecorder.h"

#include <string>
#include <vector>

namespace {
// The value is printed as 0x followed by at least four uppercase hex digits, padded with zeros.
std::string hex(GLenum v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", v);
    return buf;
}

// The recorded calls in a short form: "enable 0x0B44", "depthMask false", ...
std::vector<std::string> recorded() {
    // Unlike a take, this reads without clearing, so tests call GLCallRecorder::reset before each
    // check. Calls outside the listed set keep only their GL name, and glDepthMask shows as true
    // or false.
    std::vector<std::string> out;
    for (const auto& c : dk::test::GLCallRecorder::calls()) {
        const auto arg = [&](std::size_t i) { return hex(static_cast<GLenum>(c.args.at(i))); };
        if (c.name == "glEnable")
            out.push_back("enable " + arg(0));
        else if (c.name == "glDisable")
            out.push_back("disable " + arg(0));
        else if (c.name == "glDepthMask")
            out.push_back(c.args.at(0) != 0 ? "depthMask true" : "depthMask false");
        else if (c.name == "glDepthFunc")
            out.push_back("depthFunc " + arg(0));
        else if (c.name == "glCullFace")
            out.push_back("cullFace " + arg(0));
        else if (c.name == "glFrontFace")
            out.push_back("frontFace " + arg(0));
        else if (c.name == "glBlendFunc")
            out.push_back("blendFunc " + arg(0) + " " + arg(1));
        else
            out.push_back(c.name);
    }
    return out;
}
}  // namespace

namespace dk {
namespace {

using Block = RenderState::StateBlock;
using Calls = std::vector<std::string>;

// These are the expected strings for toggling face culling, shared by several tests.
const std::string kEnableCull = "enable " + hex(GL_CULL_FACE);
const std::string kDisableCull = "disable " + hex(GL_CULL_FACE);

class StateBlockTest : public ::testing::Test {
protected:
    // Releasing first means each test gets a newly made default block. The recorder is reset after
    // initialize so that whatever initialize recorded is not counted.
    void SetUp() override {
        Block::releaseDefault();  // a fresh default, whoever made the last one
        Block::initialize();
        ASSERT_NE(Block::defaultState, nullptr);
        dk::test::GLCallRecorder::reset();
    }
    // The default is released before the fixture's own blocks are dropped.
    void TearDown() override {
        Block::releaseDefault();
        _owned.clear();
    }
    // Blocks are kept alive by the fixture's adopted RefPtrs. The raw pointer returned stays valid
    // until TearDown.
    Block* make() {
        _owned.push_back(dk::RefPtr<Block>::adopt(new Block()));
        return _owned.back();
    }
    Block& def() { return *Block::defaultState; }
    std::vector<dk::RefPtr<Block>> _owned;
};

TEST_F(StateBlockTest, DefaultsAndInitializeKeepsTheExistingBlock) {
    Block* d = Block::defaultState;
    // A second initialize keeps the existing default instead of replacing it.
    Block::initialize();
    EXPECT_EQ(Block::defaultState, d);
    // Bits 0 means no state differs from the defaults checked below.
    EXPECT_EQ(d->getBits(), 0);
    EXPECT_TRUE(d->isBlend());
    EXPECT_TRUE(d->isDepthTest());
    EXPECT_FALSE(d->isDepthWrite());
    EXPECT_FALSE(d->isCullFace());
    EXPECT_EQ(d->getDepthFunction(), GLenum(GL_LESS));
    EXPECT_EQ(d->getBlendSrc(), GLenum(GL_ONE));
    EXPECT_EQ(d->getBlendDst(), GLenum(GL_ZERO));
    EXPECT_EQ(d->getCullFaceSide(), GLenum(GL_BACK));
    EXPECT_EQ(d->getFrontFace(), GLenum(GL_CCW));
}

TEST_F(StateBlockTest, NewBlockBoundOverCleanDefaultMakesNoGLCall) {
    make()->bind();
    EXPECT_TRUE(recorded().empty());
    EXPECT_EQ(def().getBits(), 0);
}

// Each setter sets its bit while the value differs from the default, clears it when it is back.
TEST_F(StateBlockTest, SettersTrackTheirBit) {
    // Each case changes one state away from its default and then sets it back, naming the one bit
    // the change must set.
    struct Case {
        const char* name;
        void (*change)(Block&);
        void (*back)(Block&);
        std::int64_t bit;
    };
    const Case cases[] = {
        {"blend off", [](Block& b) { b.setBlend(false); }, [](Block& b) { b.setBlend(true); }, Block::STATE_BLEND},
        {"cull on", [](Block& b) { b.setCullFace(true); }, [](Block& b) { b.setCullFace(false); },
         Block::STATE_CULL_FACE},
        {"depth test off", [](Block& b) { b.setDepthTest(false); }, [](Block& b) { b.setDepthTest(true); },
         Block::STATE_DEPTH_TEST},
        {"depth write on", [](Block& b) { b.setDepthWrite(true); }, [](Block& b) { b.setDepthWrite(false); },
         Block::STATE_DEPTH_WRITE},
        {"depth func", [](Block& b) { b.setDepthFunction(GL_LEQUAL); }, [](Block& b) { b.setDepthFunction(GL_LESS); },
         Block::STATE_DEPTH_FUNC},
        {"blend src", [](Block& b) { b.setBlendSrc(GL_SRC_ALPHA); }, [](Block& b) { b.setBlendSrc(GL_ONE); },
         Block::STATE_BLEND_FUNC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh block for each case keeps bits from one case out of the next.
        Block* b = make();
        c.change(*b);
        EXPECT_EQ(b->getBits(), c.bit);
        c.back(*b);
        EXPECT_EQ(b->getBits(), 0);
    }
}

// Source and destination share one bit, which clears only when the pair is back to GL_ONE,
// GL_ZERO.
TEST_F(StateBlockTest, BlendFunctionBitClearsOnlyForOneZero) {
    Block* b = make();
    b->setBlendSrc(GL_SRC_ALPHA);
    b->setBlendDst(GL_ONE_MINUS_SRC_ALPHA);
    b->setBlendSrc(GL_ONE);
    EXPECT_EQ(b->getBits(), Block::STATE_BLEND_FUNC) << "destination still not GL_ZERO";
    b->setBlendDst(GL_ZERO);
    EXPECT_EQ(b->getBits(), 0);
}

TEST_F(StateBlockTest, RestoreSkipsOverriddenStates) {
    def().setCullFace(true);
    def().setDepthWrite(true);
    // Setting cull and depth write together gives bits 0x14, the value this assertion pins.
    ASSERT_EQ(def().getBits(), 0x14);
    // With cull in the mask only depth write is put back. Cull keeps both its bit and its enabled
    // state.
    Block::restore(Block::STATE_CULL_FACE);
    EXPECT_EQ(recorded(), Calls{"depthMask false"});
    EXPECT_EQ(def().getBits(), Block::STATE_CULL_FACE);
    EXPECT_TRUE(def().isCullFace());
    EXPECT_FALSE(def().isDepthWrite());
}

TEST_F(StateBlockTest, RestoreNothingWhenAllBitsOverridden) {
    def().setCullFace(true);
    // Every changed state is in the mask, so nothing is restored. The depth-func bit in the mask
    // was never set.
    Block::restore(Block::STATE_CULL_FACE | Block::STATE_DEPTH_FUNC);
    EXPECT_TRUE(recorded().empty());
}

TEST_F(StateBlockTest, RestoreZeroPutsBackEveryStateInOrder) {
    def().setCullFace(true);
    def().setDepthWrite(true);
    def().setBlend(false);
    def().setDepthTest(false);
    def().setDepthFunction(GL_LEQUAL);
    // A zero mask restores every changed state, in the fixed order blend, cull, depth test, depth
    // mask, depth func, and leaves the bits at 0.
    Block::restore(0);
    const Calls expected = {"enable " + hex(GL_BLEND), kDisableCull, "enable " + hex(GL_DEPTH_TEST), "depthMask false",
                            "depthFunc " + hex(GL_LESS)};
    EXPECT_EQ(recorded(), expected);
    EXPECT_EQ(def().getBits(), 0);
    EXPECT_TRUE(def().isBlend());
    EXPECT_TRUE(def().isDepthTest());
    EXPECT_EQ(def().getDepthFunction(), GLenum(GL_LESS));
}

TEST_F(StateBlockTest, BindIssuesOnlyChangesAndRecordsThem) {
    Block* b = make();
    b->setCullFace(true);
    b->setDepthFunction(GL_LEQUAL);
    // Only states that differ from the default block are issued. The default then takes the
    // block's values and bits.
    b->bind();
    EXPECT_EQ(recorded(), (Calls{kEnableCull, "depthFunc " + hex(GL_LEQUAL)}));
    EXPECT_EQ(def().getBits(), b->getBits());
    EXPECT_TRUE(def().isCullFace());

    // Bound again: everything already matches, no call; its bits are kept by restore.
    dk::test::GLCallRecorder::reset();
    b->bind();
    EXPECT_TRUE(recorded().empty());

    // A clean block afterwards restores what the first changed.
    make()->bind();
    // Cull is disabled and the depth function goes back to GL_LESS, in that order, leaving the
    // default clean.
    EXPECT_EQ(recorded(), (Calls{kDisableCull, "depthFunc " + hex(GL_LESS)}));
    EXPECT_EQ(def().getBits(), 0);
}

TEST_F(StateBlockTest, PassSettingDefaultDoesNotUndoMaterial) {
    auto material = dk::RefPtr<RenderState>::adopt(new RenderState());
    auto pass = dk::RefPtr<RenderState>::adopt(new RenderState());
    pass->setParent(material);
    Block* mb = make();
    mb->setCullFace(true);
    material->setStateBlock(mb);
    Block* pb = make();
    // Setting cull to false, its default value, leaves the pass's bit clear, so it does not
    // override the material's cull.
    pb->setCullFace(false);
    pass->setStateBlock(pb);

    // Depth write changed on the default outside any block is restored first, and then the
    // material's cull is enabled.
    def().setDepthWrite(true);  // changed by someone else: restored
    RenderState::bind(pass);
    EXPECT_EQ(recorded(), (Calls{"depthMask false", kEnableCull}));
    EXPECT_TRUE(def().isCullFace());
    EXPECT_EQ(def().getBits(), Block::STATE_CULL_FACE);
}

// The render state's texture is bound on unit 0 before any state changes.
TEST_F(StateBlockTest, BindingARenderStateWithATextureBindsItFirst) {
    auto texture = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    const GLubyte pixel[4] = {1, 2, 3, 4};
    ASSERT_TRUE(texture->initWithData(pixel, 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    ASSERT_NE(texture->getGLName(), 0u);
    // Invalidating and resetting here keeps any bind done while creating the texture from hiding
    // the bind under test.
    GLStateCache::invalidate();
    dk::test::GLCallRecorder::reset();
    auto material = dk::RefPtr<RenderState>::adopt(new RenderState());
    auto pass = dk::RefPtr<RenderState>::adopt(new RenderState());
    pass->setParent(material);
    pass->setTexture(texture);
    // The pass holds a second reference next to the test's RefPtr.
    EXPECT_EQ(texture->getReferenceCount(), 2u);
    Block* pb = make();
    pb->setCullFace(true);
    pass->setStateBlock(pb);

    RenderState::bind(pass);
    const auto calls = dk::test::GLCallRecorder::calls();
    ASSERT_GE(calls.size(), 2u);
    // The texture bind is second to last, and the block's cull enable comes last.
    EXPECT_EQ(calls[calls.size() - 2].name, "glBindTexture");
    EXPECT_EQ(calls[calls.size() - 2].args.at(1), texture->getGLName());
    EXPECT_EQ(recorded().back(), kEnableCull);

    // Without a texture nothing is bound.
    dk::test::GLCallRecorder::reset();
    // The material has no texture, so binding it alone binds none.
    RenderState::bind(material);
    EXPECT_EQ(dk::test::GLCallRecorder::count("glBindTexture"), 0u);

    pass = nullptr;
    material = nullptr;
    // Dropping the pass and the material gives back the pass's reference.
    EXPECT_EQ(texture->getReferenceCount(), 1u);
}

}  // namespace
}  // namespace dk
