/*
 * Implements a remote text console: a table of named commands, each with optional sub-commands,
 * whose handlers reply to the client socket given as fd. Handlers that touch the director, the
 * view, FileUtils or the caches post a lambda through the director's scheduler, so that work runs
 * on the engine thread and replies from there, often ending with the prompt. All output goes
 * through sendText and sendFormat in 512-byte pieces with SIGPIPE suppressed. readBytes and
 * commandUpload read raw bytes straight from the socket. Debug lines sit in a bounded deque behind
 * their own mutex, which log and the getters share.
 */
#include "engine/core/Console.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/Base64.h"
#include "engine/core/base/Log.h"
#include "engine/core/base/MallocPtr.h"
#include "engine/core/base/NumberUtils.h"
#include "engine/core/base/Version.h"
#include "engine/core/files/FileUtils.h"
#include "engine/core/math/Rect.h"
#include "engine/core/math/Size.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace dk {

namespace {

// sendText hands the socket at most this many bytes per piece and loops until each piece is fully
// sent.
constexpr std::size_t kSendPieceSize = 512;
// Longer output is cut: vsnprintf reports the full length (say 20000), but only 16385 bytes are
// sent.
constexpr std::size_t kFormatBufferSize = 16386;

const std::string s_prompt = "> ";

// With no director or scheduler, the function is dropped, so the command does nothing and sends no
// reply.
void runOnEngineThread(std::function<void()> function) {
    Director* director = Director::getInstance();
    if (director != nullptr && director->getScheduler() != nullptr) {
        director->getScheduler()->runOnEngineThread(std::move(function));
    }
}

// Sends the prompt itself; sendText refuses it.
void sendPrompt(int fd) { ::send(fd, s_prompt.data(), s_prompt.size(), MSG_NOSIGNAL); }

// The director's GL view, when it has one; engine thread only.
GLView* currentView() { return Director::getInstance()->getOpenGLView(); }

// Only characters from this list are rejected in upload file names; a space is not among them
// because it ends the name.
bool isForbiddenNameCharacter(char c) {
    static const char kForbidden[] = {':', '/', '\\', '?', '%', '*', '<', '>', '"', '|', '\r', '\n', '\t'};
    return std::find(std::begin(kForbidden), std::end(kForbidden), c) != std::end(kForbidden);
}

// Maps a character to its index in the standard base64 alphabet; '=' and any other character give
// -1.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Four alphabet characters, or two or three followed by padding.
bool isWellFormedGroup(const char* group) {
    // Example: "QQ==" has two data characters followed by padding, so it passes; "Q===" has one
    // and fails; "QQ=A" fails on its last 'A'.
    int dataChars = 0;
    while (dataChars < 4 && base64Value(group[dataChars]) >= 0) ++dataChars;
    if (dataChars < 2) return false;
    for (int i = dataChars; i < 4; ++i) {
        if (group[i] != '=') return false;
    }
    return true;
}

// Sends one dash per level, then the node's description, and returns the number of nodes in this
// subtree; a scene with two childless children gives 3. The recursion goes as deep as the tree.
int sendSceneGraphNode(int fd, int depth, Node* node) {
    for (int i = 0; i < depth; ++i) ::send(fd, "-", 1, MSG_NOSIGNAL);
    Console::sendFormat(fd, " %s\n", node->getDescription().c_str());
    int count = 1;
    for (Node* child : node->getChildren()) count += sendSceneGraphNode(fd, depth + 1, child);
    return count;
}

}  // namespace

const std::string& Console::prompt() { return s_prompt; }

// ---- commands ---------------------------------------------------------------------------------------

Console::Command::Command(std::string name, std::string help, Callback callback)
    : name(std::move(name)), help(std::move(help)), callback(std::move(callback)) {}

// A sub-command with the same name replaces the earlier one.
void Console::Command::addSubCommand(const Command& subCommand) { subCommands[subCommand.name] = subCommand; }

const Console::Command* Console::Command::getSubCommand(const std::string& subName) const {
    auto it = subCommands.find(subName);
    // The pointer stays valid only until the map is changed.
    return it == subCommands.end() ? nullptr : &it->second;
}

// The random source is seeded once here; each simulated touch gets its id from it.
Console::Console() : _touchRandom(std::random_device{}()) {
    FD_ZERO(&_readSet);
    // Simulated touches go where the window's own go.
    _touchHandler = [](TouchPhase phase, std::intptr_t id, float x, float y) {
        GLView* view = currentView();
        if (!view) return;
        if (phase == TouchPhase::Begin)
            view->handleTouchesBegin(1, &id, &x, &y);
        else if (phase == TouchPhase::Move)
            view->handleTouchesMove(1, &id, &x, &y);
        else
            view->handleTouchesEnd(1, &id, &x, &y);
    };
    // The wrapped callback captures this, so a command taken from the table must not be called
    // after the console is gone.
    auto bind = [this](void (Console::*method)(int, const std::string&)) {
        return Command::Callback([this, method](int fd, const std::string& args) { (this->*method)(fd, args); });
    };

    // Stored under its name, so adding a command again under the same name replaces it.
    addCommand({"allocator", "Display allocator diagnostics for all allocators. Args: [-h | help | ]",
                bind(&Console::commandAllocator)});
    addCommand({"config", "Print the Configuration object. Args: [-h | help | ]", bind(&Console::commandConfig)});

    Command debugMsg("debugmsg",
                     "Whether or not to forward the debug messages on the console. Args: [-h | help | on | off | ]",
                     bind(&Console::commandDebugMsg));
    // Both sub-commands share one handler, which turns logging on only when its args are exactly
    // "on".
    debugMsg.addSubCommand({"on", "enable debug logging", bind(&Console::commandDebugMsgSubCommandOnOff)});
    debugMsg.addSubCommand({"off", "disable debug logging", bind(&Console::commandDebugMsgSubCommandOnOff)});
    addCommand(debugMsg);

    // Built without a callback: only its sub-commands carry handlers.
    Command director("director", "director commands, type -h or [director help] to list supported directives");
    director.addSubCommand({"pause",
                            "pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU consumption",
                            bind(&Console::commandDirectorSubCommandPause)});
    director.addSubCommand({"resume", "resume all scheduled timers", bind(&Console::commandDirectorSubCommandResume)});
    director.addSubCommand(
        {"stop", "Stops the animation. Nothing will be drawn.", bind(&Console::commandDirectorSubCommandStop)});
    director.addSubCommand(
        {"start", "Restart the animation again, Call this function only if [director stop] was called earlier",
         bind(&Console::commandDirectorSubCommandStart)});
    director.addSubCommand({"end", "exit this app.", bind(&Console::commandDirectorSubCommandEnd)});
    addCommand(director);

    addCommand({"exit", "Close connection to the console. Args: [-h | help | ]", bind(&Console::commandExit)});

    Command fileUtils("fileutils", "Flush or print the FileUtils info. Args: [-h | help | flush | ]",
                      bind(&Console::commandFileUtils));
    fileUtils.addSubCommand(
        {"flush", "Purges the file searching cache.", bind(&Console::commandFileUtilsSubCommandFlush)});
    addCommand(fileUtils);

    Command fps("fps", "Turn on / off the FPS. Args: [-h | help | on | off | ]", bind(&Console::commandFps));
    fps.addSubCommand({"on", "Display the FPS on the bottom-left corner.", bind(&Console::commandFpsSubCommandOnOff)});
    fps.addSubCommand({"off", "Hide the FPS on the bottom-left corner.", bind(&Console::commandFpsSubCommandOnOff)});
    addCommand(fps);

    addCommand({"help", "Print this message. Args: [ ]", bind(&Console::commandHelp)});

    Command projection("projection", "Change or print the current projection. Args: [-h | help | 2d | 3d | ]",
                       bind(&Console::commandProjection));
    projection.addSubCommand(
        {"2d", "sets a 2D projection (orthogonal projection).", bind(&Console::commandProjectionSubCommand2d)});
    projection.addSubCommand({"3d", "sets a 3D projection with a fovy=60, znear=0.5f and zfar=1500.",
                              bind(&Console::commandProjectionSubCommand3d)});
    addCommand(projection);

    Command resolution("resolution",
                       "Change or print the window resolution. Args: [-h | help | width height resolution_policy | ]",
                       bind(&Console::commandResolution));
    // Registered under the empty name, with empty help; its handler reports the current sizes
    // instead of changing them.
    resolution.addSubCommand({"", "", bind(&Console::commandResolutionSubCommandEmpty)});
    addCommand(resolution);

    addCommand({"scenegraph", "Print the scene graph", bind(&Console::commandSceneGraph)});

    Command texture("texture", "Flush or print the TextureCache info. Args: [-h | help | flush | ] ",
                    bind(&Console::commandTextures));
    texture.addSubCommand(
        {"flush", "Purges the dictionary of loaded textures.", bind(&Console::commandTexturesSubCommandFlush)});
    addCommand(texture);

    Command touch("touch", "simulate touch event via console, type -h or [touch help] to list supported directives");
    touch.addSubCommand(
        {"tap", "touch tap x y: simulate touch tap at (x,y).", bind(&Console::commandTouchSubCommandTap)});
    touch.addSubCommand({"swipe", "touch swipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).",
                         bind(&Console::commandTouchSubCommandSwipe)});
    addCommand(touch);

    // The handler ignores its args and reads the file name and data straight from the socket.
    addCommand({"upload", "upload file. Args: [filename base64_encoded_data]",
                [this](int fd, const std::string&) { commandUpload(fd); }});
    addCommand({"version", "print version string ", bind(&Console::commandVersion)});
}

Console::~Console() {
    // Unhooked from logging first, so no log line reaches a console that is being destroyed; a
    // running thread is then told to end and joined.
    unsetLogConsole(this);
    if (_running) {
        _endThread = true;
        if (_thread.joinable()) _thread.join();
    }
}

void Console::addCommand(const Command& command) { _commands[command.name] = command; }

// A sub-command for an unknown parent is dropped.
void Console::addSubCommand(const std::string& parentName, const Command& subCommand) {
    auto it = _commands.find(parentName);
    if (it != _commands.end()) it->second.addSubCommand(subCommand);
}

const Console::Command* Console::getCommand(const std::string& name) const {
    auto it = _commands.find(name);
    return it == _commands.end() ? nullptr : &it->second;
}

// ---- debug strings ----------------------------------------------------------------------------------

void Console::log(const char* line) {
    if (line == nullptr) return;
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    // While sending is off, nothing is stored; at capacity, the oldest line is dropped to make
    // room for the new one.
    if (!_sendDebugStrings) return;
    if (_debugStrings.size() == kDebugStringCapacity) _debugStrings.pop_front();
    _debugStrings.emplace_back(line);
}

bool Console::isSendingDebugStrings() const {
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    return _sendDebugStrings;
}

std::vector<std::string> Console::getDebugStrings() const {
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    // A copy taken under the lock, so the caller reads it without holding the mutex.
    return std::vector<std::string>(_debugStrings.begin(), _debugStrings.end());
}

// ---- output and input -------------------------------------------------------------------------------

int64_t Console::sendText(int fd, const char* buffer, std::size_t length, int flags) {
    // Checked before the null and zero-length checks; sendPrompt sends the prompt with a raw send.
    if (length == s_prompt.size() && buffer != nullptr && std::memcmp(buffer, s_prompt.data(), length) == 0) {
        std::fputs("bad parameter error: a buffer is the prompt string.\n", stderr);
        return 0;
    }
    if (length == 0 || buffer == nullptr) return 0;

    int64_t total = 0;
    // Example: 1300 bytes go as pieces of 512, 512 and 276, and the function returns 1300. An
    // error other than EINTR returns -1, even after earlier pieces have gone out.
    for (std::size_t offset = 0; offset < length;) {
        const std::size_t piece = std::min(kSendPieceSize, length - offset);
        std::size_t sent = 0;
        while (sent < piece) {
            // A peer that went away must not kill the process with SIGPIPE.
            ssize_t n = ::send(fd, buffer + offset + sent, piece - sent, flags | MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR) continue;
                return -1;
            }
            sent += static_cast<std::size_t>(n);
        }
        total += static_cast<int64_t>(piece);
        offset += piece;
    }
    return total;
}

int64_t Console::sendFormat(int fd, const char* format, ...) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kFormatBufferSize]);
    // The 16386-byte buffer is on the heap; if it cannot be allocated, nothing is sent and 0 is
    // returned.
    if (!buffer) return 0;
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer.get(), kFormatBufferSize, format, args);
    va_end(args);
    if (written < 0) return 0;
    // written is the untruncated length, so it is clamped to what the buffer actually holds.
    std::size_t length = std::min(static_cast<std::size_t>(written), kFormatBufferSize - 1);
    return sendText(fd, buffer.get(), length, 0);
}

int64_t Console::readBytes(int fd, char* destination, std::size_t maxCount, bool* more) {
    if (more != nullptr) *more = false;
    std::size_t stored = 0;
    // One byte per recv, so nothing after the newline is taken from the socket. An EINTR still
    // uses up a step.
    for (std::size_t step = 0; step < maxCount; ++step) {
        char c;
        ssize_t n = ::recv(fd, &c, 1, 0);
        if (n == 1) {
            destination[stored++] = c;
            // The newline is stored but not counted: "AB\n" with maxCount 4 returns 2, with *more
            // false. The destination is never null-terminated.
            if (c == '\n') return static_cast<int64_t>(stored - 1);
        } else if (n == 0) {
            // End of stream returns 0, even when some bytes have already been stored.
            return 0;
        } else if (errno != EINTR) {
            return -1;
        }
    }
    if (more != nullptr) *more = true;
    // maxCount bytes with no newline among them: this is the only case that sets *more.
    return static_cast<int64_t>(maxCount);
}

std::vector<std::string> Console::split(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, delimiter)) pieces.push_back(piece);
    return pieces;
}

bool Console::isNumber(const std::string& text) {
    // Leading whitespace is rejected here; noskipws then rejects any later whitespace that would
    // stop the read.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
    std::istringstream stream(text);
    float value;
    stream >> std::noskipws >> value;
    // The whole text must be read as one float: "12" and "1e3" pass, "12x" does not.
    return !stream.fail() && stream.eof();
}

// ---- handlers ---------------------------------------------------------------------------------------

void Console::commandAllocator(int fd, const std::string&) {
    // Always the same reply, whatever the args.
    sendFormat(fd,
               "allocator diagnostics not available. DK_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in dkConfig\n");
}

void Console::commandConfig(int fd, const std::string&) {
    runOnEngineThread([fd] {
        // getInstance creates the configuration if none exists yet; the prompt follows the report.
        sendFormat(fd, "%s", Configuration::getInstance()->getInfo().c_str());
        sendPrompt(fd);
    });
}

void Console::commandDebugMsg(int fd, const std::string&) {
    // Read at once under the lock, not deferred to the engine thread.
    sendFormat(fd, "Debug message is: %s\n", isSendingDebugStrings() ? "on" : "off");
}

void Console::commandDebugMsgSubCommandOnOff(int, const std::string& args) {
    std::lock_guard<std::mutex> lock(_debugStringsMutex);
    // Any args other than exactly "on" turn sending off.
    _sendDebugStrings = args == "on";
}

void Console::commandDirectorSubCommandPause(int, const std::string&) {
    runOnEngineThread([] { Director::getInstance()->pause(); });
}

void Console::commandDirectorSubCommandResume(int, const std::string&) {
    runOnEngineThread([] { Director::getInstance()->resume(); });
}

void Console::commandDirectorSubCommandStop(int, const std::string&) {
    runOnEngineThread([] { Director::getInstance()->stopAnimation(); });
}

void Console::commandDirectorSubCommandStart(int, const std::string&) {
    runOnEngineThread([] { Director::getInstance()->startAnimation(); });
}

void Console::commandDirectorSubCommandEnd(int, const std::string&) {
    runOnEngineThread([] { Director::getInstance()->end(); });
}

void Console::commandExit(int fd, const std::string&) {
    // FD_CLR is used only for descriptors in range; the client is then removed from the list and
    // its socket closed.
    if (fd >= 0 && fd < FD_SETSIZE) FD_CLR(fd, &_readSet);
    _clientDescriptors.erase(std::remove(_clientDescriptors.begin(), _clientDescriptors.end(), fd),
                             _clientDescriptors.end());
    ::close(fd);
}

void Console::commandFileUtils(int fd, const std::string&) {
    // The posted call captures this, so the console must outlive it.
    runOnEngineThread([this, fd] { sendFileUtilsReport(fd); });
}

void Console::sendFileUtilsReport(int fd) {
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr) return;
    // The lengths are counted by hand from the literals and must change with them.
    sendText(fd, "\nSearch Paths:\n", 15);
    for (const std::string& path : files->getSearchPaths()) sendFormat(fd, "%s\n", path.c_str());
    sendText(fd, "\nResolution Order:\n", 19);
    for (const std::string& dir : files->getResolutionDirectories()) sendFormat(fd, "%s\n", dir.c_str());
    sendText(fd, "\nWritable Path:\n", 16);
    sendFormat(fd, "%s\n", files->getWritablePath().c_str());
    sendText(fd, "\nFull Path Cache:\n", 18);
    for (const auto& [name, fullPath] : files->getFullPathCache()) {
        sendFormat(fd, "%s -> %s\n", name.c_str(), fullPath.c_str());
    }
    sendPrompt(fd);
}

void Console::commandFileUtilsSubCommandFlush(int, const std::string&) {
    runOnEngineThread([] {
        if (FileUtils* files = FileUtils::getInstance()) files->clearPathCache();
    });
}

void Console::commandFps(int fd, const std::string&) {
    // Unlike the reports, no prompt is sent after this one.
    runOnEngineThread(
        [fd] { sendFormat(fd, "FPS is: %s\n", Director::getInstance()->isDisplayStats() ? "on" : "off"); });
}

void Console::commandFpsSubCommandOnOff(int, const std::string& args) {
    const bool on = args == "on";
    runOnEngineThread([on] { Director::getInstance()->setDisplayStats(on); });
}

void Console::commandHelp(int fd, const std::string&) { sendCommandList(fd, "\nAvailable commands:\n"); }

void Console::sendCommandList(int fd, const char* title) const {
    sendText(fd, title, std::strlen(title));
    for (const auto& [name, command] : _commands) {
        if (command.help.empty()) continue;
        sendFormat(fd, "\t%s", name.c_str());
        // Pads names to a common column: "help" (4 characters) gets 3 tabs, "scenegraph" (10) gets
        // 2, and names of 24 or more characters get none.
        const int tabs = 3 - static_cast<int>(name.size() / 8);
        if (tabs >= 1) sendText(fd, "\t\t\t", static_cast<std::size_t>(tabs));
        sendFormat(fd, "%s\n", command.help.c_str());
    }
}

void Console::commandProjection(int fd, const std::string&) {
    runOnEngineThread([fd] {
        const char* names[] = {"2d", "3d", "custom"};
        const int kind = static_cast<int>(Director::getInstance()->getProjection());
        // Only the enum values 0 to 2 have names; any other value prints as "unknown".
        sendFormat(fd, "Current projection: %s\n", kind >= 0 && kind <= 2 ? names[kind] : "unknown");
    });
}

void Console::commandProjectionSubCommand2d(int, const std::string&) {
    runOnEngineThread([] { Director::getInstance()->setProjection(Director::Projection::_2D); });
}

void Console::commandProjectionSubCommand3d(int, const std::string&) {
    runOnEngineThread([] { Director::getInstance()->setProjection(Director::Projection::_3D); });
}

void Console::commandResolution(int, const std::string& args) {
    // A number that cannot be read counts as 0, and the view ignores a zero size.
    int values[3] = {0, 0, 0};
    std::istringstream stream(args);
    for (int& value : values) {
        // Example: "800 600" gives width 800 and height 600; the third read fails, so the policy
        // is 0. With "abc" all three stay 0.
        if (!(stream >> value)) {
            value = 0;
            break;
        }
    }
    const int width = values[0], height = values[1], policy = values[2];
    runOnEngineThread([width, height, policy] {
        if (GLView* view = currentView())
            view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                          static_cast<ResolutionPolicy>(policy));
    });
}

void Console::commandResolutionSubCommandEmpty(int fd, const std::string&) {
    runOnEngineThread([fd] {
        const Size points = Director::getInstance()->getWinSize();
        const Size pixels = Director::getInstance()->getWinSizeInPixels();
        GLView* view = currentView();
        // Without a view, the design size, the visible rect and the policy are all reported as
        // zero.
        const Size design = view ? view->getDesignResolutionSize() : Size();
        const Rect visible = view ? view->getVisibleRect() : Rect();
        const int policy = view ? static_cast<int>(view->getResolutionPolicy()) : 0;
        sendFormat(fd,
                   "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\n"
                   "Resolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
                   static_cast<int>(points.width), static_cast<int>(points.height), static_cast<int>(pixels.width),
                   static_cast<int>(pixels.height), static_cast<int>(design.width), static_cast<int>(design.height),
                   policy, static_cast<int>(visible.origin.x), static_cast<int>(visible.origin.y),
                   static_cast<int>(visible.size.width), static_cast<int>(visible.size.height));
    });
}

void Console::commandSceneGraph(int fd, const std::string&) {
    runOnEngineThread([this, fd] { sendSceneGraph(fd); });
}

void Console::sendSceneGraph(int fd) {
    sendText(fd, "\n", 1);
    int count = 0;
    // Without a running scene there is no tree: only the total of 0 is sent.
    if (Scene* scene = Director::getInstance()->getRunningScene()) count = sendSceneGraphNode(fd, 0, scene);
    sendFormat(fd, "Total Nodes: %d\n", count);
    sendPrompt(fd);
}

void Console::commandTextures(int fd, const std::string&) {
    runOnEngineThread([fd] {
        TextureCache* textures = Director::getInstance()->getTextureCache();
        // A missing cache still gets an empty report and the prompt.
        sendFormat(fd, "%s", textures != nullptr ? textures->getCachedTextureInfo().c_str() : "");
        sendPrompt(fd);
    });
}

void Console::commandTexturesSubCommandFlush(int, const std::string&) {
    runOnEngineThread([] {
        if (TextureCache* textures = Director::getInstance()->getTextureCache()) textures->removeAllTextures();
    });
}

std::intptr_t Console::nextTouchId() { return static_cast<std::intptr_t>(_touchRandom()); }

void Console::queueTouch(TouchPhase phase, std::intptr_t id, float x, float y) {
    // The handler is copied when the touch is queued, so later changes to _touchHandler do not
    // affect touches already queued.
    runOnEngineThread([handler = _touchHandler, phase, id, x, y] {
        if (handler) handler(phase, id, x, y);
    });
}

void Console::commandTouchSubCommandTap(int fd, const std::string& args) {
    const std::vector<std::string> pieces = split(args, ' ');
    // Expects three words, such as "tap 100 200"; the first is not examined, and the coordinates
    // are the second and third words.
    if (pieces.size() != 3 || !isNumber(pieces[1]) || !isNumber(pieces[2])) {
        sendFormat(fd, "touch: invalid arguments.\n");
        return;
    }
    const float x = static_cast<float>(textToDouble(pieces[1].c_str()));
    const float y = static_cast<float>(textToDouble(pieces[2].c_str()));
    _touchId = nextTouchId();
    // Begin and End go in one posted call, so no other engine work runs between them.
    runOnEngineThread([handler = _touchHandler, id = _touchId, x, y] {
        if (!handler) return;
        handler(TouchPhase::Begin, id, x, y);
        handler(TouchPhase::End, id, x, y);
    });
}

void Console::commandTouchSubCommandSwipe(int fd, const std::string& args) {
    const std::vector<std::string> pieces = split(args, ' ');
    // Expects five words; the four after the first are x1, y1, x2 and y2.
    if (pieces.size() != 5 || !isNumber(pieces[1]) || !isNumber(pieces[2]) || !isNumber(pieces[3]) ||
        !isNumber(pieces[4])) {
        sendFormat(fd, "touch: invalid arguments.\n");
        return;
    }
    const float x1 = static_cast<float>(textToDouble(pieces[1].c_str()));
    const float y1 = static_cast<float>(textToDouble(pieces[2].c_str()));
    const float x2 = static_cast<float>(textToDouble(pieces[3].c_str()));
    const float y2 = static_cast<float>(textToDouble(pieces[4].c_str()));
    _touchId = nextTouchId();
    const std::intptr_t id = _touchId;

    // Each touch is posted as its own call, so other engine work may run between the moves.
    queueTouch(TouchPhase::Begin, id, x1, y1);
    // One unit along the longer axis per move; the shorter axis moves by its distance over the longer
    // distance still left before the step.
    float dx = std::fabs(x1 - x2);
    float dy = std::fabs(y1 - y2);
    float x = x1;
    float y = y1;
    // Equal distances take the y-stepping branch; when both distances are at most 1, no moves are
    // sent, only Begin and End.
    if (dx > dy) {
        // Example: from x 0 to 10, dx starts at 10 and the loop runs while it exceeds 1, giving
        // nine moves at x = 1 to 9.
        while (dx > 1) {
            if (x1 < x2) x += 1;
            if (x1 > x2) x -= 1;
            if (y1 < y2) y += dy / dx;
            if (y1 > y2) y -= dy / dx;
            queueTouch(TouchPhase::Move, id, x, y);
            dx -= 1;
        }
    } else {
        while (dy > 1) {
            if (x1 < x2) x += dx / dy;
            if (x1 > x2) x -= dx / dy;
            if (y1 < y2) y += 1;
            if (y1 > y2) y -= 1;
            queueTouch(TouchPhase::Move, id, x, y);
            dy -= 1;
        }
    }
    // End goes to the exact target, whatever the stepped position reached.
    queueTouch(TouchPhase::End, id, x2, y2);
}

void Console::commandUpload(int fd) {
    char name[512] = {0};
    std::size_t length = 0;
    // Reads at most 511 bytes, stopping at a space, the end of the stream or an error; the zeroed
    // buffer keeps the name terminated. An EINTR uses up a step.
    for (int step = 0; step < 511; ++step) {
        char c;
        ssize_t n = ::recv(fd, &c, 1, 0);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (c == ' ') break;
        if (isForbiddenNameCharacter(c)) {
            sendFormat(fd, "upload: invalid file name!\n");
            // Rejected before any file is made; the rest of the line stays unread in the socket.
            return;
        }
        name[length++] = c;
    }

    // The writable path is read once, on the first upload, and kept for the life of the process.
    static const std::string writablePath = FileUtils::getInstance()->getWritablePath();
    const std::string path = FileUtils::getInstance()->nativePath(writablePath + name);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        sendFormat(fd, "can't create file!\n");
        return;
    }

    const char* error = nullptr;
    for (;;) {
        char group[4] = {'=', '=', '=', '='};
        bool more = false;
        // Example: data ending "QQ==\n" decodes "QQ==" to one byte; the next read meets the
        // newline first, so more stays false and the loop ends.
        readBytes(fd, group, 4, &more);
        if (!more) break;  // a newline, the end of the stream or an error: a partial group is not written
        if (!isWellFormedGroup(group)) {
            error = "upload: invalid base64 data!\n";
            break;
        }
        unsigned char* out = nullptr;
        int32_t decodedLength = base64DecodeToBuffer(reinterpret_cast<const unsigned char*>(group), 4, &out);
        // The decoder's buffer is freed on every path, including the error breaks below.
        const MallocPtr<unsigned char> decoded(out);
        if (decodedLength <= 0) {
            error = "upload: invalid base64 data!\n";
            break;
        }
        std::size_t written = std::fwrite(decoded.get(), 1, static_cast<std::size_t>(decodedLength), file);
        if (written != static_cast<std::size_t>(decodedLength)) {
            error = "upload: can't write file!\n";
            break;
        }
    }
    // The close result is checked too, because buffered writes may fail only when the file is
    // closed.
    const bool closed = std::fclose(file) == 0;
    if (error == nullptr && !closed) error = "upload: can't write file!\n";
    if (error != nullptr) {
        // Any error removes the file, so no partial upload is left under that name.
        std::remove(path.c_str());
        sendFormat(fd, "%s", error);
        return;
    }
    // Sent only after every group has been written and the file has closed cleanly.
    sendFormat(fd, "OK\n");
}

void Console::commandVersion(int fd, const std::string&) { sendFormat(fd, "%s\n", getEngineVersion()); }

}  // namespace dk
