// The match-frame benchmark: a real match on the offscreen 1500 x 750 surface for 3,000 frames
// (1/60 s each) on the classic field, the storm field and a level challenge with obstacles and portals,
// each against a computer opponent at difficulty 4 while a scripted local player throws once a
// second (the best of the computer's candidate throws, through the player like any other throw).
// One line per field:
//   match_frame field=<key> frames=3000 main_cpu_ms_median=<x.xxx> main_cpu_ms_p99=<x.xxx>
//     wall_ms_per_frame=<x.xx> draw_calls_per_frame=<y.y> rss_kb_frame60=<k> rss_kb_last=<k>
//     throws_local=<n> throws_computer=<n> load=<x.xx>
// (one line). Main CPU is the thread that runs the frame (getrusage RUSAGE_THREAD), per frame.
//
// Options: --res <folder> (the generated resources; default "res" beside the build's benchmark
// folder), --frames <n>, --field <key> (repeatable; default the three above).
// Figures compare runs on one machine in one environment; they are no targets.
#include <GLES2/gl2.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/files/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Renderer.h"
#include "game/app/AppDelegate.h"
#include "game/app/XJLoader.h"
#include "game/flow/XJMatchViewFactory.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJGameControllerIA.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/model/XJBodyModel.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJGameItemBody.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJGameItemField.h"
#include "game/match/model/XJMatchModel.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "tools/match_runner/HeadlessStartup.h"

namespace {

constexpr int kDifficulty = 4;
constexpr int kFramesPerSecond = 60;
constexpr long kResidentEarlyFrame = 60;

// Where the figures go: the original standard output (the engine's log lines go to standard error).
std::FILE* s_figures = stdout;

struct Options {
    std::string res;
    long frames = 3000;
    std::vector<std::string> fields;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (arg == "--res") {
            options.res = value;
        } else if (arg == "--frames") {
            options.frames = std::strtol(value, nullptr, 10);
            if (options.frames < kResidentEarlyFrame || options.frames > 1000000) return false;
        } else if (arg == "--field") {
            options.fields.push_back(value);
        } else {
            return false;
        }
    }
    if (options.fields.empty()) options.fields = {"classic", "storm", "level_08"};
    return true;
}

// "res" in the build folder, one level above this program's own folder.
std::string defaultResources() {
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "res";
    std::string folder(path, std::size_t(length));
    folder = folder.substr(0, folder.rfind('/'));
    return folder.substr(0, folder.rfind('/')) + "/res";
}

// The match of one field or challenge: this device's player and a computer opponent.
std::shared_ptr<XJGameController> startMatch(const std::string& key, std::string* error) {
    const auto item = match_runner::findFieldOrChallenge(key);
    if (!item) {
        *error = "no such field or challenge in the catalogue";
        return nullptr;
    }
    XJGameConfiguration configuration;
    configuration.fieldItem = item;
    configuration.vsComputer = true;
    auto context = configuration.createGameContext();
    if (!context || XJGameItemCatalog::getBalls().empty()) {
        *error = "the match cannot be made from the catalogue";
        return nullptr;
    }
    bool challenge = false;
    for (const auto& c : XJGameItemCatalog::getChallenges()) challenge = challenge || c == item;
    context->model.mode = challenge ? XJMatchMode::challenge : XJMatchMode::local;

    const auto& ball = XJGameItemCatalog::getBalls().front();
    const struct {
        const char* id;
        const char* alias;
        XJPlayerKind kind;
    } seats[] = {{"local", "Player", XJPlayerKind::local}, {"computer", "Computer", XJPlayerKind::computer}};
    for (const auto& seat : seats) {
        auto player = std::make_shared<XJPlayerModel>();
        player->playerId = seat.id;
        player->alias = seat.alias;
        player->kind = seat.kind;
        player->ball = std::make_shared<XJBodyModel>(ball->body);
        context->players.push_back(player);
    }
    XJMatchViewFactory::install();
    auto controller = std::make_shared<XJGameController>();
    try {
        controller->init(context);
    } catch (const std::exception& e) {
        *error = e.what();
        return nullptr;
    }
    return controller;
}

XJPlayer* playerOfKind(const XJGameController& controller, XJPlayerKind kind) {
    for (const auto& player : controller.getGame()->getPlayers()) {
        if (player->getModel() && player->getModel()->kind == kind) return player.get();
    }
    return nullptr;
}

double loadAverage() {
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

// The value below which the given fraction of the samples lie (nearest rank).
double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    const auto rank = std::size_t(fraction * double(samples.size() - 1) + 0.5);
    return samples[std::min(rank, samples.size() - 1)];
}

bool runField(const std::string& key, long frames, dk::Director::Clock::time_point& now) {
    dk::Director* director = dk::Director::getInstance();
    std::string error;
    std::shared_ptr<XJGameController> controller = startMatch(key, &error);
    if (!controller) {
        std::fprintf(stderr, "match_frame: %s: %s\n", key.c_str(), error.c_str());
        return false;
    }
    XJPlayer* local = playerOfKind(*controller, XJPlayerKind::local);
    XJPlayer* computer = playerOfKind(*controller, XJPlayerKind::computer);
    if (!local || !computer || controller->getOpponents().empty()) {
        std::fprintf(stderr, "match_frame: %s: the match has no local player or no computer opponent\n", key.c_str());
        controller->stopGame();
        return false;
    }
    // The opponent plays at difficulty 4 whatever the match drew for it.
    for (const auto& opponent : controller->getOpponents()) opponent->init(controller.get(), computer, kDifficulty);
    computer->getModel()->difficulty = kDifficulty;
    // The scripted local player picks its throws as the computer does and throws once a second.
    XJGameControllerIA localThrows;
    localThrows.init(controller.get(), local, kDifficulty);

    std::vector<double> mainCpuMs;
    mainCpuMs.reserve(std::size_t(frames));
    std::int64_t drawCalls = 0;
    long residentEarly = 0;
    const double wall0 = dk::bench::wallSeconds();
    for (long frame = 1; frame <= frames; ++frame) {
        now += std::chrono::microseconds(1000000 / kFramesPerSecond);
        const double cpu0 = dk::bench::threadCpuSeconds();
        if (frame % kFramesPerSecond == 0) localThrows.throwBall();
        director->mainLoop();
        glFinish();
        mainCpuMs.push_back((dk::bench::threadCpuSeconds() - cpu0) * 1000.0);
        drawCalls += director->getRenderer()->getDrawnBatches();
        if (frame == kResidentEarlyFrame) residentEarly = dk::bench::residentKilobytes();
    }
    const double wallMs = (dk::bench::wallSeconds() - wall0) * 1000.0 / double(frames);
    const long residentLast = dk::bench::residentKilobytes();

    std::fprintf(
        s_figures,
        "match_frame field=%s frames=%ld main_cpu_ms_median=%.3f main_cpu_ms_p99=%.3f wall_ms_per_frame=%.2f "
        "draw_calls_per_frame=%.1f rss_kb_frame60=%ld rss_kb_last=%ld throws_local=%d throws_computer=%d load=%.2f\n",
        key.c_str(), frames, percentile(mainCpuMs, 0.5), percentile(mainCpuMs, 0.99), wallMs,
        double(drawCalls) / double(frames), residentEarly, residentLast, local->getThrowCount(),
        computer->getThrowCount(), loadAverage());
    std::fflush(s_figures);
    controller->stopGame();
    controller.reset();
    director->mainLoop();  // the stopped match's scene goes
    dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--res folder] [--frames n] [--field key]...\n", argv[0]);
        return 2;
    }
    if (options.res.empty()) options.res = defaultResources();
    // The file layer resolves relative names against its own search paths, not the working folder.
    if (char* absolute = realpath(options.res.c_str(), nullptr)) {
        options.res = absolute;
        std::free(absolute);
    }
    dk::bench::useProtocolEnvironment();
    // The engine logs on standard output: that goes to standard error, so standard output carries
    // the figures only.
    std::fflush(stdout);
    const int figures = dup(STDOUT_FILENO);
    if (figures < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 1;
    s_figures = fdopen(figures, "w");
    if (!s_figures) return 1;

    dk::bench::BenchApp app;
    app.initGLContextAttrs();
    if (!dk::bench::openSurface("match_frame")) return 1;
    dk::Director* director = dk::Director::getInstance();
    // Frames are not paced by a display: each advances the match's time by one refresh.
    auto now = dk::Director::Clock::time_point(std::chrono::seconds(1));
    dk::Director::setClockSource([&now] { return now; });
    if (!match_runner::loadStartupResources(options.res, now) || XJGameItemCatalog::getFields().empty()) {
        std::fprintf(stderr, "match_frame: no generated resources in %s\n", options.res.c_str());
        return 1;
    }
    int status = 0;
    for (const std::string& key : options.fields) {
        if (!runField(key, options.frames, now)) status = 1;
    }
    director->end();
    director->mainLoop();
    dk::Director::setClockSource(nullptr);
    return status;
}
