// The generated sounds: every effect and music name has its MP3, which decodes through SDL2_mixer
// to a clip of its recipe's length that is not silent; music loops start without a gap.
#include "game/gui/XJScreenResourceNames.h"
#include "game/match/model/XJMatchResourceNames.h"
#include "tests/tools/art/GeneratedResources.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace {

class SoundsTest : public ::testing::Test {
protected:
    // Opened per test: a failure here then fails the test instead of skipping the whole suite.
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3, MIX_INIT_MP3) << Mix_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
        opened_ = true;
        ASSERT_TRUE(Mix_QuerySpec(&rate_, &format_, &channels_));
        ASSERT_EQ(format_, AUDIO_S16SYS);
    }
    void TearDown() override {
        if (opened_) Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }

    // The clip length the recipe asks for, in seconds.
    static double recipeLength(const std::string& name) {
        std::ifstream in(dk::test::assetsDir() / "sounds" / (name + ".txt"));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream ls(line);
            std::string word;
            double seconds = 0;
            if (ls >> word && word == "length" && ls >> seconds) return seconds;
        }
        return 0;
    }

    struct Clip {
        double seconds = 0;
        double rms = 0;  // whole clip, full scale = 1
        double peak = 0;
        double headRms = 0;  // first 50 ms
    };

    static bool decode(const std::string& name, Clip& clip) {
        auto path = dk::test::resDir() / "audio" / (name + ".mp3");
        Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str());
        if (!chunk) {
            ADD_FAILURE() << name << ": " << Mix_GetError();
            return false;
        }
        const auto* samples = reinterpret_cast<const int16_t*>(chunk->abuf);
        const size_t count = chunk->alen / sizeof(int16_t);
        const size_t frames = count / static_cast<size_t>(channels_);
        clip.seconds = static_cast<double>(frames) / rate_;
        double sum = 0, head = 0;
        const size_t headCount = std::min(count, static_cast<size_t>(rate_ * channels_ / 20));
        for (size_t i = 0; i < count; ++i) {
            double v = samples[i] / 32768.0;
            sum += v * v;
            if (i < headCount) head += v * v;
            clip.peak = std::max(clip.peak, std::fabs(v));
        }
        clip.rms = count ? std::sqrt(sum / count) : 0;
        clip.headRms = headCount ? std::sqrt(head / headCount) : 0;
        Mix_FreeChunk(chunk);
        return true;
    }

    bool opened_ = false;
    static inline int rate_ = 0;
    static inline Uint16 format_ = 0;
    static inline int channels_ = 0;
};

// The match's effects and the screens' ones.
std::vector<std::string_view> allEffects() {
    std::vector<std::string_view> all(XJMatchResourceNames::kEffects.begin(), XJMatchResourceNames::kEffects.end());
    all.insert(all.end(), XJScreenResourceNames::kEffects.begin(), XJScreenResourceNames::kEffects.end());
    return all;
}

TEST_F(SoundsTest, EffectsDecodeToTheirLengthAndAreHeard) {
    for (std::string_view n : allEffects()) {
        std::string name(n);
        SCOPED_TRACE(name);
        const double expected = recipeLength(name);
        ASSERT_GT(expected, 0) << "no recipe";
        EXPECT_LE(expected, 3.5) << "effects stay short";
        Clip clip;
        ASSERT_TRUE(decode(name, clip));
        // MP3 frames may add a little padding at the end when the decoder ignores the gapless tag.
        EXPECT_GE(clip.seconds, expected - 0.03);
        EXPECT_LE(clip.seconds, expected + 0.08);
        EXPECT_GT(clip.peak, 0.2);
        EXPECT_GT(clip.rms, 0.02);
    }
}

TEST_F(SoundsTest, MusicLoopsDecodeToTheirLengthWithoutALeadingGap) {
    for (std::string_view n : XJMatchResourceNames::kMusic) {
        std::string name(n);
        SCOPED_TRACE(name);
        const double expected = recipeLength(name);
        ASSERT_GE(expected, 3.0) << "no recipe, or too short for a loop";
        Clip clip;
        ASSERT_TRUE(decode(name, clip));
        EXPECT_GE(clip.seconds, expected - 0.03);
        EXPECT_LE(clip.seconds, expected + 0.08);
        EXPECT_GT(clip.rms, 0.05);
        // What rings past the end is folded to the start, so a loop starts already sounding.
        EXPECT_GT(clip.headRms, 0.005);
    }
}

TEST_F(SoundsTest, EveryRecipeIsASoundTheGameNames) {
    std::set<std::string> names;
    for (auto n : allEffects()) names.emplace(n);
    for (auto n : XJMatchResourceNames::kMusic) names.emplace(n);
    for (const auto& entry : std::filesystem::directory_iterator(dk::test::assetsDir() / "sounds"))
        EXPECT_TRUE(names.count(entry.path().stem().string())) << entry.path().filename() << " is named nowhere";
}

}  // namespace
