/*
 * Tests the Linux FileUtils: reading and writing property lists, the writable path, and directory
 * removal. Each test uses the fixture's fu and builds its paths with at(). Most checks write a
 * value through writeValueMapToFile, writeDictionaryToFile or writeValueVectorToFile, read it back
 * with getValueMapFromFile, getValueVectorFromFile or getValueMapFromData, and compare kinds and
 * contents.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/linux/FileUtilsLinux.h"
#include "tests/support/FileUtilsFixture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using dk::FileUtils;
using dk::Value;
using dk::ValueMap;
using dk::ValueMapIntKey;
using dk::ValueVector;
using dk::test::readFile;
using dk::test::ScopedEnv;
using dk::test::writeFile;

namespace {

// Wraps a body in an XML declaration and a plist root element, so each case supplies only its
// top-level dict or array.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

class FileUtilsLinuxTest : public dk::test::FileUtilsFixture {
protected:
    // Takes the map by value, so the caller keeps its map even though writing strips NONE entries.
    // A failed write is only an EXPECT, so the read still runs.
    ValueMap roundTrip(ValueMap map) {
        EXPECT_TRUE(fu->writeValueMapToFile(map, at("rt.plist")));
        return fu->getValueMapFromFile(at("rt.plist"));
    }
};

}  // namespace

TEST_F(FileUtilsLinuxTest, EveryValueKindRoundTrips) {
    // Covers empty text, XML characters that need escaping, surrounding spaces, an embedded
    // newline and non-ASCII bytes; each must read back byte for byte.
    const std::string texts[] = {"", "plain", "<a & \"b\">", "  padded  ", "line1\nline2", "\xc3\xbc\xe6\x97\xa5"};
    ValueVector strings;
    for (const auto& t : texts) strings.emplace_back(t);
    ValueMap inner{{"deep", Value(ValueVector{Value(1), Value(ValueMap{{"x", Value(false)}})})}};
    ValueMap source{
        {"int", Value(-42)},
        {"float", Value(1.5f)},
        {"double", Value(0.1)},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"byte", Value(uint8_t{200})},
        {"unsigned", Value(uint32_t{4000000000u})},
        {"strings", Value(strings)},
        {"emptyVector", Value(ValueVector{})},
        {"emptyMap", Value(ValueMap{})},
        {"map", Value(inner)},
        {"", Value("empty key")},
    };
    ValueMap read = roundTrip(source);
    // A matching size also shows the empty key "" survives as an entry of its own.
    ASSERT_EQ(read.size(), source.size());

    EXPECT_EQ(read["int"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(read["int"].asInt(), -42);
    // Reals read back as doubles; floats are written so that they narrow back exactly.
    EXPECT_EQ(read["float"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(read["float"].asFloat(), 1.5f);
    EXPECT_EQ(read["double"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(read["double"].asDouble(), 0.1);
    EXPECT_EQ(read["yes"].getType(), Value::Type::BOOLEAN);
    EXPECT_TRUE(read["yes"].asBool());
    EXPECT_FALSE(read["no"].asBool());
    // The byte and the unsigned value both come back as INTEGER. 4000000000 lies beyond the signed
    // 32-bit range, yet asUnsignedInt returns it unchanged.
    EXPECT_EQ(read["byte"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(read["byte"].asInt(), 200);
    EXPECT_EQ(read["unsigned"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(read["unsigned"].asUnsignedInt(), 4000000000u);
    EXPECT_EQ(read[""].asString(), "empty key");

    const ValueVector& readStrings = read["strings"].asValueVector();
    ASSERT_EQ(readStrings.size(), std::size(texts));
    for (std::size_t i = 0; i < readStrings.size(); ++i) {
        EXPECT_EQ(readStrings[i].getType(), Value::Type::STRING);
        EXPECT_EQ(readStrings[i].asString(), texts[i]);
    }
    EXPECT_EQ(read["emptyVector"].getType(), Value::Type::VECTOR);
    EXPECT_TRUE(read["emptyVector"].asValueVector().empty());
    EXPECT_EQ(read["emptyMap"].getType(), Value::Type::MAP);
    // Nested vectors and maps are compared through one description text rather than element by
    // element.
    EXPECT_EQ(read["map"].getDescription(), Value(inner).getDescription());

    // 0.1f has no exact binary form, so this passes only if the written text converts back to the
    // very same float.
    float awkward = 0.1f;
    EXPECT_EQ(roundTrip({{"f", Value(awkward)}})["f"].asFloat(), awkward);
}

TEST_F(FileUtilsLinuxTest, ReaderTypeMapping) {
    struct Case {
        const char* element;
        Value::Type type;
        const char* text;
    };
    const Case cases[] = {
        {"<string>s</string>", Value::Type::STRING, "s"},
        {"<string/>", Value::Type::STRING, ""},
        {"<integer>42</integer>", Value::Type::INTEGER, "42"},
        {"<integer> -7 </integer>", Value::Type::INTEGER, "-7"},
        {"<integer>4294967297</integer>", Value::Type::INTEGER, "1"},  // the low 32 bits
        {"<real>2.5</real>", Value::Type::DOUBLE, "2.5000000000000000"},
        {"<real>3</real>", Value::Type::DOUBLE, "3.0000000000000000"},
        {"<true/>", Value::Type::BOOLEAN, "true"},
        {"<false/>", Value::Type::BOOLEAN, "false"},
        {"<date>2024-01-01T00:00:00Z</date>", Value::Type::NONE, ""},
        {"<data>AAEC</data>", Value::Type::NONE, ""},
        {"<something/>", Value::Type::NONE, ""},
    };
    for (const auto& c : cases) {
        std::string text = plist(std::string("<dict><key>k</key>") + c.element + "</dict>");
        ValueMap map = fu->getValueMapFromData(text.data(), static_cast<int>(text.size()));
        ASSERT_EQ(map.count("k"), 1u) << c.element;
        EXPECT_EQ(map["k"].getType(), c.type) << c.element;
        EXPECT_EQ(map["k"].asString(), c.text) << c.element;
    }
}

TEST_F(FileUtilsLinuxTest, UnreadableTextGivesAnEmptyMapSilently) {
    const std::string bad[] = {
        "not xml at all",
        plist("<dict><key>a</key>"),  // cut short
        plist("<dict><key>a</key><integer>12x</integer></dict>"),  // not a number
        plist("<dict><key>a</key></dict>"),  // key without value
        plist("<dict><string>v</string></dict>"),  // value without key
        plist("<array><string>not a map</string></array>"),  // root of another kind
        "",
    };
    for (const auto& text : bad) {
        // Both streams are captured so the test can show that a failed parse prints nothing.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ValueMap map = fu->getValueMapFromData(text.data(), static_cast<int>(text.size()));
        std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_TRUE(map.empty()) << text;
        EXPECT_EQ(out, "") << text;
    }
    EXPECT_TRUE(fu->getValueMapFromData(nullptr, 0).empty());
    EXPECT_TRUE(fu->getValueMapFromFile("missing.plist").empty());
}

TEST_F(FileUtilsLinuxTest, PropertyListFilesGoThroughTheSearchPaths) {
    writeFile(at("res/sd/shapes.plist"), plist("<dict><key>n</key><integer>3</integer></dict>"));
    writeFile(at("res/list.plist"), plist("<array><integer>1</integer><string>two</string></array>"));
    // res/hd is never created, so shapes.plist is found in res/sd and list.plist in res.
    fu->setSearchPaths({"res/hd", "res/sd", "res"});
    EXPECT_EQ(fu->getValueMapFromFile("shapes.plist")["n"].asInt(), 3);
    ValueVector list = fu->getValueVectorFromFile("list.plist");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].asString(), "two");
    EXPECT_TRUE(fu->getValueVectorFromFile("shapes.plist").empty());  // root is not an array
    EXPECT_TRUE(fu->getValueVectorFromFile("missing.plist").empty());
}

TEST_F(FileUtilsLinuxTest, NoneValuesAreDroppedFromFileAndCallerAtEveryLevel) {
    ValueMap map{
        {"gone", Value()},
        {"emptyString", Value("")},
        {"emptyVector", Value(ValueVector{})},
        {"list", Value(ValueVector{Value(), Value(1), Value(), Value(), Value(ValueMap{{"x", Value()}})})},
        {"nested", Value(ValueMap{{"gone", Value()}, {"kept", Value(2)}})},
    };
    // Writing the non-const map also strips NONE values from it in place, at every level. The list
    // [NONE, 1, NONE, NONE, {x: NONE}] becomes [1, {}].
    ASSERT_TRUE(fu->writeValueMapToFile(map, at("clean.plist")));

    const ValueMap fromFile = fu->getValueMapFromFile(at("clean.plist"));
    // The same checks run on the caller's map after the write and on the map read back from the
    // file.
    for (const ValueMap* m : {static_cast<const ValueMap*>(&map), &fromFile}) {
        const ValueMap& checked = *m;
        SCOPED_TRACE(m == &map ? "caller's map" : "file");
        EXPECT_EQ(checked.count("gone"), 0u);
        ASSERT_EQ(checked.count("emptyString"), 1u);
        EXPECT_EQ(checked.at("emptyString").getType(), Value::Type::STRING);
        ASSERT_EQ(checked.count("emptyVector"), 1u);
        EXPECT_EQ(checked.at("emptyVector").getType(), Value::Type::VECTOR);
        const ValueVector& list = checked.at("list").asValueVector();
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].asInt(), 1);
        EXPECT_TRUE(list[1].asValueMap().empty());
        EXPECT_EQ(checked.at("nested").asValueMap().size(), 1u);
        EXPECT_EQ(checked.at("nested").asValueMap().at("kept").asInt(), 2);
    }

    // The const form writes the same but leaves the caller's map alone.
    const ValueMap constMap{{"gone", Value()}, {"kept", Value(1)}};
    ASSERT_TRUE(fu->writeDictionaryToFile(constMap, at("const.plist")));
    EXPECT_EQ(constMap.size(), 2u);
    EXPECT_EQ(fu->getValueMapFromFile(at("const.plist")).size(), 1u);
}

TEST_F(FileUtilsLinuxTest, VectorKeepsNoneElementsAsTheNullObject) {
    // The ValueMapIntKey element is written, but it reads back as NONE, as the explicit NONE does.
    ValueVector vec{Value(1), Value(), Value(ValueMapIntKey{{1, Value(2)}}), Value("end")};
    ASSERT_TRUE(fu->writeValueVectorToFile(vec, at("vec.plist")));
    EXPECT_NE(readFile(at("vec.plist")).find("<null/>"), std::string::npos);
    ValueVector read = fu->getValueVectorFromFile(at("vec.plist"));
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0].asInt(), 1);
    EXPECT_EQ(read[1].getType(), Value::Type::NONE);
    EXPECT_EQ(read[2].getType(), Value::Type::NONE);
    EXPECT_EQ(read[3].asString(), "end");
    // Writing a vector leaves the caller's four elements in place, NONE ones included.
    EXPECT_EQ(vec.size(), 4u);

    // No such folder exists, so the write returns false.
    EXPECT_FALSE(fu->writeValueVectorToFile(vec, at("missing-folder/vec.plist")));
}

TEST_F(FileUtilsLinuxTest, WritablePath) {
    const std::string xdg = at("xdg-data");
    ScopedEnv data("XDG_DATA_HOME", xdg);
    ScopedEnv home("HOME", at("home"));
    // The default folder is made on first use and ends in '/'.
    std::string path = fu->getWritablePath();
    EXPECT_EQ(path, xdg + "/dunkora/");
    EXPECT_TRUE(fs::is_directory(path));
    // A relative value is not a base folder: the home folder's default takes its place.
    data.set("relative/dir");
    EXPECT_EQ(fu->getWritablePath(), at("home/.local/share/dunkora/"));

    // A path set by hand is returned exactly as given, with or without a trailing '/'.
    fu->setWritablePath(at("saves"));
    EXPECT_EQ(fu->getWritablePath(), at("saves"));
    fu->setWritablePath(at("saves/"));
    EXPECT_EQ(fu->getWritablePath(), at("saves/"));
}

TEST_F(FileUtilsLinuxTest, RemoveDirectoryTakesTheDeepestEntriesFirst) {
    writeFile(at("tree/a.txt"), "a");
    writeFile(at("tree/sub/b.txt"), "b");
    writeFile(at("tree/sub/deeper/c.txt"), "c");
    fs::create_directories(at("tree/sub/empty"));
    fs::create_directories(at("outside"));
    writeFile(at("outside/keep.txt"), "k");
    // A link inside the tree points at a folder outside it, to show that removal does not reach
    // through links.
    fs::create_directory_symlink(at("outside"), at("tree/sub/link"));

    EXPECT_TRUE(fu->removeDirectory(at("tree")));
    EXPECT_FALSE(fs::exists(at("tree")));
    // The link was removed, not followed.
    EXPECT_EQ(readFile(at("outside/keep.txt")), "k");

    // An empty path and an already removed tree both fail; createDirectory on a folder that exists
    // returns true.
    EXPECT_FALSE(fu->removeDirectory(""));
    EXPECT_FALSE(fu->removeDirectory(at("tree")));
    EXPECT_TRUE(fu->createDirectory(at("outside")));
}

TEST_F(FileUtilsLinuxTest, RemoveDirectoryStopsAtTheFirstFailure) {
    // Entries of /proc can never be removed, whoever runs the test; nothing is touched.
    const std::string procFolder = "/proc/self/fdinfo";
    testing::internal::CaptureStdout();
    bool removed = fu->removeDirectory(procFolder);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(removed);
    // rfind from position 0 matches only at the start, so the output must begin with the message
    // and an entry inside the folder.
    EXPECT_EQ(out.rfind("Fail to remove: " + procFolder + "/", 0), 0u) << out;
    EXPECT_EQ(out.back(), '\n');
    // One message: the walk stopped at the first failure.
    EXPECT_EQ(out.find("Fail to remove", 1), std::string::npos) << out;
}
