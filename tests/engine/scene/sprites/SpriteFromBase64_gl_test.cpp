// Sprites from base64 image files: refusals leave nothing behind, a decoded picture draws with
// nearest filtering on a texture of its own, and the cached form decodes once per key.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFromBase64.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/RendererFixture.h"

namespace dk::test {
namespace {

// 4 x 2 RGBA: left half red, right half blue, top row first.
Bytes twoColourPng() {
    PngSpec spec;
    spec.width = 4;
    spec.height = 2;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool left = x < 2;
            spec.pixels.insert(spec.pixels.end(), {std::uint8_t(left ? 255 : 0), 0, std::uint8_t(left ? 0 : 255), 255});
        }
    }
    return makePng(spec);
}

class SpriteFromBase64Test : public RendererTest {
protected:
    TextureCache* cache() const { return _director->getTextureCache(); }
};

TEST_F(SpriteFromBase64Test, TextThatIsNoImageGivesNullAndLeavesNoTexture) {
    const std::string notAnImage = base64(Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    const Bytes png = twoColourPng();
    const std::string cutPng = base64(Bytes(png.begin(), png.begin() + 30));  // header, no pixels
    const char* cases[] = {"", "!!!! not base64 ####", notAnImage.c_str(), cutPng.c_str()};
    const std::string before = cache()->getCachedTextureInfo();
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(spriteFromBase64(text), nullptr);
        EXPECT_EQ(spriteFromBase64Cached(text, "junk-key"), nullptr);
        EXPECT_EQ(cache()->getTextureForKey("junk-key"), nullptr);
    }
    EXPECT_EQ(spriteFromBase64(nullptr), nullptr);
    EXPECT_EQ(spriteFromBase64Cached(nullptr, "junk-key"), nullptr);
    EXPECT_EQ(cache()->getCachedTextureInfo(), before);
}

TEST_F(SpriteFromBase64Test, PictureBecomesASpriteOfItsSizeOnItsOwnNearestFilteredTexture) {
    const std::string before = cache()->getCachedTextureInfo();
    Sprite* plain = spriteFromBase64(base64(twoColourPng()).c_str());
    Sprite* wrapped = spriteFromBase64(base64(gzipped(twoColourPng())).c_str());
    for (Sprite* sprite : {plain, wrapped}) {
        ASSERT_NE(sprite, nullptr);
        EXPECT_FLOAT_EQ(sprite->getContentSize().width, 4.0f);
        EXPECT_FLOAT_EQ(sprite->getContentSize().height, 2.0f);
        Texture2D* texture = sprite->getTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_FALSE(texture->isAntialiased());
        EXPECT_EQ(texture->getReferenceCount(), 1u);  // the sprite's alone
        EXPECT_EQ(cache()->getTextureFilePath(texture), "");
    }
    EXPECT_NE(plain->getTexture(), wrapped->getTexture());
    EXPECT_EQ(cache()->getCachedTextureInfo(), before);

    // Scaled up 50 times, nearest filtering keeps the colour edge sharp at x = 100 + 2 * 50.
    Scene* scene = Scene::create();
    plain->setAnchorPoint(Vec2(0, 0));
    plain->setPosition(100, 100);
    plain->setScale(50);
    scene->addChild(plain);
    _director->runWithScene(scene);
    _director->mainLoop();
    const Frame& frame = _view->lastFrame();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("sprite_from_base64.png"));
    const RGBA red{255, 0, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
    EXPECT_EQ(frame.at(110, 150), red);
    EXPECT_EQ(frame.at(198, 150), red);
    EXPECT_EQ(frame.at(202, 150), blue);
    EXPECT_EQ(frame.at(290, 150), blue);
    EXPECT_EQ(frame.at(310, 150), black);
    EXPECT_EQ(frame.at(150, 205), black);
}

TEST_F(SpriteFromBase64Test, CachedFormDecodesOncePerKey) {
    Sprite* first = spriteFromBase64Cached(base64(twoColourPng()).c_str(), "scrollbar");
    ASSERT_NE(first, nullptr);
    Texture2D* cached = cache()->getTextureForKey("scrollbar");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(first->getTexture(), cached);
    EXPECT_TRUE(cached->isAntialiased());  // the texture's default filtering
    EXPECT_FLOAT_EQ(first->getContentSize().width, 4.0f);

    // A known key never decodes the text: junk still gives a sprite of the cached texture.
    Sprite* again = spriteFromBase64Cached("!!!! not base64 ####", "scrollbar");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
    EXPECT_EQ(again->getTexture(), cached);

    // A texture entered under the key by anyone else is used the same way.
    PngSpec other;
    other.width = 8;
    other.height = 8;
    other.pixels.assign(8 * 8 * 4, 200);
    Sprite* seeded = spriteFromBase64Cached(base64(makePng(other)).c_str(), "indicator");
    ASSERT_NE(seeded, nullptr);
    Sprite* fromKey = spriteFromBase64Cached(base64(twoColourPng()).c_str(), "indicator");
    ASSERT_NE(fromKey, nullptr);
    EXPECT_EQ(fromKey->getTexture(), seeded->getTexture());
    EXPECT_FLOAT_EQ(fromKey->getContentSize().width, 8.0f);
}

}  // namespace
}  // namespace dk::test
