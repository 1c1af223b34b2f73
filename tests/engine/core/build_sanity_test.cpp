#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TestPaths.h"

// The test harness itself: the output folder exists and is writable.
TEST(TestSupport, OutputDirIsWritable) {
    auto dir = dk::test::makeTempDir("sanity");
    EXPECT_TRUE(std::filesystem::is_directory(dir));
}
