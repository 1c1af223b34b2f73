#pragma once
// The executable's options, for checks of a running build, and what they do to the running game:
//   --frames=N          end after N frames
//   --screenshot=PATH   with --frames or --until, write the last frame as a PNG before ending
//   --window=WxH        a window of W x H pixels instead of the largest 2:1 window the display holds
//   --scripted-throw    once the main menu is on screen, click its quick match, then the field menu's
//                       first field; when the tutorial comes first (a fresh installation), click
//                       "SKIP" on its first panel; once play has started,
//                       drag the mouse and release it as a player aiming at the hoop would; the
//                       events go through the window's own input path
//   --scripted-online=N once the main menu is on screen, click its online entry (a random opponent);
//                       once play has started, throw N balls as above, each when one is ready
//   --back-on-menu      half a second after the main menu came on screen, press and release
//                       Escape, the desktop's back key, once (not with the scripts above)
//   --answer-dialogs    a second after an alert opens, click its first button
//   --play-again        a second after the results screen came on, click its "play again"
//   --until=NAME[:N]    end a second after the screen NAME (as logged) or, for "dialog", an alert
//                       came on screen for the Nth time (the first when N is left out); "progress"
//                       ends a quarter of a second after the loading bar first moves, "throws" a
//                       second after the scripted throws are all released and two seconds played
//   --fixed-step        every frame advances 1/60 s of game time and the next is drawn at once, so
//                       a check run depends on the frames drawn, not on the machine's speed
//   --frame-updates=N   with --fixed-step, every frame runs N updates of 1/60 s (1 to 60), as a
//                       frame of a busy machine under --clock-scale does, but repeatably
//   --clock-scale=K     game time runs K times as fast as the wall clock (1 to 16) and K times as
//                       many frames are drawn a second: two games online keep time with each other
//                       and a match takes 1/K of its minutes. Game time advances in updates of
//                       1/60 s, as many a frame as the wall clock owes, so the physics (a step an
//                       update) keeps pace with the timers on a busy machine
//   --leave-window=HOW  once the online search is on screen, the window is told it lost its focus
//                       (HOW "focus") or was minimised ("minimise"); a minimised one is restored on
//                       SIGUSR1 ("window: ..." is logged at each)
// The first menu is followed by what the start decoded and uploaded ("startup: pixels ...").
// Every 60 frames the time between frames is logged, its mean and its longest ("frame time: ...").
// Every change of screen is logged ("scene: loading", "scene: menu", "scene: tutorial", "scene: waiting",
// "scene: versus", "scene: match", "scene: results"), every alert ("dialog: TITLE | MESSAGE"), and in
// a match its players, its model, its clock and score, every throw of any player with its release
// point and velocity, an online opponent's final score ("match: final score of the opponent") and
// its end ("match: finished"). Alerts, the match's state, score and end are logged in the update
// they happen in, the screen as the frame shows it, so a busy frame that runs several updates keeps
// their order. Each change of screen or of the match's state, the opponent's final score and the end
// are followed by the game time run so far ("game time: 12.34 s"): what the game's timers saw,
// however busy the machine was.
#include <memory>
#include <string>

#include "engine/core/math/Rect.h"

// The command line of one run. The window, the step and the clock are the start-up's to apply; the
// rest is ScriptedRun's.
struct RunOptions {
    long frames = 0;
    std::string screenshot;
    int windowWidth = 0;
    int windowHeight = 0;
    bool scriptedThrow = false;
    bool scriptedOnline = false;
    long throws = 0;
    bool backOnMenu = false;
    bool answerDialogs = false;
    bool playAgain = false;
    bool fixedStep = false;
    long frameUpdates = 1;
    float clockScale = 1.0f;
    bool clockScaled = false;  // --clock-scale given, even as 1
    std::string until;
    long untilCount = 1;
    std::string leaveWindow;
    bool ok = true;
};

// `ok` is false after an unknown option or a value out of range.
RunOptions parseRunOptions(int argc, char** argv);

// The options' summary, on stderr, for a command line parseRunOptions refused.
void printRunUsage(const char* program);

// The largest window of the field's 2:1 shape on the display, so the whole field is seen.
dk::Rect fieldWindowRect();

// The checks and scripts the options ask for, watching the director's frames from install() until
// the end of the run.
class ScriptedRun {
public:
    explicit ScriptedRun(const RunOptions& options);
    ~ScriptedRun();
    ScriptedRun(const ScriptedRun&) = delete;
    ScriptedRun& operator=(const ScriptedRun&) = delete;

    // Once the director has its view, before the main loop starts.
    void install();

    // The screenshot asked for could not be written.
    bool failed() const;

private:
    class RunChecks;
    class LeaveWindowScript;

    // Installed in this order; the window script, destroyed first, leaves the background ticks
    // while the checks still stand.
    std::unique_ptr<RunChecks> checks_;
    std::unique_ptr<LeaveWindowScript> leaveWindow_;
};
