// Reading particle property lists into a system, without GL: every key, the numbers a
// configuration name changes, the emitter types, the y flip and embedded texture data that is
// not an image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/Value.h"
#include "engine/scene/particles/ParticleSystem.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/FileUtilsFixture.h"
#include "tests/support/ImageFixtures.h"

namespace dk::test {
namespace {

class FileSystem : public ParticleSystem {
public:
    FileSystem() = default;
};

// A small gravity list that emits.
ValueMap baseList() {
    ValueMap d;
    d["maxParticles"] = Value(50);
    d["emitterType"] = Value(0);
    d["particleLifespan"] = Value(2.0f);
    d["duration"] = Value(-1.0f);
    d["blendFuncSource"] = Value(770);
    d["blendFuncDestination"] = Value(1);
    return d;
}

class ParticleFileTest : public FileUtilsFixture {
protected:
    void TearDown() override {
        AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        FileUtilsFixture::TearDown();
    }

    // A new system loaded from the dictionary; null when the load fails.
    FileSystem* load(const ValueMap& d, const std::string& dirname = std::string()) {
        auto* s = new FileSystem();
        s->autorelease();
        return s->initWithDictionary(d, dirname) ? s : nullptr;
    }
};

// The expected rate is maxParticles divided by particleLifespan from baseList: 50 / 2.0 = 25
// particles per second.
TEST_F(ParticleFileTest, EmissionRateIsCapacityOverLifespan) {
    FileSystem* s = load(baseList());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTotalParticles(), 50);
    EXPECT_FLOAT_EQ(s->getEmissionRate(), 25.0f);
}

// A lifespan of zero or below must not be divided into: the load still succeeds and the rate is 0.
// The variance of 0.5 is set so a random life could come out positive, yet one simulated second
// (30 frames of 1/30) still emits nothing. A later capacity change must not bring the rate back
// either.
TEST_F(ParticleFileTest, LifespanOfZeroOrLessLoadsAndNeverEmits) {
    for (float life : {0.0f, -1.5f}) {
        SCOPED_TRACE(life);
        ValueMap d = baseList();
        d["particleLifespan"] = Value(life);
        d["particleLifespanVariance"] = Value(0.5f);
        FileSystem* s = load(d);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getEmissionRate(), 0.0f);
        for (int frame = 0; frame < 30; ++frame) s->update(1.0f / 30.0f);
        EXPECT_EQ(s->getParticleCount(), 0);
        s->setTotalParticles(80);
        EXPECT_EQ(s->getEmissionRate(), 0.0f);
    }
}

// Under a configName the radius-mode start radius, end radius and rotation speed are cut toward
// zero: 12.75 becomes 12, 3.5 becomes 3, 45.9 becomes 45. Without a name they stay exact. The
// source factor given as the text "770.9" reads as 770 either way.
TEST_F(ParticleFileTest, ConfigurationNameTruncatesTheRadiusModeNumbers) {
    ValueMap d = baseList();
    d["emitterType"] = Value(1);
    d["maxRadius"] = Value(12.75f);
    d["minRadius"] = Value(3.5f);
    d["rotatePerSecond"] = Value(45.9f);
    d["maxRadiusVariance"] = Value(1.25f);
    d["blendFuncSource"] = Value(std::string("770.9"));

    FileSystem* plain = load(d);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    EXPECT_FLOAT_EQ(plain->getStartRadius(), 12.75f);
    EXPECT_FLOAT_EQ(plain->getEndRadius(), 3.5f);
    EXPECT_FLOAT_EQ(plain->getRotatePerSecond(), 45.9f);
    EXPECT_EQ(plain->getBlendFunc().src, 770u);

    d["configName"] = Value(std::string("swirl"));
    FileSystem* named = load(d);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getConfigName(), "swirl");
    // EXPECT_EQ, not EXPECT_FLOAT_EQ, because truncation must give exactly the whole number.
    EXPECT_EQ(named->getStartRadius(), 12.0f);
    EXPECT_EQ(named->getEndRadius(), 3.0f);
    EXPECT_EQ(named->getRotatePerSecond(), 45.0f);
    EXPECT_FLOAT_EQ(named->getStartRadiusVar(), 1.25f) << "variances are never truncated";
    EXPECT_EQ(named->getBlendFunc().src, 770u);
}

// Types 2, -1 and 7 make the load return null. A missing emitterType reads as 0 and so selects
// gravity mode.
TEST_F(ParticleFileTest, OnlyEmitterTypesZeroAndOneLoad) {
    for (int type : {2, -1, 7}) {
        ValueMap d = baseList();
        d["emitterType"] = Value(type);
        EXPECT_EQ(load(d), nullptr) << type;
    }
    ValueMap noType = baseList();
    noType.erase("emitterType");
    FileSystem* s = load(noType);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
}

// The capacity must lie from 0 to MAX_LIST_PARTICLES inclusive. Each refusal must write a line
// naming maxParticles to stdout, and each success must write none. Negative counts and a double of
// 1e30 are refused as well.
TEST_F(ParticleFileTest, CapacityBeyondWhatQuadsCanIndexIsRefused) {
    struct Case {
        Value maxParticles;
        bool loads;
    };
    const Case cases[] = {
        {Value(0), true},
        {Value(ParticleSystem::MAX_LIST_PARTICLES), true},
        {Value(ParticleSystem::MAX_LIST_PARTICLES + 1), false},
        {Value(2000000000), false},  // would ask for gigabytes
        {Value(-1), false},
        {Value(1e30), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxParticles.asString());
        ValueMap d = baseList();
        d["maxParticles"] = c.maxParticles;
        // The load's log goes to stdout, so it is captured around the one call whose message is
        // checked.
        testing::internal::CaptureStdout();
        FileSystem* s = load(d);
        const std::string logged = testing::internal::GetCapturedStdout();
        EXPECT_EQ(s != nullptr, c.loads);
        EXPECT_EQ(logged.find("maxParticles") != std::string::npos, !c.loads) << logged;
        if (s) {
            // On success the stored capacity equals the list value read as an int, 0 included.
            EXPECT_EQ(s->getTotalParticles(), c.maxParticles.asInt());
        }
    }
}

// Both blend factors are checked against a set of known GL factors, and a bad one fails the load
// with a "blend factors" message. Absent keys read as 0, which passes. Under a configName a real
// number is truncated, so 770.9 gives 770, but a value outside the integer range or NaN is
// refused.
TEST_F(ParticleFileTest, BlendFactorsThatAreNotGLsAreRefused) {
    struct Case {
        const char* name;
        Value source;
        Value destination;
        bool withConfigName;
        bool loads;
    };
    const Case cases[] = {
        {"source alpha, one", Value(0x302), Value(1), false, true},
        {"constant alpha factors", Value(0x8003), Value(0x8004), false, true},
        {"absent reads as zero", Value(), Value(), false, true},
        {"a real source under a configuration name", Value(770.9), Value(0x303), true, true},
        {"a source far outside every integer", Value(-5e20), Value(1), true, false},
        {"a source that is not a number", Value(std::nan("")), Value(1), true, false},
        {"an unknown source", Value(5), Value(1), false, false},
        {"a negative destination", Value(0x302), Value(-1), false, false},
        {"an unknown destination", Value(0x302), Value(0x309), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValueMap d = baseList();
        d.erase("blendFuncSource");
        d.erase("blendFuncDestination");
        // A NONE value means the key is left out of the list, so the "absent" case tests missing
        // keys rather than keys holding an empty value.
        if (c.source.getType() != Value::Type::NONE) d["blendFuncSource"] = c.source;
        if (c.destination.getType() != Value::Type::NONE) d["blendFuncDestination"] = c.destination;
        if (c.withConfigName) d["configName"] = Value(std::string("named"));
        testing::internal::CaptureStdout();
        FileSystem* s = load(d);
        const std::string logged = testing::internal::GetCapturedStdout();
        EXPECT_EQ(s != nullptr, c.loads);
        EXPECT_EQ(logged.find("blend factors") != std::string::npos, !c.loads) << logged;
        if (s) {
            // The expected source is the case value cut toward zero: 770.9 gives 770, and 0x302
            // stays 770.
            EXPECT_EQ(s->getBlendFunc().src, static_cast<std::uint32_t>(std::trunc(c.source.asDouble())));
            EXPECT_EQ(s->getBlendFunc().dst, static_cast<std::uint32_t>(c.destination.asInt()));
        }
    }
}

// The flag reads 1 when the key is absent. Any given value, including 0 and -1, is kept as
// written.
TEST_F(ParticleFileTest, YFlipIsOneUnlessTheListSaysOtherwise) {
    FileSystem* absent = load(baseList());
    ASSERT_NE(absent, nullptr);
    EXPECT_EQ(absent->getYCoordFlipped(), 1);
    ValueMap d = baseList();
    d["yCoordFlipped"] = Value(0);
    FileSystem* zero = load(d);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->getYCoordFlipped(), 0);
    d["yCoordFlipped"] = Value(-1);
    EXPECT_EQ(load(d)->getYCoordFlipped(), -1);
}

// Every key of the format lands in its own setting.
struct KeyCase {
    // Each value is written into the list as a float.
    const char* key;
    float value;
    // Reads the setting back from the loaded system, so each key can be checked against its own
    // getter.
    std::function<float(const ParticleSystem&)> read;
};

TEST_F(ParticleFileTest, EveryKeySetsItsSetting) {
    using P = const ParticleSystem&;
    const KeyCase gravityKeys[] = {
        {"angle", 91.5f, [](P s) { return s.getAngle(); }},
        {"angleVariance", 12.5f, [](P s) { return s.getAngleVar(); }},
        {"duration", 3.25f, [](P s) { return s.getDuration(); }},
        {"startColorRed", 0.1f, [](P s) { return s.getStartColor().r; }},
        {"startColorGreen", 0.2f, [](P s) { return s.getStartColor().g; }},
        {"startColorBlue", 0.3f, [](P s) { return s.getStartColor().b; }},
        {"startColorAlpha", 0.4f, [](P s) { return s.getStartColor().a; }},
        {"startColorVarianceRed", 0.11f, [](P s) { return s.getStartColorVar().r; }},
        {"startColorVarianceGreen", 0.12f, [](P s) { return s.getStartColorVar().g; }},
        {"startColorVarianceBlue", 0.13f, [](P s) { return s.getStartColorVar().b; }},
        {"startColorVarianceAlpha", 0.14f, [](P s) { return s.getStartColorVar().a; }},
        {"finishColorRed", 0.5f, [](P s) { return s.getEndColor().r; }},
        {"finishColorGreen", 0.6f, [](P s) { return s.getEndColor().g; }},
        {"finishColorBlue", 0.7f, [](P s) { return s.getEndColor().b; }},
        {"finishColorAlpha", 0.8f, [](P s) { return s.getEndColor().a; }},
        {"finishColorVarianceRed", 0.15f, [](P s) { return s.getEndColorVar().r; }},
        {"finishColorVarianceGreen", 0.16f, [](P s) { return s.getEndColorVar().g; }},
        {"finishColorVarianceBlue", 0.17f, [](P s) { return s.getEndColorVar().b; }},
        {"finishColorVarianceAlpha", 0.18f, [](P s) { return s.getEndColorVar().a; }},
        {"startParticleSize", 46.0f, [](P s) { return s.getStartSize(); }},
        {"startParticleSizeVariance", 12.0f, [](P s) { return s.getStartSizeVar(); }},
        {"finishParticleSize", -1.0f, [](P s) { return s.getEndSize(); }},
        {"finishParticleSizeVariance", 2.0f, [](P s) { return s.getEndSizeVar(); }},
        {"sourcePositionx", 15.0f, [](P s) { return s.getPosition().x; }},
        {"sourcePositiony", -25.0f, [](P s) { return s.getPosition().y; }},
        {"sourcePositionVariancex", 70.0f, [](P s) { return s.getPosVar().x; }},
        {"sourcePositionVariancey", 6.0f, [](P s) { return s.getPosVar().y; }},
        {"rotationStart", 10.0f, [](P s) { return s.getStartSpin(); }},
        {"rotationStartVariance", 11.0f, [](P s) { return s.getStartSpinVar(); }},
        {"rotationEnd", 20.0f, [](P s) { return s.getEndSpin(); }},
        {"rotationEndVariance", 21.0f, [](P s) { return s.getEndSpinVar(); }},
        {"gravityx", 5.0f, [](P s) { return s.getGravity().x; }},
        {"gravityy", 90.0f, [](P s) { return s.getGravity().y; }},
        {"speed", 110.0f, [](P s) { return s.getSpeed(); }},
        {"speedVariance", 35.0f, [](P s) { return s.getSpeedVar(); }},
        {"radialAcceleration", -4.0f, [](P s) { return s.getRadialAccel(); }},
        {"radialAccelVariance", 4.5f, [](P s) { return s.getRadialAccelVar(); }},
        {"tangentialAcceleration", 7.0f, [](P s) { return s.getTangentialAccel(); }},
        {"tangentialAccelVariance", 7.5f, [](P s) { return s.getTangentialAccelVar(); }},
        {"particleLifespan", 0.8f, [](P s) { return s.getLife(); }},
        {"particleLifespanVariance", 0.25f, [](P s) { return s.getLifeVar(); }},
    };
    ValueMap d = baseList();
    // The gravity keys overwrite baseList's particleLifespan of 2.0 with 0.8, so the rate is no
    // longer 25 here.
    for (const KeyCase& c : gravityKeys) d[c.key] = Value(c.value);
    // Numbers stored as text read the same.
    d["speed"] = Value(std::string("110"));
    // rotationIsDir is a bool, so it is checked apart from the float table.
    d["rotationIsDir"] = Value(true);
    FileSystem* s = load(d);
    ASSERT_NE(s, nullptr);
    for (const KeyCase& c : gravityKeys) EXPECT_FLOAT_EQ(c.read(*s), c.value) << c.key;
    EXPECT_TRUE(s->getRotationIsDir());
    // baseList's factors 770 and 1 make up the ADDITIVE pair.
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ADDITIVE);

    const KeyCase radiusKeys[] = {
        {"maxRadius", 120.5f, [](P s) { return s.getStartRadius(); }},
        {"maxRadiusVariance", 5.5f, [](P s) { return s.getStartRadiusVar(); }},
        {"minRadius", -1.0f, [](P s) { return s.getEndRadius(); }},
        {"minRadiusVariance", 2.5f, [](P s) { return s.getEndRadiusVar(); }},
        {"rotatePerSecond", 33.5f, [](P s) { return s.getRotatePerSecond(); }},
        {"rotatePerSecondVariance", 3.5f, [](P s) { return s.getRotatePerSecondVar(); }},
    };
    ValueMap r = baseList();
    r["emitterType"] = Value(1);
    for (const KeyCase& c : radiusKeys) r[c.key] = Value(c.value);
    // gravityx is written in radius mode, but gravity must stay at its zero default.
    r["gravityx"] = Value(99.0f);  // gravity keys are ignored in radius mode
    FileSystem* radius = load(r);
    ASSERT_NE(radius, nullptr);
    for (const KeyCase& c : radiusKeys) EXPECT_FLOAT_EQ(c.read(*radius), c.value) << c.key;
    EXPECT_EQ(radius->getGravity().x, 0.0f);
}

// A texture name that no file matches, even beside the fx/ folder, gives a system with no texture
// rather than a failed load. The missing-file notice must be on again once the lookup ends.
TEST_F(ParticleFileTest, MissingTextureWithoutEmbeddedDataStillLoads) {
    ValueMap d = baseList();
    d["textureFileName"] = Value(std::string("nowhere.png"));
    FileSystem* s = load(d, "fx/");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTexture(), nullptr);
    EXPECT_TRUE(fu->isNotifyOnMissingFile()) << "the notice stayed off after the lookup";

    // This load passes no folder name.
    d["textureImageData"] = Value(std::string());
    ASSERT_NE(load(d), nullptr) << "empty embedded data means no texture, not a failure";
}

// Embedded data is base64 text of gzip bytes that must decode to an image. Failure at any of the
// three steps (base64, inflate, image) fails the whole load. Only the gzip of a real PNG loads.
TEST_F(ParticleFileTest, EmbeddedDataThatIsNotAnImageFailsTheLoad) {
    PngSpec png;
    png.pixels = Bytes(16, 0xff);
    const Bytes image = makePng(png);
    struct Case {
        const char* name;
        std::string data;
        bool loads;
    };
    const Case cases[] = {
        {"not base64", "@@@@", false},
        {"base64 of bytes that do not inflate", base64(Bytes{1, 2, 3, 4, 5, 6, 7, 8}), false},
        {"gzip of bytes that are no image", base64(gzipped(Bytes(64, 7))), false},
        {"gzip of a PNG", base64(gzipped(image)), true},
    };
    for (const Case& c : cases) {
        ValueMap d = baseList();
        d["textureImageData"] = Value(c.data);
        EXPECT_EQ(load(d) != nullptr, c.loads) << c.name;
    }
}

// The list is written under the fixture's folder and opened by its relative name. getPlistFile
// then holds the full path it was found at. The rate is 30 / 1.5 = 20.
TEST_F(ParticleFileTest, FileReadsTheListAndRemembersItsPath) {
    ValueMap d = baseList();
    d["maxParticles"] = Value(30);
    d["particleLifespan"] = Value(1.5f);
    std::filesystem::create_directories(at("fx"));
    ASSERT_TRUE(fu->writeValueMapToFile(d, at("fx/smoke.plist")));
    auto* s = new FileSystem();
    s->autorelease();
    ASSERT_TRUE(s->initWithFile("fx/smoke.plist"));
    EXPECT_EQ(s->getTotalParticles(), 30);
    EXPECT_FLOAT_EQ(s->getEmissionRate(), 20.0f);
    EXPECT_EQ(s->getPlistFile(), at("fx/smoke.plist"));
}

// A list that cannot be read still initialises: the path stays empty, the capacity is 0, and an
// update of one second makes no particles.
TEST_F(ParticleFileTest, UnreadableFileReadsAsAnEmptyList) {
    auto* s = new FileSystem();
    s->autorelease();
    ASSERT_TRUE(s->initWithFile("fx/missing.plist"));
    EXPECT_EQ(s->getPlistFile(), "");
    EXPECT_EQ(s->getTotalParticles(), 0);
    s->update(1.0f);
    EXPECT_EQ(s->getParticleCount(), 0);
}

// The lists the build generates into res/particles, named as the game names them.
TEST_F(ParticleFileTest, GeneratedListsLoad) {
    // Search paths point at the build's res folder so the relative names below resolve there.
    const std::string res = std::filesystem::path(dk::test::buildDir()) / "res";
    fu->setSearchPaths({res});
    struct Case {
        const char* file;
        int capacity;
        ParticleSystem::Mode mode;
    };
    const Case cases[] = {
        {"particles/d_fire.plist", 200, ParticleSystem::Mode::GRAVITY},
        {"particles/d_explosion.plist", 0, ParticleSystem::Mode::GRAVITY},  // texture embedded in the list
        {"particles/d_meteor.plist", 0, ParticleSystem::Mode::GRAVITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto* s = new FileSystem();
        s->autorelease();
        ASSERT_TRUE(s->initWithFile(c.file));
        EXPECT_EQ(s->getPlistFile(), res + "/" + c.file);
        // A capacity of 0 in a case means only "more than zero" is checked.
        if (c.capacity) {
            EXPECT_EQ(s->getTotalParticles(), c.capacity);
        }
        EXPECT_GT(s->getTotalParticles(), 0);
        EXPECT_GT(s->getLife(), 0.0f);
        EXPECT_EQ(s->getEmitterMode(), c.mode);
        // Every generated list is expected to leave the flip at its default of 1.
        EXPECT_EQ(s->getYCoordFlipped(), 1);
        // Half a second of 60 Hz frames must be enough to put particles on screen.
        for (int frame = 0; frame < 30; ++frame) s->update(1.0f / 60.0f);
        EXPECT_GT(s->getParticleCount(), 0);
    }
}

}  // namespace
}  // namespace dk::test
