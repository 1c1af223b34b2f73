#pragma once
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/base/RefPtr.h"

namespace dk::test {

// The log lines written while it lives, taken through the engine's log hook: a console of its own,
// its debug switch on, receives them. At the end the hook goes back to the director's console.
class LogLines {
public:
    LogLines() {
        const Console::Command* debug = _console->getCommand("debugmsg");
        const Console::Command* on = debug ? debug->getSubCommand("on") : nullptr;
        if (on && on->callback) on->callback(-1, "on");
        setLogConsole(_console.get());
    }
    ~LogLines() {
        unsetLogConsole(_console.get());
        setLogConsole(Director::getInstance()->getConsole());
    }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // Each line as written, without its newline; the last Console::kDebugStringCapacity at most.
    std::vector<std::string> lines() const {
        std::vector<std::string> lines = _console->getDebugStrings();
        for (std::string& line : lines) {
            if (!line.empty() && line.back() == '\n') line.pop_back();
        }
        return lines;
    }
    // How many of them hold `text`.
    std::size_t count(const std::string& text) const {
        std::size_t n = 0;
        for (const std::string& line : lines()) n += line.find(text) != std::string::npos;
        return n;
    }

private:
    RefPtr<Console> _console = RefPtr<Console>::adopt(new Console());
};

}  // namespace dk::test
