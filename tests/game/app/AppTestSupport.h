#pragma once
// Helpers of the application-shell tests: a language environment per case, a store in a fresh
// writable folder, and a second process for what a later launch reads back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "engine/core/files/FileUtils.h"
#include "engine/core/files/UserDefault.h"
#include "engine/platform/Application.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestAppDelegate.h"
#include "tests/support/TestPaths.h"

namespace apptest {

// The application whose language the game asks; kept for the whole run, since the application
// object's end also ends the autorelease pools.
inline void ensureApplication() {
    static dk::test::TestAppDelegate* application = new dk::test::TestAppDelegate();
    (void)application;
}

// The language environment of one case: LANG as given, the variables that outrank it empty.
class ScopedLocale {
public:
    explicit ScopedLocale(const std::string& lang)
        : language_("LANGUAGE", ""), all_("LC_ALL", ""), messages_("LC_MESSAGES", ""), lang_("LANG", lang) {}

private:
    dk::test::ScopedEnv language_, all_, messages_, lang_;
};

// A fresh key-value store in a new writable folder named after the test.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dk::UserDefault::destroyInstance();
        dk::FileUtils::destroyInstance();
        writable = dk::test::makeTempDir(std::string("app-") +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "/";
        dk::FileUtils::getInstance()->setWritablePath(writable);
    }
    void TearDown() override {
        dk::UserDefault::destroyInstance();
        dk::FileUtils::destroyInstance();
    }

    static dk::UserDefault* store() { return dk::UserDefault::getInstance(); }

    std::string writable;
};

// Runs `body` in a second process and answers the text it returned; "exit N" or "signal" when it
// did not return normally. The body starts by reopening the store from disk, as a new launch does.
inline std::string inSecondProcess(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        ::close(fds[0]);
        dk::UserDefault::destroyInstance();
        const std::string out = body();
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) _exit(3);
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return "lost";
    if (!WIFEXITED(status)) return "signal";
    if (WEXITSTATUS(status) != 0) return "exit " + std::to_string(WEXITSTATUS(status));
    return text;
}

}  // namespace apptest
