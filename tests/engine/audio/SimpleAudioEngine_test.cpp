/*
 * Checks SimpleAudioEngine as a front for a player that records every call it gets. Until the
 * first file operation (preload or play) has been made, queries answer false or zero and every
 * other operation is dropped; from then on each call reaches the player once, with names turned
 * into paths by the resolver. The fixture hands the engine a RecordingAudioPlayer and keeps a raw
 * pointer to it, so tests can read and clear its `calls`. Other tests cover the loop flag, effect
 * values and ids, missing files, clamping of volumes, the default search-path resolver and the
 * single shared instance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/files/FileUtils.h"
#include "tests/support/RecordingAudioPlayer.h"
#include "tests/support/TestPaths.h"

using dk::test::RecordingAudioPlayer;
using dkaudio::SimpleAudioEngine;

namespace {

class AudioFacade : public ::testing::Test {
protected:
    // The raw pointer is taken before ownership moves into the engine, and it stays valid as long
    // as `audio` lives.
    AudioFacade() {
        auto owned = std::make_unique<RecordingAudioPlayer>();
        player = owned.get();
        audio = std::make_unique<SimpleAudioEngine>(std::move(owned), [this](const std::string& name) {
            // The resolver reads `resolvable` at call time. For example, "tab.mp3" becomes
            // "/res/tab.mp3", while "nosuch.mp3" becomes an empty string.
            return resolvable.count(name) != 0 ? "/res/" + name : std::string();
        });
    }

    // Any file operation, so that later calls reach the player; forgets what it recorded.
    void useAudio() {
        // "warmup.mp3" is not in `resolvable`: the name need not resolve for the call to count as
        // a file operation.
        audio->preloadEffect("warmup.mp3");
        // Clearing here leaves only the calls made after audio is on for the assertions to see.
        player->calls.clear();
    }

    RecordingAudioPlayer* player = nullptr;
    std::unique_ptr<SimpleAudioEngine> audio;
    // Only these names resolve to a path. Any other name gives the player an empty string.
    std::set<std::string> resolvable{"theme.mp3", "tab.mp3"};
};

struct ForwardCase {
    const char* name;
    std::function<void(SimpleAudioEngine&)> call;
    std::string op;  // player operation expected once audio is in use
    // For operations without an effect id this stays 0, and the test expects the recorded id to be
    // 0 for them too.
    uint32_t id = 0;
};

// Built once as a function-local static. The test below runs the same list twice: once before
// audio is on and once after.
const std::vector<ForwardCase>& nonFileOperations() {
    static const std::vector<ForwardCase> cases = {
        {"stopBackgroundMusic", [](SimpleAudioEngine& a) { a.stopBackgroundMusic(true); }, "stopMusic"},
        {"pauseBackgroundMusic", [](SimpleAudioEngine& a) { a.pauseBackgroundMusic(); }, "pauseMusic"},
        {"resumeBackgroundMusic", [](SimpleAudioEngine& a) { a.resumeBackgroundMusic(); }, "resumeMusic"},
        {"rewindBackgroundMusic", [](SimpleAudioEngine& a) { a.rewindBackgroundMusic(); }, "rewindMusic"},
        {"setBackgroundMusicVolume", [](SimpleAudioEngine& a) { a.setBackgroundMusicVolume(0.5f); }, "setMusicVolume"},
        {"setEffectsVolume", [](SimpleAudioEngine& a) { a.setEffectsVolume(0.5f); }, "setEffectsVolume"},
        {"pauseEffect", [](SimpleAudioEngine& a) { a.pauseEffect(7); }, "pauseEffect", 7},
        {"pauseAllEffects", [](SimpleAudioEngine& a) { a.pauseAllEffects(); }, "pauseAllEffects"},
        {"resumeEffect", [](SimpleAudioEngine& a) { a.resumeEffect(8); }, "resumeEffect", 8},
        {"resumeAllEffects", [](SimpleAudioEngine& a) { a.resumeAllEffects(); }, "resumeAllEffects"},
        {"stopEffect", [](SimpleAudioEngine& a) { a.stopEffect(9); }, "stopEffect", 9},
        {"stopAllEffects", [](SimpleAudioEngine& a) { a.stopAllEffects(); }, "stopAllEffects"},
        {"unloadEffect", [](SimpleAudioEngine& a) { a.unloadEffect("tab.mp3"); }, "unloadEffect"},
    };
    return cases;
}

}  // namespace

TEST_F(AudioFacade, QueriesAnswerFalseOrZeroBeforeAnyFileOperation) {
    // The fake would answer true and non-zero volumes.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_FALSE(audio->willPlayBackgroundMusic());
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
    EXPECT_EQ(audio->getEffectsVolume(), 0.0f);
    // The queries above were answered by the engine itself: none of them reached the player.
    EXPECT_TRUE(player->calls.empty());

    useAudio();
    // From here each query goes to the player, in the order asked. The recording player gives 0.8
    // for music and 0.9 for effects.
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->willPlayBackgroundMusic());
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.8f);
    EXPECT_EQ(audio->getEffectsVolume(), 0.9f);
    EXPECT_EQ(player->ops(),
              (std::vector<std::string>{"isMusicPlaying", "willPlayMusic", "getMusicVolume", "getEffectsVolume"}));
}

TEST_F(AudioFacade, OperationsDoNothingBeforeAnyFileOperationAndForwardAfterIt) {
    for (const auto& c : nonFileOperations()) {
        SCOPED_TRACE(c.name);
        c.call(*audio);
    }
    EXPECT_TRUE(player->calls.empty());
    // None of them (unloadEffect included) counted as using audio.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    useAudio();
    for (const auto& c : nonFileOperations()) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that each operation is shown to cause exactly one player call.
        player->calls.clear();
        c.call(*audio);
        ASSERT_EQ(player->calls.size(), 1u);
        EXPECT_EQ(player->calls[0].op, c.op);
        EXPECT_EQ(player->calls[0].id, c.id);
    }
}

TEST_F(AudioFacade, UnloadEffectFirstForwardsNothingAndLeavesTheFlagClear) {
    audio->unloadEffect("tab.mp3");
    EXPECT_TRUE(player->calls.empty());
    // A zero here shows that unloading did not switch audio on. The next line shows that the query
    // itself forwarded nothing.
    EXPECT_EQ(audio->getEffectsVolume(), 0.0f);
    EXPECT_TRUE(player->calls.empty());

    useAudio();
    audio->unloadEffect("tab.mp3");
    ASSERT_EQ(player->callsOf("unloadEffect").size(), 1u);
    // Once audio is on, unloadEffect forwards the resolved path like the file operations do.
    EXPECT_EQ(player->callsOf("unloadEffect")[0].path, "/res/tab.mp3");
}

TEST_F(AudioFacade, EffectsVolumeSetBeforeAnyFileOperationIsLost) {
    // Dropped, because audio is not on yet. The playEffect call then switches it on, but the lost
    // volume is not replayed to the player.
    audio->setEffectsVolume(0.5f);
    audio->playEffect("tab.mp3", false, 1.0f, 0.0f, 1.0f);
    EXPECT_TRUE(player->callsOf("setEffectsVolume").empty());
    EXPECT_EQ(audio->getEffectsVolume(), 0.9f);  // the player's own default
}

TEST_F(AudioFacade, EveryFileOperationTurnsAudioOnAndForwardsTheResolvedPath) {
    struct Case {
        const char* name;
        std::function<void(SimpleAudioEngine&)> call;
        std::string op;
    };
    const std::vector<Case> cases = {
        {"preloadBackgroundMusic", [](SimpleAudioEngine& a) { a.preloadBackgroundMusic("theme.mp3"); }, "preloadMusic"},
        {"playBackgroundMusic", [](SimpleAudioEngine& a) { a.playBackgroundMusic("theme.mp3", true); }, "playMusic"},
        {"playEffect", [](SimpleAudioEngine& a) { a.playEffect("theme.mp3", false, 1, 0, 1); }, "playEffect"},
        {"preloadEffect", [](SimpleAudioEngine& a) { a.preloadEffect("theme.mp3"); }, "preloadEffect"},
    };
    // Each case builds its own engine so that it starts with audio off. Here the resolver maps
    // every name to "/res/<name>".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto owned = std::make_unique<RecordingAudioPlayer>();
        RecordingAudioPlayer* fake = owned.get();
        SimpleAudioEngine engine(std::move(owned), [](const std::string& n) { return "/res/" + n; });
        c.call(engine);
        ASSERT_EQ(fake->calls.size(), 1u);
        EXPECT_EQ(fake->calls[0].op, c.op);
        EXPECT_EQ(fake->calls[0].path, "/res/theme.mp3");
        // Asked only after the single recorded call has been checked. The player answering true
        // shows that one call switched audio on.
        EXPECT_TRUE(engine.isBackgroundMusicPlaying());
    }
}

TEST_F(AudioFacade, PlayBackgroundMusicPassesTheLoopFlag) {
    // The first play also switches audio on, and it is itself forwarded.
    audio->playBackgroundMusic("theme.mp3", true);
    audio->playBackgroundMusic("theme.mp3", false);
    auto plays = player->callsOf("playMusic");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FALSE(plays[1].loop);
}

TEST_F(AudioFacade, PlayEffectForwardsItsValuesUnchangedAndReturnsThePlayersId) {
    player->nextId = 4242;
    // Pitch 1.7, pan -0.5 and gain 3.0 reach the player as given: unlike the volumes, playEffect
    // clamps none of them.
    EXPECT_EQ(audio->playEffect("tab.mp3", true, 1.7f, -0.5f, 3.0f), 4242u);
    auto plays = player->callsOf("playEffect");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, "/res/tab.mp3");
    EXPECT_TRUE(plays[0].loop);
    EXPECT_EQ(plays[0].pitch, 1.7f);
    EXPECT_EQ(plays[0].pan, -0.5f);
    EXPECT_EQ(plays[0].gain, 3.0f);
}

TEST_F(AudioFacade, PlayEffectOfAMissingFileForwardsAnEmptyPath) {
    player->nextId = 77;
    // An unresolved name still reaches the player, as an empty path, and the player's id still
    // comes back.
    EXPECT_EQ(audio->playEffect("nosuch.mp3", false, 1.0f, 0.0f, 1.0f), 77u);
    auto plays = player->callsOf("playEffect");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, "");
}

TEST_F(AudioFacade, VolumesAreClampedToTheUnitRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float given;
        float passed;
    };
    // Finite values are clamped to [0, 1]. NaN and +inf become 1, and -inf becomes 0.
    const Case cases[] = {{1.7f, 1.0f}, {-0.2f, 0.0f}, {nan, 1.0f}, {0.3f, 0.3f},
                          {0.0f, 0.0f}, {1.0f, 1.0f},  {inf, 1.0f}, {-inf, 0.0f}};
    useAudio();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        player->calls.clear();
        audio->setBackgroundMusicVolume(c.given);
        audio->setEffectsVolume(c.given);
        // Two calls in order: the music volume first, then the effects volume.
        ASSERT_EQ(player->calls.size(), 2u);
        EXPECT_EQ(player->calls[0].volume, c.passed);
        EXPECT_EQ(player->calls[1].volume, c.passed);
    }
}

TEST(AudioFacadeDefaults, WithoutAResolverNamesAreFoundThroughTheSearchPaths) {
    // A fresh directory that holds audio/present.mp3 becomes the only search path while the engine
    // resolves names.
    const std::string dir = dk::test::makeTempDir("audio-resolve");
    std::filesystem::create_directories(dir + "/audio");
    std::ofstream(dir + "/audio/present.mp3") << "x";
    dk::FileUtils* files = dk::FileUtils::getInstance();
    ASSERT_NE(files, nullptr);
    const std::vector<std::string> saved = files->getOriginalSearchPaths();
    files->setSearchPaths({dir});

    auto owned = std::make_unique<RecordingAudioPlayer>();
    RecordingAudioPlayer* fake = owned.get();
    // With no resolver given, the engine finds names through FileUtils' search paths.
    SimpleAudioEngine engine(std::move(owned));
    engine.playEffect("audio/present.mp3", false, 1, 0, 1);
    engine.playEffect("audio/absent.mp3", false, 1, 0, 1);
    // The saved paths are restored before any assertion, so that a failing ASSERT cannot leave the
    // search paths changed for later tests.
    files->setSearchPaths(saved);

    auto plays = fake->callsOf("playEffect");
    ASSERT_EQ(plays.size(), 2u);
    // Compared as filesystem paths, not as strings.
    EXPECT_EQ(std::filesystem::path(plays[0].path), std::filesystem::path(dir) / "audio/present.mp3");
    EXPECT_EQ(plays[1].path, "");
}

TEST(AudioFacadeDefaults, GetInstanceReturnsOneFacade) {
    SimpleAudioEngine* first = SimpleAudioEngine::getInstance();
    ASSERT_NE(first, nullptr);
    // A second call returns the same pointer as the first.
    EXPECT_EQ(SimpleAudioEngine::getInstance(), first);
}
