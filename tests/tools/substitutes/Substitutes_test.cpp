// The substitute opponents as the build generates them: the game's table of handles, the rules every
// handle keeps (checked here with a reading of the rule files of its own), one picture per handle,
// and a generator that gives the same bytes on every run and refuses broken word lists.
#include "engine/renderer/images/Image.h"
#include "game/flow/FakeOpponentNames.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/art/GeneratedResources.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// This folder holds the word list and the two rule files that the generator and these checks read.
fs::path dataDir() { return fs::path(dk::test::testSourceDir()).parent_path() / "tools" / "substitutes"; }

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The game's compiled array is copied into a vector so that the tests can iterate and copy it
// freely.
std::vector<std::string> table() { return {fakeOpponentNames.begin(), fakeOpponentNames.end()}; }

// Only a leading ASCII lower-case letter changes, so "hoop_42" becomes "Hoop_42" while "42hoop"
// stays as it is.
std::string capitalised(std::string h) {
    if (!h.empty() && h[0] >= 'a' && h[0] <= 'z') h[0] = static_cast<char>(h[0] - 'a' + 'A');
    return h;
}

// Each char is cast to unsigned char first, because std::tolower on a negative char value is
// undefined.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A rule file: plain entries are forbidden anywhere in a handle (underscores left out, and again with
// digits read as the letters they resemble), "=" entries as a whole run of letters or digits.
struct Rules {
    // anywhere holds the plain entries and whole holds the "=" entries with the sign removed.
    std::vector<std::string> anywhere, whole;

    static Rules read(const fs::path& p) {
        Rules r;
        std::istringstream in(readFile(p));
        std::string line;
        while (std::getline(in, line)) {
            // Everything from "#" to the end of the line is dropped, so a comment-only line adds
            // no entries.
            line = line.substr(0, line.find('#'));
            std::istringstream words(line);
            for (std::string w; words >> w;) {
                // The stream extraction skips whitespace, so w is never empty when its first
                // character is read.
                if (w[0] == '=')
                    r.whole.push_back(w.substr(1));
                else
                    r.anywhere.push_back(w);
            }
        }
        return r;
    }

    // The entry the handle breaks, or empty.
    std::string broken(const std::string& handle) const {
        // The handle is read three ways: underscores removed, then with digits read as letters,
        // once with 1 as "i" and once with 1 as "l". For example, "h00p_4" gives "h00p4", and
        // "hoopa" for both digit readings.
        std::string plain = handle;
        std::erase(plain, '_');
        std::vector<std::string> texts{plain};
        for (const char* one : {"i", "l"}) {
            std::string t = plain;
            const std::map<char, char> looks{{'0', 'o'}, {'1', one[0]}, {'3', 'e'}, {'4', 'a'},
                                             {'5', 's'}, {'7', 't'},    {'8', 'b'}, {'9', 'g'}};
            for (char& c : t)
                if (looks.count(c)) c = looks.at(c);
            texts.push_back(t);
        }
        // An anywhere entry matches as a substring of any reading, and the first entry in file
        // order that matches is returned.
        for (const auto& e : anywhere)
            for (const auto& t : texts)
                if (t.find(e) != std::string::npos) return e;
        std::set<std::string> runs;
        const std::regex run("[a-z]+|[0-9]+");
        for (const std::string& t : texts) {
            // Runs end at underscores: put them back into each reading.
            std::string spaced;
            // The readings contain no underscores, so j walks through t while i puts underscores
            // back at the handle's positions. For "dunk_23" the runs are "dunk" and "23". For
            // "dunk230" the digit reading gives "dunk2eo", so no run equals "23".
            for (size_t i = 0, j = 0; i < handle.size(); ++i) spaced += handle[i] == '_' ? '_' : t[j++];
            for (std::sregex_iterator it(spaced.begin(), spaced.end(), run), end; it != end; ++it)
                runs.insert(it->str());
        }
        for (const auto& e : whole)
            if (runs.count(e)) return "=" + e;
        return {};
    }
};

// The function-local static reads the file once, on first use, and every later check reuses it.
const Rules& blocklist() {
    static const Rules r = Rules::read(dataDir() / "blocklist.txt");
    return r;
}

const Rules& reserved() {
    static const Rules r = Rules::read(dataDir() / "reserved.txt");
    return r;
}

TEST(SubstituteRules, CatchWhatTheyAreMeantToCatch) {
    // Guards the checks below against rule files read as empty or misread.
    struct Case {
        const char* handle;
        bool blocked;
        bool reserved;
    };
    const Case cases[] = {
        {"swiftotter", false, false}, {"hoop_42", false, false},  {"sly_shit", true, false}, {"a55hat", true, false},
        {"dunk88", true, false},      {"hoe_12", true, false},    {"shoe12", false, false},  {"sb_dunk", true, false},
        {"kobe_fan", false, true},    {"dunk_23", false, true},   {"dunk230", false, false}, {"player7", false, true},
        {"cpu_ace", false, true},     {"blyatfox", true, false},  {"kuso9", true, false},    {"cazzo1", true, false},
        {"siktir", true, false},      {"kontol", true, false},    {"caonima", true, false},  {"pendejo", true, false},
        {"fotze", true, false},       {"porra", true, false},     {"putain", true, false},   {"collons", true, false},
        {"nintendo64", false, true},  {"lakersfan", false, true}, {"mickey99", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        EXPECT_EQ(!blocklist().broken(c.handle).empty(), c.blocked);
        EXPECT_EQ(!reserved().broken(c.handle).empty(), c.reserved);
    }
}

TEST(SubstituteTable, HoldsDistinctHandlesAlsoWhenCapitalised) {
    const auto names = table();
    // The table must hold exactly 484 handles.
    EXPECT_EQ(names.size(), 484u);
    std::set<std::string> shown;  // every form the game can show: as in the table, or capitalised
    for (const auto& h : names) {
        ASSERT_FALSE(h.empty()) << "the generated table is shorter than the game's";
        shown.insert(h);
    }
    EXPECT_EQ(shown.size(), names.size()) << "a handle twice";
    std::set<std::string> caps;
    for (const auto& h : names) caps.insert(capitalised(h));
    // Capitalising must not merge two handles into the same shown form.
    EXPECT_EQ(caps.size(), names.size());
    for (const auto& h : names) {
        const std::string c = capitalised(h);
        if (c != h) {
            EXPECT_FALSE(shown.count(c)) << c << " is both a capitalised alias and a handle";
        }
    }
    // "hoop_owl" and "hoopowl" would look like the same player.
    std::set<std::string> squeezed;
    for (auto h : names) {
        // h is a copy, so removing its underscores leaves the table untouched.
        std::erase(h, '_');
        EXPECT_TRUE(squeezed.insert(h).second) << h;
    }
}

TEST(SubstituteTable, EveryHandleHasTheShapeAndBreaksNoRule) {
    // A handle is 4 to 14 characters of lower-case letters, digits and underscores, with neither
    // end an underscore: one first character, 2 to 12 middle characters and one last character.
    const std::regex shape("^[a-z0-9][a-z0-9_]{2,12}[a-z0-9]$");
    for (const auto& h : table()) {
        SCOPED_TRACE(h);
        EXPECT_TRUE(std::regex_match(h, shape));
        EXPECT_EQ(blocklist().broken(h), "");
        EXPECT_EQ(reserved().broken(h), "");
    }
}

TEST(SubstituteTable, NoHandleLooksLikeAPlayerKeyOrTheComputer) {
    // The patterns ignore case, so capitalised or mixed-case forms of a key or numbered name are
    // also caught.
    const std::regex hex32("^[0-9a-f]{32}$", std::regex::icase);
    const std::regex pDigits("^p[0-9]+$", std::regex::icase);
    const std::regex playerDigits("^player[0-9]+$", std::regex::icase);
    // The localised name of the computer opponent, in every language file.
    std::set<std::string> computer;
    // Every language file must give a string under "Computer_name". The names are compared in
    // lower case, as are the handles.
    for (const auto& entry : fs::directory_iterator(dk::test::resDir() / "lang")) {
        rapidjson::Document d;
        const std::string text = readFile(entry.path());
        d.Parse(text.c_str(), text.size());
        ASSERT_TRUE(d.IsObject() && d.HasMember("Computer_name") && d["Computer_name"].IsString()) << entry.path();
        computer.insert(lower(d["Computer_name"].GetString()));
    }
    ASSERT_FALSE(computer.empty());
    for (const auto& h : table()) {
        SCOPED_TRACE(h);
        EXPECT_FALSE(std::regex_match(h, hex32));
        EXPECT_FALSE(std::regex_match(h, pDigits));
        EXPECT_FALSE(std::regex_match(capitalised(h), playerDigits));
        EXPECT_FALSE(computer.count(lower(h)));
    }
}

// The pixels of a decoded picture as RGB triples.
struct Pixels {
    int size = 0;
    std::vector<std::array<int, 3>> rgb;
};

// This accepts only square images with at least three bytes per pixel. It takes the first three
// bytes of each pixel, so an alpha byte, if present, is skipped.
bool decode(const fs::path& p, Pixels& out) {
    dk::Image image;
    if (!image.initWithImageFile(p.string())) return false;
    const int bpp = image.getBitsPerPixel() / 8;
    if (bpp < 3 || image.getWidth() != image.getHeight()) return false;
    out.size = image.getWidth();
    out.rgb.clear();
    const unsigned char* d = image.getData();
    // Pixels are stored row by row, size times size of them.
    for (int i = 0; i < out.size * out.size; ++i) out.rgb.push_back({d[i * bpp], d[i * bpp + 1], d[i * bpp + 2]});
    return true;
}

TEST(SubstitutePictures, EachDecodesSquareWithAFigureInsideTheRoundFrame) {
    std::set<std::vector<std::array<int, 3>>> seen;
    for (const auto& h : table()) {
        SCOPED_TRACE(h);
        const fs::path p = dk::test::resDir() / fakeOpponentPicture(h);
        ASSERT_TRUE(fs::exists(p));
        Pixels px;
        ASSERT_TRUE(decode(p, px)) << "does not decode as a square picture";
        EXPECT_GE(px.size, 64);
        // Only the inscribed circle is seen: it must hold more than one flat colour (outlines and
        // fills span a wide range of brightness).
        int darkest = 255 * 3, brightest = 0;
        // For a 64-pixel picture, c = 31.5 and r = 28.8, so only pixels within 28.8 of the centre
        // are counted.
        const double c = (px.size - 1) / 2.0, r = px.size * 0.45;
        for (int y = 0; y < px.size; ++y)
            for (int x = 0; x < px.size; ++x) {
                if ((x - c) * (x - c) + (y - c) * (y - c) > r * r) continue;
                const auto& v = px.rgb[static_cast<size_t>(y) * px.size + x];
                darkest = std::min(darkest, v[0] + v[1] + v[2]);
                brightest = std::max(brightest, v[0] + v[1] + v[2]);
            }
        // Brightness is the sum of the three channels, so a gap above 300 means the channels
        // differ by more than 100 on average.
        EXPECT_GT(brightest - darkest, 3 * 100);
        // The set compares whole pixel vectors, so any two handles with byte-identical pixels fail
        // here.
        EXPECT_TRUE(seen.insert(px.rgb).second) << "the same picture as another handle's";
    }
}

// Runs the generator with its leak check off (cairo keeps caches until exit).
dk::test::ProcessResult generate(const std::vector<std::string>& args) {
    // The variable is set only for the duration of this call, and the child process inherits it.
    dk::test::ScopedEnv asan("ASAN_OPTIONS", "detect_leaks=0");
    return dk::test::runProcess(dk::test::toolPath("dk_substitutes").string(), args, std::chrono::seconds(120));
}

std::map<std::string, std::string> filesIn(const fs::path& dir) {
    std::map<std::string, std::string> out;
    // Files are keyed by name, with their contents read as raw bytes.
    for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = readFile(e.path());
    return out;
}

TEST(SubstituteGenerator, TwoRunsWriteTheSameTableAndPicturesAsTheBuild) {
    const fs::path dir = dk::test::makeTempDir("substitutes-twice");
    // A picture of a handle the lists no longer give is removed.
    fs::create_directories(dir / "a" / "pictures");
    // The stale file is placed in run "a"'s picture folder before that run, and the check below
    // expects the generator to have removed it.
    std::ofstream(dir / "a" / "pictures" / "gone.dat") << "stale";
    // Both runs read the same data folder but write into separate folders, so their outputs can be
    // compared byte for byte.
    for (const char* run : {"a", "b"}) {
        const auto r = generate({dataDir().string(), "--table", (dir / run / "table.txt").string(), "--pictures",
                                 (dir / run / "pictures").string()});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const std::string tableA = readFile(dir / "a" / "table.txt");
    EXPECT_EQ(tableA, readFile(dir / "b" / "table.txt"));
    const auto picturesA = filesIn(dir / "a" / "pictures");
    EXPECT_FALSE(picturesA.count("gone.dat"));
    EXPECT_EQ(picturesA.size(), fakeOpponentNames.size());
    EXPECT_TRUE(picturesA == filesIn(dir / "b" / "pictures"));

    // The game's table is this table, in its order, and res/ holds these pictures.
    std::string expected;
    for (const auto& h : table()) expected += h + "\n";
    EXPECT_EQ(tableA, expected);
    for (const auto& [name, bytes] : picturesA)
        EXPECT_TRUE(bytes == readFile(dk::test::resDir() / "locale" / name)) << name;
}

TEST(SubstituteGenerator, RefusesBrokenWordListsAndWritesNothing) {
    const std::string words = readFile(dataDir() / "words.txt");
    // The text is inserted right after the section header, so it becomes that section's first
    // entry.
    const auto insertAfter = [&](const std::string& header, const std::string& text) {
        std::string w = words;
        w.insert(w.find(header) + header.size(), text);
        return w;
    };
    const std::pair<const char*, std::string> cases[] = {
        {"a word on the blocklist", insertAfter("[nouns]\n", "wanker\n")},
        {"a word naming a brand", insertAfter("[nouns]\n", "adidas\n")},
        {"a word twice", insertAfter("[adjectives]\n", "quick\n")},
        {"a word that is not lower-case ASCII", insertAfter("[nouns]\n", "Cafe\n")},
        {"a missing list", words.substr(0, words.find("[syllables]"))},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        const fs::path dir = dk::test::makeTempDir("substitutes-refused");
        std::ofstream(dir / "words.txt") << text;
        // The real rule files are copied so that the edited word list is the only difference.
        fs::copy_file(dataDir() / "blocklist.txt", dir / "blocklist.txt");
        fs::copy_file(dataDir() / "reserved.txt", dir / "reserved.txt");
        const auto r =
            generate({dir.string(), "--table", (dir / "out" / "table.txt").string(), "--source",
                      (dir / "out" / "names.cpp").string(), "--pictures", (dir / "out" / "pictures").string()});
        EXPECT_NE(r.status, 0);
        EXPECT_FALSE(r.err.empty());
        // A refused run must not create even the output folder, let alone any file in it.
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

}  // namespace
