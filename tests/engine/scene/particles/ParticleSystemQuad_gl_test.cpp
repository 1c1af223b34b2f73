// Particle systems on a real GL context: texture coordinates from real textures, texture files
// found beside the list, embedded textures, and a fire-like emitter drawn for 60 frames.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/base/Value.h"
#include "engine/core/files/FileUtils.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "tests/support/FixtureGLView.h"
#include "tests/support/GLFixture.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TestAppDelegate.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace dk::test {
namespace {

// A soft white dot, opaque in the middle: RGBA rows for a PNG of size x size.
Bytes dotPng(int size) {
    // Each pixel centre is mapped into -1..1 on both axes. Alpha is 1 minus the distance from the
    // middle, clamped at 0, so corners are fully clear. For size 16, x = 7 gives dx = 7.5 / 16 * 2
    // - 1 = -0.0625.
    PngSpec spec;
    spec.width = size;
    spec.height = size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f) / size * 2.0f - 1.0f;
            const float dy = (y + 0.5f) / size * 2.0f - 1.0f;
            const float a = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            spec.pixels.insert(spec.pixels.end(), {255, 255, 255, static_cast<std::uint8_t>(a * 255.0f)});
        }
    return makePng(spec);
}

// Copies the bytes into a string, the form writeFile takes here.
std::string asText(const Bytes& b) { return std::string(b.begin(), b.end()); }

class QuadSystem : public ParticleSystemQuad {
public:
    QuadSystem() = default;
};

class ParticleGLTest : public GLTest {
protected:
    // Time comes from _now through the installed clock, so frames advance only when tick moves it.
    // Each test gets a fresh temporary folder as its only search path.
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        Director::setClockSource([this] { return _now; });
        _app = std::make_unique<TestAppDelegate>();
        _director = Director::getInstance();
        ASSERT_NE(_director, nullptr);
        _view = dk::retained(FixtureGLView::create(gl()));
        _director->setGLView(_view);
        _root = makeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        FileUtils::getInstance()->setSearchPaths({_root});
    }

    // Content scale is reset first because some tests change it. end() followed by one mainLoop
    // lets the director finish. The pool is cleared again once the director and view are dropped,
    // and the clock source is removed before the app delegate goes.
    void TearDown() override {
        AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        if (_director) {
            _director->setContentScaleFactor(1.0f);
            _director->end();
            _director->mainLoop();
            _director = nullptr;
        }
        _view = nullptr;
        AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        FileUtils::getInstance()->setSearchPaths({});
        Director::setClockSource(nullptr);
        _app.reset();
        GLTest::TearDown();
    }

    // The step is rounded to whole microseconds, so 1/60 s advances 16667 µs before one main loop
    // runs.
    void tick(double seconds) {
        _now += std::chrono::microseconds(std::llround(seconds * 1e6));
        _director->mainLoop();
    }

    std::string at(const std::string& relative) const { return _root + "/" + relative; }

    // A gravity list of the given capacity that emits from the node's origin, as a plist file.
    static ValueMap list(int capacity) {
        ValueMap d;
        d["maxParticles"] = Value(capacity);
        d["emitterType"] = Value(0);
        d["particleLifespan"] = Value(1.0f);
        d["duration"] = Value(-1.0f);
        d["blendFuncSource"] = Value(1);
        d["blendFuncDestination"] = Value(0x303);
        return d;
    }
    void writeList(const std::string& relative, ValueMap d) {
        std::filesystem::create_directories(std::filesystem::path(at(relative)).parent_path());
        // ASSERT inside a void helper ends only the helper, so a failed write shows up later as a
        // missing list.
        ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(d, at(relative)));
    }
    std::string textureFile(const ParticleSystem* s) {
        // Gives an empty string when there is no system or texture, otherwise the path the texture
        // cache holds for that texture.
        return s && s->getTexture() ? _director->getTextureCache()->getTextureFilePath(s->getTexture()) : "";
    }

    // A start at 1000 s, so the clock never begins at zero.
    Director::Clock::time_point _now{std::chrono::seconds(1000)};
    std::unique_ptr<TestAppDelegate> _app;
    Director* _director = nullptr;
    dk::RefPtr<FixtureGLView> _view;
    std::string _root;
};

// The texture has 64 x 64 pixels and a content size of 64, and the rectangle is 32 points. At
// scale 2 that is 64 pixels, so the far edge is 64 / 64 = 1.0; at scale 1 it is 32 / 64 = 0.5.
// Every one of the 3 quads is checked, and v grows from 0 at the top edge.
TEST_F(ParticleGLTest, TextureRectangleInPointsBecomesCoordinatesOfTheTexture) {
    std::vector<std::uint8_t> pixels(64 * 64 * 4, 255);
    auto texture = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    ASSERT_TRUE(
        texture->initWithData(pixels.data(), pixels.size(), Texture2D::PixelFormat::RGBA8888, 64, 64, Size(64, 64)));
    auto* s = new QuadSystem();
    ASSERT_TRUE(s->initWithTotalParticles(3));
    s->autorelease();
    struct Case {
        float scale;
        float right;
    };
    for (const Case& c : {Case{2.0f, 1.0f}, Case{1.0f, 0.5f}}) {
        _director->setContentScaleFactor(c.scale);
        s->setTextureWithRect(texture, Rect(0, 0, 32, 32));
        for (int i = 0; i < 3; ++i) {
            const V3F_C4B_T2F_Quad& q = s->getQuads()[i];
            EXPECT_FLOAT_EQ(q.topLeft.texCoord.u, 0.0f);
            EXPECT_FLOAT_EQ(q.topLeft.texCoord.v, 0.0f);
            EXPECT_FLOAT_EQ(q.bottomLeft.texCoord.v, c.right);
            EXPECT_FLOAT_EQ(q.topRight.texCoord.u, c.right);
            EXPECT_FLOAT_EQ(q.bottomRight.texCoord.u, c.right);
            EXPECT_FLOAT_EQ(q.bottomRight.texCoord.v, c.right);
        }
    }
}

// Another Texture2D for the GL texture the system already draws with (a name GL handed out again)
// must not replace the kept texture: only the coordinates follow the new rectangle, measured on it.
TEST_F(ParticleGLTest, ASecondTextureObjectWithTheSameGLNameKeepsTheTexture) {
    _director->setContentScaleFactor(2.0f);
    std::vector<std::uint8_t> pixels(128 * 128 * 4, 255);
    auto kept = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    // The buffer holds 128 x 128 pixels, but only the 64 x 64 part is passed.
    ASSERT_TRUE(kept->initWithData(pixels.data(), 64 * 64 * 4, Texture2D::PixelFormat::RGBA8888, 64, 64, Size(64, 64)));
    auto* s = new QuadSystem();
    ASSERT_TRUE(s->initWithTotalParticles(2));
    s->autorelease();
    s->setTextureWithRect(kept, Rect(0, 0, 32, 32));
    ASSERT_EQ(s->getTexture(), kept);
    // The 32-point rectangle at scale 2 covers all 64 pixels, so u is 1.0.
    EXPECT_FLOAT_EQ(s->getQuads()[1].bottomRight.texCoord.u, 1.0f);

    // A second, unshared context numbers its textures from the start again: the first texture made
    // there carries the kept texture's name.
    const GLuint name = kept->getGLName();
    auto other = std::make_unique<GLContext>(64, 64);
    ASSERT_TRUE(other->valid()) << other->error();
    // Cached GL bindings refer to the fixture's context and must be forgotten after switching.
    GLStateCache::invalidate();
    std::vector<dk::RefPtr<Texture2D>> made;
    Texture2D* twin = nullptr;
    // Up to 8 textures are made in the second context until one gets the kept texture's name. Each
    // is kept in made so its name is not freed and handed out again.
    for (int i = 0; i < 8 && !twin; ++i) {
        auto t = dk::RefPtr<Texture2D>::adopt(new Texture2D());
        ASSERT_TRUE(
            t->initWithData(pixels.data(), pixels.size(), Texture2D::PixelFormat::RGBA8888, 128, 128, Size(128, 128)));
        made.push_back(t);
        if (t->getGLName() == name) twin = t;
    }
    // Switch back to the fixture context and drop the second context's cached bindings.
    gl().makeCurrent();
    GLStateCache::invalidate();
    ASSERT_NE(twin, nullptr) << "no texture in the second context was named " << name;
    // The count is recorded so the check below can tell whether the system took a reference to the
    // twin.
    const auto twinRefs = twin->getReferenceCount();

    s->setTextureWithRect(twin, Rect(0, 0, 16, 16));
    EXPECT_EQ(s->getTexture(), kept);
    EXPECT_EQ(twin->getReferenceCount(), twinRefs) << "the system took the second object";
    for (int i = 0; i < 2; ++i) {
        // 16 points are 32 pixels of the kept 64-pixel texture; on the 128-pixel twin they would be 0.25.
        const V3F_C4B_T2F_Quad& q = s->getQuads()[i];
        EXPECT_FLOAT_EQ(q.topLeft.texCoord.u, 0.0f);
        EXPECT_FLOAT_EQ(q.topRight.texCoord.u, 0.5f);
        EXPECT_FLOAT_EQ(q.bottomRight.texCoord.v, 0.5f);
    }
    // The twins' names belong to the other context: free them there.
    other->makeCurrent();
    made.clear();
    other.reset();
    gl().makeCurrent();
    GLStateCache::invalidate();
}

// For a list inside fx/, a name resolves to the file of the same base name beside the list, even
// when the name gives another folder. For a list at the root, the name is taken relative to the
// search folder. The 16-pixel and 8-pixel dots make the files' contents differ.
TEST_F(ParticleGLTest, TextureFilesAreLookedForBesideTheList) {
    const Bytes flame = dotPng(16);
    const Bytes other = dotPng(8);
    writeFile(at("fx/flame.png"), asText(flame));
    writeFile(at("art/flame.png"), asText(other));
    writeFile(at("flame.png"), asText(other));
    struct Case {
        const char* list;
        const char* textureName;
        const char* loaded;  // relative to the search folder
    };
    const Case cases[] = {
        {"fx/smoke.plist", "flame.png", "fx/flame.png"},    {"fx/smoke.plist", "art/flame.png", "fx/flame.png"},
        {"fx/smoke.plist", "fx/flame.png", "fx/flame.png"}, {"smoke.plist", "flame.png", "flame.png"},
        {"smoke.plist", "art/flame.png", "art/flame.png"},  {"smoke.plist", "fx/flame.png", "fx/flame.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " naming " + c.textureName);
        ValueMap d = list(10);
        d["textureFileName"] = Value(std::string(c.textureName));
        writeList(c.list, d);
        ParticleSystemQuad* s = ParticleSystemQuad::create(c.list);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(textureFile(s), at(c.loaded));
    }
}

// Two lists carry the same embedded image, yet each gets its own texture. The cache key is the
// list's full path followed by the texture name placed in the list's folder.
TEST_F(ParticleGLTest, EmbeddedTexturesAreCachedPerList) {
    ValueMap d = list(10);
    d["textureFileName"] = Value(std::string("dot.png"));  // no such file: the embedded image is used
    d["textureImageData"] = Value(base64(gzipped(dotPng(16))));
    writeList("a/one.plist", d);
    writeList("b/two.plist", d);
    ParticleSystemQuad* one = ParticleSystemQuad::create("a/one.plist");
    ParticleSystemQuad* two = ParticleSystemQuad::create("b/two.plist");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    ASSERT_NE(one->getTexture(), nullptr);
    ASSERT_NE(two->getTexture(), nullptr);
    EXPECT_NE(one->getTexture(), two->getTexture());
    EXPECT_EQ(textureFile(one), at("a/one.plist") + "a/dot.png");
    // 16 is the size passed to dotPng above.
    EXPECT_EQ(one->getTexture()->getPixelsWide(), 16);
    EXPECT_EQ(textureFile(two), at("b/two.plist") + "b/dot.png");
    // The list asks for the premultiplied blend: it stays only for a texture that is premultiplied.
    for (ParticleSystemQuad* s : {one, two}) {
        EXPECT_EQ(s->getBlendFunc(),
                  s->getTexture()->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                           : BlendFunc::ALPHA_NON_PREMULTIPLIED);
    }
}

// At 120 particles living 1.2 s, the rate is 100 per second, so well over 20 should be alive after
// one second. The emitter sits at (750, 200) and spreads 40 units each side.
TEST_F(ParticleGLTest, AFireLikeEmitterDrawsAboveItself) {
    writeFile(at("fx/flame.png"), asText(dotPng(32)));
    ValueMap d = list(120);
    d["textureFileName"] = Value(std::string("flame.png"));
    d["angle"] = Value(90.0f);
    d["angleVariance"] = Value(15.0f);
    d["speed"] = Value(160.0f);
    d["speedVariance"] = Value(30.0f);
    d["gravityy"] = Value(40.0f);
    d["particleLifespan"] = Value(1.2f);
    d["particleLifespanVariance"] = Value(0.2f);
    d["startParticleSize"] = Value(48.0f);
    d["finishParticleSize"] = Value(16.0f);
    d["sourcePositionVariancex"] = Value(40.0f);
    d["startColorRed"] = Value(1.0f);
    d["startColorGreen"] = Value(0.6f);
    d["startColorBlue"] = Value(0.1f);
    d["startColorAlpha"] = Value(1.0f);
    d["finishColorRed"] = Value(0.9f);
    d["finishColorGreen"] = Value(0.1f);
    d["finishColorAlpha"] = Value(0.0f);
    d["blendFuncSource"] = Value(static_cast<int>(GL_SRC_ALPHA));
    d["blendFuncDestination"] = Value(static_cast<int>(GL_ONE));
    writeList("fx/fire.plist", d);

    Scene* scene = Scene::create();
    ParticleSystemQuad* fire = ParticleSystemQuad::create("fx/fire.plist");
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(fire->getTexture(), nullptr);
    fire->setPosition(Vec2(750.0f, 200.0f));
    scene->addChild(fire);
    _director->runWithScene(scene);
    tick(1.0 / 60.0);
    // The frame drawn after the first tick is the reference that later pixels are compared
    // against.
    const Frame before = _view->lastFrame();
    ASSERT_FALSE(before.empty());
    for (int frame = 0; frame < 60; ++frame) tick(1.0 / 60.0);
    const Frame after = _view->lastFrame();
    // The final frame is saved as particles.png.
    ASSERT_TRUE(after.writePng("particles.png"));
    EXPECT_GT(fire->getParticleCount(), 20);

    // Window pixels: the view shows the 1500 x 750 design area one to one.
    int changedAbove = 0;
    int changedBelow = 0;
    // Only the 200-column band from 650 to 850 around the emitter is sampled, every fourth pixel.
    // A pixel counts as changed when it differs from the first frame by more than 24. Rows between
    // 150 and 220 near the emitter are counted in neither total.
    for (int y = 0; y < after.height; y += 4)
        for (int x = 650; x < 850; x += 4) {
            const bool changed = !near(before.at(x, y), after.at(x, y), 24);
            if (changed && y > 220) ++changedAbove;
            if (changed && y < 150) ++changedBelow;
        }
    EXPECT_GT(changedAbove, 100) << "no flames above the emitter";
    EXPECT_LT(changedBelow, changedAbove / 10) << "flames fell below the emitter";
}

}  // namespace
}  // namespace dk::test
