#pragma once
// What the font tests share: the build's generated res/ folder as the search path, the two game
// fonts, and the small fixture fonts made at test time with Debian's fontTools.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/base/StringUtils.h"
#include "engine/core/files/FileUtils.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestPaths.h"

namespace dk::test::fonts {

inline constexpr const char* kRusso = "fonts/RussoOne-Regular.ttf";
inline constexpr const char* kNoto = "fonts/NotoCJK-bold.otf";

inline std::string resDir() { return (std::filesystem::path(dk::test::buildDir()) / "res").string(); }

inline std::string resPath(const std::string& relative) { return resDir() + "/" + relative; }

// The bitmap font (russo.fnt, russo-binary.fnt, russo.png) and character map (digits.plist,
// digits.png: cells of 24 x 32 from "0") the build draws for the tests.
inline std::string bitmapFontDir() {
    return (std::filesystem::path(dk::test::buildDir()) / "test-fixtures" / "bitmap-fonts").string();
}

// Points the file-access layer at res/ for the scope.
class ResSearchPath {
public:
    ResSearchPath() {
        FileUtils* files = FileUtils::getInstance();
        _saved = files->getOriginalSearchPaths();
        files->setSearchPaths({resDir()});
        files->clearPathCache();
    }
    ~ResSearchPath() {
        FileUtils* files = FileUtils::getInstance();
        files->setSearchPaths(_saved);
        files->clearPathCache();
    }
    ResSearchPath(const ResSearchPath&) = delete;
    ResSearchPath& operator=(const ResSearchPath&) = delete;

private:
    std::vector<std::string> _saved;
};

inline std::u32string u32(const std::string& utf8) {
    std::u32string out;
    EXPECT_TRUE(StringUtils::utf8ToUtf32(utf8, out)) << utf8;
    return out;
}

// The folder holding gb2312.ttf and kerned.ttf (see make_fixture_fonts.py), built once per
// process; empty, with the test failed, when they cannot be made.
inline std::string fixtureFontDir() {
    static const std::string dir = [] {
        const std::string out = makeTempDir("fixture-fonts");
        // Debian's interpreter: python3-fonttools installs into its own module path.
        const ProcessResult made =
            runProcess("/usr/bin/python3", {dk::test::testSourceDir() + "/engine/text/make_fixture_fonts.py", out},
                       std::chrono::seconds(60));
        if (made.status != 0) {
            ADD_FAILURE() << "fixture fonts not made (scripts/setup installs python3-fonttools): " << made.err;
            return std::string();
        }
        return out;
    }();
    return dir;
}

}  // namespace dk::test::fonts
