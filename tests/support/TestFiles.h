#pragma once
#include <cstddef>
#include <string>

namespace dk::test {

// Writes contents to path as raw bytes, creating missing parent folders and replacing any old file.
void writeFile(const std::string& path, const std::string& contents);
// The file's raw bytes; empty when it cannot be read.
std::string readFile(const std::string& path);

// JSON text of about `bytes` bytes that is nothing but nested arrays ("[[[ ... ]]]"), far deeper than
// any reader accepts: the hostile file every JSON reader is fed.
std::string deeplyNestedJson(std::size_t bytes = 1024 * 1024);

}  // namespace dk::test
