#pragma once
// A test played as a player whose session speaks one language: the test runs again in a process
// of its own whose locale environment is that player's (LANG names the locale, and LANGUAGE,
// LC_ALL and LC_MESSAGES, which would override it, are unset). The game picks its language file
// and its label font once per process, so every language needs a process of its own. Also what
// that player should read: the texts of the language file, as the file has them.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unicode/ustring.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include <vector>

#include "game/match/support/XJTextKeys.h"
#include "tests/game/app/AppTestSupport.h"
#include "tests/game/match/MatchTestResources.h"
#include "tests/support/ChildProcess.h"

namespace langtest {

struct Language {
    // The language file's code: "lang/" + file + ".json".
    const char* file;
    // What a player of that language has in LANG.
    const char* locale;
};

inline const Language kLanguages[] = {
    {"en", "en_US.UTF-8"}, {"ch", "zh_CN.UTF-8"}, {"fr", "fr_FR.UTF-8"}, {"it", "it_IT.UTF-8"},
    {"ge", "de_DE.UTF-8"}, {"es", "es_ES.UTF-8"}, {"ru", "ru_RU.UTF-8"}, {"ja", "ja_JP.UTF-8"},
    {"po", "pt_BR.UTF-8"}, {"tu", "tr_TR.UTF-8"}, {"ca", "ca_ES.UTF-8"}, {"id", "id_ID.UTF-8"},
};

// Test names end in the file's code.
inline std::string languageName(const ::testing::TestParamInfo<Language>& info) { return info.param.file; }
inline void PrintTo(const Language& language, std::ostream* out) {
    *out << language.file << " (LANG=" << language.locale << ")";
}

// Set in the child process to the locale it plays in.
inline constexpr char kChildVariable[] = "DK_PLAYER_LANGUAGE_CHILD";
inline bool inChild() { return std::getenv(kChildVariable) != nullptr; }

// Runs the current test again in a child process under the locale; its failures fail this test.
inline void runAsPlayerOf(const Language& language, std::chrono::seconds limit = std::chrono::seconds(240)) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    dk::test::ScopedEnv child(kChildVariable, language.locale);
    apptest::ScopedLocale locale(language.locale);
    const auto run = dk::test::runProcess("/proc/self/exe", {"--gtest_filter=" + name}, limit);
    const bool passed = run.out.find("[  PASSED  ] 1 test") != std::string::npos;
    EXPECT_TRUE(run.status == 0 && passed) << "exit " << run.status << "\n" << run.out << run.err;
}

// The text in the capitals of the locale (a LANG value), independently of the game's own casing.
inline std::string upperIn(const std::string& text, const std::string& locale) {
    const std::string icuLocale = locale.substr(0, locale.find('.'));
    UErrorCode status = U_ZERO_ERROR;
    int32_t units = 0;
    u_strFromUTF8(nullptr, 0, &units, text.data(), int32_t(text.size()), &status);
    std::vector<UChar> source(std::size_t(units) + 1);
    status = U_ZERO_ERROR;
    u_strFromUTF8(source.data(), units + 1, nullptr, text.data(), int32_t(text.size()), &status);
    std::vector<UChar> upper(std::size_t(units) * 3 + 1);
    const int32_t upperUnits =
        u_strToUpper(upper.data(), int32_t(upper.size()), source.data(), units, icuLocale.c_str(), &status);
    std::vector<char> out(std::size_t(upperUnits) * 4 + 1);
    int32_t bytes = 0;
    u_strToUTF8(out.data(), int32_t(out.size()), &bytes, upper.data(), upperUnits, &status);
    return U_FAILURE(status) ? std::string("(no capitals)") : std::string(out.data(), std::size_t(bytes));
}

// The texts of a language file as it lies in the resource tree.
class LanguageFile {
public:
    explicit LanguageFile(const Language& language) : code_(language.file), locale_(language.locale) {
        std::ifstream in(std::filesystem::path(matchtest::resDir()) / "lang" / (code_ + ".json"), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        document_.Parse(bytes.str().c_str());
    }

    const std::string& code() const { return code_; }
    const std::string& locale() const { return locale_; }
    // The file's text for the key; empty when it has none.
    std::string text(const std::string& key) const {
        if (!document_.IsObject()) return {};
        const auto member = document_.FindMember(key.c_str());
        if (member == document_.MemberEnd() || !member->value.IsString()) return {};
        return std::string(member->value.GetString(), member->value.GetStringLength());
    }
    // What a screen that upper-cases the key shows: the text in the language's own capitals.
    std::string upper(const std::string& key) const { return upperIn(text(key), locale_); }

    bool isCjk() const {
        for (std::string_view cjk : XJTextKeys::kCjkLanguages)
            if (cjk == code_) return true;
        return false;
    }
    // The font every label of the game uses in this language.
    std::string labelFont() const { return isCjk() ? "fonts/NotoCJK-bold.otf" : "fonts/RussoOne-Regular.ttf"; }

private:
    std::string code_;
    std::string locale_;
    rapidjson::Document document_;
};

}  // namespace langtest
