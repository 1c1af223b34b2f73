// The review tool's table: one line per language in the key list's order, the text or what keeps
// the file from giving one.
#include "tools/lang/LangTable.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

// Binary mode writes the text byte for byte, with no newline translation.
void write(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

TEST(LangTable, ShowsEachLanguagesTextOrWhyItHasNone) {
    const fs::path dir = dk::test::makeTempDir("lang_table");
    // Every language first gets a valid file whose Exit text is "Exit-" followed by its code. The
    // lines below then overwrite six of these files and remove one, each producing a different
    // problem.
    for (std::string_view code : XJTextKeys::kLanguages)
        write(dir / (std::string(code) + ".json"), R"({"Exit": "Exit-)" + std::string(code) + R"("})");
    write(dir / "fr.json", R"({"Exit": "Quitter\nle jeu"})");
    write(dir / "it.json", R"({"Other": "x"})");
    write(dir / "ge.json", R"({"Exit": 5})");
    write(dir / "es.json", R"({"Exit": "Salir",})");
    write(dir / "ru.json", R"(["Exit"])");
    // Here the Exit value itself is a valid string, but 100 nested brackets elsewhere must make
    // the whole file count as not JSON.
    write(dir / "ja.json", R"({"Exit": "x", "deep": )" + std::string(100, '[') + std::string(100, ']') + "}");
    fs::remove(dir / "id.json");

    const auto entries = langtable::lookUpAll(dir, "Exit");
    // Every language still gets an entry, including the one whose file was removed.
    ASSERT_EQ(entries.size(), 12u);
    struct Case {
        size_t index;
        const char* language;
        const char* text;
        const char* problem;  // a prefix
    };
    for (const Case& c :
         {Case{0, "en", "Exit-en", ""}, Case{1, "ch", "Exit-ch", ""}, Case{2, "fr", "Quitter\nle jeu", ""},
          Case{3, "it", "", "missing"}, Case{4, "ge", "", "not a string"}, Case{5, "es", "", "not JSON"},
          Case{6, "ru", "", "not a JSON object"}, Case{11, "id", "", "cannot read"},
          Case{7, "ja", "", "not JSON: arrays or objects nested too deeply"}}) {
        SCOPED_TRACE(c.language);
        const auto& e = entries[c.index];
        EXPECT_EQ(e.language, c.language);
        EXPECT_EQ(e.text, c.text);
        EXPECT_TRUE(e.problem.starts_with(c.problem)) << e.problem;
        // An empty prefix matches any problem, so this line also requires the problem to be empty
        // exactly when none is expected.
        EXPECT_EQ(e.problem.empty(), std::string(c.problem).empty()) << e.problem;
    }

    const std::string table = langtable::format("Exit", entries);
    // format writes the key, then one indented line per language. It shows the French newline as a
    // backslash followed by n and shows each problem in parentheses.
    EXPECT_TRUE(table.starts_with("Exit\n  en  Exit-en\n  ch  Exit-ch\n  fr  Quitter\\nle jeu\n  it  (missing)\n"))
        << table;
    EXPECT_NE(table.find("  ge  (not a string)\n"), std::string::npos) << table;
    // There are 13 newlines: one for the key line and one for each of the 12 languages.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 13);
}

TEST(LangTable, ReadsTheRepositorysLanguageFiles) {
    const fs::path dir = fs::path(dk::test::testSourceDir()).parent_path() / "assets" / "lang";
    const auto entries = langtable::lookUpAll(dir, "Exit");
    ASSERT_EQ(entries.size(), 12u);
    for (const auto& e : entries) {
        EXPECT_TRUE(e.problem.empty()) << e.language << ": " << e.problem;
        EXPECT_FALSE(e.text.empty()) << e.language;
    }
    // Index 0 is English, whose text is expected to be plain "Exit".
    EXPECT_EQ(entries[0].text, "Exit");
}

}  // namespace
