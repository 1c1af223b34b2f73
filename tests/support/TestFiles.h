#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace dk::test {

// Writes contents to path as raw bytes, creating missing parent folders and replacing any old file.
void writeFile(const std::string& path, const std::string& contents);
// The file's raw bytes; empty when it cannot be read.
std::string readFile(const std::string& path);

// Reads the file until its bytes satisfy `done` (another process may still be writing it) or the
// ceiling, which only a hang reaches, has passed; returns what it held last. The second form waits
// for exactly `expected`.
std::string waitForFile(const std::string& path, const std::function<bool(const std::string&)>& done,
                        std::chrono::seconds ceiling = std::chrono::seconds(60));
std::string waitForFile(const std::string& path, const std::string& expected,
                        std::chrono::seconds ceiling = std::chrono::seconds(60));

// JSON text of about `bytes` bytes that is nothing but nested arrays ("[[[ ... ]]]"), far deeper than
// any reader accepts: the hostile file every JSON reader is fed.
std::string deeplyNestedJson(std::size_t bytes = 1024 * 1024);

}  // namespace dk::test
