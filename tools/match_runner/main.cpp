// Builds a match of the generated catalogue for one field or challenge, runs frames of it and
// prints what the match consists of as JSON on standard output.
//
//   match_runner [--headless] [--frames N] [--resident-at F]... [--window WxH] --field KEY [--res DIR]
//
// --headless draws on SDL's offscreen driver, so no window is shown (the sprites still need a GL
// context). --res names the resource folder; by default "res" beside the executable. Fields are
// played in the local mode, challenges in the challenge mode, each through the game's own handler.
// Time advances by 1/60 s per frame.
// --resident-at reads the process's resident memory after frame F (counted from 1); the summary
// lists the readings. --window draws on a frame of W x H pixels instead of 1500 x 750 (a frame
// narrower than 1500 takes the standard pictures).
// Exit status: 0 with the summary; 1 when the match cannot be built; 2 for bad options.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/Log.h"
#include "engine/core/files/FileUtils.h"
#include "engine/platform/Application.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/scene/Scene.h"
#include "game/app/AppDelegate.h"
#include "game/app/XJLoader.h"
#include "game/flow/handlers/XJMatchHandler.h"
#include "game/flow/handlers/XJMatchHandlerChallenge.h"
#include "game/flow/handlers/XJMatchHandlerLocal.h"
#include "game/match/control/XJGameController.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJGameItemField.h"
#include "game/match/world/XJGameContext.h"
#include "tools/match_runner/HeadlessStartup.h"
#include "tools/match_runner/MatchSummary.h"
#include "tools/match_runner/ResidentMemory.h"

namespace {

struct Options {
    bool headless = false;
    long frames = 1;
    std::vector<long> residentAt;
    std::string field;
    std::string res;
    int width = 1500;
    int height = 750;
};

constexpr long kMaxFrames = 1000000;

// A whole decimal number in [lowest, kMaxFrames].
bool parseCount(const char* text, long lowest, long* out) {
    char* end = nullptr;
    *out = std::strtol(text, &end, 10);
    return end && end != text && *end == '\0' && *out >= lowest && *out <= kMaxFrames;
}

bool parse(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--headless") {
            options->headless = true;
        } else if (arg == "--frames" && hasValue) {
            if (!parseCount(argv[++i], 0, &options->frames)) return false;
        } else if (arg == "--resident-at" && hasValue) {
            long frame = 0;
            if (!parseCount(argv[++i], 1, &frame)) return false;
            options->residentAt.push_back(frame);
        } else if (arg == "--field" && hasValue) {
            options->field = argv[++i];
        } else if (arg == "--res" && hasValue) {
            options->res = argv[++i];
        } else if (arg == "--window" && hasValue) {
            // W x H, each side from 16 to 8192 pixels.
            char* end = nullptr;
            const char* text = argv[++i];
            const long w = std::strtol(text, &end, 10);
            if (end == text || *end != 'x') return false;
            const char* rest = end + 1;
            const long h = std::strtol(rest, &end, 10);
            if (end == rest || *end != '\0' || w < 16 || h < 16 || w > 8192 || h > 8192) return false;
            options->width = int(w);
            options->height = int(h);
        } else {
            return false;
        }
    }
    return !options->field.empty();
}

// The resource folder "res" beside the running executable.
std::string defaultResourceFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "res";
    return (exe.parent_path() / "res").string();
}

// The application the director expects; the tool drives the frames itself.
class RunnerApp : public dk::Application {
public:
    void initGLContextAttrs() override { dk::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8}); }
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

int run(const Options& options, int summaryFd) {
    RunnerApp app;
    app.initGLContextAttrs();
    dk::GLViewImpl* view =
        dk::GLViewImpl::createWithRect("match_runner", dk::Rect(0, 0, float(options.width), float(options.height)));
    if (!view) {
        std::fprintf(stderr, "match_runner: no GL context could be made\n");
        return 1;
    }
    dk::Director* director = dk::Director::getInstance();
    director->setGLView(view);
    view->setDesignResolutionSize(1500, 750, dk::ResolutionPolicy::NO_BORDER);

    // Frames are not paced by a display: each advances the match's time by one display refresh.
    auto now = dk::Director::Clock::time_point(std::chrono::seconds(1));
    dk::Director::setClockSource([&now] { return now; });

    int status = 0;
    std::string summary;
    {
        std::shared_ptr<XJMatchHandler> handler;
        std::shared_ptr<XJGameController> controller;
        if (!match_runner::loadStartupResources(options.res, now)) {
            std::fprintf(stderr, "match_runner: no generated resources in %s\n", options.res.c_str());
            status = 1;
        } else if (auto item = match_runner::findFieldOrChallenge(options.field); !item) {
            std::fprintf(stderr, "match_runner: no field or challenge \"%s\" in the catalogue\n",
                         options.field.c_str());
            status = 1;
        } else {
            auto configuration = std::make_shared<XJGameConfiguration>();
            configuration->fieldItem = item;
            bool challenge = false;
            for (const auto& c : XJGameItemCatalog::getChallenges()) challenge = challenge || c == item;
            if (challenge)
                handler = std::make_shared<XJMatchHandlerChallenge>(configuration);
            else
                handler = std::make_shared<XJMatchHandlerLocal>(configuration);
            handler->run();
            // A controller the handler could not build is left without its callbacks; the reason
            // is already printed.
            controller = handler->controller;
            if (!controller || !controller->onGameEnded) {
                std::fprintf(stderr, "\nmatch_runner: the match of \"%s\" cannot be built\n", options.field.c_str());
                controller = nullptr;
                status = 1;
            } else {
                // The tool measures play: it records no statistics and shows no results.
                controller->onGameEnded = nullptr;
            }
        }
        if (controller) {
            std::vector<match_runner::ResidentReading> resident;
            for (long i = 1; i <= options.frames; ++i) {
                now += std::chrono::microseconds(1000000 / 60);
                director->mainLoop();
                for (long at : options.residentAt) {
                    if (at == i) resident.push_back({i, match_runner::residentKilobytes()});
                }
            }
            summary = match_runner::summarize(*controller, int(options.frames), resident);
            controller->stopGame();
            controller.reset();
            handler.reset();
        }
    }
    director->end();
    director->mainLoop();
    dk::Director::setClockSource(nullptr);
    dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    if (status == 0) {
        std::FILE* out = fdopen(summaryFd, "w");
        if (!out || std::fprintf(out, "%s\n", summary.c_str()) < 0 || std::fclose(out) != 0) return 1;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, &options)) {
        std::fprintf(stderr, "usage: %s [--headless] [--frames N] [--resident-at F]... --field KEY [--res DIR]\n",
                     argv[0]);
        return 2;
    }
    if (options.res.empty()) options.res = defaultResourceFolder();
    // Before SDL starts: the offscreen driver draws without a window.
    if (options.headless) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The engine logs on standard output: it goes to standard error, so that standard output
    // carries nothing but the summary.
    std::fflush(stdout);
    const int summaryFd = dup(STDOUT_FILENO);
    if (summaryFd < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 1;
    return run(options, summaryFd);
}
