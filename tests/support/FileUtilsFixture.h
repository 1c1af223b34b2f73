#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/core/files/FileUtils.h"
#include "engine/platform/linux/FileUtilsLinux.h"
#include "tests/support/TestPaths.h"

namespace dk::test {

// A fresh FileUtils per test whose bundle is an empty temporary folder named after the test.
class FileUtilsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::destroyInstance();
        fu = static_cast<FileUtilsLinux*>(FileUtils::getInstance());
        ASSERT_NE(fu, nullptr);
        root = makeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        fu->setBundlePath(root);
    }
    void TearDown() override { FileUtils::destroyInstance(); }

    // A path inside the bundle folder.
    std::string at(const std::string& relative) const { return root + "/" + relative; }

    FileUtilsLinux* fu = nullptr;
    std::string root;
};

}  // namespace dk::test
