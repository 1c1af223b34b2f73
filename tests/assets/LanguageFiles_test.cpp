// The twelve language files of res/lang against the key list beside the code: every key in every
// file and nothing else, strict flat JSON of clean UTF-8, every character drawable by the file's
// font, and translations that do not just repeat the English text.
#include "game/match/support/XJTextKeys.h"
#include "game/services/XJAchievementManager.h"
#include "tests/assets/GameData.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <locale>
#include <map>
#include <regex>
#include <set>

#include "tests/support/BuildPaths.h"

using namespace gamedata;

namespace {

namespace fs = std::filesystem;

const fs::path kRepoRoot = fs::path(dk::test::testSourceDir()).parent_path();

struct Member {
    std::string name;
    bool isString = false;
    std::string text;
};

struct LanguageFile {
    std::string code;
    std::string bytes;
    std::string parseError;  // empty when the file parsed
    bool isObject = false;
    std::vector<Member> members;  // in file order, duplicates kept

    const Member* find(std::string_view key) const {
        for (const auto& m : members)
            if (m.name == key) return &m;
        return nullptr;
    }
};

LanguageFile load(std::string_view code) {
    LanguageFile f;
    f.code = code;
    f.bytes = readFile(fs::path(resDir()) / "lang" / (f.code + ".json"));
    rapidjson::Document d;
    // Default flags: strict JSON (no comments, no trailing commas, no NaN); the encoding is checked.
    d.Parse<rapidjson::kParseValidateEncodingFlag>(f.bytes.c_str(), f.bytes.size());
    if (d.HasParseError()) {
        f.parseError = std::string(rapidjson::GetParseError_En(d.GetParseError())) + " at byte " +
            std::to_string(d.GetErrorOffset());
        return f;
    }
    f.isObject = d.IsObject();
    if (!f.isObject) return f;
    for (const auto& m : d.GetObject()) {
        Member member{std::string(m.name.GetString(), m.name.GetStringLength()), m.value.IsString(), {}};
        if (member.isString) member.text.assign(m.value.GetString(), m.value.GetStringLength());
        f.members.push_back(std::move(member));
    }
    return f;
}

const std::vector<LanguageFile>& files() {
    static const std::vector<LanguageFile> all = [] {
        std::vector<LanguageFile> out;
        for (std::string_view code : XJTextKeys::kLanguages) out.push_back(load(code));
        return out;
    }();
    return all;
}

const LanguageFile& english() { return files().front(); }

bool isCjk(std::string_view code) {
    return std::find(XJTextKeys::kCjkLanguages.begin(), XJTextKeys::kCjkLanguages.end(), code) !=
        XJTextKeys::kCjkLanguages.end();
}

// Code points of valid UTF-8 (the files are checked to be valid before this is relied on).
std::u32string codePoints(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
        for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

std::string hex(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", unsigned(cp));
    return buf;
}

// The one-to-one Unicode upper-case mapping: the screens show most texts upper-cased, so those
// letters must be drawable too.
char32_t upper(char32_t cp) {
    static const std::locale utf8("C.UTF-8");
    static const auto& ctype = std::use_facet<std::ctype<wchar_t>>(utf8);
    return char32_t(ctype.toupper(wchar_t(cp)));
}

// Every key a file must hold: the list's texts (not the font switch) and the catalogue's titles
// and descriptions as the catalogue entries name them.
std::set<std::string> requiredKeys() {
    std::set<std::string> keys;
    for (const auto& screen : XJTextKeys::kScreens)
        for (std::string_view k : screen.keys) keys.emplace(k);
    keys.erase(XJTextKeys::ttf_chinese);
    for (const auto& item : allItems()) {
        keys.insert(XJTextKeys::fieldTitle(item->key));
        keys.insert(XJTextKeys::fieldDescription(item->key));
    }
    return keys;
}

std::set<std::string> listedKeys() {
    std::set<std::string> keys;
    for (const auto& screen : XJTextKeys::kScreens)
        for (std::string_view k : screen.keys) keys.emplace(k);
    return keys;
}

std::span<const std::string_view> screenKeys(std::string_view name) {
    for (const auto& screen : XJTextKeys::kScreens)
        if (screen.name == name) return screen.keys;
    return {};
}

// --- the key list ---------------------------------------------------------------------------

TEST(TextKeyList, NamesEveryKeyOnceWithTheConstantSpellingItsKey) {
    std::map<std::string_view, std::string_view> screenOf;
    for (const auto& screen : XJTextKeys::kScreens) {
        EXPECT_FALSE(screen.keys.empty()) << screen.name;
        for (std::string_view k : screen.keys) {
            const auto [it, fresh] = screenOf.emplace(k, screen.name);
            EXPECT_TRUE(fresh) << k << " listed under " << it->second << " and " << screen.name;
        }
    }
    // Keys that differ only by case stay two keys.
    EXPECT_EQ(std::string_view(XJTextKeys::Error), "Error");
    EXPECT_EQ(std::string_view(XJTextKeys::error), "error");
    EXPECT_EQ(screenOf.count("Error") + screenOf.count("error"), 2u);
    EXPECT_EQ(std::string(XJTextKeys::menu_paused), "menu_paused");
}

TEST(TextKeyList, CatalogueKeysAreExactlyEachEntrysTitleAndDescription) {
    std::set<std::string> derived;
    for (const auto& item : allItems()) {
        derived.insert(XJTextKeys::fieldTitle(item->key));
        derived.insert(XJTextKeys::fieldDescription(item->key));
    }
    ASSERT_EQ(derived.size(), 46u);
    const auto listed = screenKeys("catalogue");
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), derived);
    EXPECT_EQ(XJTextKeys::fieldTitle("level_01"), "field_level_01");
    EXPECT_EQ(XJTextKeys::fieldDescription("level_01"), "field_level_01_d");
}

TEST(TextKeyList, NamesATitleForEachAchievementOfTheGameService) {
    const auto& ids = XJAchievementManager::getAchievementIds();
    std::vector<std::string> titles;
    for (const auto& id : ids) titles.push_back(XJTextKeys::achievementTitle(id));
    const auto listed = screenKeys("game_service");
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.end()), titles);
}

// Literal keys handed to XJUtilities::localize, as in localize("menu_paused", true). A literal
// followed by anything but "," or ")" is a prefix ("field_" + key) and is not a key.
std::map<std::string, std::string> literalKeysInSources() {
    static const std::regex call(R"re(\blocalize\s*\(\s*"((?:[^"\\]|\\.)*)"\s*[,)])re");
    std::map<std::string, std::string> found;  // key -> first file
    for (const char* dir : {"game", "engine", "varko"}) {
        for (const auto& entry : fs::recursive_directory_iterator(kRepoRoot / dir)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".mm")) continue;
            const std::string text = readFile(entry.path());
            for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
                found.emplace((*it)[1].str(), fs::relative(entry.path(), kRepoRoot).string());
        }
    }
    return found;
}

TEST(TextKeyList, HoldsEveryLiteralKeyTheSourcesLookUp) {
    const auto found = literalKeysInSources();
    // The scan sees the calls that exist (the pause menu's), so an empty result is not a pass.
    ASSERT_TRUE(found.count("menu_paused")) << "the scan found no call of localize";
    const auto listed = listedKeys();
    for (const auto& [key, file] : found) EXPECT_TRUE(listed.count(key)) << '"' << key << "\" in " << file;
}

// --- the files ------------------------------------------------------------------------------

TEST(LanguageFiles, AreTheTwelveSourcesCopiedUnchangedIntoTheResourceTree) {
    std::set<std::string> sources;
    for (const auto& entry : fs::directory_iterator(kRepoRoot / "assets" / "lang"))
        sources.insert(entry.path().filename().string());
    std::set<std::string> expected;
    for (std::string_view code : XJTextKeys::kLanguages) expected.insert(std::string(code) + ".json");
    EXPECT_EQ(sources, expected);
    for (const auto& f : files()) {
        EXPECT_FALSE(f.bytes.empty()) << "res/lang/" << f.code << ".json";
        EXPECT_TRUE(f.bytes == readFile(kRepoRoot / "assets" / "lang" / (f.code + ".json")))
            << "res/lang/" << f.code << ".json differs from its source";
    }
}

// A control character other than a line break, counting DEL and the C1 range.
bool isControl(char32_t cp) { return (cp < 0x20 && cp != '\n') || (cp >= 0x7F && cp <= 0x9F); }

TEST(LanguageFiles, AreStrictFlatObjectsOfCleanUtf8Strings) {
    for (const auto& f : files()) {
        SCOPED_TRACE(f.code);
        if (!f.parseError.empty() || !f.isObject) {
            ADD_FAILURE() << (f.parseError.empty() ? "not a JSON object" : f.parseError);
            continue;
        }
        EXPECT_FALSE(f.bytes.starts_with("\xEF\xBB\xBF")) << "byte order mark";
        // The file itself: line breaks but no tabs or carriage returns.
        for (char32_t cp : codePoints(f.bytes)) EXPECT_FALSE(isControl(cp)) << hex(cp) << " in the file";
        std::set<std::string> seen;
        for (const auto& m : f.members) {
            EXPECT_TRUE(seen.insert(m.name).second) << m.name << " twice";
            EXPECT_TRUE(m.isString) << m.name;
            for (char32_t cp : codePoints(m.name + m.text)) EXPECT_FALSE(isControl(cp)) << hex(cp) << " in " << m.name;
        }
    }
}

TEST(LanguageFiles, HoldEveryListedAndCatalogueKeyAsText) {
    const auto required = requiredKeys();
    // 192 listed texts; the catalogue's 46 are among them.
    EXPECT_EQ(required.size(), listedKeys().size() - 1);
    for (const auto& f : files()) {
        SCOPED_TRACE(f.code);
        if (!f.parseError.empty() || !f.isObject) {
            ADD_FAILURE() << "not a JSON object";
            continue;
        }
        for (const auto& key : required) {
            const Member* m = f.find(key);
            if (!m) {
                ADD_FAILURE() << key << " missing";
                continue;
            }
            EXPECT_TRUE(m->isString) << key;
            EXPECT_FALSE(m->text.empty()) << key;
            // Screens centre texts and the share message joins its parts with single spaces.
            const bool padded = !m->text.empty() &&
                (std::isspace(static_cast<unsigned char>(m->text.front())) ||
                 std::isspace(static_cast<unsigned char>(m->text.back())));
            EXPECT_FALSE(padded) << key << " begins or ends with a space";
        }
    }
}

TEST(LanguageFiles, HoldNoKeyOutsideTheList) {
    const auto listed = listedKeys();
    for (const auto& f : files())
        for (const auto& m : f.members) EXPECT_TRUE(listed.count(m.name)) << f.code << ": " << m.name;
}

TEST(LanguageFiles, ChineseAndJapaneseAloneSwitchToTheCjkFont) {
    for (const auto& f : files()) {
        const Member* m = f.find(XJTextKeys::ttf_chinese);
        if (isCjk(f.code)) {
            ASSERT_NE(m, nullptr) << f.code;
            EXPECT_EQ(m->text, "1") << f.code;
        } else {
            EXPECT_EQ(m, nullptr) << f.code;
        }
    }
}

struct Face {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    explicit Face(const std::string& file) {
        if (FT_Init_FreeType(&lib) != 0) return;
        const std::string path = (fs::path(resDir()) / "fonts" / file).string();
        if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) face = nullptr;
    }
    ~Face() {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
};

TEST(LanguageFiles, EveryCharacterHasAGlyphInTheFontOfItsFile) {
    Face latin("RussoOne-Regular.ttf"), cjk("NotoCJK-bold.otf");
    ASSERT_NE(latin.face, nullptr);
    ASSERT_NE(cjk.face, nullptr);
    for (const auto& f : files()) {
        SCOPED_TRACE(f.code);
        FT_Face face = isCjk(f.code) ? cjk.face : latin.face;
        std::map<char32_t, std::string> lacking;  // code point -> first key that needs it
        for (const auto& m : f.members) {
            if (m.name == XJTextKeys::ttf_chinese) continue;
            for (char32_t cp : codePoints(m.text)) {
                if (cp == '\n') continue;
                for (char32_t shown : {cp, upper(cp)})
                    if (FT_Get_Char_Index(face, shown) == 0) lacking.emplace(shown, m.name);
            }
        }
        for (const auto& [cp, key] : lacking) ADD_FAILURE() << "no glyph for " << hex(cp) << " (" << key << ")";
    }
}

// Texts a translation may share with English: the game's name, words that read the same in those
// languages, and the planet's name.
const std::set<std::string> kSameAsEnglish = {
    "OK",  // the alert button in most languages
    "No",  // Spanish, Italian, Catalan
    "Error",  // Spanish, Catalan
    "Score",  // French
    "Computer",  // German
    "Jupiter",  // French, German
};

TEST(LanguageFiles, TranslationsDifferFromEnglishSaveAShortAllowlist) {
    for (const auto& f : files()) {
        if (&f == &english()) continue;
        for (const auto& m : f.members) {
            if (m.name == XJTextKeys::ttf_chinese) continue;
            const Member* en = english().find(m.name);
            if (en && en->text == m.text) {
                EXPECT_TRUE(kSameAsEnglish.count(m.text))
                    << f.code << ": " << m.name << " is the English \"" << m.text << '"';
            }
        }
    }
}

// Marks that the code showing a text depends on.
struct TextRule {
    const char* key;
    const char* what;
    bool (*holds)(const std::string& text);
};

void PrintTo(const TextRule& r, std::ostream* os) { *os << r.key; }

class TextRules : public ::testing::TestWithParam<TextRule> {};

TEST_P(TextRules, HoldInEveryFile) {
    const TextRule& rule = GetParam();
    for (const auto& f : files()) {
        const Member* m = f.find(rule.key);
        ASSERT_NE(m, nullptr) << f.code;
        EXPECT_TRUE(rule.holds(m->text)) << f.code << ": \"" << m->text << "\" " << rule.what;
    }
}

bool hasThreeDots(const std::string& t) { return t.find("...") != std::string::npos; }

// Already in capitals: the live ranking upper-cases its title byte by byte, which leaves every
// non-ASCII letter as it is.
bool inCapitals(const std::string& t) {
    for (char32_t cp : codePoints(t))
        if (upper(cp) != cp) return false;
    return true;
}

INSTANTIATE_TEST_SUITE_P(Screens, TextRules,
                         ::testing::Values(
                             // The versus scene turns the first "..." into "." before appending the waiting time.
                             TextRule{"online_searching_players", "has no \"...\"", hasThreeDots},
                             TextRule{"lr_classicF_title", "is not in capitals", inCapitals},
                             TextRule{"lr_streetF_title", "is not in capitals", inCapitals},
                             TextRule{"lr_jupiterF_title", "is not in capitals", inCapitals},
                             TextRule{"lr_stormF_title", "is not in capitals", inCapitals}),
                         [](const ::testing::TestParamInfo<TextRule>& i) { return std::string(i.param.key); });

}  // namespace
