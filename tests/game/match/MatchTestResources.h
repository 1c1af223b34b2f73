#pragma once
// The generated resource tree of the build as the file-access layer's search path, restored after
// the test.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/files/FileUtils.h"

#include "tests/support/BuildPaths.h"

namespace matchtest {

inline std::string resDir() { return (std::filesystem::path(dk::test::buildDir()) / "res").string(); }

class ScopedSearchPaths {
public:
    explicit ScopedSearchPaths(std::vector<std::string> paths) {
        auto* files = dk::FileUtils::getInstance();
        saved_ = files->getOriginalSearchPaths();
        files->setSearchPaths(paths);
        files->clearPathCache();
    }
    ~ScopedSearchPaths() {
        auto* files = dk::FileUtils::getInstance();
        files->setSearchPaths(saved_);
        files->clearPathCache();
    }

private:
    std::vector<std::string> saved_;
};

}  // namespace matchtest
