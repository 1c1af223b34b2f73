#include "engine/core/base/Log.h"

#include "engine/core/Console.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace dk {

namespace {
constexpr int kBufferSize = 16 * 1024;

std::mutex s_consoleMutex;
Console* s_console = nullptr;
}

void setLogConsole(Console* console) {
    std::lock_guard<std::mutex> lock(s_consoleMutex);
    s_console = console;
}

void unsetLogConsole(Console* console) {
    std::lock_guard<std::mutex> lock(s_consoleMutex);
    if (s_console == console) s_console = nullptr;
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlog(format, args);
    va_end(args);
}

void vlog(const char* format, va_list args) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferSize]);
    if (!buffer) {
        return;
    }
    // Room is kept for the newline and the terminator; longer output is cut.
    int written = std::vsnprintf(buffer.get(), kBufferSize - 3, format, args);
    if (written < 0) {
        // An encoding error: no buffer size would help, so the line is dropped.
        return;
    }
    std::size_t length = std::strlen(buffer.get());
    buffer[length] = '\n';
    buffer[length + 1] = '\0';
    std::fwrite(buffer.get(), 1, length + 1, stdout);
    std::fflush(stdout);

    std::lock_guard<std::mutex> lock(s_consoleMutex);
    if (s_console != nullptr) s_console->log(buffer.get());
}

}  // namespace dk
