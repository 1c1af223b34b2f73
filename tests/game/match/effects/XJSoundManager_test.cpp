/*
 * Runs XJSoundManager over a SimpleAudioEngine whose player records every call it receives, and
 * whose path resolver puts "/res/" in front of each name. The manager also gets a random source
 * that counts its draws and returns a value the test sets. Each test clears the record, drives the
 * manager and compares the forwarded calls: the paths, gains, pitches and loop flags, and the
 * order of the stop, play, pause and resume operations. Together the tests cover the effect and
 * bounce rules, the music on/off and restart rules, pause and resume, the gas handle, sound sets,
 * the named shortcuts and the shared instance.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "game/match/effects/XJSoundManager.h"
#include "tests/support/RecordingAudioPlayer.h"

using dk::test::RecordingAudioPlayer;

namespace {

class SoundManager : public ::testing::Test {
protected:
    // The engine owns the player; the raw pointer stays valid as long as audio lives. The members
    // are destroyed in reverse order, so the manager goes before the engine it uses.
    SoundManager() {
        auto owned = std::make_unique<RecordingAudioPlayer>();
        player = owned.get();
        audio = std::make_unique<dkaudio::SimpleAudioEngine>(std::move(owned),
                                                             [](const std::string& n) { return "/res/" + n; });
        // The facade forwards nothing until a file has been used; start past that point.
        audio->preloadEffect("warmup.mp3");
        // Each draw adds one to draws and returns nextRandom, so tests can fix the bounce pitch
        // and count how often a bounce draws.
        manager = std::make_unique<XJSoundManager>(audio.get(), [this] {
            ++draws;
            return nextRandom;
        });
        // Drops the warm-up preload and anything the manager's constructor sent, so each test sees
        // only its own calls.
        player->calls.clear();
    }

    // Also checks that exactly one playEffect was sent. If there was none it returns an empty
    // Call, so the field checks that follow fail instead of reading past the end.
    RecordingAudioPlayer::Call onlyPlay() const {
        auto plays = player->callsOf("playEffect");
        EXPECT_EQ(plays.size(), 1u);
        return plays.empty() ? RecordingAudioPlayer::Call{} : plays[0];
    }

    RecordingAudioPlayer* player = nullptr;
    std::unique_ptr<dkaudio::SimpleAudioEngine> audio;
    std::unique_ptr<XJSoundManager> manager;
    double nextRandom = 0.5;
    int draws = 0;
};

}  // namespace

// A positive gain is passed through along with the given pitch. A gain of zero or less makes the
// manager send both gain and pitch as 1, which is why the 1.3 and 0.5 pitches come out as 1. Pan
// is always 0 and "net" resolves to audio/net.mp3.
TEST_F(SoundManager, PlayEffectTreatsAGainOfZeroOrLessAsTheDefault) {
    struct Case {
        float gain, pitch;
        float playedGain, playedPitch;
    };
    const Case cases[] = {
        {0.0f, 1.3f, 1.0f, 1.0f},
        {-2.0f, 0.5f, 1.0f, 1.0f},
        {0.4f, 1.0f, 0.4f, 1.0f},
        {1.5f, 0.97f, 1.5f, 0.97f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gain);
        player->calls.clear();
        // The player hands out 55 as the next handle, and playEffect must return that same handle.
        player->nextId = 55;
        EXPECT_EQ(manager->playEffect("net", true, c.gain, c.pitch), 55u);
        auto play = onlyPlay();
        EXPECT_EQ(play.path, "/res/audio/net.mp3");
        EXPECT_TRUE(play.loop);
        EXPECT_EQ(play.gain, c.playedGain);
        EXPECT_EQ(play.pitch, c.playedPitch);
        EXPECT_EQ(play.pan, 0.0f);
    }
}

TEST_F(SoundManager, BounceGainFollowsTheImpulseAndAZeroImpulsePlaysNothing) {
    struct Case {
        float impulse;
        float gain;  // 0: nothing played
    };
    // The gain is 0.15 times the size of the impulse, capped at 1.5: 5 gives 0.75, 2.5 gives
    // 0.375, and 10 or 40 of either sign give 1.5. Zero and negative zero play nothing and return
    // 0, but still use one random draw.
    const Case cases[] = {{5.0f, 0.75f},  {2.5f, 0.375f}, {10.0f, 1.5f}, {-10.0f, 1.5f}, {40.0f, 1.5f},
                          {-40.0f, 1.5f}, {-5.0f, 0.75f}, {0.0f, 0.0f},  {-0.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.impulse);
        player->calls.clear();
        draws = 0;
        const uint32_t handle = manager->playBounceSound(0, c.impulse);
        EXPECT_EQ(draws, 1);
        if (c.gain == 0.0f) {
            EXPECT_EQ(handle, 0u);
            EXPECT_TRUE(player->calls.empty());
        } else {
            EXPECT_NE(handle, 0u);
            EXPECT_EQ(onlyPlay().gain, c.gain);
        }
    }
}

TEST_F(SoundManager, BouncePitchComesFromOneRandomDraw) {
    struct Case {
        double r;
        float pitch;
    };
    // The pitch is 0.95 + 0.05 x r: a draw of 0 gives 0.95, 0.5 gives 0.975 and 1 gives 1.0.
    // Bounces never loop.
    const Case cases[] = {{0.0, 0.95f}, {0.5, 0.975f}, {1.0, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        player->calls.clear();
        nextRandom = c.r;
        manager->playBounceSound(1, 3.0f);
        EXPECT_FLOAT_EQ(onlyPlay().pitch, c.pitch);
        EXPECT_FALSE(onlyPlay().loop);
    }
}

TEST_F(SoundManager, BounceKindPicksTheSoundAndAnUnknownKindStillDraws) {
    struct Case {
        int kind;
        const char* path;  // empty: nothing played
    };
    // Kinds 0 to 2 choose the ball, hoop and backboard sounds. Kinds 3 and -1 play nothing and
    // return 0, yet still take their one draw.
    const Case cases[] = {{0, "/res/audio/ballbounce.mp3"},
                          {1, "/res/audio/bhoop.mp3"},
                          {2, "/res/audio/bbackboard.mp3"},
                          {3, ""},
                          {-1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        player->calls.clear();
        draws = 0;
        const uint32_t handle = manager->playBounceSound(c.kind, 5.0f);
        EXPECT_EQ(draws, 1);
        if (std::string(c.path).empty()) {
            EXPECT_EQ(handle, 0u);
            EXPECT_TRUE(player->calls.empty());
        } else {
            EXPECT_EQ(onlyPlay().path, c.path);
        }
    }
}

// Turning music off sends a stop and clears the current name. Another off, and then on again,
// sends nothing; music starts only when the theme is asked for, and then it loops.
TEST_F(SoundManager, MusicOffStopsTheMusicAndOnAgainStartsNothingUntilAsked) {
    manager->playThemeMusic(false);
    player->calls.clear();

    manager->setMusicOn(false);
    EXPECT_EQ(player->ops(), std::vector<std::string>{"stopMusic"});
    EXPECT_EQ(manager->getCurrentMusic(), "");
    EXPECT_FALSE(manager->isMusicOn());

    player->calls.clear();
    manager->setMusicOn(false);
    manager->setMusicOn(true);
    EXPECT_TRUE(player->calls.empty());

    manager->playThemeMusic(false);
    auto plays = player->callsOf("playMusic");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, "/res/audio/theme.mp3");
    EXPECT_TRUE(plays[0].loop);
    EXPECT_EQ(manager->getCurrentMusic(), "theme");
}

// The theme is left alone while it is already current, unless restarting is forced. Pre-match
// music does not loop, and once it is current, asking for the theme stops it and plays the theme.
// restartThemeMusic always stops and plays again, and the theme loops.
TEST_F(SoundManager, ThemeRestartsOnlyWhenAskedOrWhenAnotherMusicIsCurrent) {
    manager->playThemeMusic(false);
    player->calls.clear();
    manager->playThemeMusic(false);
    EXPECT_TRUE(player->calls.empty());

    manager->playThemeMusic(true);
    EXPECT_EQ(player->ops(), (std::vector<std::string>{"stopMusic", "playMusic"}));

    manager->playPrematchMusic();
    EXPECT_EQ(manager->getCurrentMusic(), "prematch");
    EXPECT_FALSE(player->callsOf("playMusic").back().loop);
    player->calls.clear();
    manager->playThemeMusic(false);
    EXPECT_EQ(player->ops(), (std::vector<std::string>{"stopMusic", "playMusic"}));

    player->calls.clear();
    manager->restartThemeMusic();
    EXPECT_EQ(player->ops(), (std::vector<std::string>{"stopMusic", "playMusic"}));
    EXPECT_TRUE(player->callsOf("playMusic").back().loop);
}

TEST_F(SoundManager, FieldMusicByFieldType) {
    struct Case {
        int field;
        const char* music;
    };
    // Fields 0 to 3 each have their own music, and any other value, 7 or -1 here, falls back to
    // classicField. Every change stops the old music and plays the new one looping.
    const Case cases[] = {{0, "classicField"}, {1, "streetField"},  {2, "jupiterField"},
                          {3, "stormField"},   {7, "classicField"}, {-1, "classicField"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        player->calls.clear();
        manager->playFieldMusic(c.field);
        EXPECT_EQ(manager->getCurrentMusic(), c.music);
        EXPECT_EQ(player->ops(), (std::vector<std::string>{"stopMusic", "playMusic"}));
        EXPECT_EQ(player->callsOf("playMusic")[0].path, std::string("/res/audio/") + c.music + ".mp3");
        EXPECT_TRUE(player->callsOf("playMusic")[0].loop);
    }
}

// With music off, the requested name is still recorded and the old music still stopped, but
// nothing is played; playMusic then sends no call at all.
TEST_F(SoundManager, MusicOperationsRememberTheMusicEvenWhenMusicIsOff) {
    manager->setMusicOn(false);
    player->calls.clear();
    manager->playFieldMusic(2);
    EXPECT_EQ(manager->getCurrentMusic(), "jupiterField");
    EXPECT_EQ(player->ops(), std::vector<std::string>{"stopMusic"});
    player->calls.clear();
    manager->playMusic("theme", true);
    EXPECT_TRUE(player->calls.empty());
}

// pause asks whether music is playing and pauses it only if it is, and resume resumes music only
// after such a pause, so a second resume touches effects alone. With effects off, resume skips the
// effects but still resumes music that pause had paused.
TEST_F(SoundManager, PauseAndResumeAroundTheBackground) {
    // No music playing: effects pause and resume, music is left alone.
    player->musicPlaying = false;
    manager->pause();
    manager->resume();
    EXPECT_EQ(player->ops(), (std::vector<std::string>{"pauseAllEffects", "isMusicPlaying", "resumeAllEffects"}));

    // Music playing: paused once, resumed once.
    player->musicPlaying = true;
    player->calls.clear();
    manager->pause();
    manager->resume();
    manager->resume();
    EXPECT_EQ(player->ops(),
              (std::vector<std::string>{"pauseAllEffects", "isMusicPlaying", "pauseMusic", "resumeAllEffects",
                                        "resumeMusic", "resumeAllEffects"}));

    // Effects off: effects are not resumed.
    manager->setEffectsOn(false);
    player->calls.clear();
    manager->pause();
    manager->resume();
    EXPECT_EQ(player->callsOf("resumeAllEffects").size(), 0u);
    EXPECT_EQ(player->callsOf("resumeMusic").size(), 1u);
}

// The gas handle is kept until it is stopped: a gain of 0.4, a pitch of 1, no loop. The first stop
// sends stopEffect(31) and sets the id to -1, so the second stop sends nothing.
TEST_F(SoundManager, GasSoundIsStoppedOnceByItsHandle) {
    player->nextId = 31;
    EXPECT_EQ(manager->playGasSound(), 31u);
    EXPECT_EQ(manager->getGasEffectId(), 31);
    auto play = onlyPlay();
    EXPECT_EQ(play.path, "/res/audio/gas.mp3");
    EXPECT_EQ(play.gain, 0.4f);
    EXPECT_EQ(play.pitch, 1.0f);
    EXPECT_FALSE(play.loop);

    manager->stopGasSound();
    manager->stopGasSound();
    auto stops = player->callsOf("stopEffect");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].id, 31u);
    EXPECT_EQ(manager->getGasEffectId(), -1);
}

// Turning effects off twice sends a single stopAllEffects. While off, every play returns 0 and
// sends nothing, though a bounce still draws once, and the gas id becomes 0, not -1, so
// stopGasSound still sends stopEffect for handle 0. After effects are turned on again, plays go
// through.
TEST_F(SoundManager, WithEffectsOffNothingStartsAndTheGasHandleIsZero) {
    manager->setEffectsOn(false);
    manager->setEffectsOn(false);
    EXPECT_EQ(player->ops(), std::vector<std::string>{"stopAllEffects"});
    EXPECT_FALSE(manager->isEffectsOn());
    player->calls.clear();

    draws = 0;
    EXPECT_EQ(manager->playEffect("net", false, 0.0f, 1.0f), 0u);
    EXPECT_EQ(manager->playBounceSound(0, 5.0f), 0u);
    EXPECT_EQ(draws, 1);
    manager->playBackSound();
    EXPECT_EQ(manager->playGasSound(), 0u);
    EXPECT_EQ(manager->getGasEffectId(), 0);
    EXPECT_TRUE(player->calls.empty());

    manager->stopGasSound();
    auto stops = player->callsOf("stopEffect");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].id, 0u);

    manager->setEffectsOn(true);
    player->calls.clear();
    manager->playNextSound();
    EXPECT_EQ(onlyPlay().path, "/res/audio/next.mp3");
}

// Set 0 is marked at creation, and marking a set loads nothing ahead of play. Set 9 has no effects
// yet is still marked. With effects off a set stays unmarked, and set 3 is marked once effects are
// back on.
TEST_F(SoundManager, SoundSetsAreMarkedOnceAndOnlyWithEffectsOn) {
    EXPECT_TRUE(manager->isSoundSetPrepared(0));  // prepared at creation
    manager->preloadSoundSet(0);
    EXPECT_TRUE(player->calls.empty());  // nothing is loaded ahead of play

    manager->preloadSoundSet(9);
    EXPECT_TRUE(manager->isSoundSetPrepared(9));
    EXPECT_TRUE(XJSoundManager::soundSetEffects(9).empty());

    manager->setEffectsOn(false);
    manager->preloadSoundSet(3);
    EXPECT_FALSE(manager->isSoundSetPrepared(3));
    manager->setEffectsOn(true);
    manager->preloadSoundSet(3);
    EXPECT_TRUE(manager->isSoundSetPrepared(3));
    EXPECT_EQ(XJSoundManager::soundSetEffects(3), (std::vector<std::string>{"satellite", "meteor", "gas"}));
}

TEST_F(SoundManager, NamedShortcutsPlayTheirEffectOnceAtTheDefaults) {
    struct Case {
        const char* name;
        void (XJSoundManager::*play)();
        const char* path;
    };
    // The six menu and button shortcuts all play tab.mp3; each shortcut plays once with no loop
    // and at gain and pitch 1.
    const Case cases[] = {
        {"menuTap", &XJSoundManager::playMenuTapSound, "/res/audio/tab.mp3"},
        {"menuItem", &XJSoundManager::playMenuItemSound, "/res/audio/tab.mp3"},
        {"menuTab", &XJSoundManager::playMenuTabSound, "/res/audio/tab.mp3"},
        {"hudButton", &XJSoundManager::playHudButtonSound, "/res/audio/tab.mp3"},
        {"resultsButton", &XJSoundManager::playResultsButtonSound, "/res/audio/tab.mp3"},
        {"alertButton", &XJSoundManager::playAlertButtonSound, "/res/audio/tab.mp3"},
        {"back", &XJSoundManager::playBackSound, "/res/audio/back.mp3"},
        {"next", &XJSoundManager::playNextSound, "/res/audio/next.mp3"},
        {"found", &XJSoundManager::playFoundSound, "/res/audio/found.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player->calls.clear();
        (manager.get()->*c.play)();
        auto play = onlyPlay();
        EXPECT_EQ(play.path, c.path);
        EXPECT_FALSE(play.loop);
        EXPECT_EQ(play.gain, 1.0f);
        EXPECT_EQ(play.pitch, 1.0f);
    }
}

// The call reaches the player as a single stopAllEffects, with nothing sent before it.
TEST_F(SoundManager, StopAllEffectsIsForwarded) {
    manager->stopAllEffects();
    EXPECT_EQ(player->ops(), std::vector<std::string>{"stopAllEffects"});
}

// The shared instance starts with effects and music on and a gas id of -1, unlike the 0 left by a
// gas call made with effects off.
TEST(SoundManagerInstance, GetInstanceReturnsOneManagerWithSetZeroPrepared) {
    XJSoundManager* first = XJSoundManager::getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(XJSoundManager::getInstance(), first);
    EXPECT_TRUE(first->isSoundSetPrepared(0));
    EXPECT_TRUE(first->isEffectsOn());
    EXPECT_TRUE(first->isMusicOn());
    EXPECT_EQ(first->getGasEffectId(), -1);
}
