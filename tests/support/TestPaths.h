#pragma once
#include <string>

namespace dk::test {

// Folder under the build tree where tests write what a person may want to look at (PNGs, logs).
std::string outputDir();
// outputDir() + "/" + name
std::string outputPath(const std::string& name);
// A fresh, empty folder for one test; removed by nothing, so a failing test leaves its files to inspect.
std::string makeTempDir(const std::string& tag);

}  // namespace dk::test
