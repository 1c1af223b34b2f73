/*
 * Places test output under the build folder and creates that folder on every call. makeTempDir
 * empties a per-process folder under tmp, so test processes running at the same time do not share
 * one.
 */
#include "tests/support/TestPaths.h"

#include "tests/support/BuildPaths.h"

#include <unistd.h>
#include <filesystem>

namespace dk::test {

std::string outputDir() {
    static const std::string dir = buildDir() + "/test-output";
    std::filesystem::create_directories(dir);
    return dir;
}

std::string outputPath(const std::string& name) { return outputDir() + "/" + name; }

std::string makeTempDir(const std::string& tag) {
    namespace fs = std::filesystem;
    fs::path p = fs::path(outputDir()) / "tmp" / (tag + "-" + std::to_string(getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

}  // namespace dk::test
