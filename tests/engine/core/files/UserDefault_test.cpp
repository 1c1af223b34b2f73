/*
 * Exercises the UserDefault key-value store from end to end: defaults for absent keys, values that
 * survive a trip through the JSON store file between processes, when writes reach disk, recovery
 * from unreadable or partly foreign store files, cleanup of leftover temporaries, conversions
 * between getters, and key-by-key migration out of the legacy XML file. The fixture gives each
 * test its own writable folder and fresh singletons. The legacy file lives in one cache folder
 * shared by the whole process and is removed before each test. Tests read the files on disk
 * directly to check what a flush or migration left there, and they destroy the singleton to force
 * a fresh load from disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/files/FileUtils.h"
#include "engine/core/files/UserDefault.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using dk::Data;
using dk::FileUtils;
using dk::UserDefault;
using dk::test::readFile;
using dk::test::writeFile;

namespace {

// Copies the string's full size into a Data, so embedded NUL bytes are kept rather than ending the
// copy.
Data dataOf(const std::string& bytes) {
    Data d;
    d.copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    return d;
}

// Reverses dataOf; a null Data maps to the empty string without its bytes being read.
std::string bytesOf(const Data& d) {
    if (d.isNull()) return std::string();
    return std::string(reinterpret_cast<const char*>(d.getBytes()), static_cast<std::size_t>(d.getSize()));
}

// Each test is isolated: SetUp destroys both singletons so the next getInstance binds to this
// test's folder, and TearDown destroys them again so no instance carries values into the next
// test.
class UserDefaultTest : public ::testing::Test {
protected:
    // The legacy path is fixed once per process, so the caches folder is chosen once, before any
    // instance exists; each test starts without a legacy file.
    static const std::string& cacheHome() {
        // The function-local static runs its lambda only on the first call, so XDG_CACHE_HOME is
        // set once per process, before any singleton asks for the legacy path.
        static const std::string dir = [] {
            std::string d = dk::test::makeTempDir("userdefault-cache");
            setenv("XDG_CACHE_HOME", d.c_str(), 1);
            return d;
        }();
        return dir;
    }

    void SetUp() override {
        // Called first so the environment variable is in place before either singleton reads it.
        cacheHome();
        UserDefault::destroyInstance();
        FileUtils::destroyInstance();
        // The folder name carries the test name, so each test's store file and leftovers stay
        // apart from those of other tests.
        writable =
            dk::test::makeTempDir(std::string("ud-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The writable path gets its trailing slash here; writable itself stays without one
        // because storePath and the tests add their own.
        FileUtils::getInstance()->setWritablePath(writable + "/");
        legacyPath = UserDefault::getLegacyFilePath();
        // Confirms that the legacy location follows XDG_CACHE_HOME; otherwise the writes and
        // removals below would touch the user's actual cache folder.
        ASSERT_EQ(legacyPath, cacheHome() + "/dunkora/UserDefault.xml");
        // The shared cache folder outlives each test, so the removal is what makes every test
        // start without legacy values.
        fs::remove(legacyPath);
    }

    void TearDown() override {
        UserDefault::destroyInstance();
        FileUtils::destroyInstance();
    }

    UserDefault* ud() { return UserDefault::getInstance(); }
    // The file the singleton reads on first use and writes on flush.
    std::string storePath() const { return writable + "/UserDefault.json"; }

    // Wraps the given elements in the XML declaration and the userDefaultRoot element; an empty
    // argument gives a root with no children.
    void writeLegacy(const std::string& children) {
        writeFile(legacyPath,
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<userDefaultRoot>" + children + "</userDefaultRoot>\n");
    }
    // Accepts either an opening tag or a self-closing one, so an element without text still counts
    // as present; this is a substring search, not an XML parse.
    bool legacyHas(const std::string& key) const {
        return readFile(legacyPath).find("<" + key + ">") != std::string::npos ||
            readFile(legacyPath).find("<" + key + "/>") != std::string::npos;
    }

    std::string writable;
    std::string legacyPath;
};

}  // namespace

// Neither reading absent keys nor a setter with a null key creates a file, and destroying the
// instance afterwards writes nothing either.
TEST_F(UserDefaultTest, UnknownKeysGiveTheDefaultAndWriteNothing) {
    EXPECT_TRUE(ud()->getBoolForKey("unknown", true));
    EXPECT_EQ(ud()->getIntegerForKey("unknown", -3), -3);
    EXPECT_EQ(ud()->getFloatForKey("unknown", 1.25f), 1.25f);
    EXPECT_EQ(ud()->getDoubleForKey("unknown", 2.5), 2.5);
    EXPECT_EQ(ud()->getStringForKey("unknown", "def"), "def");
    EXPECT_EQ(ud()->getStringForKey("unknown"), "");
    EXPECT_EQ(bytesOf(ud()->getDataForKey("unknown", dataOf("dd"))), "dd");
    // A null key gives the default on read and stores nothing on write.
    EXPECT_EQ(ud()->getIntegerForKey(nullptr, 4), 4);
    ud()->setIntegerForKey(nullptr, 1);
    UserDefault::destroyInstance();
    EXPECT_FALSE(fs::exists(storePath()));
    EXPECT_FALSE(fs::exists(legacyPath));
}

TEST_F(UserDefaultTest, ValuesWrittenInOneProcessReadBackInAnother) {
    // The explicit length keeps the embedded NUL and everything after it, so the store must not
    // end strings at a NUL; the text also carries a quote, a backslash and non-ASCII bytes.
    const std::string text("quote \" back\\slash \xc3\xa9 nul\0end", 30);
    // The explicit length of 11 keeps the leading zero byte, where the constructor that takes only
    // a C string would stop.
    const std::string bytes("\x00\x01\xfe\xff binary", 11);
    // The child writes and flushes, then leaves by _exit so no atexit handler or static destructor
    // of the test binary runs. The parent then reads through a brand-new instance, so the values
    // can only have come from the file.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UserDefault* store = UserDefault::getInstance();
        store->setBoolForKey("bool", true);
        store->setIntegerForKey("int", -123456);
        store->setFloatForKey("float", 0.1f);
        store->setDoubleForKey("double", 0.1);
        store->setStringForKey("string", text);
        store->setDataForKey("data", dataOf(bytes));
        // A null Data is stored as a value of its own and must come back null.
        store->setDataForKey("emptyData", Data());
        store->flush();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_TRUE(ud()->getBoolForKey("bool", false));
    EXPECT_EQ(ud()->getIntegerForKey("int", 0), -123456);
    EXPECT_EQ(ud()->getFloatForKey("float", 0), 0.1f);
    EXPECT_EQ(ud()->getDoubleForKey("double", 0), 0.1);
    EXPECT_EQ(ud()->getStringForKey("string"), text);
    EXPECT_EQ(bytesOf(ud()->getDataForKey("data", Data())), bytes);
    // A non-null default is passed so that a null result shows the stored empty value was found,
    // not that the key was missing.
    Data empty = ud()->getDataForKey("emptyData", dataOf("default"));
    EXPECT_TRUE(empty.isNull());
}

// Setters only change memory; flush writes the file, and so does deleteValueForKey, which is why
// 'b' reaches disk with the delete.
TEST_F(UserDefaultTest, SettersWaitForFlushAndDeleteFlushes) {
    ud()->setIntegerForKey("a", 1);
    EXPECT_FALSE(fs::exists(storePath()));
    ud()->flush();
    EXPECT_NE(readFile(storePath()).find("\"a\""), std::string::npos);

    ud()->setIntegerForKey("b", 2);
    // 'b' is set but not flushed, so the file still holds only the earlier flush.
    EXPECT_EQ(readFile(storePath()).find("\"b\""), std::string::npos);
    ud()->deleteValueForKey("a");
    std::string saved = readFile(storePath());
    EXPECT_EQ(saved.find("\"a\""), std::string::npos);
    EXPECT_NE(saved.find("\"b\""), std::string::npos);
    EXPECT_EQ(ud()->getIntegerForKey("a", 9), 9);

    // A value of any kind replaces what the key held.
    ud()->setStringForKey("b", "text");
    EXPECT_EQ(ud()->getStringForKey("b"), "text");
}

// A settings file that cannot be read is a player's statistics and progress: it is kept beside the
// new one under a dated name, with one log line, and no later file ever takes that name.
TEST_F(UserDefaultTest, UnreadableStoreIsKeptUnderADatedNameBesideTheNewOne) {
    struct Case {
        const char* what;
        std::string contents;
    };
    // JSON that fails to parse, parses to something other than an object, nests too deep, is
    // empty, is binary, or has bytes after a NUL must all be handled the same way.
    const Case cases[] = {
        {"cut short", "{\"a\": {\"int\": 3}, \"b\": {\"int\": 4}"},
        {"not an object", "[{\"a\": {\"int\": 3}}]"},
        {"nested a megabyte deep", dk::test::deeplyNestedJson()},
        {"empty", ""},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
        {"text after a NUL", std::string("{\"a\": {\"int\": 3}}\0garbage", 25)},
    };
    // An eight-digit and a six-digit stamp with an optional numeric suffix; the suffix lets files
    // moved aside within the same stamp still get distinct names.
    const std::regex datedName(R"(UserDefault\.json\.unreadable-\d{8}-\d{6}(-\d+)?)");
    std::map<std::string, std::string> kept;  // file name -> contents it must keep
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Destroying the instance makes the next getter reopen the file just written.
        UserDefault::destroyInstance();
        writeFile(storePath(), c.contents);

        // Stdout is captured around the first access, when the store opens, to check for exactly
        // one log line naming both the original path and the new name.
        testing::internal::CaptureStdout();
        EXPECT_EQ(ud()->getIntegerForKey("a", 7), 7);
        const std::string logged = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
        EXPECT_NE(logged.find(storePath()), std::string::npos) << logged;
        EXPECT_FALSE(fs::exists(storePath())) << "moved aside, not copied";

        std::string found;
        // The new file is the one matching the pattern that no earlier round has claimed in kept.
        for (const auto& entry : fs::directory_iterator(writable)) {
            const std::string name = entry.path().filename().string();
            if (std::regex_match(name, datedName) && kept.count(name) == 0) found = name;
        }
        ASSERT_FALSE(found.empty()) << "a new dated file for each unreadable one";
        EXPECT_NE(logged.find(found), std::string::npos) << logged;
        kept[found] = c.contents;

        // After the reset the store works normally. One new key is flushed and the file parses as
        // an object holding just that key, while every file set aside in earlier rounds still has
        // its original bytes.
        ud()->setIntegerForKey("e", 1);
        EXPECT_TRUE(ud()->flush());
        rapidjson::Document doc;
        doc.Parse(readFile(storePath()).c_str());
        ASSERT_TRUE(doc.IsObject());
        EXPECT_EQ(doc.MemberCount(), 1u);
        for (const auto& [name, contents] : kept) EXPECT_EQ(readFile(writable + "/" + name), contents) << name;
    }
    // One distinct name per case shows that no round reused or overwrote an earlier file set
    // aside.
    EXPECT_EQ(kept.size(), std::size(cases));
}

// Entries load one by one. Only 'a' has the typed-object form with a matching value, so 'b'
// (unknown tag), 'c' (bare number) and 'd' (text under int) give their defaults without stopping
// 'a' from loading.
TEST_F(UserDefaultTest, EntriesOfAnUnknownFormAreSkippedAndTheRestKept) {
    writeFile(storePath(), "{\"a\": {\"int\": 3}, \"b\": {\"weird\": 1}, \"c\": 5, \"d\": {\"int\": \"x\"}}");
    EXPECT_EQ(ud()->getIntegerForKey("a", 0), 3);
    EXPECT_EQ(ud()->getIntegerForKey("b", -1), -1);
    EXPECT_EQ(ud()->getIntegerForKey("c", -1), -1);
    EXPECT_EQ(ud()->getIntegerForKey("d", -1), -1);
}

// A flush that cannot write says so to its caller and in the log; the values stay in memory and the
// next flush that can write saves them.
TEST_F(UserDefaultTest, AFailedFlushIsReportedAndLogged) {
    ud()->setIntegerForKey("a", 1);
    fs::create_directory(storePath());  // nothing can be renamed over a folder
    testing::internal::CaptureStdout();
    // The folder at the store path makes the write fail; flush returns false and logs the path.
    EXPECT_FALSE(ud()->flush());
    const std::string logged = testing::internal::GetCapturedStdout();
    EXPECT_NE(logged.find("could not write " + storePath()), std::string::npos) << logged;
    // The unwritten value is still held in memory.
    EXPECT_EQ(ud()->getIntegerForKey("a", 0), 1);

    // With the folder gone, the next flush writes the same value that has been held since before
    // the failure.
    fs::remove(storePath());
    EXPECT_TRUE(ud()->flush());
    EXPECT_NE(readFile(storePath()).find("\"a\""), std::string::npos);
}

// Writers killed in the middle of a flush leave their temporaries behind; opening the store removes
// those of processes that are gone and nothing else.
TEST_F(UserDefaultTest, TemporariesOfEndedProcessesGoWhenTheStoreOpens) {
    // The child exits at once and is reaped, giving a process id whose process has ended.
    const pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) _exit(0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const std::string dead = std::to_string(ended);
    // The test process's parent, which is still running.
    const std::string alive = std::to_string(getppid());
    const std::string self = std::to_string(getpid());

    // Temporaries are named after the store file, then .tmp-, a process id, a dash and a suffix of
    // decimal or hex digits; both of these belong to the ended process and must go.
    const std::vector<std::string> stale = {"UserDefault.json.tmp-" + dead + "-0",
                                            "UserDefault.json.tmp-" + dead + "-0123456789abcdef"};
    const std::vector<std::string> others = {
        "UserDefault.json.tmp-" + alive + "-3",  // a writer still running
        "UserDefault.json.tmp-" + self + "-3",  // this process's own
        "UserDefault.json.tmp-x" + dead + "-1",  // not a process id
        "UserDefault.json.tmpfile",
        "Other.json.tmp-" + dead + "-1",  // another file's
    };
    // All names are written before the first access, so the scan made when the store opens sees
    // them.
    for (const auto& name : stale) writeFile(writable + "/" + name, "half a write");
    for (const auto& name : others) writeFile(writable + "/" + name, "kept");

    // The first getter opens the store, which runs the cleanup.
    EXPECT_EQ(ud()->getIntegerForKey("a", 5), 5);
    for (const auto& name : stale) EXPECT_FALSE(fs::exists(writable + "/" + name)) << name;
    for (const auto& name : others) EXPECT_EQ(readFile(writable + "/" + name), "kept") << name;
}

// Temporary names never collide with what is already there, however many leftovers of this
// process's id exist, and a flush leaves no temporary of its own behind.
TEST_F(UserDefaultTest, FlushSucceedsWhateverTemporariesLieAround) {
    const std::string self = std::to_string(getpid());
    // Fills suffixes 0 to 4095 under this process's own id; opening leaves its own process's
    // temporaries in place, so each flush must find a name that is free.
    for (int n = 0; n < 4096; ++n) writeFile(storePath() + ".tmp-" + self + "-" + std::to_string(n), "x");
    for (int round = 0; round < 3; ++round) {
        ud()->setIntegerForKey("round", round);
        EXPECT_TRUE(ud()->flush()) << round;
    }
    // Counts every name containing .tmp- after three flushes; exactly 4096 means each flush left
    // no temporary of its own and none of the leftovers was removed.
    int temporaries = 0;
    for (const auto& entry : fs::directory_iterator(writable)) {
        temporaries += entry.path().filename().string().find(".tmp-") != std::string::npos;
    }
    EXPECT_EQ(temporaries, 4096);
    UserDefault::destroyInstance();
    // A fresh instance reads 2, the last round's value, from the file.
    EXPECT_EQ(ud()->getIntegerForKey("round", -1), 2);
}

// A getter of another kind converts stored values: an integer reads as text, bool and double,
// numeric text reads as an integer, and true reads as 1.
TEST_F(UserDefaultTest, StoredValuesConvertBetweenGetters) {
    ud()->setIntegerForKey("n", 5);
    ud()->setStringForKey("s", "12");
    ud()->setBoolForKey("b", true);
    ud()->setDataForKey("d", dataOf("xy"));
    EXPECT_EQ(ud()->getStringForKey("n"), "5");
    EXPECT_TRUE(ud()->getBoolForKey("n", false));
    EXPECT_EQ(ud()->getDoubleForKey("n", 0), 5.0);
    EXPECT_EQ(ud()->getIntegerForKey("s", 0), 12);
    EXPECT_EQ(ud()->getIntegerForKey("b", 0), 1);
    // Bytes are only read as bytes; other values are not bytes.
    EXPECT_EQ(ud()->getStringForKey("d", "def"), "def");
    EXPECT_EQ(ud()->getIntegerForKey("d", -1), -1);
    EXPECT_EQ(bytesOf(ud()->getDataForKey("n", dataOf("def"))), "def");
}

// Each legacy value is parsed on the first read of its key by that getter's type, then removed
// from the legacy file and flushed to the store; elements never read stay behind.
TEST_F(UserDefaultTest, LegacyValuesMigrateKeyByKey) {
    writeLegacy(
        "<flag>1</flag><yes>true</yes><count>42abc</count><ratio>2.5</ratio><precise>0.125</precise>"
        "<name>a &lt; b</name><blob>QUJD</blob><untouched>x</untouched>");

    EXPECT_FALSE(ud()->getBoolForKey("flag", true));  // only "true" is true
    EXPECT_TRUE(ud()->getBoolForKey("yes", false));
    // Leading digits are taken and the trailing letters ignored, so 42abc reads as 42.
    EXPECT_EQ(ud()->getIntegerForKey("count", 0), 42);
    EXPECT_EQ(ud()->getFloatForKey("ratio", 0), 2.5f);
    EXPECT_EQ(ud()->getDoubleForKey("precise", 0), 0.125);
    // The XML entity is unescaped into a literal less-than sign.
    EXPECT_EQ(ud()->getStringForKey("name", ""), "a < b");
    EXPECT_EQ(bytesOf(ud()->getDataForKey("blob", Data())), "ABC");

    // Every key that was read has left the legacy file, while the one never read is still there.
    for (const char* key : {"flag", "yes", "count", "ratio", "precise", "name", "blob"}) {
        EXPECT_FALSE(legacyHas(key)) << key;
    }
    EXPECT_TRUE(legacyHas("untouched"));

    // The migrated values were flushed into the store: a fresh instance reads them from there.
    UserDefault::destroyInstance();
    // The legacy file is rewritten without the migrated keys, so the fresh instance can find them
    // only in the store file.
    writeLegacy("<untouched>x</untouched>");
    EXPECT_FALSE(ud()->getBoolForKey("flag", true));
    EXPECT_EQ(ud()->getIntegerForKey("count", 0), 42);
    EXPECT_EQ(bytesOf(ud()->getDataForKey("blob", Data())), "ABC");
}

// Setting a key removes the legacy element of that name without reading it, so the getter returns
// 9 rather than the legacy 5.
TEST_F(UserDefaultTest, SetterDropsTheLegacyValueUnread) {
    writeLegacy("<k>5</k><other>x</other>");
    ud()->setIntegerForKey("k", 9);
    EXPECT_FALSE(legacyHas("k"));
    EXPECT_TRUE(legacyHas("other"));
    EXPECT_EQ(ud()->getIntegerForKey("k", 0), 9);
}

TEST_F(UserDefaultTest, EmptyLegacyRootDeletesTheFile) {
    // In both the getter and the setter path, a legacy file whose root has no children is deleted
    // rather than left in place.
    for (bool byWrite : {false, true}) {
        writeLegacy("");
        if (byWrite)
            ud()->setIntegerForKey("any", 1);
        else
            EXPECT_FALSE(ud()->getBoolForKey("any", false));
        EXPECT_FALSE(fs::exists(legacyPath)) << (byWrite ? "write" : "read");
    }
}

// Each unreadable legacy file prints one fixed message on stdout, stays byte for byte as it was,
// and does not hide the value already held for the key.
TEST_F(UserDefaultTest, UnreadableLegacyFileIsReportedAndKept) {
    struct Case {
        const char* contents;
        const char* message;
    };
    const Case cases[] = {
        {"", "can not read xml file\n"},
        {"this is not xml", "read root node error\n"},
        {"<?xml version=\"1.0\"?>\n", "read root node error\n"},
    };
    // k is set in memory first, so the getter still has a value to return when the legacy file
    // fails.
    ud()->setIntegerForKey("k", 3);
    for (const auto& c : cases) {
        writeFile(legacyPath, c.contents);
        testing::internal::CaptureStdout();
        int value = ud()->getIntegerForKey("k", 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(value, 3);
        EXPECT_EQ(readFile(legacyPath), c.contents);
    }
}

TEST_F(UserDefaultTest, LegacyElementWithoutTextIsDropped) {
    // The setter drops this first <k/>; the rewrite afterwards puts it back so the getter meets an
    // element without text, removes it, and keeps the stored value.
    writeLegacy("<k/><other>1</other>");
    ud()->setStringForKey("k", "stored");
    writeLegacy("<k/><other>1</other>");
    EXPECT_EQ(ud()->getStringForKey("k", "def"), "stored");
    EXPECT_FALSE(legacyHas("k"));
    EXPECT_TRUE(legacyHas("other"));
}

// Text that fails to decode leaves the default as the result and the element in the file; both
// streams are captured only to keep any messages out of the test log.
TEST_F(UserDefaultTest, LegacyBytesThatDoNotDecodeStayInTheFile) {
    writeLegacy("<blob>Q===</blob>");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Data d = ud()->getDataForKey("blob", dataOf("default"));
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(bytesOf(d), "default");
    EXPECT_TRUE(legacyHas("blob"));
}

TEST_F(UserDefaultTest, DeletedKeyStillMigratesALeftoverLegacyValue) {
    ud()->setIntegerForKey("k", 1);
    ud()->flush();
    // After the delete the store holds no k, so a later getter looks in the legacy file again.
    ud()->deleteValueForKey("k");
    EXPECT_EQ(ud()->getIntegerForKey("k", -1), -1);

    writeLegacy("<k>7</k>");
    ud()->deleteValueForKey("k");  // does not look at the legacy file
    EXPECT_TRUE(legacyHas("k"));
    // The leftover legacy 7 migrates on this read because the store has no k.
    EXPECT_EQ(ud()->getIntegerForKey("k", -1), 7);
}
