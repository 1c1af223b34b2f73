#pragma once
#include <cstdarg>

namespace dk {

// The engine's diagnostic line: printf-style, written to standard output with one added newline and
// flushed. Text longer than 16,380 characters is cut; a line that cannot be formatted is dropped.
// Safe to call from any thread.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vlog(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace dk
