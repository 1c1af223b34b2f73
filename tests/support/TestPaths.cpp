#include "tests/support/TestPaths.h"

#include <unistd.h>
#include <filesystem>

namespace dk::test {

std::string outputDir() {
    std::filesystem::create_directories(DK_TEST_OUTPUT_DIR);
    return DK_TEST_OUTPUT_DIR;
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
