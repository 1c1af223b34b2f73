#pragma once
// A key-value store of one test's own, in a fresh writable folder, while the holder lives; the
// folder and the store before it come back afterwards. Test processes run side by side and each
// rewrites the whole shared store file when it flushes, so a test that reads back what it wrote
// (another process, a later launch) must not use the shared one.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/files/FileUtils.h"
#include "engine/core/files/UserDefault.h"
#include "tests/support/TestPaths.h"

namespace dk::test {

class ScopedPrivateStore {
public:
    // The folder is named after the tag and the running test.
    explicit ScopedPrivateStore(const std::string& tag) : saved_(dk::FileUtils::getInstance()->getWritablePath()) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = makeTempDir(tag + "-" + (test ? test->name() : "none")) + "/";
        dk::UserDefault::destroyInstance();
        dk::FileUtils::getInstance()->setWritablePath(folder_);
    }
    ~ScopedPrivateStore() {
        dk::UserDefault::destroyInstance();
        dk::FileUtils::getInstance()->setWritablePath(saved_);
    }
    ScopedPrivateStore(const ScopedPrivateStore&) = delete;
    ScopedPrivateStore& operator=(const ScopedPrivateStore&) = delete;

    // The writable folder, ending in "/".
    const std::string& folder() const { return folder_; }

private:
    std::string saved_;
    std::string folder_;
};

}  // namespace dk::test
