// The frame reader over real clips made by the ffmpeg tool: frames in order as packed BGRA rows, the
// loop at the end of the file, the restart after a failure, refusals, damaged files and the menu's
// own background loop.
#include "game/presentation/linux/AVVideoFrameExtractor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/renderer/images/Image.h"
#include "tests/game/match/MatchTestResources.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace {

std::string clip(const std::string& name) { return dk::test::testVideoDir() + "/" + name; }

constexpr int kCountWidth = 96;
constexpr int kCountHeight = 32;
constexpr int kCountFrames = 60;

// The number the count clip's bands spell, or -1 when a band is neither black nor white (a torn or
// garbled picture).
int frameNumber(const std::uint8_t* bgra) {
    int number = 0;
    for (int band = 0; band < 6; ++band) {
        for (int y : {4, kCountHeight / 2, kCountHeight - 5}) {
            const std::uint8_t* p = bgra + (static_cast<std::size_t>(y) * kCountWidth + band * 16 + 8) * 4;
            const bool white = p[0] > 200 && p[1] > 200 && p[2] > 200;
            const bool black = p[0] < 55 && p[1] < 55 && p[2] < 55;
            if (white == black || p[3] != 255) return -1;
            if (y == 4 && white) number |= 1 << band;
            if (y != 4 && white != bool(number & (1 << band))) return -1;
        }
    }
    return number;
}

int nextNumber(AVVideoFrameExtractor& reader) {
    const std::uint8_t* frame = reader.nextFrame();
    return frame ? frameNumber(frame) : -2;
}

TEST(AVVideoFrameExtractor, DeliversEveryFrameInOrderThenLoopsWithoutAGap) {
    AVVideoFrameExtractor reader;
    ASSERT_TRUE(reader.loadVideoWithURL(clip("count.mp4")));
    EXPECT_EQ(reader.getVideoSize().width, kCountWidth);
    EXPECT_EQ(reader.getVideoSize().height, kCountHeight);
    EXPECT_TRUE(reader.isLandscape());
    // Two passes and the start of a third: the call after the last frame answers the first.
    for (int pass = 0; pass < 2; ++pass) {
        for (int n = 0; n < kCountFrames; ++n) ASSERT_EQ(nextNumber(reader), n) << "pass " << pass;
    }
    EXPECT_EQ(nextNumber(reader), 0);
    EXPECT_EQ(nextNumber(reader), 1);
}

TEST(AVVideoFrameExtractor, AfterAFailureOneCallIsEmptyThenTheFrameAfterTheLastShownFollows) {
    // Across the keyframes at 15, 30 and 45, at the very start and at the last frame of the file.
    struct Case {
        int lastShown;
        int then;
    };
    for (const Case c : {Case{40, 41}, Case{14, 15}, Case{15, 16}, Case{0, 1}, Case{58, 59}, Case{59, 0}}) {
        SCOPED_TRACE(c.lastShown);
        AVVideoFrameExtractor reader;
        ASSERT_TRUE(reader.loadVideoWithURL(clip("count.mp4")));
        for (int n = 0; n <= c.lastShown; ++n) ASSERT_EQ(nextNumber(reader), n);
        reader.cancelReading();
        EXPECT_EQ(reader.nextFrame(), nullptr);
        EXPECT_EQ(nextNumber(reader), c.then);
        EXPECT_EQ(nextNumber(reader), (c.then + 1) % kCountFrames);
    }
}

TEST(AVVideoFrameExtractor, AFailureBeforeAnyFrameStartsFromTheBeginning) {
    AVVideoFrameExtractor reader;
    ASSERT_TRUE(reader.loadVideoWithURL(clip("count.mp4")));
    reader.cancelReading();
    EXPECT_EQ(reader.nextFrame(), nullptr);
    EXPECT_EQ(nextNumber(reader), 0);
    EXPECT_EQ(nextNumber(reader), 1);
}

TEST(AVVideoFrameExtractor, RowsArePackedWhateverTheDecodersPadding) {
    AVVideoFrameExtractor reader;
    ASSERT_TRUE(reader.loadVideoWithURL(clip("odd_width.mp4")));
    constexpr int kWidth = 101, kHeight = 37;
    ASSERT_EQ(reader.getVideoSize().width, kWidth);
    ASSERT_EQ(reader.getVideoSize().height, kHeight);
    const std::uint8_t* frame = reader.nextFrame();
    ASSERT_NE(frame, nullptr);
    // Bytes per pixel: blue, green, red, alpha. A row read with the wrong length would shift the
    // stripe and the colour edge further on every row.
    for (int y = 0; y < kHeight; ++y) {
        SCOPED_TRACE(y);
        const std::uint8_t* row = frame + static_cast<std::size_t>(y) * kWidth * 4;
        auto at = [&](int x) { return std::vector<int>{row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]}; };
        auto near = [](const std::vector<int>& got, std::vector<int> want) {
            for (int i = 0; i < 4; ++i)
                if (std::abs(got[i] - want[i]) > 8) return false;
            return true;
        };
        EXPECT_TRUE(near(at(5), {0, 0, 255, 255}));  // red
        EXPECT_TRUE(near(at(26), {255, 255, 255, 255}));  // the stripe
        EXPECT_TRUE(near(at(45), {0, 0, 255, 255}));
        EXPECT_TRUE(near(at(55), {255, 0, 0, 255}));  // blue
        EXPECT_TRUE(near(at(kWidth - 1), {255, 0, 0, 255}));
    }
}

TEST(AVVideoFrameExtractor, RefusesWhatItCannotRead) {
    const std::string dir = dk::test::makeTempDir("video_refusals");
    dk::test::writeFile(dir + "/text.mp4", "this is not a video\n");
    dk::test::writeFile(dir + "/empty.mp4", "");
    // An MP4 box header announcing far more than the file holds.
    dk::test::writeFile(dir + "/box.mp4",
                        std::string("\xff\xff\xff\xff"
                                    "ftypisom",
                                    12));
    std::filesystem::create_directories(dir + "/folder.mp4");
    const std::string cases[] = {
        dir + "/missing.mp4",   dir + "/text.mp4",     dir + "/empty.mp4",
        dir + "/box.mp4",       dir + "/folder.mp4",
        clip("count.mkv"),  // another container
        clip("audio_only.mp4"), clip("too_large.mp4"), "",
    };
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        AVVideoFrameExtractor reader;
        EXPECT_FALSE(reader.loadVideoWithURL(path));
        EXPECT_FALSE(reader.isReading());
        EXPECT_EQ(reader.nextFrame(), nullptr);
        EXPECT_EQ(reader.getVideoSize().width, 0);
    }
}

TEST(AVVideoFrameExtractor, StopForgetsTheFileAndALoadStartsAfresh) {
    AVVideoFrameExtractor reader;
    ASSERT_TRUE(reader.loadVideoWithURL(clip("count.mp4")));
    for (int n = 0; n < 5; ++n) ASSERT_EQ(nextNumber(reader), n);
    reader.stopReading();
    EXPECT_FALSE(reader.isReading());
    EXPECT_EQ(reader.nextFrame(), nullptr);
    reader.cancelReading();  // nothing to give up
    ASSERT_TRUE(reader.loadVideoWithURL(clip("odd_width.mp4")));
    EXPECT_EQ(reader.getVideoSize().width, 101);
    ASSERT_TRUE(reader.loadVideoWithURL(clip("count.mp4")));
    EXPECT_EQ(nextNumber(reader), 0);
    // A failed load leaves nothing of the one before.
    EXPECT_FALSE(reader.loadVideoWithURL(clip("audio_only.mp4")));
    EXPECT_EQ(reader.nextFrame(), nullptr);
}

TEST(AVVideoFrameExtractor, ATruncatedFileNeverShowsADamagedFrame) {
    const std::string whole = dk::test::readFile(clip("count.mp4"));
    ASSERT_GT(whole.size(), 1000u);
    const std::string dir = dk::test::makeTempDir("video_truncated");
    // Cut inside the first frame, then after some frames.
    struct Cut {
        double keep;
        bool someFrames;
    };
    for (const Cut cut : {Cut{0.25, false}, Cut{0.5, true}, Cut{0.9, true}, Cut{0.99, true}}) {
        const double keep = cut.keep;
        SCOPED_TRACE(keep);
        const std::string path = dir + "/cut.mp4";
        dk::test::writeFile(path, whole.substr(0, static_cast<std::size_t>(whole.size() * keep)));
        AVVideoFrameExtractor reader;
        // The index comes first (fast start), so the cut file opens and plays what it still holds.
        ASSERT_TRUE(reader.loadVideoWithURL(path));
        int shown = 0;
        int previous = -1;
        for (int call = 0; call < 3 * kCountFrames; ++call) {
            const std::uint8_t* frame = reader.nextFrame();
            if (!frame) continue;
            const int n = frameNumber(frame);
            ASSERT_GE(n, 0) << "a damaged frame at call " << call;
            // In order, or back to the start of the loop.
            if (previous >= 0) {
                EXPECT_TRUE(n == previous + 1 || n == 0) << previous << " then " << n;
            }
            previous = n;
            ++shown;
        }
        if (cut.someFrames) {
            EXPECT_GT(shown, 0);
        }
    }
}

TEST(AVVideoFrameExtractor, TheMenuBackgroundIsASmallSeamlessLoopStartingOnTheStill) {
    const std::string res = matchtest::resDir();
    const std::string video = res + "/common/video/background.mp4";
    ASSERT_TRUE(std::filesystem::is_regular_file(video)) << video;
    // Small enough to ship beside the pictures.
    EXPECT_LT(std::filesystem::file_size(video), 2u * 1024 * 1024);

    AVVideoFrameExtractor reader;
    ASSERT_TRUE(reader.loadVideoWithURL(video));
    const int w = static_cast<int>(reader.getVideoSize().width);
    const int h = static_cast<int>(reader.getVideoSize().height);
    EXPECT_EQ(w, 2 * h);  // the design's 2:1, like the still
    const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;

    auto meanDifference = [&](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        double sum = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            if (i % 4 == 3) continue;
            sum += std::abs(int(a[i]) - int(b[i]));
        }
        return sum / (bytes / 4 * 3);
    };

    std::vector<std::vector<std::uint8_t>> frames;
    for (;;) {
        const std::uint8_t* f = reader.nextFrame();
        ASSERT_NE(f, nullptr);
        std::vector<std::uint8_t> copy(f, f + bytes);
        if (!frames.empty() && copy == frames.front()) break;  // the loop came round
        frames.push_back(std::move(copy));
        ASSERT_LT(frames.size(), 2000u) << "the loop never came back to its first frame";
    }
    ASSERT_GE(frames.size(), 100u);  // at least 4 s at 25 frames a second

    // Seamless: the step from the last frame back to the first is no bigger than the steps within.
    double largestStep = 0;
    for (std::size_t i = 1; i < frames.size(); ++i)
        largestStep = std::max(largestStep, meanDifference(frames[i - 1], frames[i]));
    const double wrap = meanDifference(frames.back(), frames.front());
    EXPECT_LE(wrap, largestStep * 1.5 + 0.5) << "largest step within the loop " << largestStep;
    // And it moves: the middle of the loop is not the start.
    EXPECT_GT(meanDifference(frames.front(), frames[frames.size() / 2]), 2.0);

    // The first frame is the still picture: both averaged over a coarse grid (resampling and
    // compression change single pixels, not the picture).
    dk::Image still;
    ASSERT_TRUE(still.initWithImageFile(res + "/sd/common/video/bg.png"));
    const int sw = still.getWidth(), sh = still.getHeight();
    const int channels = static_cast<int>(still.getDataLen() / (static_cast<std::int64_t>(sw) * sh));
    ASSERT_GE(channels, 3);
    constexpr int kCols = 48, kRows = 24;
    // Red, green, blue averages per cell; `order` gives where each of them sits in a pixel.
    auto grid = [&](const std::uint8_t* px, int pw, int ph, int step, std::array<int, 3> order) {
        std::vector<double> sum(kCols * kRows * 3, 0.0), count(kCols * kRows, 0.0);
        for (int y = 0; y < ph; ++y) {
            for (int x = 0; x < pw; ++x) {
                const int cell = (y * kRows / ph) * kCols + x * kCols / pw;
                const std::uint8_t* p = px + (static_cast<std::size_t>(y) * pw + x) * step;
                for (int c = 0; c < 3; ++c) sum[cell * 3 + c] += p[order[c]];
                count[cell] += 1;
            }
        }
        for (std::size_t i = 0; i < sum.size(); ++i) sum[i] /= count[i / 3];
        return sum;
    };
    auto difference = [](const std::vector<double>& a, const std::vector<double>& b) {
        double d = 0;
        for (std::size_t i = 0; i < a.size(); ++i) d += std::abs(a[i] - b[i]);
        return d / a.size();
    };
    const auto stillGrid = grid(still.getData(), sw, sh, channels, {0, 1, 2});
    const double atStart = difference(grid(frames.front().data(), w, h, 4, {2, 1, 0}), stillGrid);
    const double midway = difference(grid(frames[frames.size() / 2].data(), w, h, 4, {2, 1, 0}), stillGrid);
    EXPECT_LT(atStart, 2.0) << "midway " << midway;
    EXPECT_GT(midway, atStart * 2);
}

}  // namespace
