#pragma once
// The counters shown for an online peer. Its own reports are what it scored: this side's replays of
// its throws add on top of the last report only for the throws that report does not count yet, and
// nothing goes on top of its final report. A replayed ball may land here after the report that
// already counts it (this side plays a ball's life in its own frames); it then adds nothing, so no
// shot or basket is counted twice.
//
// A report counts the shots of the peer's throws made before it, so it speaks for those throws
// whole: a basket of one of them that the peer had not yet seen land comes in its next report.
#include <vector>

class XJRemoteScore {
public:
    struct Counters {
        int score = 0;
        int inShots = 0;
        int totalShots = 0;
    };

    // A report as this side took it (cut where it was cut). It counts the first `counted` throws of
    // the peer that counted here, in the order they counted; a final one counts every throw, those
    // to come included. Answers the counters to show.
    Counters take(const Counters& report, int counted, bool final);
    // The peer has finished: its last report taken stands, nothing goes on top of it any more.
    // Answers the counters to show.
    Counters finish();

    // Whether the replay of the throw that counted `throwIndex`-th here (from 0) adds to the counters:
    // the last report does not count it, and the peer has not finished.
    bool addsOnTop(int throwIndex) const;
    // What the replay of such a throw added: its shot, and a basket of `points` (the multiplier
    // applied). A throw brings one basket at most.
    void addedShot(int throwIndex);
    void addedBasket(int throwIndex, int points);
    bool hasBasket(int throwIndex) const;

    Counters shown() const;
    bool isFinished() const { return finished_; }

private:
    struct OnTop {
        int throwIndex = 0;
        int points = 0;
        bool basket = false;
    };
    OnTop* find(int throwIndex);
    const OnTop* find(int throwIndex) const;

    Counters report_;
    int counted_ = 0;  // the throws the report counts
    bool finished_ = false;
    std::vector<OnTop> onTop_;  // the replays the report does not count, by throw
};
