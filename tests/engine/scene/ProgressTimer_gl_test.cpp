// Progress timers drawn for real over a four-colour texture, read back and written as progress.png;
// and their texture coordinates against the sprite's own corners, rotated frames included.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "tests/engine/scene/SceneFrameTest.h"

namespace dk::test {
namespace {

constexpr int kSide = 128;
const RGBA kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};
const RGBA kBlack{0, 0, 0, 255};

class ProgressTimerGLTest : public SceneFrameTest {
protected:
    void SetUp() override {
        SceneFrameTest::SetUp();
        if (HasFatalFailure()) return;
        _director->setContentScaleFactor(1.0f);
    }

    // Quadrants, as seen on screen: red top left, green top right, blue bottom left, yellow bottom right.
    static Texture2D* quadrants() {
        std::vector<std::uint8_t> pixels(std::size_t(kSide * kSide * 4));
        for (int y = 0; y < kSide; ++y) {  // rows top first
            for (int x = 0; x < kSide; ++x) {
                const RGBA c = y < kSide / 2 ? (x < kSide / 2 ? kRed : kGreen) : (x < kSide / 2 ? kBlue : kYellow);
                std::uint8_t* p = &pixels[std::size_t((y * kSide + x) * 4)];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = 255;
            }
        }
        auto* texture = new Texture2D();
        texture->autorelease();
        if (!texture->initWithData(pixels.data(), std::int64_t(pixels.size()), PixelFormat::RGBA8888, kSide, kSide,
                                   Size(kSide, kSide)))
            return nullptr;
        return texture;
    }
};

// A timer over the quadrant sprite, centred at (x, 375): it covers x - 64 .. x + 64, 311 .. 439.
ProgressTimer* addTimer(Node* parent, Texture2D* texture, float x, ProgressTimer::Type type, Vec2 midpoint, Vec2 rate,
                        float percentage) {
    ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(texture));
    timer->setType(type);
    timer->setMidpoint(midpoint);
    timer->setBarChangeRate(rate);
    timer->setPercentage(percentage);
    timer->setPosition(x, 375);
    parent->addChild(timer);
    return timer;
}

TEST_F(ProgressTimerGLTest, BarsAndSectorsOnScreen) {
    Texture2D* texture = quadrants();
    ASSERT_NE(texture, nullptr);
    using T = ProgressTimer::Type;
    Scene* scene = Scene::create();
    // The clean-shot wipe half open: only the middle half of the width, full height.
    addTimer(scene, texture, 150, T::BAR, {0.5f, 0.5f}, {1, 0}, 50);
    // A quarter sector: the top-right quadrant.
    addTimer(scene, texture, 350, T::RADIAL, {0.5f, 0.5f}, {1, 1}, 25);
    // Three fifths: round past six o'clock, 36 degrees into the bottom-left quadrant.
    addTimer(scene, texture, 550, T::RADIAL, {0.5f, 0.5f}, {1, 1}, 60);
    // Growing down from the top edge, half way.
    addTimer(scene, texture, 750, T::BAR, {0.5f, 1}, {0, 1}, 50);
    // A parent that fades its children to nothing does not fade the timer.
    Node* faded = Node::create();
    faded->setOpacityCascading(true);
    scene->addChild(faded);
    addTimer(faded, texture, 950, T::BAR, {0.5f, 0.5f}, {1, 1}, 100);
    faded->setOpacity(0);
    // Its own opacity does.
    ProgressTimer* half = addTimer(scene, texture, 1150, T::BAR, {0.5f, 0.5f}, {1, 1}, 100);
    half->setOpacity(128);
    // Not drawn at all: a new timer at 0 %, and one whose type changed after it was built.
    addTimer(scene, texture, 1350, T::RADIAL, {0.5f, 0.5f}, {1, 1}, 0);
    addTimer(scene, texture, 1350, T::RADIAL, {0.5f, 0.5f}, {1, 1}, 80)->setType(T::BAR);

    const Frame& frame = frameOf(scene);
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("progress.png"));

    const PixelProbe probes[] = {
        {"wipe, left of centre, top", 120, 400, kRed},
        {"wipe, right of centre, bottom", 178, 340, kYellow},
        {"wipe, outer left quarter", 90, 400, kBlack},
        {"wipe, outer right quarter", 210, 340, kBlack},
        {"wipe, full height", 119, 375 + 60, kRed},
        {"quarter, top right", 380, 410, kGreen},
        {"quarter, top left", 320, 410, kBlack},
        {"quarter, bottom right", 380, 340, kBlack},
        {"3/5, bottom right", 580, 340, kYellow},
        {"3/5, bottom left, swept", 540, 320, kBlue},
        {"3/5, bottom left, not yet", 500, 360, kBlack},
        {"3/5, top left", 520, 410, kBlack},
        {"top bar, upper half", 700, 430, kRed},
        {"top bar, upper half right", 800, 400, kGreen},
        {"top bar, lower half", 700, 350, kBlack},
        {"inside a faded parent", 920, 340, kBlue},
        {"own opacity 128", 1120, 400, RGBA{128, 0, 0, 255}},
        {"nothing to draw", 1350, 375, kBlack},
    };
    expectPixels(frame, probes);
    // One draw per timer with geometry: 4 + 4 + 5 + 4 + 4 + 4 vertices.
    EXPECT_EQ(_director->getRenderer()->getDrawnBatches(), 6);
    EXPECT_EQ(_director->getRenderer()->getDrawnVertices(), 25);
}

TEST_F(ProgressTimerGLTest, TextureCoordinatesFollowTheSpritesCorners) {
    Texture2D* texture = quadrants();
    ASSERT_NE(texture, nullptr);
    for (bool rotated : {false, true}) {
        SCOPED_TRACE(rotated ? "rotated frame" : "upright frame");
        Sprite* sprite = Sprite::createWithTexture(texture, Rect(16, 8, 64, 32), rotated);
        ProgressTimer* timer = ProgressTimer::create(sprite);
        timer->setType(ProgressTimer::Type::BAR);
        timer->setPercentage(100);
        ASSERT_EQ(timer->getVertexCount(), 4);
        const V3F_C4B_T2F_Quad& q = sprite->getQuad();
        // Strip order: top left, bottom left, top right, bottom right.
        const V3F_C4B_T2F* corners[] = {&q.topLeft, &q.bottomLeft, &q.topRight, &q.bottomRight};
        for (int i = 0; i < 4; ++i) {
            const V2F_C4B_T2F& v = timer->getVertexData()[i];
            EXPECT_NEAR(v.texCoords.u, corners[i]->texCoord.u, 1e-6f) << "vertex " << i;
            EXPECT_NEAR(v.texCoords.v, corners[i]->texCoord.v, 1e-6f) << "vertex " << i;
            EXPECT_EQ(v.vertices, Vec2(corners[i]->position.x, corners[i]->position.y)) << "vertex " << i;
        }
    }
}

}  // namespace
}  // namespace dk::test
