#include "tests/support/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace dk::test {

void writeFile(const std::string& path, const std::string& contents) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string deeplyNestedJson(std::size_t bytes) {
    const std::size_t depth = bytes / 2;
    return std::string(depth, '[') + std::string(depth, ']');
}

}  // namespace dk::test
