/*
 * File helpers for tests: writing and reading whole files as raw bytes, polling a file until its
 * content meets a condition, and building a deeply nested JSON payload.
 */
#include "tests/support/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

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

std::string waitForFile(const std::string& path, const std::function<bool(const std::string&)>& done,
                        std::chrono::seconds ceiling) {
    const auto limit = std::chrono::steady_clock::now() + ceiling;
    std::string text = readFile(path);
    // The condition is checked before the deadline, so a file that is already finished returns
    // without sleeping. Otherwise the file is read again every 5 ms.
    while (!done(text) && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        text = readFile(path);
    }
    return text;
}

std::string waitForFile(const std::string& path, const std::string& expected, std::chrono::seconds ceiling) {
    return waitForFile(
        path, [&expected](const std::string& text) { return text == expected; }, ceiling);
}

std::string deeplyNestedJson(std::size_t bytes) {
    // Each level costs two bytes, so the default 1048576 gives 524288 '[' followed by as many ']'.
    // An odd count rounds down.
    const std::size_t depth = bytes / 2;
    return std::string(depth, '[') + std::string(depth, ']');
}

}  // namespace dk::test
