// Sprites on real textures: texture coordinates, the white default texture, colours and blending,
// the description, culling, nine-patch frames, and what a generated sheet looks like on screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/files/FileUtils.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/images/Image.h"
#include "engine/scene/Camera.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrame.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "tests/support/FixtureGLView.h"
#include "tests/support/GLFixture.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TestAppDelegate.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace dk::test {
namespace {

// An opaque colour: Canvas::fill always writes alpha 255, so only r, g and b are given.
struct Colour {
    std::uint8_t r, g, b;
};

// An RGBA picture in memory, rows top first as image files store them.
struct Canvas {
    int width, height;
    // width * height * 4 bytes, RGBA, row j starting at byte j * width * 4; zero-filled, so any
    // pixel not filled stays transparent black.
    std::vector<std::uint8_t> pixels;
    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h * 4), 0) {}
    // Paints columns x to x + w - 1 of rows y to y + h - 1, rows counted from the top; the index
    // is not range-checked, so the rectangle must lie inside the canvas. Example: on a 4-wide
    // canvas, pixel (3, 1) starts at byte (1 * 4 + 3) * 4 = 28.
    void fill(int x, int y, int w, int h, Colour c) {
        for (int j = y; j < y + h; ++j) {
            for (int i = x; i < x + w; ++i) {
                std::uint8_t* p = &pixels[static_cast<std::size_t>((j * width + i) * 4)];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = 255;
            }
        }
    }
};

// Gives each test a director drawing into a FixtureGLView on the test's GL context, with a clock
// the test advances itself.
class SpriteGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        // Frame time comes only from _now, so a frame sees time pass only when tick() adds its 16
        // ms.
        Director::setClockSource([this] { return _now; });
        _app = std::make_unique<TestAppDelegate>();
        _director = Director::getInstance();
        _view = dk::retained(FixtureGLView::create(gl()));
        _director->setGLView(_view);
        _director->setContentScaleFactor(1.0f);
        // A fresh context: nothing the state cache remembers holds; the scene draws over the whole window.
        GLStateCache::invalidate();
        Camera::setDefaultViewport(experimental::Viewport(0, 0, float(gl().width()), float(gl().height())));
    }
    // The steps run in reverse order of SetUp: the director and view go before the clock source,
    // and the GL context is torn down last.
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        if (_director) {
            // The extra mainLoop lets the director act on end() while the view and GL context
            // still exist.
            _director->end();
            _director->mainLoop();
            _director = nullptr;
        }
        _view = nullptr;
        // Releases everything the test autoreleased, including the textures from uploaded() and
        // the created sprites, before the GL context is torn down.
        AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        // The clock lambda captures this, so it is removed before the fixture object is destroyed.
        Director::setClockSource(nullptr);
        _app.reset();
        GLTest::TearDown();
    }

    // Runs exactly one frame, 16 ms after the previous one.
    void tick() {
        _now += std::chrono::milliseconds(16);
        _director->mainLoop();
    }
    TextureCache* textures() const { return _director->getTextureCache(); }

    // Puts the canvas through an Image into the texture cache under key; premultiplied says
    // whether the bytes already carry premultiplied alpha, and the texture reports it through
    // hasPremultipliedAlpha.
    Texture2D* textureFrom(const Canvas& canvas, const std::string& key, bool premultiplied = false) {
        // adopt takes over the new Image's first reference; setting image to nullptr drops it once
        // the cache has built the texture.
        auto image = dk::RefPtr<Image>::adopt(new Image());
        EXPECT_TRUE(image->initWithRawData(canvas.pixels.data(), static_cast<std::int64_t>(canvas.pixels.size()),
                                           canvas.width, canvas.height, 8, premultiplied));
        Texture2D* texture = textures()->addImage(image, key);
        image = nullptr;
        return texture;
    }

    // A texture made directly, outside the cache.
    static Texture2D* uploaded(const Canvas& canvas) {
        auto* texture = new Texture2D();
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
    dk::RefPtr<FixtureGLView> _view;
};

// Checks a vertex's texture coordinate (u, v), with v growing downward from the top of the
// texture.
void expectTex(const V3F_C4B_T2F& v, float u, float t) {
    EXPECT_NEAR(v.texCoord.u, u, 1e-6f);
    EXPECT_NEAR(v.texCoord.v, t, 1e-6f);
}

// Rect (10, 5, 20, 10) on a 100 x 50 texture: u runs 10/100 = 0.1 to 30/100 = 0.3, and v runs 5/50
// = 0.1 at the top to 15/50 = 0.3 at the bottom.
TEST_F(SpriteGLTest, TextureCoordinatesAreFractionsFromTheTopLeft) {
    Texture2D* texture = uploaded(Canvas(100, 50));
    ASSERT_NE(texture, nullptr);
    Sprite* sprite = Sprite::createWithTexture(texture, Rect(10, 5, 20, 10));
    ASSERT_NE(sprite, nullptr);
    const V3F_C4B_T2F_Quad& q = sprite->getQuad();
    expectTex(q.bottomLeft, 0.1f, 0.3f);
    expectTex(q.bottomRight, 0.3f, 0.3f);
    expectTex(q.topLeft, 0.1f, 0.1f);
    expectTex(q.topRight, 0.3f, 0.1f);
    // Flipping swaps the u of the left and right corners; v is unchanged.
    sprite->setFlippedX(true);
    expectTex(q.bottomLeft, 0.3f, 0.3f);
    expectTex(q.bottomRight, 0.1f, 0.3f);
    expectTex(q.topLeft, 0.3f, 0.1f);
    expectTex(q.topRight, 0.1f, 0.1f);

    // Rotated, the same rect lies a quarter turn round in the texture: its width of 20 spans v
    // from 0.1 to 25/50 = 0.5, and its height of 10 spans u from 0.1 to 20/100 = 0.2.
    Sprite* turned = Sprite::createWithTexture(texture, Rect(10, 5, 20, 10), true);
    const V3F_C4B_T2F_Quad& r = turned->getQuad();
    expectTex(r.bottomLeft, 0.1f, 0.1f);
    expectTex(r.bottomRight, 0.1f, 0.5f);
    expectTex(r.topLeft, 0.2f, 0.1f);
    expectTex(r.topRight, 0.2f, 0.5f);
    // On a rotated quad, flipping X exchanges the v ends, so bottomLeft takes the 0.5 its
    // bottomRight had.
    turned->setFlippedX(true);
    expectTex(r.bottomLeft, 0.1f, 0.5f);
    expectTex(r.topRight, 0.2f, 0.1f);
}

// Sprites without a texture share the cached 2 x 2 white image, have an empty texture rect, and
// blend with straight alpha.
TEST_F(SpriteGLTest, NoTextureMeansTheSharedWhiteOne) {
    Sprite* a = Sprite::create();
    Sprite* b = Sprite::create();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->getTexture(), nullptr);
    EXPECT_EQ(a->getTexture(), b->getTexture());
    EXPECT_EQ(a->getTexture(), textures()->getTextureForKey("/dk_2x2_white_image"));
    EXPECT_EQ(a->getTexture()->getPixelsWide(), 2);
    EXPECT_TRUE(a->getTextureRect().equals(Rect()));
    EXPECT_EQ(a->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

// Premultiplied: colour (200, 100, 50) at opacity 128 is scaled by 128/255, giving 200 → 100, 100
// → 50 and 50 → 25; straight alpha keeps the colour and puts 128 only in alpha.
TEST_F(SpriteGLTest, ColoursArePremultipliedForPremultipliedTextures) {
    Canvas canvas(4, 4);
    canvas.fill(0, 0, 4, 4, {255, 255, 255});
    struct Case {
        bool premultiplied;
        BlendFunc blend;
        Color4B colour;
    };
    const Case cases[] = {
        {true, BlendFunc::ALPHA_PREMULTIPLIED, Color4B(100, 50, 25, 128)},
        {false, BlendFunc::ALPHA_NON_PREMULTIPLIED, Color4B(200, 100, 50, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.premultiplied ? "premultiplied" : "straight alpha");
        // Separate keys, so the second case does not get the first case's cached texture.
        Texture2D* texture = textureFrom(canvas, c.premultiplied ? "pm" : "straight", c.premultiplied);
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(texture->hasPremultipliedAlpha(), c.premultiplied);
        Sprite* sprite = Sprite::createWithTexture(texture);
        EXPECT_EQ(sprite->getBlendFunc(), c.blend);
        sprite->setColor(Color3B(200, 100, 50));
        sprite->setOpacity(128);
        EXPECT_EQ(sprite->getQuad().bottomLeft.color, c.colour);
        EXPECT_EQ(sprite->getQuad().topRight.color, c.colour);
    }
}

TEST_F(SpriteGLTest, DescriptionNamesTagAndTexture) {
    Texture2D* third = nullptr;
    // Uploads up to 8 small textures until one gets GL name 3, so that the description can be
    // checked against a known id.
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

TEST_F(SpriteGLTest, ASpriteOutsideTheWindowIsNotDrawnUntilItMovesBack) {
    Scene* scene = Scene::create();
    _director->runWithScene(scene);
    tick();
    Renderer* renderer = _director->getRenderer();
    // The renderer counts the indices it draws: a quad is six.
    const std::int64_t emptyScene = renderer->getDrawnVertices();

    Sprite* sprite = Sprite::create();
    sprite->setTextureRect(Rect(0, 0, 50, 50));
    // The sprite is 50 wide and anchored at its centre, so at x = -500 it lies wholly left of the
    // window.
    sprite->setPosition(-500, 300);
    scene->addChild(sprite);
    // Twice: the second frame has no dirty transform and must keep the earlier verdict.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        tick();
        EXPECT_FALSE(sprite->isInsideBounds());
        EXPECT_EQ(renderer->getDrawnVertices(), emptyScene);
    }
    sprite->setPosition(300, 300);
    tick();
    EXPECT_TRUE(sprite->isInsideBounds());
    EXPECT_EQ(renderer->getDrawnVertices(), emptyScene + 6);
    // The white default texture fills the 50 x 50 rect centred on (300, 300).
    EXPECT_EQ(_view->lastFrame().at(300, 300), (RGBA{255, 255, 255, 255}));
    tick();  // still drawn once nothing moves
    EXPECT_EQ(renderer->getDrawnVertices(), emptyScene + 6);
}

// A sprite whose last visibility verdict a test can overwrite, to see whether the next frame tests
// it again.
class VerdictSprite : public Sprite {
public:
    static VerdictSprite* create() {
        auto* sprite = new VerdictSprite();
        if (!sprite->init()) {
            delete sprite;
            return nullptr;
        }
        sprite->autorelease();
        return sprite;
    }
    // Writes Sprite's stored inside-bounds result directly; if no new test is run, the next frame
    // draws according to this value.
    void forgetVerdict() { _insideBounds = false; }
};

TEST_F(SpriteGLTest, ASpriteIsTestedAgainOnlyWhenItOrItsCameraMoves) {
    Scene* scene = Scene::create();
    _director->runWithScene(scene);
    tick();
    Renderer* renderer = _director->getRenderer();
    const std::int64_t emptyScene = renderer->getDrawnVertices();
    Camera* camera = scene->getDefaultCamera();
    // Kept so the camera cases can move it away and back to exactly this position.
    const Vec3 cameraHome = camera->getPosition3D();

    VerdictSprite* sprite = VerdictSprite::create();
    sprite->setTextureRect(Rect(0, 0, 50, 50));
    sprite->setPosition(300, 300);
    scene->addChild(sprite);
    tick();
    ASSERT_TRUE(sprite->isInsideBounds());

    // Neither it nor the camera moved: the (overwritten) verdict stands and nothing is drawn.
    sprite->forgetVerdict();
    // Nothing moved, so the false verdict is used as it stands: isInsideBounds stays false and no
    // quad is drawn.
    tick();
    EXPECT_FALSE(sprite->isInsideBounds());
    EXPECT_EQ(renderer->getDrawnVertices(), emptyScene);

    const struct {
        const char* what;
        std::function<void()> change;
        bool inside;
        int x;  // a window column the sprite covers when drawn, -1 for none
    } cases[] = {
        {"the sprite moves within the window", [&] { sprite->setPosition(320, 300); }, true, 320},
        {"the sprite moves out of the window", [&] { sprite->setPosition(-500, 300); }, false, -1},
        {"the sprite moves back", [&] { sprite->setPosition(300, 300); }, true, 300},
        {"the camera moves the sprite out of view", [&] { camera->setPosition3D(cameraHome + Vec3(2000, 0, 0)); },
         false, -1},
        {"the camera moves back", [&] { camera->setPosition3D(cameraHome); }, true, 300},
        {"the camera moves a little", [&] { camera->setPosition3D(cameraHome + Vec3(-40, 0, 0)); }, true, 340},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A verdict the frame must overturn or confirm: the opposite of the right one.
        if (c.inside) sprite->forgetVerdict();
        // For the cases where the sprite should be outside, the verdict left over from the case
        // before is true, so the frame must overturn it to false.
        c.change();
        tick();
        EXPECT_EQ(sprite->isInsideBounds(), c.inside);
        EXPECT_EQ(renderer->getDrawnVertices(), emptyScene + (c.inside ? 6 : 0));
        if (c.x >= 0) {
            EXPECT_EQ(_view->lastFrame().at(c.x, 300), (RGBA{255, 255, 255, 255}));
        }
    }
    EXPECT_TRUE(_view->lastFrame().writePng("sprite_retested_after_camera_move.png"));

    // Once the camera has stopped, the verdict stands again.
    sprite->forgetVerdict();
    tick();
    EXPECT_FALSE(sprite->isInsideBounds());
}

// A colour texture with a separate alpha companion (its red channel is the alpha): the sprite draws
// with both, the colour where the companion is opaque, the background where it is clear and a mix in
// between.
TEST_F(SpriteGLTest, ASplitAlphaTextureDrawsWithItsCompanionsAlpha) {
    const int size = 64;
    Canvas colour(size, size);
    colour.fill(0, 0, size / 2, size, {255, 128, 0});  // orange left half
    colour.fill(size / 2, 0, size / 2, size, {255, 255, 255});  // white right half
    // A disc: opaque within 20 pixels of the centre, half transparent out to 28, clear beyond.
    Canvas alpha(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distance from the texture centre to the centre of pixel (x, y), hence the + 0.5.
            const float d = std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f);
            const std::uint8_t a = d < 20.0f ? 255 : d < 28.0f ? 128 : 0;
            alpha.fill(x, y, 1, 1, {a, a, a});
        }
    }
    Texture2D* texture = uploaded(colour);
    Texture2D* companion = uploaded(alpha);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(companion, nullptr);
    // Nearest filtering on both textures, so at scale 4 the probes see the texel values unmixed
    // and the ring's 128 exactly.
    texture->setAliasTexParameters();
    companion->setAliasTexParameters();
    // The colour texture draws with the companion's red channel as its alpha.
    texture->setAlphaTexture(companion);

    Scene* scene = Scene::create();
    // An opaque blue background, so clear parts show blue and half-clear parts show a mix with
    // blue.
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
    Sprite* sprite = Sprite::createWithTexture(texture);
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(200, 200);
    sprite->setScale(4);  // 256 x 256 on screen
    scene->addChild(sprite);
    _director->runWithScene(scene);
    tick();
    const Frame& frame = _view->lastFrame();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("sprite_split_alpha.png"));

    struct Probe {
        const char* what;
        int x, y;
        RGBA expected;
    };
    // Texture pixel (tx, ty) from the top left lands at (200 + 4 tx, 455 - 4 ty).
    const Probe probes[] = {
        {"centre, left half", 300, 328, {255, 128, 0, 255}},
        {"centre, right half", 356, 328, {255, 255, 255, 255}},
        {"half-clear ring, left", 300, 421, {128, 64, 128, 255}},
        {"half-clear ring, right", 356, 421, {128, 128, 255, 255}},
        {"clear corner", 204, 451, {0, 0, 255, 255}},
        {"outside the sprite", 150, 150, {0, 0, 255, 255}},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        // A tolerance of 3 allows for rounding in the blend.
        EXPECT_TRUE(near(frame.at(p.x, p.y), p.expected, 3)) << frame.at(p.x, p.y);
    }
}

// A sheet texture on disk with its property list: the frames the pixel test draws.
class SheetTest : public SpriteGLTest {
protected:
    void SetUp() override {
        SpriteGLTest::SetUp();
        if (HasFatalFailure()) return;
        // The temporary directory is named after the running test.
        dir = makeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        Canvas sheet(64, 64);
        sheet.fill(0, 0, 16, 16, {255, 0, 0});  // plain.png: red
        sheet.fill(16, 0, 8, 8, {0, 0, 255});  // turned.png stored a quarter turn: upright bottom blue,
        sheet.fill(24, 0, 8, 8, {0, 255, 0});  // upright top green
        sheet.fill(32, 0, 8, 8, {255, 255, 0});  // trimmed.png: yellow, 8x8 of 16x16
        sheet.fill(0, 16, 8, 8, {255, 0, 255});  // halves.png: left magenta,
        sheet.fill(8, 16, 8, 8, {0, 255, 255});  // right cyan
        sheet.fill(32, 16, 12, 12, {255, 128, 0});  // nine.png: orange border,
        sheet.fill(36, 20, 4, 4, {128, 0, 255});  // purple centre
        PngSpec png;
        png.width = sheet.width;
        png.height = sheet.height;
        png.pixels = sheet.pixels;
        const Bytes bytes = makePng(png);
        writeFile(dir + "/sheet.png", std::string(bytes.begin(), bytes.end()));

        ValueMap frames;
        // Adds one frame entry; the strings are "{{x,y},{w,h}}" rects and "{x,y}" points or sizes.
        auto frame = [&](const char* name, const char* rect, bool rotated, const char* offset, const char* source) {
            ValueMap f;
            f["frame"] = Value(rect);
            f["rotated"] = Value(rotated);
            f["offset"] = Value(offset);
            f["sourceSize"] = Value(source);
            frames[name] = Value(f);
        };
        frame("plain.png", "{{0,0},{16,16}}", false, "{0,0}", "{16,16}");
        // The frame's size is its upright 8 x 16, while its pixels fill a 16 x 8 area of the sheet
        // from (16, 0): blue in the left half, green in the right.
        frame("turned.png", "{{16,0},{8,16}}", true, "{0,0}", "{8,16}");
        // An 8 x 8 picture in a 16 x 16 box, moved (4, 4) from the centre, which puts it in the
        // box's top-right quarter.
        frame("trimmed.png", "{{32,0},{8,8}}", false, "{4,4}", "{16,16}");
        frame("halves.png", "{{0,16},{16,8}}", false, "{0,0}", "{16,8}");
        frame("nine.png", "{{32,16},{12,12}}", false, "{0,0}", "{12,12}");
        ValueMap metadata;
        metadata["format"] = Value(2);
        ValueMap dict;
        dict["frames"] = Value(frames);
        dict["metadata"] = Value(metadata);
        ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(dict, dir + "/sheet.plist"));
        // Loaded from disk through the cache, so the frames are registered against the same
        // texture object the sprites will draw with.
        texture = textures()->addImage(dir + "/sheet.png");
        ASSERT_NE(texture, nullptr);
        // Nearest filtering, so scaled sprites show flat colours up to their edges.
        texture->setAliasTexParameters();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir + "/sheet.plist", texture);
    }

    std::string dir;
    Texture2D* texture = nullptr;
};

TEST_F(SheetTest, SpritesFromASheetShowTheirPictures) {
    Scene* scene = Scene::create();
    _director->runWithScene(scene);
    // On an unknown frame name the failure is recorded and nullptr is returned, which is why the
    // callers check the result before using it.
    auto place = [&](const char* name, float x, float y, float scale) {
        Sprite* s = Sprite::createWithSpriteFrameName(name);
        EXPECT_NE(s, nullptr) << name;
        if (!s) return s;
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(x, y);
        s->setScale(scale);
        scene->addChild(s);
        return s;
    };
    place("plain.png", 100, 100, 4);  // 64 x 64 at (100, 100)
    place("turned.png", 300, 100, 4);  // 32 x 64
    place("trimmed.png", 500, 100, 4);  // box 64 x 64, picture in its top-right quarter
    Sprite* flipped = place("halves.png", 700, 100, 4);  // 64 x 32
    if (flipped) flipped->setFlippedX(true);
    // Scale 1: the 4-pixel borders of the 12 x 12 frame stay 4 pixels wide on screen while the
    // centre stretches.
    Sprite* nine = place("nine.png", 900, 100, 1);
    if (nine) {
        // The purple centre starts 4 pixels into the frame and is 4 pixels square.
        nine->setCenterRect(Rect(4, 4, 4, 4));
        // 120 x 60 box: left border at x 900–904, right border at 1016–1020, bottom border at y
        // 100–104, and the centre stretches over the rest.
        nine->setContentSize(Size(120, 60));
    }
    tick();
    const Frame& frame = _view->lastFrame();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("sprites.png"));

    const RGBA black{0, 0, 0, 255};
    struct Probe {
        const char* what;
        int x, y;
        RGBA expected;
    };
    const Probe probes[] = {
        {"plain", 132, 132, {255, 0, 0, 255}},
        {"left of plain", 95, 132, black},
        {"above plain", 132, 170, black},
        {"turned, upright bottom", 316, 116, {0, 0, 255, 255}},
        {"turned, upright top", 316, 148, {0, 255, 0, 255}},
        {"right of turned", 336, 132, black},
        {"trimmed picture", 548, 148, {255, 255, 0, 255}},
        {"trimmed margin", 516, 116, black},
        {"flipped, left", 716, 116, {0, 255, 255, 255}},
        {"flipped, right", 748, 116, {255, 0, 255, 255}},
        {"nine, left border", 902, 130, {255, 128, 0, 255}},
        {"nine, stretched centre", 912, 130, {128, 0, 255, 255}},
        {"nine, centre middle", 960, 130, {128, 0, 255, 255}},
        {"nine, right border", 1018, 130, {255, 128, 0, 255}},
        {"nine, bottom border", 960, 102, {255, 128, 0, 255}},
        {"right of nine", 1024, 130, black},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        // A tolerance of 2 allows for rounding of the colour values.
        EXPECT_TRUE(near(frame.at(p.x, p.y), p.expected, 2)) << frame.at(p.x, p.y);
    }
}

TEST_F(SheetTest, NinePatchFramesAreTheOnesNamedSo) {
    ValueMap frames;
    ValueMap f;
    f["frame"] = Value("{{0,0},{16,16}}");
    f["sourceSize"] = Value("{16,16}");
    // A name that is only the suffix, with nothing before it.
    frames[".9.png"] = Value(f);
    ValueMap dict;
    dict["frames"] = Value(frames);
    SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(dict, texture);
    EXPECT_FALSE(texture->hasNinePatchInfo()) << "\".9.png\" alone is no nine-patch name";

    frames.clear();
    // The same frame data, now under a name with a stem before ".9.png".
    frames["a.9.png"] = Value(f);
    dict["frames"] = Value(frames);
    SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(dict, texture);
    EXPECT_TRUE(texture->hasNinePatchInfo());
}

}  // namespace
}  // namespace dk::test
