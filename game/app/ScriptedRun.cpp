// The check options' parser and the scripts and logs they switch on (the options and the log lines
// are listed in ScriptedRun.h). The scripted clicks and throws go through SDL's event queue, so the
// game sees them as a player's.
#include "game/app/ScriptedRun.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <box2d/box2d.h>
#include <png.h>
#include <rapidjson/document.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/BackgroundTicks.h"
#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/events/EventCustom.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/images/Image.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/app/XJLoaderScene.h"
#include "game/gui/GUILabel.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJBall.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/menus/XJMainMenuScene.h"
#include "game/menus/XJMenu.h"
#include "game/menus/model/XJMenuGroup.h"
#include "game/menus/model/XJMenuItem.h"
#include "game/menus/nodes/XJMenuGroupNode.h"
#include "game/menus/nodes/XJMenuItemNode.h"
#include "game/presentation/XJImgLoaderScene.h"
#include "game/presentation/fields/XJGameplayScene.h"
#include "game/presentation/hud/XJNodeTimer.h"
#include "game/presentation/screens/XJResultsScene.h"
#include "game/presentation/screens/XJVersusScene.h"
#include "varko/utils/Json.h"

namespace {

// "WxH" with both sides from 1 to 16384.
bool parseWindowSize(const std::string& text, int* width, int* height) {
    char* end = nullptr;
    const long w = std::strtol(text.c_str(), &end, 10);
    if (!end || *end != 'x') return false;
    const char* rest = end + 1;
    const long h = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0' || w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    *width = int(w);
    *height = int(h);
    return true;
}

// The current colour buffer as a PNG, top row first.
bool writeFrame(const std::string& path) {
    dk::GLView* view = dk::Director::getInstance()->getOpenGLView();
    if (!view) return false;
    const int width = int(view->getFrameSize().width);
    const int height = int(view->getFrameSize().height);
    if (width <= 0 || height <= 0) return false;
    std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // GL rows run bottom-up: a negative stride writes them top-down.
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), -png_int_32(width * 4), nullptr) != 0;
}

// A scene point as the window's mouse coordinates.
dk::Vec2 sceneToWindow(const dk::Vec2& point) {
    dk::Director* director = dk::Director::getInstance();
    dk::GLView* view = director->getOpenGLView();
    const dk::Rect& viewport = view->getViewPortRect();
    // Scene y grows upwards, window y downwards.
    const float pixelX = point.x * view->getScaleX() + viewport.origin.x;
    const float pixelY = (director->getWinSize().height - point.y) * view->getScaleY() + viewport.origin.y;
    int width = 0, height = 0;
    SDL_Window* window = static_cast<SDL_Window*>(view->getEAGLView());
    SDL_GetWindowSize(window, &width, &height);
    const float toWindowX = width > 0 ? float(width) / view->getFrameSize().width : 1.0f;
    const float toWindowY = height > 0 ? float(height) / view->getFrameSize().height : 1.0f;
    return dk::Vec2(pixelX * toWindowX, pixelY * toWindowY);
}

// Puts one left-button mouse event into SDL's queue, as the window system would.
void pushMouse(Uint32 type, const dk::Vec2& at) {
    dk::GLView* view = dk::Director::getInstance()->getOpenGLView();
    SDL_Window* window = static_cast<SDL_Window*>(view->getEAGLView());
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.windowID = SDL_GetWindowID(window);
        event.motion.state = SDL_BUTTON_LMASK;
        event.motion.x = int(std::lround(at.x));
        event.motion.y = int(std::lround(at.y));
    } else {
        event.button.windowID = SDL_GetWindowID(window);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = int(std::lround(at.x));
        event.button.y = int(std::lround(at.y));
    }
    SDL_PushEvent(&event);
}

// Puts one press or release of Escape into SDL's queue, as the window system would.
void pushEscape(Uint32 type) {
    dk::GLView* view = dk::Director::getInstance()->getOpenGLView();
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    event.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(view->getEAGLView()));
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    event.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&event);
}

// SIGUSR1 came: the --leave-window script restores the window.
volatile std::sig_atomic_t restoreAsked = 0;
}  // namespace

RunOptions parseRunOptions(int argc, char** argv) {
    RunOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--frames=", 0) == 0) {
            char* end = nullptr;
            options.frames = std::strtol(arg.c_str() + 9, &end, 10);
            if (!end || *end != '\0' || options.frames <= 0) options.ok = false;
        } else if (arg.rfind("--screenshot=", 0) == 0 && arg.size() > 13) {
            options.screenshot = arg.substr(13);
        } else if (arg.rfind("--window=", 0) == 0) {
            if (!parseWindowSize(arg.substr(9), &options.windowWidth, &options.windowHeight)) options.ok = false;
        } else if (arg == "--scripted-throw") {
            options.scriptedThrow = true;
            options.throws = 1;
        } else if (arg.rfind("--scripted-online=", 0) == 0) {
            char* end = nullptr;
            options.scriptedOnline = true;
            options.throws = std::strtol(arg.c_str() + 18, &end, 10);
            if (!end || *end != '\0' || end == arg.c_str() + 18 || options.throws < 0 || options.throws > 1000)
                options.ok = false;
        } else if (arg == "--back-on-menu") {
            options.backOnMenu = true;
        } else if (arg == "--answer-dialogs") {
            options.answerDialogs = true;
        } else if (arg == "--play-again") {
            options.playAgain = true;
        } else if (arg == "--fixed-step") {
            options.fixedStep = true;
        } else if (arg.rfind("--frame-updates=", 0) == 0) {
            char* end = nullptr;
            const char* count = arg.c_str() + 16;
            options.frameUpdates = std::strtol(count, &end, 10);
            if (end == count || *end != '\0' || options.frameUpdates < 1 || options.frameUpdates > 60)
                options.ok = false;
        } else if (arg.rfind("--clock-scale=", 0) == 0) {
            char* end = nullptr;
            const char* scale = arg.c_str() + 14;
            options.clockScale = std::strtof(scale, &end);
            options.clockScaled = true;
            if (end == scale || *end != '\0' || !(options.clockScale >= 1.0f && options.clockScale <= 16.0f))
                options.ok = false;
        } else if (arg.rfind("--until=", 0) == 0 && arg.size() > 8) {
            options.until = arg.substr(8);
            if (const std::size_t colon = options.until.find(':'); colon != std::string::npos) {
                char* end = nullptr;
                const char* count = options.until.c_str() + colon + 1;
                options.untilCount = std::strtol(count, &end, 10);
                if (end == count || *end != '\0' || options.untilCount < 1 || colon == 0) options.ok = false;
                options.until.resize(colon);
            }
        } else if (arg == "--leave-window=focus" || arg == "--leave-window=minimise") {
            options.leaveWindow = arg.substr(15);
        } else {
            options.ok = false;
        }
    }
    // Updates are counted out of a fixed frame only.
    if (options.frameUpdates > 1 && !options.fixedStep) options.ok = false;
    // Each script acts on the menu in its own way.
    if (int(options.scriptedThrow) + int(options.scriptedOnline) + int(options.backOnMenu) > 1) options.ok = false;
    return options;
}

void printRunUsage(const char* program) {
    std::fprintf(
        stderr,
        "usage: %s [--frames=N] [--until=SCREEN[:N]] [--screenshot=PATH] [--window=WxH]\n"
        "       [--scripted-throw | --scripted-online=THROWS | --back-on-menu] [--answer-dialogs] [--play-again]\n"
        "       [--fixed-step [--frame-updates=N]] [--clock-scale=K] [--leave-window=focus|minimise]\n",
        program);
}

dk::Rect fieldWindowRect() {
    SDL_Rect bounds{0, 0, 0, 0};
    const bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!video || SDL_GetDisplayUsableBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
        bounds = {0, 0, 1500, 750};
    if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    const int width = std::min(bounds.w, bounds.h * 2);
    return dk::Rect(0, 0, float(width), float(width / 2));
}

// What the options ask of a running game, looked at after every frame: the frame count, the end
// and the screenshot, the log of screens, alerts and the match, and the scripted clicks and throws.
class ScriptedRun::RunChecks {
public:
    explicit RunChecks(RunOptions options) : options_(std::move(options)) {}

    void install() {
        auto* dispatcher = dk::Director::getInstance()->getEventDispatcher();
        dispatcher->addCustomListener(dk::Director::EVENT_AFTER_DRAW, [this](dk::EventCustom*) { afterFrame(); });
        // Game time counts update by update, so a line logged in the middle of a busy frame gives
        // the time it happened.
        dispatcher->addCustomListener(dk::Director::EVENT_BEFORE_UPDATE,
                                      [this](dk::EventCustom*) { gameTime_ += updateSeconds(); });
        // Throws are looked at after every update: a busy frame of a stepped clock runs several.
        dispatcher->addCustomListener(dk::Director::EVENT_AFTER_UPDATE, [this](dk::EventCustom*) {
            if (XJGameController* match = runningMatch()) logThrows(match);
        });
        // What the checks wait for is logged as it happens: a busy frame may run the update that ends
        // a match and the one that leaves it, and a dialog may open and close within one frame.
        dispatcher->addCustomListener(XJGameController::kStateEvent, [this](dk::EventCustom* event) {
            const auto* match = static_cast<const XJGameController*>(event->getUserData());
            dk::log("match: state %d", static_cast<int>(match->getState()));
            logGameTime();
        });
        dispatcher->addCustomListener(XJGameController::kFinishedEvent, [this](dk::EventCustom* event) {
            dk::log("match: finished");
            logGameTime();
            logResults(static_cast<const XJGameController*>(event->getUserData()));
        });
        dispatcher->addCustomListener(XJScoreModel::kScoreEvent, [](dk::EventCustom* event) {
            const auto* player = static_cast<const XJPlayer*>(event->getUserData());
            if (player && player->getModel() && player->getModel()->kind == XJPlayerKind::local &&
                player->getScoreModel())
                dk::log("match: score %d", player->getScoreModel()->getScore());
        });
        dispatcher->addCustomListener(XJDialog::kShownEvent, [this](dk::EventCustom* event) {
            auto* alert = dynamic_cast<XJAlert*>(static_cast<XJDialog*>(event->getUserData()));
            if (!alert) return;
            dk::log("dialog: %s | %s", alert->getTitle().c_str(), alert->getMessage().c_str());
            reached("dialog");
        });
    }

    bool failed() const { return failed_; }

private:
    // About a second of frames: the fades are over, and a person would have read the screen.
    static constexpr long kSettleFrames = 60;

    // The match on screen, when a field scene runs.
    static XJGameController* runningMatch() {
        auto* scene = dynamic_cast<XJGameplayScene*>(dk::Director::getInstance()->getRunningScene());
        return scene ? scene->getController() : nullptr;
    }

    static const char* sceneName(dk::Scene* scene) {
        if (dynamic_cast<XJLoaderScene*>(scene)) return "loading";
        if (dynamic_cast<XJMainMenuScene*>(scene)) return "menu";
        if (dynamic_cast<XJVersusScene*>(scene)) return "versus";
        if (auto* field = dynamic_cast<XJGameplayScene*>(scene)) {
            const XJGameController* match = field->getController();
            return match && match->getMode() == XJMatchMode::tutorial ? "tutorial" : "match";
        }
        if (dynamic_cast<XJResultsScene*>(scene)) return "results";
        if (dynamic_cast<XJImgLoaderScene*>(scene)) return "waiting";
        return "other";
    }

    void reached(const char* what, long settleFrames = kSettleFrames) {
        if (endFrame_ == 0 && options_.until == what && ++untilSeen_ == options_.untilCount)
            endFrame_ = drawn_ + settleFrames;
    }

    // The loading bar has left its start once the percentage shows more than nothing.
    void watchLoadingBar() {
        if (loadingMoved_) return;
        auto* loader = dynamic_cast<XJLoaderScene*>(dk::Director::getInstance()->getRunningScene());
        GUILabel* percent = loader ? loader->getPercentLabel() : nullptr;
        if (!percent || percent->getString().empty() || percent->getString().front() == '0') return;
        loadingMoved_ = true;
        reached("progress", kSettleFrames / 4);
    }

    void logScene() {
        dk::Scene* scene = dk::Director::getInstance()->getRunningScene();
        if (scene == loggedScene_) return;
        loggedScene_ = scene;
        dk::log("scene: %s", sceneName(scene));
        logGameTime();
        if (!menuShown_ && dynamic_cast<XJMainMenuScene*>(scene)) {
            // What the start cost in pixels, for the start-up benchmark.
            menuShown_ = true;
            dk::log("startup: pixels decoded %llu bytes, uploaded %llu bytes",
                    static_cast<unsigned long long>(dk::Image::getDecodedBytesTotal()),
                    static_cast<unsigned long long>(dk::Texture2D::getUploadedBytesTotal()));
        }
        reached(sceneName(scene));
    }

    // A new top dialog is answered a second after it came up.
    void watchTopDialog() {
        XJDialog* top = XJDialog::getTopDialog();
        if (top == topDialog_) return;
        topDialog_ = top;
        dialogFrames_ = 0;
    }

    // Who plays, in the order the match was set up, and a digest of the match model both sides
    // must agree on.
    static void logPlayers(XJGameController* match) {
        const auto context = match->getGame() ? match->getGame()->getContext() : nullptr;
        if (!context) return;
        std::string players;
        for (const auto& player : context->players) {
            if (!player) continue;
            if (!players.empty()) players += ' ';
            players += player->playerId + ":" + std::to_string(static_cast<int>(player->kind));
        }
        dk::log("match: mode %d players %s", static_cast<int>(context->model.mode), players.c_str());
        rapidjson::Document document;
        document.SetObject();
        context->model.toJson(document, document.GetAllocator());
        const std::string text = varko::jsonToString(document);
        // FNV-1a, 64 bits.
        std::uint64_t digest = 14695981039346656037ull;
        for (const char c : text) digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        dk::log("match: model %016llx", static_cast<unsigned long long>(digest));
    }

    // The players of a match once its scene runs, and a line every second of its clock: nothing
    // waits for either, so a look once a frame will do (state, end and score are logged as they
    // change, from install()).
    void logMatch() {
        XJGameController* match = runningMatch();
        if (!match) return;
        if (match != loggedMatch_) {
            loggedMatch_ = match;
            logPlayers(match);
            logOpponentFinalScore(match);
        }
        auto* clock = match->getGame() ? match->getGame()->getNodeTimer() : nullptr;
        if (clock && clock->getTime() / 100 != loggedSecond_) {
            loggedSecond_ = clock->getTime() / 100;
            dk::log("match: clock %d", clock->getTime());
        }
    }

    // What the results show of each player: the counters as the match finishes (nothing moves them
    // after it).
    static void logResults(const XJGameController* match) {
        const auto game = match ? match->getGame() : nullptr;
        if (!game) return;
        for (const auto& player : game->getPlayers()) {
            const auto score = player ? player->getScoreModel() : nullptr;
            if (!score) continue;
            // A player of a match played here alone has no id.
            const std::string id = player->getId().empty() ? "-" : player->getId();
            dk::log("match: result %s score %d baskets %d shots %d", id.c_str(), score->getScore(), score->getInShots(),
                    score->getTotalShots());
        }
    }

    // An online opponent's final score is logged as it comes, before the match acts on it: the end
    // of this side's match waits for it, or for its own time limit.
    void logOpponentFinalScore(XJGameController* match) {
        match->onRemoteFinalScore = [this, then = match->onRemoteFinalScore] {
            dk::log("match: final score of the opponent");
            logGameTime();
            if (then) then();
        };
    }

    // Each player's newest ball, after the update that counted its throw: a peer's throw is replayed
    // after that update's physics step, so its ball is still at the release point with the release
    // velocity; a throw of this window's player has already had one step.
    void logThrows(XJGameController* match) {
        if (match != throwsMatch_) {
            throwsMatch_ = match;
            throwsSeen_.clear();
        }
        const auto& players = match->getGame() ? match->getGame()->getPlayers() : kNoPlayers;
        if (throwsSeen_.size() != players.size()) throwsSeen_.assign(players.size(), 0);
        for (std::size_t i = 0; i < players.size(); ++i) {
            const auto& player = players[i];
            if (!player || player->getThrowCount() == throwsSeen_[i]) continue;
            const int count = player->getThrowCount();
            // One update may replay several of a peer's throws: each has its own ball, the newest
            // the one before the next ball.
            const int first = std::max(throwsSeen_[i] + 1, count - XJPlayer::kBallCount + 1);
            throwsSeen_[i] = count;
            const auto& balls = player->getBalls();
            const auto context = player->getContext();
            if (balls.size() != std::size_t(XJPlayer::kBallCount) || !context) continue;
            for (int n = first; n <= count; ++n) {
                const int back = count - n + 1;
                const auto& ball =
                    balls[std::size_t((player->getNextBall() + XJPlayer::kBallCount - back) % XJPlayer::kBallCount)];
                const b2Body* body = ball ? ball->getBody() : nullptr;
                if (!body) continue;
                const float ptm = context->model.ptm;
                const dk::Vec2 release = XJUtilities::subtractVisibleOrigin(
                    dk::Vec2(body->GetPosition().x * ptm, body->GetPosition().y * ptm));
                const bool local = player->getModel() && player->getModel()->kind == XJPlayerKind::local;
                dk::log("match: throw %s %s %d release %.3f %.3f velocity %.5f %.5f", local ? "local" : "other",
                        player->getId().c_str(), n, release.x, release.y, body->GetLinearVelocity().x,
                        body->GetLinearVelocity().y);
            }
        }
    }

    // The time from one frame's end to the next one's: what a player feels of a slow update.
    void logFrameTime() {
        const auto now = std::chrono::steady_clock::now();
        if (drawn_ > 1) {
            const double ms = std::chrono::duration<double, std::milli>(now - lastFrameEnd_).count();
            frameTimeSum_ += ms;
            frameTimeLongest_ = std::max(frameTimeLongest_, ms);
            if (++framesTimed_ == kSettleFrames) {
                dk::log("frame time: mean %.2f ms, longest %.2f ms over %ld frames",
                        frameTimeSum_ / double(framesTimed_), frameTimeLongest_, framesTimed_);
                framesTimed_ = 0;
                frameTimeSum_ = 0.0;
                frameTimeLongest_ = 0.0;
            }
        }
        lastFrameEnd_ = now;
    }

    void logGameTime() const { dk::log("game time: %.2f s", gameTime_); }

    // The game time the update about to run advances: a stepped clock's step, or the whole frame's.
    static double updateSeconds() {
        const dk::Director* director = dk::Director::getInstance();
        const float frame = director->getDeltaTime();
        return double(director->getClockStep() > 0.0f && frame > 0.0f ? director->getClockStep() : frame);
    }

    void afterFrame() {
        ++drawn_;
        logFrameTime();
        logScene();
        watchTopDialog();
        logMatch();
        watchLoadingBar();
        if (options_.scriptedThrow || options_.scriptedOnline) {
            scriptClick();
            scriptSkipTutorial();
            scriptThrow();
            // Two seconds after the last scripted throw its ball has dropped through the hoop.
            if (throwsDone_ >= options_.throws && throwsDone_ > 0 && !throwsOver_ &&
                ++framesSinceThrow_ >= 2 * kSettleFrames) {
                throwsOver_ = true;
                reached("throws");
            }
        }
        if (options_.backOnMenu) scriptBackKey();
        if (options_.answerDialogs) answerDialog();
        if (options_.playAgain) scriptPlayAgain();
        const bool framesDone = options_.frames > 0 && drawn_ == options_.frames;
        if (framesDone || (endFrame_ > 0 && drawn_ == endFrame_)) {
            if (!options_.screenshot.empty() && !writeFrame(options_.screenshot)) {
                dk::log("screenshot: cannot write %s", options_.screenshot.c_str());
                failed_ = true;
            }
            dk::Director::getInstance()->end();
        }
    }

    // Half a second after the main menu came on screen (its fade is over), a click on its entry:
    // the quick match, and, half a second after the field menu has opened, on its first field
    // (classic); or the online match against a random opponent. Each is pressed in one frame and
    // released in the next.
    void scriptClick() {
        const int lastStep = options_.scriptedOnline ? 1 : 3;
        if (clickStep_ > lastStep) return;
        auto* menu = dynamic_cast<XJMainMenuScene*>(dk::Director::getInstance()->getRunningScene());
        dk::Node* entry = nullptr;
        if (menu && menu->getMenu()) {
            if (options_.scriptedOnline) {
                entry = pageEntry(menu->getMenu(), kOnlineEntry);
            } else {
                entry = clickStep_ < 2 ? pageEntry(menu->getMenu(), 0) : pageEntry(menu->getMenu()->getSubmenu(), 0);
            }
        }
        if (!entry) {
            menuFrames_ = 0;
            return;
        }
        if (++menuFrames_ < 30) return;
        clickOn(entry, clickStep_ % 2 == 0);
        if (clickStep_ == 1)
            dk::log(options_.scriptedOnline ? "menu: scripted click on the online match"
                                            : "menu: scripted click on the quick match");
        if (clickStep_ == 3) dk::log("menu: scripted click on the first field");
        ++clickStep_;
        if (clickStep_ == 2) menuFrames_ = 0;
    }

    // Presses (or releases) the mouse on the middle of the node.
    static void clickOn(dk::Node* node, bool press) {
        const dk::Size size = node->getContentSize();
        const dk::Vec2 at = sceneToWindow(node->convertNodeToWorld(dk::Vec2(size.width / 2.0f, size.height / 2.0f)));
        pushMouse(press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, at);
    }

    // Half a second after the tutorial's first panel came up (the tutorial comes before the first
    // quick match of a fresh installation), a click on its "SKIP": pressed in one frame, released in
    // the next.
    void scriptSkipTutorial() {
        if (skipStep_ > 1) return;
        XJGameController* match = runningMatch();
        auto* panel = dynamic_cast<XJAlert*>(XJDialog::getTopDialog());
        if (!match || match->getMode() != XJMatchMode::tutorial || !panel || panel->getButtons().size() != 2) {
            panelFrames_ = 0;
            return;
        }
        if (++panelFrames_ < 30) return;
        clickOn(panel->getButtons().at(1), skipStep_ == 0);
        if (skipStep_ == 1) dk::log("tutorial: scripted click on skip");
        ++skipStep_;
    }

    // The entry at `index` of the menu's first page, once its node is built.
    static dk::Node* pageEntry(XJMenu* tabs, std::size_t index) {
        if (!tabs || tabs->getPages().empty()) return nullptr;
        const auto& group = tabs->getPages().front()->getGroup();
        if (!group || group->items.size() <= index) return nullptr;
        return group->items[index]->node;
    }

    // Half a second after the main menu came on screen (its fade is over), Escape is pressed and
    // released, once.
    void scriptBackKey() {
        if (backPressed_) return;
        if (!dynamic_cast<XJMainMenuScene*>(dk::Director::getInstance()->getRunningScene())) {
            backFrames_ = 0;
            return;
        }
        if (++backFrames_ < 30) return;
        backPressed_ = true;
        pushEscape(SDL_KEYDOWN);
        pushEscape(SDL_KEYUP);
        dk::log("menu: scripted back key");
    }

    // A second after an alert opened, its first button is pressed, and released a frame later.
    void answerDialog() {
        auto* alert = dynamic_cast<XJAlert*>(XJDialog::getTopDialog());
        if (!alert || alert->getButtons().empty()) return;
        ++dialogFrames_;
        if (dialogFrames_ != kSettleFrames && dialogFrames_ != kSettleFrames + 1) return;
        clickOn(alert->getButtons().at(0), dialogFrames_ == kSettleFrames);
        if (dialogFrames_ == kSettleFrames + 1)
            dk::log("dialog: scripted click on \"%s\"",
                    alert->getButtonTexts().empty() ? "" : alert->getButtonTexts().front().c_str());
    }

    // A second after a results screen came on, its first footer button, "play again", is pressed, and
    // released a frame later.
    void scriptPlayAgain() {
        auto* results = dynamic_cast<XJResultsScene*>(dk::Director::getInstance()->getRunningScene());
        if (results != resultsSeen_) {
            resultsSeen_ = results;
            resultsFrames_ = 0;
        }
        if (!results || results->getFooterButtons().empty()) return;
        ++resultsFrames_;
        if (resultsFrames_ != kSettleFrames && resultsFrames_ != kSettleFrames + 1) return;
        clickOn(results->getFooterButtons().front(), resultsFrames_ == kSettleFrames);
        if (resultsFrames_ == kSettleFrames + 1) dk::log("results: scripted click on play again");
    }

    // One step a frame: press below the aim point, move up to it, release. The aim point is the
    // apex of a parabola from the ball that comes down through the middle of the ring. The next
    // throw waits for a ball and a second of play.
    void scriptThrow() {
        XJGameController* match = runningMatch();
        if (!match || throwsDone_ >= options_.throws) return;
        if (throwStep_ == 0) {
            ++framesSinceThrow_;
            auto player = match->getLocalPlayer();
            if (match->getState() != XJMatchState::playing || !player || !player->canThrow()) return;
            if (throwsDone_ > 0 && framesSinceThrow_ < kSettleFrames) return;
            if (!planThrow(match)) {
                throwsDone_ = options_.throws;
                return;
            }
        }
        const float t = std::min(1.0f, float(throwStep_) / 5.0f);
        const dk::Vec2 at = dragFrom_ + (dragTo_ - dragFrom_) * t;
        if (throwStep_ == 0) {
            pushMouse(SDL_MOUSEBUTTONDOWN, at);
        } else if (throwStep_ <= 6) {
            pushMouse(SDL_MOUSEMOTION, at);
        } else {
            pushMouse(SDL_MOUSEBUTTONUP, dragTo_);
            dk::log("match: scripted throw released");
            ++throwsDone_;
            throwStep_ = 0;
            framesSinceThrow_ = 0;
            return;
        }
        ++throwStep_;
    }

    bool planThrow(XJGameController* match) {
        auto player = match->getLocalPlayer();
        dk::Sprite* indicator = player ? player->getBallIndicator() : nullptr;
        if (!indicator) return false;
        const dk::Vec2 origin = VisibleRect::getLeftBottom();
        // Scene points: the ball waits in the ball layer, which sits at the visible origin.
        const dk::Vec2 ball = indicator->getPosition() + origin;
        const dk::Vec2 rim = match->getBasketPosition();
        // The ring runs from 78 points behind the front rim point to it.
        const dk::Vec2 ring(rim.x - 38.0f, rim.y);
        const auto& model = match->getGame()->getContext()->model;
        const float ptm = float(int(model.ptm));
        const float g = std::fabs(model.field.gravity);
        const float dt = model.timestep;
        // The throw rises to 310 points above the ring; its launch speed follows from that height.
        const float apexY = std::max(ball.y, ring.y) + 310.0f;
        const float vy = std::sqrt(2.0f * g * (apexY - ball.y) / ptm);
        // With a fixed step the ball has fallen g * dt * t / 2 further than the true parabola by
        // the time t, so it comes down sooner: solve for the moment it reaches the ring height.
        const float drop = (ball.y - ring.y) / ptm;
        const float b = vy - g * dt / 2.0f;
        const float landing = (b + std::sqrt(std::max(0.0f, b * b + 2.0f * g * drop))) / g;
        const float vx = (ring.x - ball.x) / ptm / landing;
        // The aim point is the apex of the true parabola of that launch.
        const dk::Vec2 apex(ball.x + vx * (vy / g) * ptm, apexY);
        // The aim marker sits 100 points left of and above the finger.
        const dk::Vec2 finger = apex + dk::Vec2(100.0f, -100.0f);
        dragTo_ = sceneToWindow(finger);
        dragFrom_ = sceneToWindow(finger + dk::Vec2(0.0f, -60.0f));
        dk::log("match: scripted throw from (%.0f, %.0f) to the apex (%.0f, %.0f)", ball.x, ball.y, apex.x, apex.y);
        return true;
    }

    // "mm_multiplayer", the second entry of the first page.
    static constexpr std::size_t kOnlineEntry = 1;
    static inline const std::vector<std::shared_ptr<XJPlayer>> kNoPlayers;

    RunOptions options_;
    long drawn_ = 0;
    double gameTime_ = 0.0;  // the sum of the updates' steps
    long endFrame_ = 0;
    std::chrono::steady_clock::time_point lastFrameEnd_;
    long framesTimed_ = 0;
    double frameTimeSum_ = 0.0;
    double frameTimeLongest_ = 0.0;
    bool loadingMoved_ = false;
    bool throwsOver_ = false;
    long untilSeen_ = 0;
    bool menuShown_ = false;
    bool failed_ = false;
    // Compared only, never used.
    dk::Scene* loggedScene_ = nullptr;
    XJDialog* topDialog_ = nullptr;
    XJGameController* loggedMatch_ = nullptr;
    XJGameController* throwsMatch_ = nullptr;
    int loggedSecond_ = -1;
    std::vector<int> throwsSeen_;
    long dialogFrames_ = 0;
    // Compared only, never used.
    XJResultsScene* resultsSeen_ = nullptr;
    long resultsFrames_ = 0;
    int menuFrames_ = 0;
    int backFrames_ = 0;
    bool backPressed_ = false;
    int clickStep_ = 0;
    int panelFrames_ = 0;
    int skipStep_ = 0;
    int throwStep_ = 0;
    long throwsDone_ = 0;
    long framesSinceThrow_ = 0;
    dk::Vec2 dragFrom_, dragTo_;
};

// --leave-window: the window events a player gives by clicking another window or minimising this
// one, pushed once the online search shows. A minimised game draws nothing, so the restore comes
// from a signal, seen on the main loop's background ticks.
class ScriptedRun::LeaveWindowScript {
public:
    explicit LeaveWindowScript(std::string how) : how_(std::move(how)) {}
    ~LeaveWindowScript() { dk::BackgroundTicks::remove(this); }
    LeaveWindowScript(const LeaveWindowScript&) = delete;
    LeaveWindowScript& operator=(const LeaveWindowScript&) = delete;

    void install() {
        if (how_.empty()) return;
        ::signal(SIGUSR1, [](int) { restoreAsked = 1; });
        auto* dispatcher = dk::Director::getInstance()->getEventDispatcher();
        dispatcher->addCustomListener(dk::Director::EVENT_AFTER_DRAW, [this](dk::EventCustom*) {
            if (left_ || !dynamic_cast<XJVersusScene*>(dk::Director::getInstance()->getRunningScene())) return;
            left_ = true;
            const bool minimise = how_ == "minimise";
            push(minimise ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_FOCUS_LOST);
            dk::log("window: %s while searching", minimise ? "minimised" : "focus lost");
        });
        dk::BackgroundTicks::add(this, [this](float) {
            if (!restoreAsked || restored_) return;
            restored_ = true;
            push(SDL_WINDOWEVENT_RESTORED);
            dk::log("window: restored");
        });
    }

private:
    static void push(SDL_WindowEventID id) {
        dk::GLView* view = dk::Director::getInstance()->getOpenGLView();
        SDL_Event event;
        std::memset(&event, 0, sizeof event);
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(view->getEAGLView()));
        event.window.event = Uint8(id);
        SDL_PushEvent(&event);
    }

    std::string how_;
    bool left_ = false;
    bool restored_ = false;
};

ScriptedRun::ScriptedRun(const RunOptions& options)
    : checks_(std::make_unique<RunChecks>(options)),
      leaveWindow_(std::make_unique<LeaveWindowScript>(options.leaveWindow)) {}

ScriptedRun::~ScriptedRun() = default;

void ScriptedRun::install() {
    checks_->install();
    leaveWindow_->install();
}

bool ScriptedRun::failed() const { return checks_->failed(); }
