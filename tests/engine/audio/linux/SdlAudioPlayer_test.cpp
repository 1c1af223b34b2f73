/*
 * Tests SdlAudioPlayer and the SimpleAudioEngine facade against the real SDL_mixer, checking state
 * through Mix_Playing, Mix_Paused and Mix_VolumeMusic. SetUp writes two synthetic square-wave WAVs
 * into a fresh temp directory for each test. recordEffect plays one effect through SDL's disk
 * driver and reads the raw output back into a Recording, whose audibleFrames and peak measure
 * length and loudness. AudioDriver must exist before a player opens the device, because SDL picks
 * its driver from the environment; its destructor puts the dummy driver back.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/audio/linux/SdlAudioPlayer.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/TestPaths.h"

using dkaudio::SdlAudioPlayer;

namespace {

// Sample rate written into the WAV headers and expected back from Mix_QuerySpec, so frame counts
// follow from it: kRate / 4 = 11025 frames is a quarter second.
constexpr int kRate = 44100;
// Peak checks compare against this with a tolerance of kAmplitude / 50 = 160.
constexpr int16_t kAmplitude = 8000;
constexpr int16_t kSilence = 64;  // below this a sample counts as silent

// Writes the low `bytes` bytes of value, least significant first, as WAV requires: 0x1234 with
// bytes 2 becomes 0x34 then 0x12.
void putLE(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A mono 16-bit WAV file holding a square wave of the given length.
std::string writeSquareWav(const std::string& path, int frames) {
    std::ofstream out(path, std::ios::binary);
    // Each mono 16-bit frame is 2 bytes, so 11025 frames give 22050 data bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(frames) * 2;
    out.write("RIFF", 4);
    // The RIFF size counts everything after this field: "WAVE" (4), the 24-byte fmt chunk and the
    // 8-byte data header make 36, plus the samples.
    putLE(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    // A 16-byte fmt chunk for plain PCM, followed by the format tag, channel count and sample
    // rate.
    putLE(out, 16, 4);
    putLE(out, 1, 2);  // PCM
    putLE(out, 1, 2);  // mono
    putLE(out, kRate, 4);
    // Byte rate is rate times the 2-byte block: 88200. The next two fields are block align and
    // bits per sample.
    putLE(out, kRate * 2, 4);
    putLE(out, 2, 2);
    putLE(out, 16, 2);
    out.write("data", 4);
    putLE(out, dataBytes, 4);
    for (int i = 0; i < frames; ++i) {
        // The sign flips every 50 frames, giving a 100-frame period (441 Hz). Every sample is at
        // full ±kAmplitude, so the whole file counts as audible.
        const int16_t v = (i / 50) % 2 == 0 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
        // The cast to uint16_t keeps the two's-complement bits of negative samples.
        putLE(out, static_cast<uint16_t>(v), 2);
    }
    return path;
}

// Sets SDL's audio driver (and what goes with it) for the players a test opens, and puts the
// test environment's dummy driver back afterwards.
class AudioDriver {
public:
    explicit AudioDriver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
    // Also clears the disk-driver settings that recordEffect sets, so later players do not write
    // to a file.
    ~AudioDriver() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }
};

// Waits until the mixer has played out a channel; false when it never does.
bool waitUntilSilent(int channel) {
    // At most 4000 polls of 5 ms, about 20 seconds, so a channel that never ends fails the test
    // instead of hanging it.
    for (int i = 0; i < 4000 && Mix_Playing(channel) != 0; ++i) {
        SDL_Delay(5);
    }
    return Mix_Playing(channel) == 0;
}

// Raw interleaved signed 16-bit output of the disk driver, with the channel count the mixer
// reported.
struct Recording {
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved

    // Frames from the first to the last one that is not silent in either channel.
    int audibleFrames() const {
        // -1 means nothing audible has been seen yet, so a silent or empty recording yields 0.
        int first = -1;
        int last = -1;
        for (size_t f = 0; f * channels < samples.size(); ++f) {
            for (int c = 0; c < channels; ++c) {
                if (std::abs(samples[f * channels + c]) > kSilence) {
                    if (first < 0) {
                        first = static_cast<int>(f);
                    }
                    last = static_cast<int>(f);
                }
            }
        }
        // For example, first audible frame 10 and last 11034 give 11025.
        return first < 0 ? 0 : last - first + 1;
    }

    int peak(int channel) const {
        int p = 0;
        // Strides through the interleaved samples from the channel's offset, so peak(1) sees only
        // the second channel.
        for (size_t i = static_cast<size_t>(channel); i < samples.size(); i += channels) {
            p = std::max(p, std::abs(static_cast<int>(samples[i])));
        }
        return p;
    }
};

// Plays one effect through a player on SDL's disk driver and returns what reached the "device".
Recording recordEffect(const std::string& tag, const std::string& wav, float pitch, float pan, float gain) {
    // Deleted first, so output left from an earlier run cannot make the test pass.
    const std::string outFile = dk::test::outputPath("audio-" + tag + ".raw");
    std::remove(outFile.c_str());
    Recording rec;
    {
        AudioDriver driver("disk");
        setenv("SDL_DISKAUDIOFILE", outFile.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "2", 1);  // faster than real time
        SdlAudioPlayer player;
        const uint32_t id = player.playEffect(wav, false, pitch, pan, gain);
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(player.isOpen());
        int frequency = 0;
        Uint16 format = 0;
        // The format and rate must match so the raw bytes can be read as native int16 at kRate
        // with no conversion; the channel count tells Recording how to deinterleave.
        Mix_QuerySpec(&frequency, &format, &rec.channels);
        EXPECT_EQ(format, AUDIO_S16SYS);
        EXPECT_EQ(frequency, kRate);
        const int channel = player.channelOf(id);
        EXPECT_GE(channel, 0);
        // Waits until the effect has been fully mixed out before the player is closed.
        EXPECT_TRUE(waitUntilSilent(channel));
    }  // closing the player flushes the file
    std::ifstream in(outFile, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two bytes per sample, so a trailing odd byte is dropped.
    rec.samples.resize(bytes.size() / 2);
    std::copy_n(bytes.data(), rec.samples.size() * 2, reinterpret_cast<char*>(rec.samples.data()));
    return rec;
}

// The long two-second file outlasts the checks that need a channel still playing.
class SdlAudio : public ::testing::Test {
protected:
    void SetUp() override {
        dir = dk::test::makeTempDir("sdl-audio");
        shortWav = writeSquareWav(dir + "/short.wav", kRate / 4);  // 0.25 s
        longWav = writeSquareWav(dir + "/long.wav", kRate * 2);
    }
    std::string dir;
    std::string shortWav;
    std::string longWav;
};

}  // namespace

TEST_F(SdlAudio, DiskOutputCarriesTheEffectWithItsPitchPanAndGain) {
    const Recording plain = recordEffect("plain", shortWav, 1.0f, 0.0f, 1.0f);
    // ASSERT, because the checks below read the second channel.
    ASSERT_EQ(plain.channels, 2);
    // The whole quarter second is heard, at full volume on both sides.
    EXPECT_NEAR(plain.audibleFrames(), kRate / 4, 64);
    EXPECT_NEAR(plain.peak(0), kAmplitude, kAmplitude / 50);
    EXPECT_NEAR(plain.peak(1), kAmplitude, kAmplitude / 50);

    const Recording fast = recordEffect("pitch2", shortWav, 2.0f, 0.0f, 1.0f);
    // Pitch 2 should play the 11025 frames in about 5512; pitch 0.5 should take about 22050.
    EXPECT_NEAR(fast.audibleFrames(), plain.audibleFrames() / 2, 64);

    const Recording slow = recordEffect("pitch05", shortWav, 0.5f, 0.0f, 1.0f);
    EXPECT_NEAR(slow.audibleFrames(), plain.audibleFrames() * 2, 64);

    const Recording left = recordEffect("panleft", shortWav, 1.0f, -1.0f, 1.0f);
    // Pan -1 sends everything left, so the right channel must stay at or below the silence
    // threshold.
    EXPECT_GT(left.peak(0), kAmplitude * 9 / 10);
    EXPECT_LE(left.peak(1), kSilence);

    const Recording quiet = recordEffect("gain05", shortWav, 1.0f, 0.0f, 0.5f);
    // Gain 0.5 should halve the peak to about 4000.
    EXPECT_NEAR(quiet.peak(0), kAmplitude / 2, kAmplitude / 50);
}

// The game's sounds are MP3 files: the build's generated effects and music must decode, not only WAV.
TEST_F(SdlAudio, TheGeneratedMp3EffectsAndMusicPlay) {
    // The MP3s the build generates; the test stops at the existence checks when they are absent.
    const std::filesystem::path audio = std::filesystem::path(dk::test::buildDir()) / "res" / "audio";
    const std::string effect = (audio / "ballbounce.mp3").string();
    const std::string music = (audio / "theme.mp3").string();
    ASSERT_TRUE(std::filesystem::exists(effect)) << effect;
    ASSERT_TRUE(std::filesystem::exists(music)) << music;

    const Recording bounce = recordEffect("mp3-effect", effect, 1.0f, 0.0f, 1.0f);
    // kRate / 100 = 441 frames, at least 10 ms of sound.
    EXPECT_GT(bounce.audibleFrames(), kRate / 100);
    EXPECT_GT(bounce.peak(0), kSilence * 4);
    const Recording fast = recordEffect("mp3-effect-pitch2", effect, 2.0f, 0.0f, 1.0f);
    // The tolerance grows with the effect: a tenth of the plain length plus 64 frames.
    EXPECT_NEAR(fast.audibleFrames(), bounce.audibleFrames() / 2, bounce.audibleFrames() / 10 + 64);

    SdlAudioPlayer player;
    player.playMusic(music, true);
    EXPECT_TRUE(player.isMusicPlaying());
    player.stopMusic();
}

TEST_F(SdlAudio, StopEffectStopsOnlyThatSoundAndAStaleIdStopsNothing) {
    SdlAudioPlayer player;
    // Looping keeps both effects on their channels until they are stopped.
    const uint32_t a = player.playEffect(longWav, true, 1.0f, 0.0f, 1.0f);
    const uint32_t b = player.playEffect(longWav, true, 1.0f, 0.0f, 1.0f);
    ASSERT_TRUE(player.isOpen());
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_NE(a, b);
    const int channelA = player.channelOf(a);
    const int channelB = player.channelOf(b);
    ASSERT_GE(channelA, 0);
    ASSERT_GE(channelB, 0);
    ASSERT_NE(channelA, channelB);

    player.stopEffect(a);
    EXPECT_EQ(Mix_Playing(channelA), 0);
    EXPECT_EQ(Mix_Playing(channelB), 1);

    // The freed channel takes a new sound: the old id no longer reaches it.
    const uint32_t c = player.playEffect(longWav, true, 1.0f, 0.0f, 1.0f);
    // The freed channel is reused, so the stale id a must not reach it: stopping or pausing a has
    // to leave c playing and unpaused.
    ASSERT_EQ(player.channelOf(c), channelA);
    EXPECT_NE(c, a);
    EXPECT_EQ(player.channelOf(a), -1);
    player.stopEffect(a);
    player.pauseEffect(a);
    EXPECT_EQ(Mix_Playing(channelA), 1);
    EXPECT_EQ(Mix_Paused(channelA), 0);

    // Ids that were never handed out reach nothing either.
    for (uint32_t unknown : {0u, 1u, 0xFFFFFFFFu}) {
        player.stopEffect(unknown);
    }
    // Only b and c remain, and none of the unknown ids stopped them.
    EXPECT_EQ(Mix_Playing(-1), 2);

    // The mixer stamps a pause with SDL's millisecond clock and reads a stamp of 0 as "not paused":
    // a pause within the first millisecond after the device opened would not show.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    player.pauseEffect(b);
    EXPECT_EQ(Mix_Paused(channelB), 1);
    EXPECT_EQ(Mix_Paused(channelA), 0);
    player.resumeEffect(b);
    EXPECT_EQ(Mix_Paused(channelB), 0);
}

TEST_F(SdlAudio, EmptyOrUnreadablePathsPlayNothing) {
    SdlAudioPlayer player;
    // An empty path gives 0 and, as isOpen shows below, does not open the device.
    EXPECT_EQ(player.playEffect("", false, 1.0f, 0.0f, 1.0f), 0u);
    player.playMusic("", true);
    player.preloadEffect("");
    EXPECT_FALSE(player.isOpen());  // nothing was worth opening the device for

    const std::string notAudio = dir + "/notaudio.wav";
    // The file exists but holds text, so decoding must fail.
    std::ofstream(notAudio) << "this is not a sound";
    EXPECT_EQ(player.playEffect(notAudio, false, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_EQ(player.playEffect(dir + "/absent.wav", false, 1.0f, 0.0f, 1.0f), 0u);
    player.playMusic(dir + "/absent.mp3", true);
    EXPECT_FALSE(player.isMusicPlaying());
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SdlAudio, OddPitchGainAndPanValuesStillPlay) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float pitch, pan, gain;
    };
    // Zero, negative, NaN, infinite and out-of-range values; the test expects each one to still
    // get a nonzero id on a real channel.
    const Case cases[] = {{0.0f, 0.0f, 1.0f},  {-1.0f, 0.0f, 1.0f}, {nan, nan, nan},
                          {1e-9f, 5.0f, 1.5f}, {inf, -5.0f, -1.0f}, {0.95f, 0.3f, 0.75f}};
    SdlAudioPlayer player;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pitch << " " << c.pan << " " << c.gain);
        const uint32_t id = player.playEffect(shortWav, false, c.pitch, c.pan, c.gain);
        EXPECT_NE(id, 0u);
        EXPECT_GE(player.channelOf(id), 0);
    }
}

TEST_F(SdlAudio, UnloadStopsTheSoundAndALaterPlayLoadsItAgain) {
    SdlAudioPlayer player;
    const uint32_t plain = player.playEffect(longWav, true, 1.0f, 0.0f, 1.0f);
    // The same file at two pitches; unloading it must stop both.
    const uint32_t pitched = player.playEffect(longWav, true, 1.3f, 0.0f, 1.0f);
    ASSERT_NE(plain, 0u);
    ASSERT_NE(pitched, 0u);
    player.unloadEffect(longWav);
    EXPECT_EQ(Mix_Playing(-1), 0);
    // A play after unload must load the file again and play.
    const uint32_t again = player.playEffect(longWav, false, 1.3f, 0.0f, 1.0f);
    ASSERT_NE(again, 0u);
    EXPECT_EQ(Mix_Playing(player.channelOf(again)), 1);
}

TEST_F(SdlAudio, MusicPlaysPausesResumesAndStops) {
    SdlAudioPlayer player;
    EXPECT_FALSE(player.willPlayMusic());
    player.playMusic(longWav, true);
    ASSERT_TRUE(player.isOpen());
    EXPECT_TRUE(player.isMusicPlaying());
    EXPECT_TRUE(player.willPlayMusic());
    player.pauseMusic();
    EXPECT_FALSE(player.isMusicPlaying());
    player.resumeMusic();
    EXPECT_TRUE(player.isMusicPlaying());
    player.rewindMusic();
    EXPECT_TRUE(player.isMusicPlaying());
    player.stopMusic();
    EXPECT_FALSE(player.isMusicPlaying());

    // Preloading another track while one is heard does not cut it off.
    player.playMusic(longWav, false);
    player.preloadMusic(shortWav);
    EXPECT_TRUE(player.isMusicPlaying());
}

TEST_F(SdlAudio, AnAudioDeviceThatCannotOpenLeavesThePlayerSilent) {
    // SDL knows no such driver, so the device cannot open; every later call must be harmless,
    // while the effects volume setting is still kept.
    AudioDriver driver("nosuchdriver");
    SdlAudioPlayer player;
    EXPECT_EQ(player.playEffect(shortWav, false, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_FALSE(player.isOpen());
    player.playMusic(longWav, true);
    EXPECT_FALSE(player.isMusicPlaying());
    EXPECT_FALSE(player.willPlayMusic());
    player.preloadEffect(shortWav);
    player.pauseAllEffects();
    player.resumeAllEffects();
    player.stopAllEffects();
    player.stopEffect(33);
    player.setEffectsVolume(0.5f);
    EXPECT_EQ(player.getEffectsVolume(), 0.5f);
    player.unloadEffect(shortWav);
    EXPECT_EQ(player.playEffect(shortWav, true, 1.0f, 0.0f, 1.0f), 0u);
}

TEST_F(SdlAudio, TheWholeFacadeRunsOnTheDummyDriver) {
    // The facade takes ownership of the player.
    dkaudio::SimpleAudioEngine audio(std::make_unique<SdlAudioPlayer>());
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.preloadBackgroundMusic(longWav);
    audio.playBackgroundMusic(longWav, true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_TRUE(audio.willPlayBackgroundMusic());
    // 1.7 is clamped to 1.0.
    audio.setBackgroundMusicVolume(1.7f);
    EXPECT_EQ(audio.getBackgroundMusicVolume(), 1.0f);
    audio.setBackgroundMusicVolume(0.25f);
    EXPECT_EQ(audio.getBackgroundMusicVolume(), 0.25f);
    // 0.25 becomes MIX_MAX_VOLUME / 4 on the mixer's 0–128 scale, which is 32.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 4);
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    audio.rewindBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());

    audio.preloadEffect(shortWav);
    // -3 is clamped to 0.
    audio.setEffectsVolume(-3.0f);
    EXPECT_EQ(audio.getEffectsVolume(), 0.0f);
    audio.setEffectsVolume(0.5f);
    const uint32_t id = audio.playEffect(longWav, true, 1.2f, 0.5f, 1.0f);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(audio.playEffect(dir + "/absent.wav", false, 1.0f, 0.0f, 1.0f), 0u);
    audio.pauseEffect(id);
    audio.resumeEffect(id);
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    // Only the looping effect plays; the absent file started nothing.
    EXPECT_EQ(Mix_Playing(-1), 1);
    audio.stopEffect(id);
    EXPECT_EQ(Mix_Playing(-1), 0);
    // A looping effect that only stopAllEffects can end.
    audio.playEffect(shortWav, true, 1.0f, 0.0f, 1.0f);
    audio.stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
    audio.unloadEffect(shortWav);
    audio.stopBackgroundMusic(true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}
