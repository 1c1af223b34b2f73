// Language files from a fixture resource tree: the file of each device language, the fallbacks,
// lookups with and without upper case, and the font the file asks for.
#include "game/match/support/XJLocalization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Application.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "tests/game/app/AppTestSupport.h"
#include "tests/game/match/MatchTestResources.h"
#include "tests/support/FileUtilsFixture.h"
#include "tests/support/TestFiles.h"

using apptest::ScopedLocale;
using dk::LanguageType;

namespace {

const std::vector<std::string> kLanguageFiles = {"en.json", "ch.json", "fr.json", "it.json", "ge.json", "es.json",
                                                 "ru.json", "ja.json", "po.json", "tu.json", "ca.json", "id.json"};

// The at() helper gives paths inside the fixture's resource tree, and fu is the file utility used
// to delete files there.
class Localization : public dk::test::FileUtilsFixture {
protected:
    void SetUp() override {
        FileUtilsFixture::SetUp();
        apptest::ensureApplication();
        // Each file names itself under "which".
        for (const auto& name : kLanguageFiles) writeLang(name, R"({"which": ")" + name + R"("})");
    }

    // The game's shared table goes back to an empty one with the common capitals, as a process
    // starts with: other tests of this executable localise without a language file.
    void TearDown() override {
        // The empty English file is written before it is loaded, because loadFile reads the file
        // at call time. Both steps come before the base TearDown.
        writeLang("en.json", "{}");
        XJLocalization::getInstance()->loadFile("en.json");
        FileUtilsFixture::TearDown();
    }

    void writeLang(const std::string& name, const std::string& text) { dk::test::writeFile(at("lang/" + name), text); }

    // The file a fresh table loads for the language environment.
    std::string loadedFor(const std::string& lang) {
        // The locale applies only for this scope. A fresh table keeps the shared instance
        // untouched. A missing "which" comes back as the key itself, "which".
        ScopedLocale locale(lang);
        XJLocalization localization;
        localization.load();
        return localization.get("which", false);
    }
};

}  // namespace

// Only the language part counts, and encoding suffixes are ignored. zh_CN maps to ch.json, but
// zh_TW and zh_HK fall back to en.json. Unknown languages such as nl and ko, as well as "C" and
// the empty string, also fall back to en.json.
TEST_F(Localization, EachDeviceLanguageLoadsItsFile) {
    struct Case {
        const char* lang;
        const char* file;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "ge.json"}, {"pt_BR", "po.json"},       {"tr_TR", "tu.json"},       {"ca_ES", "ca.json"},
        {"zh_CN", "ch.json"},       {"zh_CN.UTF-8", "ch.json"}, {"zh_TW", "en.json"},       {"zh_HK", "en.json"},
        {"nl_NL", "en.json"},       {"ko_KR", "en.json"},       {"C", "en.json"},           {"", "en.json"},
        {"fr_FR", "fr.json"},       {"it_IT", "it.json"},       {"es_ES", "es.json"},       {"ru_RU", "ru.json"},
        {"ja_JP", "ja.json"},       {"id_ID", "id.json"},       {"en_GB.UTF-8", "en.json"},
    };
    for (const auto& c : cases) EXPECT_EQ(loadedFor(c.lang), c.file) << "LANG=" << c.lang;
}

TEST_F(Localization, EveryLanguageValueHasItsFile) {
    const char* const files[] = {
        "en.json", "ch.json", "en.json", "fr.json", "it.json", "ge.json", "es.json", "en.json",
        "ru.json", "en.json", "ja.json", "en.json", "po.json", "en.json", "en.json", "en.json",
        "tu.json", "en.json", "en.json", "en.json", "ca.json", "id.json",
    };
    // The test covers LanguageType values 0 to 21, each indexing the table above. Several values
    // map to en.json.
    for (int value = 0; value < 22; ++value) {
        EXPECT_EQ(XJLocalization::fileForLanguage(static_cast<LanguageType>(value)), files[value]) << value;
    }
}

TEST_F(Localization, AMissingOrEmptyFileFallsBackToEnglish) {
    // An empty file counts as absent, and so does a deleted one. Both fall back to en.json.
    writeLang("ge.json", "");
    EXPECT_EQ(loadedFor("de_DE.UTF-8"), "en.json");
    ASSERT_TRUE(fu->removeFile(at("lang/ge.json")));
    EXPECT_EQ(loadedFor("de_DE.UTF-8"), "en.json");
}

TEST_F(Localization, WithoutEnglishTheTableStaysAsItWas) {
    ASSERT_TRUE(fu->removeFile(at("lang/ge.json")));
    ASSERT_TRUE(fu->removeFile(at("lang/en.json")));
    // The table starts empty here. A missing ge.json with no English leaves it empty, so "which"
    // returns its key.
    XJLocalization localization;
    localization.loadFile("ge.json");
    EXPECT_EQ(localization.get("which", false), "which");

    localization.loadFile("fr.json");
    localization.loadFile("ge.json");
    localization.loadFile("en.json");
    // Once fr.json has loaded, a later missing language file and a missing en.json both leave the
    // French table in place.
    EXPECT_EQ(localization.get("which", false), "fr.json");
}

TEST_F(Localization, TextThatIsNotAJsonObjectHasNoTexts) {
    const char* const texts[] = {
        "not json",
        R"({"which": "x",})",  // strict JSON: no trailing comma
        R"({"which": "x"} // comment)",
        "{\"which\": \"\xff\"}",  // not UTF-8
        R"(["which", "x"])",
        R"("which")",
        "[]",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        writeLang("fr.json", text);
        XJLocalization localization;
        localization.loadFile("fr.json");
        // For a fresh table, failing to parse and parsing to a non-object root look the same. A
        // key with no text returns the key, and upper case applies to that key.
        EXPECT_EQ(localization.get("which", false), "which");
        EXPECT_EQ(localization.get("which", true), "WHICH");
    }
}

TEST_F(Localization, AFileThatDoesNotParseKeepsThePreviousTable) {
    XJLocalization localization;
    localization.loadFile("it.json");
    writeLang("fr.json", R"({"which": "fr.json")");
    localization.loadFile("fr.json");
    // An unparsable file leaves the Italian table intact.
    EXPECT_EQ(localization.get("which", false), "it.json");
    // A root that parses replaces the table, even one without texts.
    writeLang("fr.json", "[1, 2]");
    localization.loadFile("fr.json");
    // A root that parses but is an array replaces the table with an empty one. This is unlike the
    // parse failure just above.
    EXPECT_EQ(localization.get("which", false), "which");
}

// A NUL byte does not end a language file: what follows it is read too, and anything but whitespace
// there makes the file unreadable like any other damage.
TEST_F(Localization, TextAfterANulIsRefusedAndThePreviousTableKept) {
    using namespace std::string_literals;
    XJLocalization localization;
    localization.loadFile("it.json");
    ASSERT_EQ(localization.get("which", false), "it.json");
    for (const std::string& text :
         {R"({"which": "fr.json"})"s + "\0garbage"s, "123\0"s, "[1]\0"s, R"({"which": "fr.json"} )"s + "\0 "s}) {
        SCOPED_TRACE(testing::PrintToString(text));
        writeLang("fr.json", text);
        localization.loadFile("fr.json");
        EXPECT_EQ(localization.get("which", false), "it.json");
        // The direct text path refuses the same input, answers false, and also leaves the table
        // unchanged.
        EXPECT_FALSE(localization.loadText(text));
        EXPECT_EQ(localization.get("which", false), "it.json");
    }
    writeLang("fr.json", R"({"which": "fr.json"})"s + " \n\t");
    localization.loadFile("fr.json");
    EXPECT_EQ(localization.get("which", false), "fr.json") << "trailing whitespace is read";
}

TEST_F(Localization, DeepNestingIsRefusedAndThePreviousTableKept) {
    XJLocalization localization;
    localization.loadFile("fr.json");
    ASSERT_EQ(localization.get("which", false), "fr.json");
    for (const std::string& deep :
         {dk::test::deeplyNestedJson(), R"({"which": "deep", "x": )" + dk::test::deeplyNestedJson(200) + "}"}) {
        writeLang("fr.json", deep);
        localization.loadFile("fr.json");
        EXPECT_EQ(localization.get("which", false), "fr.json");
    }
}

TEST_F(Localization, OnlyStringValuesAreTexts) {
    writeLang("fr.json", R"({"num": 5, "nul": null, "obj": {"a": "b"}, "arr": ["c"], "yes": true, "empty": "",
                             "Exit": "Çıkış", "mixed": "straße ñ 3", "dup": "first", "dup": "second"})");
    XJLocalization localization;
    localization.loadFile("fr.json");
    struct Case {
        const char* key;
        bool upper;
        const char* text;
    };
    // Only string values are texts. Numbers, null, objects, arrays and booleans return their key,
    // upper-cased on request. An empty string value returns "", not the key. With duplicate keys
    // the first one wins. Upper case uses full mappings: ß becomes SS, and ñ becomes Ñ.
    const Case cases[] = {
        {"num", false, "num"},          {"nul", false, "nul"},    {"obj", true, "OBJ"},      {"arr", false, "arr"},
        {"yes", false, "yes"},          {"empty", false, ""},     {"Exit", false, "Çıkış"},  {"Exit", true, "ÇIKIŞ"},
        {"mixed", true, "STRASSE Ñ 3"}, {"nokey", true, "NOKEY"}, {"nokey", false, "nokey"}, {"", false, ""},
        {"dup", false, "first"},
    };
    for (const auto& c : cases) EXPECT_EQ(localization.get(c.key, c.upper), c.text) << c.key << " " << c.upper;
}

// This goes through the shared instance. Upper case is off unless asked for, and non-string values
// still fall back to their key.
TEST_F(Localization, LocalizeReadsTheGamesTable) {
    writeLang("tu.json", R"({"Exit": "Çıkış", "five": 5})");
    XJLocalization::getInstance()->loadFile("tu.json");
    EXPECT_EQ(XJUtilities::localize("Exit", true), "ÇIKIŞ");
    EXPECT_EQ(XJUtilities::localize("Exit"), "Çıkış");
    EXPECT_EQ(XJUtilities::localize("nokey", true), "NOKEY");
    EXPECT_EQ(XJUtilities::localize("five", false), "five");
}

TEST_F(Localization, TurkishCapitalsKeepTheDotOfI) {
    const std::string texts = R"({"Guest": "Misafir", "online": "Çevrimiçi oyna", "Exit": "Çıkış", "İ": "İzmir"})";
    writeLang("tu.json", texts);
    writeLang("fr.json", texts);
    struct Case {
        const char* file;
        const char* key;
        bool upper;
        const char* text;
    };
    const Case cases[] = {
        {"tu.json", "Guest", true, "MİSAFİR"},
        {"tu.json", "online", true, "ÇEVRİMİÇİ OYNA"},
        {"tu.json", "Exit", true, "ÇIKIŞ"},
        {"tu.json", "İ", true, "İZMİR"},
        {"tu.json", "Guest", false, "Misafir"},
        {"tu.json", "nokey", true, "NOKEY"},
        {"tu.json", "mm_profile", true, "MM_PROFİLE"},
        // Every other language keeps the common capitals.
        {"fr.json", "Guest", true, "MISAFIR"},
        {"fr.json", "İ", true, "İZMIR"},
    };
    for (const auto& c : cases) {
        XJLocalization localization;
        localization.loadFile(c.file);
        EXPECT_EQ(localization.get(c.key, c.upper), c.text) << c.file << " " << c.key << " " << c.upper;
    }

    // A Turkish file that is missing gives the English texts, with their own capitals.
    ASSERT_TRUE(fu->removeFile(at("lang/tu.json")));
    writeLang("en.json", texts);
    XJLocalization english;
    english.loadFile("tu.json");
    // A missing Turkish file loads the English texts, and the capitals follow the table actually
    // loaded, not the file that was asked for.
    EXPECT_EQ(english.get("Guest", true), "MISAFIR");
    // A Turkish file that does not parse leaves the table, and its capitals, as they were.
    writeLang("tu.json", "{");
    english.loadFile("tu.json");
    EXPECT_EQ(english.get("Guest", true), "MISAFIR");
    XJLocalization turkish;
    writeLang("tu.json", texts);
    turkish.loadFile("tu.json");
    writeLang("tu.json", "{");
    turkish.loadFile("tu.json");
    // A failed Turkish reload keeps both the Turkish table and its Turkish capitals.
    EXPECT_EQ(turkish.get("Guest", true), "MİSAFİR");
}

TEST_F(Localization, TheFontFollowsTheFilesChineseSwitchOnce) {
    struct Case {
        const char* file;  // the language file's text
        const char* font;
    };
    // Only the exact string "1" selects the CJK font. The strings "01", "1 " and "0", the number
    // 1, and a missing key all give the regular font.
    const Case cases[] = {
        {R"({"ttf_chinese": "1"})", "fonts/NotoCJK-bold.otf"},
        {R"({"ttf_chinese": "01"})", "fonts/RussoOne-Regular.ttf"},
        {R"({"ttf_chinese": "1 "})", "fonts/RussoOne-Regular.ttf"},
        {R"({"ttf_chinese": 1})", "fonts/RussoOne-Regular.ttf"},
        {R"({"ttf_chinese": "0"})", "fonts/RussoOne-Regular.ttf"},
        {R"({"other": "1"})", "fonts/RussoOne-Regular.ttf"},
    };
    // The kind is decided once per process, so every case is a launch of its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        writeLang("ch.json", c.file);
        // The lambda runs in a new process, so its font choice starts undecided. The language file
        // is loaded before the first font query there.
        const std::string fonts = apptest::inSecondProcess([] {
            XJLocalization::getInstance()->loadFile("ch.json");
            const std::string first = XJUtilities::getLabelFontFile() + " " + XJUtilities::getFontFile();
            // A file asking for the other font later changes nothing.
            const bool cjk = XJUtilities::getFontKind() == 2;
            XJLocalization::getInstance()->loadText(cjk ? R"({"ttf_chinese": "0"})" : R"({"ttf_chinese": "1"})");
            const std::string later = XJUtilities::getLabelFontFile() + " " + XJUtilities::getFontFile();
            return first == later ? first : first + " then " + later;
        });
        EXPECT_EQ(fonts, std::string(c.font) + " " + c.font);
    }
}

// Unlike the fixture tests, this reads the game's real resources. Every listed language must parse
// whole. ttf_chinese must be "1" exactly for the CJK codes. profile_accuracy must be translated,
// since a missing key would come back unchanged.
TEST(LocalizationOfTheGame, EveryLanguageFileIsReadWholeAndChoosesItsFont) {
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    for (std::string_view code : XJTextKeys::kLanguages) {
        const std::string name = std::string(code) + ".json";
        SCOPED_TRACE(name);
        const std::string text = dk::FileUtils::getInstance()->getStringFromFile("lang/" + name);
        ASSERT_FALSE(text.empty());
        XJLocalization localization;
        EXPECT_TRUE(localization.loadText(text));
        const bool cjk = std::find(XJTextKeys::kCjkLanguages.begin(), XJTextKeys::kCjkLanguages.end(), code) !=
            XJTextKeys::kCjkLanguages.end();
        EXPECT_EQ(localization.get(XJTextKeys::ttf_chinese, false) == "1", cjk);
        EXPECT_NE(localization.get(XJTextKeys::profile_accuracy, false), XJTextKeys::profile_accuracy);
    }
}
