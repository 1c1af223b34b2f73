// Grouped numbers in the process locale and Unicode upper-casing.
#include "varko/utils/Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/ScopedEnv.h"

namespace {

// The formatter is made once per process from the locale in force then: each locale is checked in
// a process of its own, started afresh with the variable set.
void expectFormatsIn(const char* locale, const char* expected) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    dk::test::ScopedEnv lcAll("LC_ALL", locale);
    EXPECT_EXIT(
        {
            std::fprintf(stderr, "[%s|%s|%s]", varko::formatNumber(0).c_str(), varko::formatNumber(1234567).c_str(),
                         varko::formatNumber(-1234567).c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(0), expected)
        << locale;
}

TEST(VarkoFormatNumber, GroupsInTheProcessLocale) {
    expectFormatsIn("en_US.UTF-8", "\\[0\\|1,234,567\\|-1,234,567\\]");
    expectFormatsIn("de_DE.UTF-8", "\\[0\\|1\\.234\\.567\\|-1\\.234\\.567\\]");
}

TEST(VarkoFormatNumber, ExtremesAreWhole) {
    // Whatever the locale, the digits are all there.
    std::string digits;
    for (char c : varko::formatNumber(INT64_MIN)) {
        if (c >= '0' && c <= '9') digits += c;
    }
    EXPECT_EQ(digits, "9223372036854775808");
}

TEST(VarkoToUpper, FullUnicodeMapping) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"straße", "STRASSE"},
        {"abc xyz 123", "ABC XYZ 123"},
        {"àéîõü", "ÀÉÎÕÜ"},
        {"istanbul", "ISTANBUL"},  // no Turkish dotted capital: the mapping ignores the language
        {"привет", "ПРИВЕТ"},
        {"ﬁ", "FI"},
        {"日本語", "日本語"},
        {"", ""},
        {std::string("a\0b", 3), std::string("A\0B", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(varko::toUpper(c.in), c.out) << c.in;
}

TEST(VarkoToUpper, InvalidUtf8ComesBackUnchanged) {
    for (const std::string bad : {"abc\xff", "\xc3", "caf\xc3(", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"}) {
        EXPECT_EQ(varko::toUpper(bad), bad);
    }
}

}  // namespace
