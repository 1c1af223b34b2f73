// Sprites on real textures: texture coordinates (plain, turned, flipped) and the description.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AutoreleasePoolManager.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Image.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/support/FixtureGLView.h"
#include "tests/support/GLFixture.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TestAppDelegate.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace dk::test {
namespace {

// Only RGB is given; fill always writes alpha 255.
struct Colour {
    std::uint8_t r, g, b;
};

// An RGBA picture in memory, rows top first as image files store them.
struct Canvas {
    int width, height;
    std::vector<std::uint8_t> pixels;
    // All w*h*4 bytes start at zero, so untouched pixels are transparent black.
    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h * 4), 0) {}
    void fill(int x, int y, int w, int h, Colour c) {
        for (int j = y; j < y + h; ++j) {
            for (int i = x; i < x + w; ++i) {
                // Pixels are 4 bytes each, row by row; for example pixel (2,1) in a 4-wide canvas
                // starts at byte (1*4+2)*4 = 24.
                std::uint8_t* p = &pixels[static_cast<std::size_t>((j * width + i) * 4)];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = 255;
            }
        }
    }
};

class SpriteGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Without the GL fixture there is nothing to build on, so setup stops at a fatal failure.
        if (HasFatalFailure()) return;
        // The director reads time from _now, so each frame's dt is exactly what tick() adds.
        Director::setClockSource([this] { return _now; });
        _app = std::make_unique<TestAppDelegate>();
        _director = Director::getInstance();
        _view = FixtureGLView::create(gl());
        // Retained here and released in TearDown, so the view outlives the director's use of it.
        _view->retain();
        _director->setGLView(_view);
        _director->setContentScaleFactor(1.0f);
    }
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        if (_director) {
            // One more mainLoop pass runs after end() before the director pointer is dropped.
            _director->end();
            _director->mainLoop();
            _director = nullptr;
        }
        if (_view) _view->release();
        AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        // Passing nullptr hands the clock back to the default, since the lambda captures this
        // fixture.
        Director::setClockSource(nullptr);
        _app.reset();
        GLTest::TearDown();
    }

    void tick() {
        // Each tick advances the fake clock by 16 ms before running one main-loop pass.
        _now += std::chrono::milliseconds(16);
        _director->mainLoop();
    }
    TextureCache* textures() const { return _director->getTextureCache(); }

    Texture2D* textureFrom(const Canvas& canvas, const std::string& key, bool premultiplied = false) {
        auto* image = new Image();
        EXPECT_TRUE(image->initWithRawData(canvas.pixels.data(), static_cast<std::int64_t>(canvas.pixels.size()),
                                           canvas.width, canvas.height, 8, premultiplied));
        // The image starts with one reference from new; after the cache has it under key, that
        // reference is released.
        Texture2D* texture = textures()->addImage(image, key);
        image->release();
        return texture;
    }

    // A texture made directly, outside the cache.
    static Texture2D* uploaded(const Canvas& canvas) {
        auto* texture = new Texture2D();
        // Autoreleased, so the texture lives until the pool is drained; on a failed upload nullptr
        // is returned instead.
        texture->autorelease();
        if (!texture->initWithData(canvas.pixels.data(), static_cast<std::int64_t>(canvas.pixels.size()),
                                   PixelFormat::RGBA8888, canvas.width, canvas.height,
                                   Size(float(canvas.width), float(canvas.height))))
            return nullptr;
        return texture;
    }

    Director::Clock::time_point _now{};
    std::unique_ptr<TestAppDelegate> _app;
    Director* _director = nullptr;
    FixtureGLView* _view = nullptr;
};

void expectTex(const V3F_C4B_T2F& v, float u, float t) {
    // Texture coordinates are compared within 1e-6.
    EXPECT_NEAR(v.texCoord.u, u, 1e-6f);
    EXPECT_NEAR(v.texCoord.v, t, 1e-6f);
}

TEST_F(SpriteGLTest, TextureCoordinatesAreFractionsFromTheTopLeft) {
    Texture2D* texture = uploaded(Canvas(100, 50));
    ASSERT_NE(texture, nullptr);
    // For rect (10,5,20,10) on 100x50: u runs 10/100 = 0.1 to 30/100 = 0.3 and v runs 5/50 = 0.1
    // to 15/50 = 0.3, with v measured from the top.
    Sprite* sprite = Sprite::createWithTexture(texture, Rect(10, 5, 20, 10));
    ASSERT_NE(sprite, nullptr);
    const V3F_C4B_T2F_Quad& q = sprite->getQuad();
    expectTex(q.bottomLeft, 0.1f, 0.3f);
    expectTex(q.bottomRight, 0.3f, 0.3f);
    expectTex(q.topLeft, 0.1f, 0.1f);
    expectTex(q.topRight, 0.3f, 0.1f);
    sprite->setFlippedX(true);
    // Flipping in X swaps the u values of left and right corners; v is unchanged.
    expectTex(q.bottomLeft, 0.3f, 0.3f);
    expectTex(q.bottomRight, 0.1f, 0.3f);
    expectTex(q.topLeft, 0.3f, 0.1f);
    expectTex(q.topRight, 0.1f, 0.1f);

    // Turned, the rect covers 10 px across and 20 px down in the texture: u 10/100 = 0.1 to 20/100
    // = 0.2, and v 5/50 = 0.1 to 25/50 = 0.5.
    Sprite* turned = Sprite::createWithTexture(texture, Rect(10, 5, 20, 10), true);
    const V3F_C4B_T2F_Quad& r = turned->getQuad();
    expectTex(r.bottomLeft, 0.1f, 0.1f);
    expectTex(r.bottomRight, 0.1f, 0.5f);
    expectTex(r.topLeft, 0.2f, 0.1f);
    expectTex(r.topRight, 0.2f, 0.5f);
    turned->setFlippedX(true);
    expectTex(r.bottomLeft, 0.1f, 0.5f);
    expectTex(r.topRight, 0.2f, 0.1f);
}

TEST_F(SpriteGLTest, DescriptionNamesTagAndTexture) {
    Texture2D* third = nullptr;
    // Creates up to 8 small textures until one has GL name 3, because the expected description
    // names that id.
    for (int i = 0; i < 8 && !third; ++i) {
        Texture2D* t = uploaded(Canvas(2, 2));
        ASSERT_NE(t, nullptr);
        if (t->getGLName() == 3) third = t;
    }
    ASSERT_NE(third, nullptr);
    Sprite* sprite = Sprite::createWithTexture(third);
    sprite->setTag(7);
    EXPECT_EQ(sprite->getDescription(), "<Sprite | Tag = 7, TextureID = 3>");
}

}  // namespace
}  // namespace dk::test
