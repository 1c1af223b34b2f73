#pragma once
#include <sys/select.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/base/Ref.h"

namespace dk {

// The debug console: a table of named text commands that inspect or steer the running engine, and
// a switch that queues every log line for it. It has no transport of its own: nothing here opens,
// binds or listens on a socket. A handler writes its answer to the descriptor it is given, and
// whatever touches engine state is queued to the engine thread, so handlers may run on any thread.
class Console : public Ref {
public:
    struct Command {
        using Callback = std::function<void(int fd, const std::string& args)>;

        Command() = default;
        Command(std::string name, std::string help, Callback callback = {});

        // Inserts the sub-command, or replaces the one of the same name whole.
        void addSubCommand(const Command& subCommand);
        // Borrowed; null when absent.
        const Command* getSubCommand(const std::string& name) const;

        std::string name;  // may be empty: the sub-command run when no sub-command word is given
        std::string help;
        Callback callback;
        std::map<std::string, Command> subCommands;
    };

    // What a simulated touch does; by default the director's GL view takes it as a touch.
    enum class TouchPhase { Begin, Move, End };
    using TouchHandler = std::function<void(TouchPhase phase, std::intptr_t id, float x, float y)>;

    // Most log lines kept while the debug switch is on; older ones give way to newer ones.
    static constexpr std::size_t kDebugStringCapacity = 1024;
    // The prompt a multi-line answer ends with.
    static const std::string& prompt();

    Console();
    ~Console() override;

    // Inserts the command, or replaces the one of the same name whole (sub-commands included).
    void addCommand(const Command& command);
    // Nothing happens when the parent is not in the table.
    void addSubCommand(const std::string& parentName, const Command& subCommand);
    // Borrowed from the table; null when absent, dangling once the command is replaced.
    const Command* getCommand(const std::string& name) const;
    const std::map<std::string, Command>& getCommands() const { return _commands; }

    // A log line (newline included); queued only while the debug switch is on. Any thread.
    void log(const char* line);
    bool isSendingDebugStrings() const;
    std::vector<std::string> getDebugStrings() const;

    void setTouchHandler(TouchHandler handler) { _touchHandler = std::move(handler); }

    // Sends in pieces of at most 512 bytes, each piece until all of it is sent. Refuses a buffer that
    // is exactly the prompt (a message on standard error, result 0). Result: the bytes sent, or -1 at
    // the first failed send, after which nothing more is sent.
    static int64_t sendText(int fd, const char* buffer, std::size_t length, int flags = 0);
    // printf into a 16,386-byte buffer (longer output is cut), then sendText.
    static int64_t sendFormat(int fd, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Reads up to maxCount bytes one at a time. A newline is stored and ends the read with the count
    // before it; end of stream gives 0 and an error -1 (more false in all three). When all steps are
    // used, more is true and the result is maxCount.
    static int64_t readBytes(int fd, char* destination, std::size_t maxCount, bool* more);
    // Pieces between delimiters: consecutive delimiters give empty pieces, a trailing one none.
    static std::vector<std::string> split(const std::string& text, char delimiter);
    // The whole text is one float, with no leading blanks and nothing left over.
    static bool isNumber(const std::string& text);

private:
    void sendCommandList(int fd, const char* title) const;
    void sendSceneGraph(int fd);
    void sendFileUtilsReport(int fd);

    void commandAllocator(int fd, const std::string& args);
    void commandConfig(int fd, const std::string& args);
    void commandDebugMsg(int fd, const std::string& args);
    void commandDebugMsgSubCommandOnOff(int fd, const std::string& args);
    void commandDirectorSubCommandPause(int fd, const std::string& args);
    void commandDirectorSubCommandResume(int fd, const std::string& args);
    void commandDirectorSubCommandStop(int fd, const std::string& args);
    void commandDirectorSubCommandStart(int fd, const std::string& args);
    void commandDirectorSubCommandEnd(int fd, const std::string& args);
    void commandExit(int fd, const std::string& args);
    void commandFileUtils(int fd, const std::string& args);
    void commandFileUtilsSubCommandFlush(int fd, const std::string& args);
    void commandFps(int fd, const std::string& args);
    void commandFpsSubCommandOnOff(int fd, const std::string& args);
    void commandHelp(int fd, const std::string& args);
    void commandProjection(int fd, const std::string& args);
    void commandProjectionSubCommand2d(int fd, const std::string& args);
    void commandProjectionSubCommand3d(int fd, const std::string& args);
    void commandResolution(int fd, const std::string& args);
    void commandResolutionSubCommandEmpty(int fd, const std::string& args);
    void commandSceneGraph(int fd, const std::string& args);
    void commandTextures(int fd, const std::string& args);
    void commandTexturesSubCommandFlush(int fd, const std::string& args);
    void commandTouchSubCommandTap(int fd, const std::string& args);
    void commandTouchSubCommandSwipe(int fd, const std::string& args);
    void commandUpload(int fd);
    void commandVersion(int fd, const std::string& args);

    std::intptr_t nextTouchId();
    void queueTouch(TouchPhase phase, std::intptr_t id, float x, float y);

    std::vector<int> _clientDescriptors;
    std::thread _thread;
    fd_set _readSet;
    bool _running = false;
    bool _endThread = false;
    std::map<std::string, Command> _commands;

    mutable std::mutex _debugStringsMutex;  // guards the switch and the ring
    bool _sendDebugStrings = false;
    std::deque<std::string> _debugStrings;

    std::mt19937 _touchRandom;  // touch ids; the C generator is never reseeded
    std::intptr_t _touchId = 0;
    TouchHandler _touchHandler;
};

}  // namespace dk
