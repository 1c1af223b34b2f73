#include "engine/core/base/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace dk {
namespace {

std::string captureLog(void (*write)()) {
    ::testing::internal::CaptureStdout();
    write();
    return ::testing::internal::GetCapturedStdout();
}

TEST(LogTest, WritesOneFormattedLineWithExactlyOneAddedNewline) {
    EXPECT_EQ(captureLog([] { log("Fail to remove: %s", "a/b.txt"); }), "Fail to remove: a/b.txt\n");
    EXPECT_EQ(captureLog([] { log("%d-%.1f", 7, 2.5); }), "7-2.5\n");
    // A format that already ends in a newline yields an empty line after it.
    EXPECT_EQ(captureLog([] { log("done\n"); }), "done\n\n");
    EXPECT_EQ(captureLog([] { log("%s", ""); }), "\n");
}

TEST(LogTest, LongOutputIsCutAt16380Characters) {
    std::string out = captureLog([] {
        std::string text(20000, 'x');
        text[16379] = 'y';  // the last character that survives
        log("%s", text.c_str());
    });
    ASSERT_EQ(out.size(), 16381u);
    EXPECT_EQ(out[16379], 'y');
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(out.find('\n'), 16380u);
}

TEST(LogTest, UnformattableLineIsDropped) {
    // A wide character that the "C" locale cannot encode makes formatting fail.
    std::string out = captureLog([] { log("before %ls after", L"\u00e9"); });
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace dk
