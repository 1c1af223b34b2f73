// The pace of a fair hand: six balls, each out of the hand for its life, with a tolerance for throws
// that reach us closer together than they were made.
#include "game/match/control/XJThrowPace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr float kLife = 4.0f;
constexpr double kHand = 10.0;
constexpr double kTolerance = 1.0;

// The times a fair hand throws: six at once whenever all six are back, each ball back `life` after
// its throw; `gap` more before the next volley.
std::vector<double> volleys(double life, double gap, double until) {
    std::vector<double> times;
    for (double t = 0.0; t < until; t += life + gap) {
        for (std::size_t b = 0; b < XJThrowPace::kBalls; ++b) times.push_back(t);
    }
    return times;
}

// Arrival times: each throw delayed by up to `delay`, in arrival order.
std::vector<double> delayed(const std::vector<double>& made, double delay, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> spread(0.0, delay);
    std::vector<double> arrivals;
    for (double t : made) arrivals.push_back(t + spread(random));
    std::sort(arrivals.begin(), arrivals.end());
    return arrivals;
}

TEST(ThrowPace, EveryFairThrowCountsWhateverItsDelayWithinTheTolerance) {
    struct Case {
        const char* name;
        std::vector<double> made;
    };
    std::vector<double> everyTwoSeconds;
    for (double t = 0.0; t < 90.0; t += 2.0) everyTwoSeconds.push_back(t);
    std::vector<double> staggered;  // one ball after the other, each thrown again the moment it is back
    for (int i = 0; i < 120; ++i) staggered.push_back((i % 6) * 0.1 + (i / 6) * static_cast<double>(kLife));
    const Case cases[] = {
        {"one throw every 2 s", everyTwoSeconds},
        {"six at once, six more every 4.05 s", volleys(kLife, 0.05, 90.0)},
        {"six at once, six more the moment they are back", volleys(kLife, 0.0, 90.0)},
        {"each ball thrown again the moment it is back", staggered},
    };
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            XJThrowPace pace(kLife, kHand, kTolerance);
            // The first delays up to the tolerance, the next seeds none at all or nearly all of it.
            const double delay = seed % 3 == 0 ? 0.0 : kTolerance * (seed % 3 == 1 ? 0.999 : 0.5);
            std::size_t refused = 0;
            for (double at : delayed(c.made, delay, seed)) refused += !pace.take(at);
            EXPECT_EQ(refused, 0u);
            EXPECT_EQ(pace.counted(), c.made.size());
        }
    }
}

TEST(ThrowPace, NoStretchCountsMoreThanAFairHandMakesInItAndTheTolerance) {
    struct Case {
        const char* name;
        double every;  // seconds between a peer's throws
        double until;
    };
    const Case cases[] = {
        {"a throw every 10 ms", 0.01, 60.0},
        {"a throw every 100 ms", 0.1, 60.0},
        {"a throw every 0.7 s", 0.7, 60.0},
        {"all at one instant", 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XJThrowPace pace(kLife, kHand, kTolerance);
        std::vector<double> counted;
        std::size_t sent = 0;
        double at = 0.0;
        for (int i = 0; i < 20000 && at <= c.until; ++i, at += c.every, ++sent) {
            if (pace.take(at)) counted.push_back(at);
        }
        ASSERT_FALSE(counted.empty());
        // Every stretch between two counted throws holds no more of them than a fair hand makes in it
        // and the tolerance.
        for (std::size_t i = 0; i < counted.size(); ++i) {
            for (std::size_t j = i; j < counted.size(); ++j) {
                const std::size_t n = j - i + 1;
                ASSERT_LE(n, pace.fairThrowsWithin(counted[j] - counted[i] + kTolerance))
                    << "throws " << i << " to " << j << " at " << counted[i] << " .. " << counted[j];
            }
        }
        // And as many as a fair hand makes in the whole stretch: a flood is held to it, not below it.
        EXPECT_GE(counted.size(), std::min(pace.fairThrowsWithin(c.until), sent));
    }
}

TEST(ThrowPace, ABallOfNoLifeIsThrownNoFasterThanAHand) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float life : {0.0f, -1.0f, nan, 0.1f}) {
        SCOPED_TRACE(life);
        XJThrowPace pace(life, kHand, 0.0);
        EXPECT_DOUBLE_EQ(pace.ballBusy(), 6.0 / kHand);
        std::size_t counted = 0;
        for (int i = 0; i <= 1000; ++i) counted += pace.take(i * 0.01);
        // Ten seconds at ten throws a second, and the six in hand at the start (a volley the clock's
        // last hundredth may cut).
        EXPECT_LE(counted, pace.fairThrowsWithin(10.0));
        EXPECT_GE(counted, pace.fairThrowsWithin(10.0) - XJThrowPace::kBalls);
        EXPECT_GE(counted, 96u);
    }
}

TEST(ThrowPace, ATimeThatIsNotANumberCountsNothing) {
    XJThrowPace pace(kLife, kHand, kTolerance);
    EXPECT_FALSE(pace.take(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(pace.take(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(pace.counted(), 0u);
    EXPECT_TRUE(pace.take(0.0));
}

TEST(ThrowPace, AFairHandsThrowsWithinAStretch) {
    const XJThrowPace pace(kLife, kHand, kTolerance);
    EXPECT_EQ(pace.fairThrowsWithin(0.0), 6u);
    EXPECT_EQ(pace.fairThrowsWithin(1.2), 6u);
    EXPECT_EQ(pace.fairThrowsWithin(3.99), 6u);
    EXPECT_EQ(pace.fairThrowsWithin(4.0), 12u);
    EXPECT_EQ(pace.fairThrowsWithin(90.0), 6u * 23u);
    EXPECT_EQ(pace.fairThrowsWithin(-1.0), 0u);
}

}  // namespace
