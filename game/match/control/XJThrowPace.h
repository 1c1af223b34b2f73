#pragma once
// The throws a fair hand can make: six balls, each back in hand only when the life of its last throw
// has ended, so no seven throws fall within one ball life. Counted on a clock of the match's own
// seconds that neither this game's frame rate nor its window state stretches, so a fair peer's throws
// count however slowly this side replays them, and a peer gains nothing while this side draws no
// frames. A throw may reach us up to the tolerance later than it was made (the way's delays, this
// side's frames): it counts when some fair hand could have made it within the tolerance before it
// came, given the throws counted before it.
#include <array>
#include <cstddef>

class XJThrowPace {
public:
    static constexpr std::size_t kBalls = 6;

    // `ballLife`: the seconds a thrown ball stays out of the hand; a life that is not a positive
    // number, or shorter than six throws at `handThrowsPerSecond`, gives that pace instead.
    XJThrowPace(float ballLife, double handThrowsPerSecond, double tolerance);

    // Whether a fair hand could have made one more throw that arrives at `now` (seconds, never going
    // back); when it could, the throw is counted.
    bool take(double now);

    // The most throws a fair hand makes in `seconds`, with every ball in hand at their start. Throws
    // counted in any stretch of w seconds are at most fairThrowsWithin(w + tolerance()).
    std::size_t fairThrowsWithin(double seconds) const;
    // The seconds each throw keeps a ball out of the hand.
    double ballBusy() const { return busy_; }
    double tolerance() const { return tolerance_; }
    std::size_t counted() const { return counted_; }

private:
    double busy_;
    double tolerance_;
    // The earliest times a fair hand could have made the last six counted throws, oldest at
    // counted_ % kBalls once six are counted.
    std::array<double, kBalls> made_{};
    std::size_t counted_ = 0;
};
