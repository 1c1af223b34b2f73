// The particle simulation without GL: emission timing, capacity, duration, the motion of both
// emitter modes, removal and the reproducible random draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/particles/ParticleSystem.h"
#include "tests/engine/scene/NodeTestSupport.h"

namespace dk::test {
namespace {

// The base system has no drawing of its own; this gives tests a concrete one with its arrays.
class SimSystem : public ParticleSystem {
public:
    SimSystem() = default;
    ParticleData& data() { return _particleData; }
    // The counters record whether update reached the quad rebuild and the post-step upload.
    // Neither override touches GL, so these tests need no GPU setup.
    int quadUpdates = 0;
    int postSteps = 0;
    void updateParticleQuads() override { ++quadUpdates; }
    void postStep() override { ++postSteps; }
};

// Unlike makeStill, this keeps the base system's defaults apart from capacity.
SimSystem* makeSystem(int capacity) {
    auto* s = new SimSystem();
    EXPECT_TRUE(s->initWithTotalParticles(capacity));
    s->autorelease();
    return s;
}

// A still emitter: long-lived particles that do not move, grow or change colour.
SimSystem* makeStill(int capacity, float rate) {
    // The rate is set after init, so tests control emission timing exactly.
    SimSystem* s = makeSystem(capacity);
    s->setLife(100.0f);
    s->setEmissionRate(rate);
    s->setDuration(ParticleSystem::DURATION_INFINITY);
    return s;
}

class ParticleSystemTest : public SceneGraphTest {};

// At rate 4, one particle is due every 0.25 s. After 0.125 s the counter holds 0.125 and nothing
// is emitted. The second frame reaches 0.25, emits one particle and brings the counter back to
// exactly 0.
TEST_F(ParticleSystemTest, RateFourAtEighthSecondFramesEmitsOneEveryOtherFrame) {
    SimSystem* s = makeStill(10, 4.0f);
    s->update(0.125f);
    EXPECT_EQ(s->getParticleCount(), 0);
    EXPECT_FLOAT_EQ(s->getEmissionCounter(), 0.125f);
    s->update(0.125f);
    EXPECT_EQ(s->getParticleCount(), 1);
    EXPECT_EQ(s->getEmissionCounter(), 0.0f);
}

// One second at rate 1000 fills all 5 slots. After that, ten more full frames must not add to the
// counter.
TEST_F(ParticleSystemTest, FullSystemStoresNoEmissionTimeAndRefillsOnlyFreeSlots) {
    SimSystem* s = makeStill(5, 1000.0f);
    s->update(1.0f);
    ASSERT_EQ(s->getParticleCount(), 5);
    const float counterWhenFull = s->getEmissionCounter();
    for (int frame = 0; frame < 10; ++frame) s->update(1.0f);
    EXPECT_EQ(s->getParticleCount(), 5);
    EXPECT_FLOAT_EQ(s->getEmissionCounter(), counterWhenFull) << "time piled up while full";

    // Two die; a whole second of emission at 1000 per second only fills the two free slots.
    s->data().timeToLive[1] = 0.5f;
    s->data().timeToLive[3] = 0.5f;
    s->update(1.0f);
    EXPECT_EQ(s->getParticleCount(), 3);
    s->update(1.0f);
    EXPECT_EQ(s->getParticleCount(), 5);
}

// Elapsed goes 0.75, 1.5, 2.25. The system stays active until the frame that passes 2, then stops
// with elapsed clamped to 2 and the counter zeroed.
TEST_F(ParticleSystemTest, DurationStopsAfterTheFramePassingItWithElapsedClamped) {
    SimSystem* s = makeStill(100, 10.0f);
    s->setDuration(2.0f);
    for (int frame = 0; frame < 3; ++frame) {
        s->update(0.75f);  // 0.75, 1.5, then 2.25 > 2
        if (frame < 2) {
            EXPECT_TRUE(s->isActive()) << "frame " << frame;
        }
    }
    EXPECT_FALSE(s->isActive());
    EXPECT_EQ(s->getElapsed(), 2.0f);
    EXPECT_EQ(s->getEmissionCounter(), 0.0f);
    const int count = s->getParticleCount();
    s->update(0.75f);
    EXPECT_EQ(s->getParticleCount(), count) << "a stopped system emitted";
}

// Rate 0 means only addParticles emits, and the fixed seed makes the draws repeatable. Despite end
// variances of 50, the "equal to start" sentinels give no size change and a constant radius across
// one second of updates.
TEST_F(ParticleSystemTest, EndSizeAndEndRadiusMinusOneKeepStartValues) {
    std::srand(7);
    SimSystem* s = makeStill(20, 0.0f);
    s->setLife(5.0f);
    s->setStartSize(10.0f);
    s->setStartSizeVar(4.0f);
    s->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    s->setEndSizeVar(50.0f);
    s->setEmitterMode(ParticleSystem::Mode::RADIUS);
    s->setStartRadius(30.0f);
    s->setStartRadiusVar(10.0f);
    s->setEndRadius(ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS);
    s->setEndRadiusVar(50.0f);
    s->setRotatePerSecond(90.0f);
    s->addParticles(20);
    ASSERT_EQ(s->getParticleCount(), 20);
    std::vector<float> sizes(s->data().size.get(), s->data().size.get() + 20);
    std::vector<float> radii(s->data().modeB.radius.get(), s->data().modeB.radius.get() + 20);
    for (int frame = 0; frame < 10; ++frame) s->update(0.1f);
    ASSERT_EQ(s->getParticleCount(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(s->data().size[i], sizes[i]) << i;
        EXPECT_EQ(s->data().modeB.radius[i], radii[i]) << i;
        EXPECT_EQ(s->data().deltaSize[i], 0.0f);
    }
}

// One test input: the source position, the radial and tangential acceleration, and the direction
// expected after one second.
struct RadialCase {
    const char* name;
    Vec2 at;
    float radial;
    float tangential;
    Vec2 direction;  // after one second
};

TEST_F(ParticleSystemTest, GravityModeAccelerationFollowsTheRadialDirection) {
    const RadialCase cases[] = {
        {"radial at (1, 0)", {1.0f, 0.0f}, 2.0f, 0.0f, {2.0f, 0.0f}},
        {"tangential at (1, 0)", {1.0f, 0.0f}, 0.0f, 3.0f, {0.0f, 3.0f}},
        {"radial at (0, -5)", {0.0f, -5.0f}, 2.0f, 0.0f, {0.0f, -2.0f}},
        {"origin has no radial direction", {0.0f, 0.0f}, 2.0f, 3.0f, {0.0f, 0.0f}},
    };
    // A still particle starts at the source. After one second its direction equals the
    // acceleration, and its position is the start plus that direction. The radial unit vector at
    // (0, -5) is (0, -1), so a radial acceleration of 2 gives (0, -2). The tangential direction at
    // (1, 0) is (0, 1). At the origin there is no radial vector, so neither term applies.
    for (const RadialCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimSystem* s = makeStill(1, 0.0f);
        s->setSourcePosition(c.at);
        s->setRadialAccel(c.radial);
        s->setTangentialAccel(c.tangential);
        s->addParticles(1);
        ASSERT_EQ(s->getParticleCount(), 1);
        ASSERT_EQ(s->data().posx[0], c.at.x);
        ASSERT_EQ(s->data().posy[0], c.at.y);
        s->update(1.0f);
        EXPECT_EQ(s->data().modeA.dirX[0], c.direction.x);
        EXPECT_EQ(s->data().modeA.dirY[0], c.direction.y);
        EXPECT_EQ(s->data().posx[0], c.at.x + c.direction.x);
        EXPECT_EQ(s->data().posy[0], c.at.y + c.direction.y);
    }
}

// After the reset, a 0.01 s frame must leave no particles: the eight earlier ones are gone and
// none is emitted yet. The next 0.05 s at rate 100 yields 5.
TEST_F(ParticleSystemTest, ResetOnAFullSystemClearsItThenEmitsAgain) {
    SimSystem* s = makeStill(8, 100.0f);
    s->update(1.0f);
    ASSERT_TRUE(s->isFull());
    s->stopSystem();
    s->resetSystem();
    EXPECT_TRUE(s->isActive());
    EXPECT_EQ(s->getElapsed(), 0.0f);
    s->update(0.01f);
    EXPECT_EQ(s->getParticleCount(), 0);
    s->update(0.05f);
    EXPECT_EQ(s->getParticleCount(), 5);
}

TEST_F(ParticleSystemTest, YFlipMirrorsBothAxesInGravityModeAndOnlyYInRadiusMode) {
    // Each run reseeds with the same value, so the draws match and only the flip differs. A flip
    // of 0 collapses the result to the origin.
    auto run = [](ParticleSystem::Mode mode, int flip) {
        std::srand(11);
        SimSystem* s = makeStill(1, 0.0f);
        s->setEmitterMode(mode);
        s->setYCoordFlipped(flip);
        s->setAngle(30.0f);
        s->setSpeed(50.0f);
        s->setGravity(Vec2(3.0f, 4.0f));
        s->setStartRadius(20.0f);
        s->setRotatePerSecond(45.0f);
        s->addParticles(1);
        s->update(0.5f);
        return Vec2(s->data().posx[0], s->data().posy[0]);
    };
    const Vec2 g = run(ParticleSystem::Mode::GRAVITY, 1);
    const Vec2 gFlipped = run(ParticleSystem::Mode::GRAVITY, -1);
    ASSERT_NE(g.x, 0.0f);
    ASSERT_NE(g.y, 0.0f);
    EXPECT_FLOAT_EQ(gFlipped.x, -g.x);
    EXPECT_FLOAT_EQ(gFlipped.y, -g.y);

    const Vec2 r = run(ParticleSystem::Mode::RADIUS, 1);
    const Vec2 rFlipped = run(ParticleSystem::Mode::RADIUS, -1);
    ASSERT_NE(r.y, 0.0f);
    EXPECT_FLOAT_EQ(rFlipped.x, r.x);
    EXPECT_FLOAT_EQ(rFlipped.y, -r.y);

    const Vec2 still = run(ParticleSystem::Mode::GRAVITY, 0);
    EXPECT_EQ(still.x, 0.0f);
    EXPECT_EQ(still.y, 0.0f);
}

// The particles sit at x = 100, 200 and 300. Slots 1 and 2 die (life 0.1 < 0.5), and slot 0 must
// keep its own data.
TEST_F(ParticleSystemTest, RemovalMovesTheLastLiveParticleIntoDeadSlots) {
    SimSystem* s = makeStill(3, 0.0f);
    s->addParticles(3);
    ParticleData& d = s->data();
    for (int i = 0; i < 3; ++i) d.posx[i] = static_cast<float>(i + 1) * 100.0f;
    d.timeToLive[1] = 0.1f;
    d.timeToLive[2] = 0.1f;
    s->update(0.5f);
    ASSERT_EQ(s->getParticleCount(), 1);
    EXPECT_EQ(d.posx[0], 100.0f);

    // A mix: every survivor stays, whichever slot it ends in.
    SimSystem* m = makeStill(10, 0.0f);
    m->addParticles(10);
    ParticleData& md = m->data();
    for (int i = 0; i < 10; ++i) {
        md.posx[i] = static_cast<float>(i);
        md.timeToLive[i] = (i % 3 == 0) ? 0.1f : 5.0f;  // 0, 3, 6, 9 die
    }
    m->update(0.5f);
    ASSERT_EQ(m->getParticleCount(), 6);
    std::vector<float> left(md.posx.get(), md.posx.get() + 6);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<float>{1, 2, 4, 5, 7, 8}));
}

// Two systems built after the same seed must match in every checked array. The check covers all
// kinds of draws: position, colour, size, spin, life, direction and acceleration.
TEST_F(ParticleSystemTest, SameSeedGivesIdenticalParticles) {
    auto emit = []() {
        std::srand(1234);
        SimSystem* s = makeSystem(40);
        s->setLife(2.0f);
        s->setLifeVar(1.0f);
        s->setPosVar(Vec2(30.0f, 10.0f));
        s->setStartColor(Color4F(0.5f, 0.5f, 0.5f, 0.5f));
        s->setStartColorVar(Color4F(0.3f, 0.3f, 0.3f, 0.3f));
        s->setEndColorVar(Color4F(0.2f, 0.2f, 0.2f, 0.2f));
        s->setStartSize(10.0f);
        s->setStartSizeVar(5.0f);
        s->setEndSize(2.0f);
        s->setEndSizeVar(1.0f);
        s->setStartSpinVar(90.0f);
        s->setEndSpinVar(90.0f);
        s->setAngleVar(180.0f);
        s->setSpeed(40.0f);
        s->setSpeedVar(20.0f);
        s->setRadialAccelVar(5.0f);
        s->setTangentialAccelVar(5.0f);
        s->addParticles(40);
        return s;
    };
    SimSystem* a = emit();
    SimSystem* b = emit();
    ASSERT_EQ(a->getParticleCount(), 40);
    const ParticleData& x = a->data();
    const ParticleData& y = b->data();
    const std::vector<std::pair<const float*, const float*>> arrays = {
        {x.posx.get(), y.posx.get()},
        {x.posy.get(), y.posy.get()},
        {x.colorR.get(), y.colorR.get()},
        {x.colorA.get(), y.colorA.get()},
        {x.deltaColorG.get(), y.deltaColorG.get()},
        {x.size.get(), y.size.get()},
        {x.deltaSize.get(), y.deltaSize.get()},
        {x.rotation.get(), y.rotation.get()},
        {x.deltaRotation.get(), y.deltaRotation.get()},
        {x.timeToLive.get(), y.timeToLive.get()},
        {x.modeA.dirX.get(), y.modeA.dirX.get()},
        {x.modeA.dirY.get(), y.modeA.dirY.get()},
        {x.modeA.radialAccel.get(), y.modeA.radialAccel.get()},
        {x.modeA.tangentialAccel.get(), y.modeA.tangentialAccel.get()}};
    for (std::size_t k = 0; k < arrays.size(); ++k)
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(arrays[k].first[i], arrays[k].second[i]) << "array " << k << " slot " << i;
    // And the draws vary from particle to particle.
    EXPECT_NE(x.posx[0], x.posx[1]);
}

TEST_F(ParticleSystemTest, DrawsFollowTheEmitterSequenceFromTheSeed) {
    // The first draw of a batch sets every particle's life: life + variance * r with
    // s' = s * 134775813 + 1 and r = (s' & 0x7FFF) / 16384 - 1, seeded from rand().
    std::srand(99);
    // srand is called again so the system's own rand() returns the same seed the test read. The
    // test then steps the generator in the comment once per particle and expects life = 10 + 4r.
    const auto seed = static_cast<std::uint32_t>(std::rand());
    std::srand(99);
    SimSystem* s = makeSystem(3);
    s->setLife(10.0f);
    s->setLifeVar(4.0f);
    s->addParticles(3);
    std::uint32_t state = seed;
    for (int i = 0; i < 3; ++i) {
        state = state * 134775813u + 1u;
        const float r = static_cast<float>(state & 0x7FFFu) / 16384.0f - 1.0f;
        EXPECT_EQ(s->data().timeToLive[i], 10.0f + 4.0f * r) << i;
    }
}

// Paused at rate 10, 0.35 s holds three 0.1 s intervals, which are spent without creating
// particles and leave 0.05. After resuming, 0.05 + 0.1 = 0.15 covers one interval, giving one
// particle.
TEST_F(ParticleSystemTest, PausedEmissionsCreateNothingButStillDrawDownTheCounter) {
    SimSystem* s = makeStill(10, 10.0f);
    s->pauseEmissions();
    s->update(0.35f);
    EXPECT_EQ(s->getParticleCount(), 0);
    EXPECT_NEAR(s->getEmissionCounter(), 0.05f, 1e-6f);
    s->resumeEmissions();
    s->update(0.1f);
    EXPECT_EQ(s->getParticleCount(), 1);
}

// At one second of a two-second life each value is halfway. Colour runs (1, 0, 0.5, 1) to (0, 1,
// 0.5, 0), giving 0.5 in all channels. Size 10 to 30 gives 20, and spin 0 to 90 gives 45.
TEST_F(ParticleSystemTest, ColourSizeAndRotationMoveTowardsTheirEndValues) {
    std::srand(3);
    SimSystem* s = makeStill(1, 0.0f);
    s->setLife(2.0f);
    s->setStartColor(Color4F(1.0f, 0.0f, 0.5f, 1.0f));
    s->setEndColor(Color4F(0.0f, 1.0f, 0.5f, 0.0f));
    s->setStartSize(10.0f);
    s->setEndSize(30.0f);
    s->setStartSpin(0.0f);
    s->setEndSpin(90.0f);
    s->addParticles(1);
    s->update(1.0f);
    const ParticleData& d = s->data();
    EXPECT_FLOAT_EQ(d.colorR[0], 0.5f);
    EXPECT_FLOAT_EQ(d.colorG[0], 0.5f);
    EXPECT_FLOAT_EQ(d.colorB[0], 0.5f);
    EXPECT_FLOAT_EQ(d.colorA[0], 0.5f);
    EXPECT_FLOAT_EQ(d.size[0], 20.0f);
    EXPECT_FLOAT_EQ(d.rotation[0], 45.0f);
    EXPECT_EQ(s->quadUpdates, 1);
    EXPECT_EQ(s->postSteps, 1);
    // A hidden system must skip the post step. The quad rebuild is not checked here.
    s->setVisible(false);
    s->update(0.1f);
    EXPECT_EQ(s->postSteps, 1) << "a hidden system uploaded its quads";
}

TEST_F(ParticleSystemTest, AutoRemoveLeavesTheParentWhenTheLastParticleDies) {
    Node* parent = Node::create();
    // The parent takes its own reference, so dropping made leaves the parent as the only owner. s
    // must not be used after the system removes itself.
    auto made = dk::RefPtr<SimSystem>::adopt(new SimSystem());
    ASSERT_TRUE(made->initWithTotalParticles(2));
    parent->addChild(made);
    SimSystem* const s = made;  // the parent holds it from here on
    made = nullptr;
    s->setLife(0.5f);
    s->setAutoRemoveOnFinish(true);
    s->addParticles(2);
    // After 0.25 s both particles, with a life of 0.5, are still alive. The next 0.5 s kills both,
    // and auto-remove takes the system out of its parent.
    s->update(0.25f);
    EXPECT_EQ(parent->getChildCount(), 1u);
    s->update(0.5f);  // frees the system
    EXPECT_EQ(parent->getChildCount(), 0u);
}

// Updates come from the scheduler, which drives the system only between onEnter and onExit. 0.5 s
// at rate 10 gives 5 particles. After exit the count stays at 5, because the particles live 100 s
// and nothing is emitted.
TEST_F(ParticleSystemTest, EmitsOnlyWhileInTheRunningTree) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    Node* parent = Node::create();
    SimSystem* s = makeStill(10, 10.0f);
    parent->addChild(s);
    scheduler->update(0.5f);
    EXPECT_EQ(s->getParticleCount(), 0) << "emitted before entering";
    parent->onEnter();
    scheduler->update(0.5f);
    EXPECT_EQ(s->getParticleCount(), 5);
    parent->onExit();
    scheduler->update(0.5f);
    EXPECT_EQ(s->getParticleCount(), 5);
}

// With no texture, the blend is premultiplied. A straight-alpha texture switches it to
// non-premultiplied, and additive blending overrides it until it is turned off again.
TEST_F(ParticleSystemTest, BlendFollowsTheTexturesAlphaKind) {
    SimSystem* s = makeSystem(1);
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    const auto texture = dk::RefPtr<Texture2D>::adopt(new Texture2D());  // straight alpha
    s->setTexture(texture);
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_FALSE(s->isColorPremultipliedByOpacity());

    s->setAdditiveBlend(true);
    EXPECT_TRUE(s->isAdditiveBlend());
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ADDITIVE);
    s->setAdditiveBlend(false);
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);

    s->setTexture(nullptr);
    s->setAdditiveBlend(false);
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
}

// Rate 10 with a life of 1 s gives 5 particles in 0.5 s. After stop, at 0.9 s of age some are
// still alive; another second kills them all. Starting again, 0.2 s gives 2.
TEST_F(ParticleSystemTest, StopEndsEmissionButLetsParticlesFinish) {
    SimSystem* s = makeStill(10, 10.0f);
    s->setLife(1.0f);
    s->update(0.5f);
    ASSERT_EQ(s->getParticleCount(), 5);
    s->stop();
    EXPECT_FALSE(s->isActive());
    s->update(0.4f);
    EXPECT_GT(s->getParticleCount(), 0);
    s->update(1.0f);
    EXPECT_EQ(s->getParticleCount(), 0);
    s->start();
    s->update(0.2f);
    EXPECT_EQ(s->getParticleCount(), 2);
}

TEST_F(ParticleSystemTest, AddParticlesNeverWritesPastTheAllocation) {
    SimSystem* s = makeStill(4, 0.0f);
    // addParticles is capped by the 4 slots actually allocated, so a request for 50, or one more,
    // never grows past 4.
    s->setTotalParticles(100);  // the base setter only stores the number
    s->addParticles(50);
    EXPECT_EQ(s->getParticleCount(), 4);
    s->addParticles(1);
    EXPECT_EQ(s->getParticleCount(), 4);
}

}  // namespace
}  // namespace dk::test
