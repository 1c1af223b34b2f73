// The named particle effects against the GL call recorder (systems make their buffers, nothing is
// drawn): first registration wins, unknown names are ignored, play restarts from an empty emitter,
// shared systems move between parents, the low-end shrink never compounds, and a turned system
// turns back to its list's direction.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/Value.h"
#include "engine/core/files/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "game/match/effects/XJParticleManager.h"
#include "tests/game/match/MatchTestResources.h"
#include "tests/support/TestPaths.h"
#include "tests/support/glcalls/GLCallRecorder.h"

namespace {

// A gravity emitter of `capacity` particles living 1 s, emitting for ever.
void writeList(const std::string& path, int capacity, int emitterType = 0) {
    // Only these five keys are written, so each test can tell which list a system came from by its
    // total particle count, which reads back as the maxParticles value given here.
    dk::ValueMap d;
    d["maxParticles"] = dk::Value(capacity);
    d["emitterType"] = dk::Value(emitterType);
    d["particleLifespan"] = dk::Value(1.0f);
    d["duration"] = dk::Value(-1.0f);
    d["speed"] = dk::Value(50.0f);
    // The particles folder under the temp directory may not exist yet, so it is made before
    // writing. A failed ASSERT here only returns from writeList; the caller keeps going and the
    // later lookups fail instead.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(dk::FileUtils::getInstance()->writeValueMapToFile(d, path));
}

// Each fixture gets a fresh temp directory holding the lists. Their capacities of 200, 150 and 7
// differ on purpose, so a registration under the wrong list shows up as a wrong total particle
// count.
std::string listDir() {
    const std::string dir = dk::test::makeTempDir("particle-manager");
    writeList(dir + "/particles/d_fire.plist", 200);
    writeList(dir + "/particles/d_basketEngine.plist", 150);
    writeList(dir + "/particles/d_rain.plist", 7);
    writeList(dir + "/particles/d_bad.plist", 10, 2);  // an emitter type the engine refuses
    // Leaves blowing at 10 degrees, spinning from 20 to 30.
    dk::ValueMap leaves;
    leaves["maxParticles"] = dk::Value(12);
    leaves["emitterType"] = dk::Value(0);
    leaves["particleLifespan"] = dk::Value(1.0f);
    leaves["duration"] = dk::Value(-1.0f);
    leaves["angle"] = dk::Value(10.0f);
    leaves["rotationStart"] = dk::Value(20.0f);
    leaves["rotationEnd"] = dk::Value(30.0f);
    // EXPECT rather than ASSERT because gtest's fatal assertions can only be used in functions
    // returning void, and listDir returns the directory.
    EXPECT_TRUE(dk::FileUtils::getInstance()->writeValueMapToFile(leaves, dir + "/particles/d_leaves.plist"));
    return dir;
}

class ParticleManager : public ::testing::Test {
protected:
    // The search paths are set up in the member initialiser, before the manager is built, because
    // paths is declared ahead of manager. The recorder is reset so glGenBuffers counts start from
    // zero in each test.
    ParticleManager() : paths({listDir()}) { dk::test::GLCallRecorder::reset(); }
    // Order matters: the registry drops its references first, then clearing the pool releases
    // whatever was autoreleased, and only then is the recorder reset, so no release from this test
    // lands in the next one.
    ~ParticleManager() override {
        manager.reset();
        dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        dk::test::GLCallRecorder::reset();
    }

    // Runs a frame of the named system's emitter.
    void step(const char* name, float dt) { manager->getParticleSystem(name)->update(dt); }

    matchtest::ScopedSearchPaths paths;
    std::unique_ptr<XJParticleManager> manager = std::make_unique<XJParticleManager>();
};

// Clearing the pool before looking the system up leaves a reference count of 1, which can only be
// the registry's own reference. A registered system has no parent, is hidden and inactive, and its
// defined count matches the list's 200.
TEST_F(ParticleManager, ARegisteredSystemStartsHiddenAndStoppedAndOutlivesThePool) {
    manager->addParticleSystem(XJParticleManager::kFireFile, XJParticleManager::kFire);
    dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    dk::ParticleSystem* fire = manager->getParticleSystem(XJParticleManager::kFire);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->getReferenceCount(), 1u);
    EXPECT_FALSE(fire->isVisible());
    EXPECT_FALSE(fire->isActive());
    EXPECT_EQ(fire->getParent(), nullptr);
    EXPECT_EQ(fire->getTotalParticles(), 200);
    EXPECT_EQ(manager->getDefinedParticleCount(XJParticleManager::kFire), 200);
    // Stopped means nothing is emitted however long it runs.
    step(XJParticleManager::kFire, 0.5f);
    EXPECT_EQ(fire->getParticleCount(), 0);
}

TEST_F(ParticleManager, TheFirstRegistrationOfANameWins) {
    manager->addParticleSystem(XJParticleManager::kBasketEngineFile, XJParticleManager::kBasketEngine);
    dk::ParticleSystem* first = manager->getParticleSystem(XJParticleManager::kBasketEngine);
    ASSERT_NE(first, nullptr);
    // The number of buffers made so far is the baseline; the later equality shows the
    // re-registrations loaded no new system.
    const std::size_t buffersMade = dk::test::GLCallRecorder::count("glGenBuffers");

    // A second Jupiter match registers again; another list under the same name changes nothing too.
    manager->addParticleSystem(XJParticleManager::kBasketEngineFile, XJParticleManager::kBasketEngine);
    manager->addParticleSystem(XJParticleManager::kFireFile, XJParticleManager::kBasketEngine);
    EXPECT_EQ(manager->getParticleSystem(XJParticleManager::kBasketEngine), first);
    EXPECT_EQ(first->getTotalParticles(), 150);
    EXPECT_EQ(first->getReferenceCount(), 2u);  // the registry's and the pending autorelease
    EXPECT_EQ(dk::test::GLCallRecorder::count("glGenBuffers"), buffersMade);  // nothing more was loaded
}

TEST_F(ParticleManager, NamesWithoutASystemAreIgnored) {
    dk::Node* parent = dk::Node::create();
    // kLeave is a real name that this fixture never registers, so it counts as unknown here, just
    // like the made-up name and the empty string.
    for (const char* name : {"ps_nothing", XJParticleManager::kLeave, ""}) {
        SCOPED_TRACE(name);
        manager->playParticleSystem(name);
        manager->stopParticleSystem(name);
        manager->playParticleSystemAt(name, dk::Vec2(1.0f, 2.0f), 2.0f);
        manager->attachParticleSystem(name, parent, dk::Vec2(1.0f, 2.0f), 2.0f);
        manager->shrinkParticleSystem(name, 0.4f);
        EXPECT_EQ(manager->getParticleSystem(name), nullptr);
        EXPECT_EQ(manager->getDefinedParticleCount(name), 0);
    }
    // An attach under an unknown name must not add anything to the parent.
    EXPECT_TRUE(parent->getChildren().empty());
}

TEST_F(ParticleManager, AListThatDoesNotLoadRegistersNothingAndALaterOneMay) {
    // A missing file and a list the engine refuses both leave the name free, so the third
    // registration still takes it; the count of 7 shows it came from the rain list.
    manager->addParticleSystem("particles/d_absent.plist", XJParticleManager::kSpring);
    EXPECT_EQ(manager->getParticleSystem(XJParticleManager::kSpring), nullptr);
    manager->addParticleSystem("particles/d_bad.plist", XJParticleManager::kSpring);
    EXPECT_EQ(manager->getParticleSystem(XJParticleManager::kSpring), nullptr);
    manager->addParticleSystem(XJParticleManager::kRainFile, XJParticleManager::kSpring);
    ASSERT_NE(manager->getParticleSystem(XJParticleManager::kSpring), nullptr);
    EXPECT_EQ(manager->getParticleSystem(XJParticleManager::kSpring)->getTotalParticles(), 7);
}

// Loading through the factory does not register anything: both calls make separate systems from
// the same list, and the kRain name stays empty.
TEST_F(ParticleManager, TheFactoryMakesUnregisteredSystemsOrNull) {
    dk::ParticleSystemQuad* one = manager->createParticleSystem(XJParticleManager::kRainFile);
    dk::ParticleSystemQuad* two = manager->createParticleSystem(XJParticleManager::kRainFile);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    EXPECT_EQ(one->getTotalParticles(), 7);
    EXPECT_EQ(one->getReferenceCount(), 1u);  // autoreleased: the pool's reference only
    EXPECT_EQ(manager->getParticleSystem(XJParticleManager::kRain), nullptr);

    EXPECT_EQ(manager->createParticleSystem("particles/d_absent.plist"), nullptr);
    EXPECT_EQ(manager->createParticleSystem("particles/d_bad.plist"), nullptr);
    EXPECT_EQ(manager->createParticleSystem(""), nullptr);
}

TEST_F(ParticleManager, PlayRestartsFromAnEmptyEmitterAndStopHidesWhatIsInFlight) {
    manager->addParticleSystem(XJParticleManager::kFireFile, XJParticleManager::kFire);
    dk::ParticleSystem* fire = manager->getParticleSystem(XJParticleManager::kFire);

    // The first round starts from a fresh system. The second round is the real check, because it
    // plays again over about 100 live particles and must come back with zero elapsed time and an
    // empty emitter.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        manager->playParticleSystem(XJParticleManager::kFire);
        EXPECT_TRUE(fire->isVisible());
        EXPECT_TRUE(fire->isActive());
        EXPECT_EQ(fire->getElapsed(), 0.0f);
        // The particles of the earlier round end at once: a frame without time leaves none.
        step(XJParticleManager::kFire, 0.0f);
        EXPECT_EQ(fire->getParticleCount(), 0);
        step(XJParticleManager::kFire, 0.5f);
        EXPECT_GT(fire->getParticleCount(), 50);
        EXPECT_GT(fire->getElapsed(), 0.0f);
    }

    // Stopping does not clear what is already in flight. The first 0.1 s step only ages those
    // particles, and after a total of 1.1 s every one has outlived the list's 1 s lifespan, so
    // none are left.
    manager->stopParticleSystem(XJParticleManager::kFire);
    EXPECT_FALSE(fire->isVisible());
    EXPECT_FALSE(fire->isActive());
    const int inFlight = fire->getParticleCount();
    EXPECT_GT(inFlight, 0);
    step(XJParticleManager::kFire, 0.1f);
    EXPECT_LE(fire->getParticleCount(), inFlight);  // ageing, none added
    step(XJParticleManager::kFire, 1.0f);
    EXPECT_EQ(fire->getParticleCount(), 0);
}

// playParticleSystemAt places and scales the system but gives it no parent, and stopping it leaves
// it without one.
TEST_F(ParticleManager, ADetachedSystemPlaysAndStops) {
    manager->addParticleSystem(XJParticleManager::kRainFile, XJParticleManager::kRain);
    dk::ParticleSystem* rain = manager->getParticleSystem(XJParticleManager::kRain);
    manager->playParticleSystemAt(XJParticleManager::kRain, dk::Vec2(30.0f, 40.0f), 0.5f);
    EXPECT_EQ(rain->getPosition(), dk::Vec2(30.0f, 40.0f));
    EXPECT_EQ(rain->getScale(), 0.5f);
    EXPECT_TRUE(rain->isVisible());
    step(XJParticleManager::kRain, 0.5f);
    EXPECT_GT(rain->getParticleCount(), 0);
    manager->stopParticleSystem(XJParticleManager::kRain);
    EXPECT_FALSE(rain->isActive());
    EXPECT_EQ(rain->getParent(), nullptr);
}

TEST_F(ParticleManager, ASharedSystemMovesBetweenParentsOfLaterScenes) {
    manager->addParticleSystem(XJParticleManager::kFireFile, XJParticleManager::kFire);
    dk::ParticleSystem* fire = manager->getParticleSystem(XJParticleManager::kFire);
    // The z order is set on the system before it is attached, so the later check shows that
    // attaching keeps the order rather than resetting it.
    fire->setLocalZOrder(3);

    // first is held by the test through dk::retained, so it is still alive when the system moves
    // to second. This matches a scene transition, where the old layer is still alive.
    auto first = dk::retained(dk::Node::create());
    manager->attachParticleSystem(XJParticleManager::kFire, first, dk::Vec2(10.0f, 20.0f), 0.6f);
    EXPECT_EQ(fire->getParent(), first);
    EXPECT_EQ(fire->getLocalZOrder(), 3);
    EXPECT_EQ(fire->getPosition(), dk::Vec2(10.0f, 20.0f));
    EXPECT_EQ(fire->getScale(), 0.6f);

    // Attaching again to the same parent only moves it.
    manager->attachParticleSystem(XJParticleManager::kFire, first, dk::Vec2(5.0f, 6.0f), 1.0f);
    // A single child shows that attaching to the current parent moves the system but does not add
    // it a second time.
    EXPECT_EQ(first->getChildren().size(), 1u);
    EXPECT_EQ(fire->getPosition(), dk::Vec2(5.0f, 6.0f));

    // The next match's layer while the last one's is still alive (a scene transition).
    dk::Node* second = dk::Node::create();
    manager->attachParticleSystem(XJParticleManager::kFire, second, dk::Vec2(7.0f, 8.0f), 0.6f);
    EXPECT_EQ(fire->getParent(), second);
    EXPECT_TRUE(first->getChildren().empty());

    // A parent that goes away leaves the system to the registry.
    second->removeAllChildren();
    first = nullptr;
    dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(fire->getReferenceCount(), 1u);
    EXPECT_EQ(manager->getParticleSystem(XJParticleManager::kFire), fire);
    // A null parent is accepted, and the system is left with no parent.
    manager->attachParticleSystem(XJParticleManager::kFire, nullptr, dk::Vec2(), 1.0f);
    EXPECT_EQ(fire->getParent(), nullptr);
}

TEST_F(ParticleManager, TheLowEndShrinkStartsFromTheDefinedCountEveryTime) {
    manager->addParticleSystem(XJParticleManager::kFireFile, XJParticleManager::kFire);
    manager->addParticleSystem(XJParticleManager::kBasketEngineFile, XJParticleManager::kBasketEngine);
    manager->addParticleSystem(XJParticleManager::kRainFile, XJParticleManager::kRain);
    dk::ParticleSystem* fire = manager->getParticleSystem(XJParticleManager::kFire);

    // Two low-end matches in a row.
    manager->shrinkParticleSystem(XJParticleManager::kFire, 0.4f);
    manager->shrinkParticleSystem(XJParticleManager::kFire, 0.4f);
    EXPECT_EQ(fire->getTotalParticles(), 80);
    EXPECT_EQ(manager->getDefinedParticleCount(XJParticleManager::kFire), 200);

    struct Case {
        const char* name;
        float factor;
        int count;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Worked cases: 150 x 0.3 = 45 twice (a compounded shrink would give 13.5); 7 x 0.3 = 2.1,
    // stored as 2; a factor of 1 brings back 7; a negative factor and NaN both give 0.
    const Case cases[] = {
        {XJParticleManager::kBasketEngine, 0.3f, 45}, {XJParticleManager::kBasketEngine, 0.3f, 45},
        {XJParticleManager::kRain, 0.3f, 2},  // 2.1 truncates
        {XJParticleManager::kRain, 1.0f, 7},  // back to the whole list
        {XJParticleManager::kRain, -1.0f, 0},         {XJParticleManager::kRain, nan, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " x " << c.factor);
        manager->shrinkParticleSystem(c.name, c.factor);
        EXPECT_EQ(manager->getParticleSystem(c.name)->getTotalParticles(), c.count);
    }
}

// A stopped system stays stopped after a shrink and emits nothing in 0.5 s. A playing one keeps
// playing, and after 2 s (ten steps of 0.2 s) its count sits between 40 and the shrunk cap of 80.
TEST_F(ParticleManager, TheShrinkKeepsTheSystemPlayingOrStopped) {
    manager->addParticleSystem(XJParticleManager::kFireFile, XJParticleManager::kFire);
    dk::ParticleSystem* fire = manager->getParticleSystem(XJParticleManager::kFire);

    manager->shrinkParticleSystem(XJParticleManager::kFire, 0.4f);
    EXPECT_FALSE(fire->isActive());
    step(XJParticleManager::kFire, 0.5f);
    EXPECT_EQ(fire->getParticleCount(), 0);

    manager->playParticleSystem(XJParticleManager::kFire);
    manager->shrinkParticleSystem(XJParticleManager::kFire, 0.4f);
    EXPECT_TRUE(fire->isActive());
    for (int i = 0; i < 10; ++i) step(XJParticleManager::kFire, 0.2f);
    EXPECT_GT(fire->getParticleCount(), 40);
    EXPECT_LE(fire->getParticleCount(), 80);
}

// The leaves list sets an angle of 10 and spins of 20 and 30. Registering again after the match
// turned them keeps the turned -170, which shows the list was not reloaded;
// restoreDefinedDirection puts back all three values from the list.
TEST_F(ParticleManager, AShownSystemTurnsBackToItsListsDirection) {
    manager->addParticleSystem(XJParticleManager::kLeavesFile, XJParticleManager::kLeave);
    dk::ParticleSystem* leaves = manager->getParticleSystem(XJParticleManager::kLeave);
    ASSERT_NE(leaves, nullptr);
    ASSERT_FLOAT_EQ(leaves->getAngle(), 10.0f);
    // A match turns it; the next match registers it again, which changes nothing, and restores it.
    leaves->setAngle(-170.0f);
    leaves->setStartSpin(-5.0f);
    leaves->setEndSpin(-6.0f);
    manager->addParticleSystem(XJParticleManager::kLeavesFile, XJParticleManager::kLeave);
    EXPECT_FLOAT_EQ(leaves->getAngle(), -170.0f);
    manager->restoreDefinedDirection(XJParticleManager::kLeave);
    EXPECT_FLOAT_EQ(leaves->getAngle(), 10.0f);
    EXPECT_FLOAT_EQ(leaves->getStartSpin(), 20.0f);
    EXPECT_FLOAT_EQ(leaves->getEndSpin(), 30.0f);

    // Names without a system change nothing.
    manager->restoreDefinedDirection("ps_nothing");
    // After clear the name has no system, so the restore is a no-op and the lookup returns null.
    manager->clear();
    manager->restoreDefinedDirection(XJParticleManager::kLeave);
    EXPECT_EQ(manager->getParticleSystem(XJParticleManager::kLeave), nullptr);
}

// Uses the shared instance, not the fixture's, so it only checks that the same pointer comes back
// each time and that a name never registered gives null.
TEST(ParticleManagerInstance, GetInstanceAnswersOneManager) {
    XJParticleManager* shared = XJParticleManager::getInstance();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(XJParticleManager::getInstance(), shared);
    EXPECT_EQ(shared->getParticleSystem("ps_never_registered"), nullptr);
}

}  // namespace
