#pragma once
#include <string>

namespace dk::test {

// Writes contents to path as raw bytes, creating missing parent folders and replacing any old file.
void writeFile(const std::string& path, const std::string& contents);
// The file's raw bytes; empty when it cannot be read.
std::string readFile(const std::string& path);

}  // namespace dk::test
