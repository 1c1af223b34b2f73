// The utilities that reach into the scene graph and the engine's caches: programs given to every
// sprite of a subtree, and numbered frames taken from the sprite-frame cache.
#include "game/match/support/XJUtilities.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrame.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "tests/support/RendererFixture.h"

namespace dk {
namespace {

// A director on the offscreen context; the frame cache is emptied before the director ends.
class XJUtilitiesSceneTest : public test::RendererTest {
protected:
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        RendererTest::TearDown();
    }
};

TEST_F(XJUtilitiesSceneTest, EverySpriteOfTheSubtreeTakesTheNamedProgram) {
    auto* cache = GLProgramCache::getInstance();
    GLProgram* grey = cache->getGLProgram(GLProgram::SHADER_UI_GRAY_SCALE);
    ASSERT_NE(grey, nullptr);
    cache->addGLProgram(grey, "greyScale");

    Sprite* root = Sprite::create();
    Node* plain = Node::create();
    Sprite* deep = Sprite::create();
    Sprite* outside = Sprite::create();
    root->addChild(plain);
    plain->addChild(deep);
    const GLProgram* before = outside->getGLProgram();
    ASSERT_NE(before, grey);

    XJUtilities::setGLProgramRecursive(root, "greyScale");
    EXPECT_EQ(root->getGLProgram(), grey);
    EXPECT_EQ(deep->getGLProgram(), grey) << "a plain node passes the program on to its children";
    EXPECT_EQ(plain->getGLProgram(), nullptr) << "only sprites take it";
    EXPECT_EQ(outside->getGLProgram(), before);

    // An unknown program changes nothing.
    Sprite* other = Sprite::create();
    const GLProgram* own = other->getGLProgram();
    XJUtilities::setGLProgramRecursive(other, "noSuchProgram");
    EXPECT_EQ(other->getGLProgram(), own);
    XJUtilities::setGLProgramRecursive(nullptr, "greyScale");
}

TEST_F(XJUtilitiesSceneTest, NumberedFramesComeInIndexOrderAndMissingOnesAreSkipped) {
    // A format-0 sheet of frames "anim_0.png", "anim_1.png" and "anim_3.png" on no texture.
    ValueMap frames;
    for (int i : {0, 1, 3}) {
        ValueMap f;
        f["x"] = Value(float(i * 10));
        f["y"] = Value(0.0f);
        f["width"] = Value(10.0f);
        f["height"] = Value(10.0f);
        f["offsetX"] = Value(0.0f);
        f["offsetY"] = Value(0.0f);
        f["originalWidth"] = Value(10);
        f["originalHeight"] = Value(10);
        frames["anim_" + std::to_string(i) + ".png"] = Value(f);
    }
    ValueMap sheet;
    sheet["frames"] = Value(frames);
    auto* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithDictionary(sheet, nullptr);
    SpriteFrame* first = cache->getSpriteFrameByName("anim_0.png");
    ASSERT_NE(first, nullptr);

    const auto list = XJUtilities::framesWithFormat("anim_%d.png", 4);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.at(0), first);
    EXPECT_EQ(list.at(1), cache->getSpriteFrameByName("anim_1.png"));
    EXPECT_EQ(list.at(2), cache->getSpriteFrameByName("anim_3.png"));
    EXPECT_GE(first->getReferenceCount(), 2u) << "the vector retains its frames";

    EXPECT_TRUE(XJUtilities::framesWithFormat("anim_%d.png", 0).empty());
    EXPECT_TRUE(XJUtilities::framesWithFormat("anim_%d.png", -3).empty());
    // A name longer than 99 characters is cut there, so it names no frame.
    EXPECT_TRUE(XJUtilities::framesWithFormat((std::string(120, 'a') + "%d").c_str(), 2).empty());
}

}  // namespace
}  // namespace dk
