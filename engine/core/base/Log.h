#pragma once
#include <cstdarg>

namespace dk {

class Console;

// The engine's diagnostic line: printf-style, written to standard output with one added newline and
// flushed. Text longer than 16,380 characters is cut; a line that cannot be formatted is dropped.
// Safe to call from any thread.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vlog(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// The console that receives a copy of every log line, newline included (its owner, the director,
// sets it; null for none). Lines are handed over under a lock, so the console may be replaced or
// cleared while other threads log.
void setLogConsole(Console* console);
// Clears the log console only when it is this one (a console leaving calls it).
void unsetLogConsole(Console* console);

}  // namespace dk
