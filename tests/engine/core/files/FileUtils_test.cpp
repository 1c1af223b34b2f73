/*
 * Tests FileUtils against a folder from FileUtilsFixture, through the fixture's fu instance, its
 * root and the at() helper for paths inside it. Names are resolved through search paths and
 * resolution directories that are normalised when set, and resolved names are kept in a path cache
 * that some settings changes keep and others empty, so several tests delete a file to tell a
 * cached answer from a fresh search. Further tests cover whole-file reads and writes, listing and
 * creating directories, renaming, the filename lookup dictionary, zip members and the check for
 * safe relative names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <minizip/zip.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "engine/core/base/MallocPtr.h"
#include "engine/core/files/FileUtils.h"
#include "engine/platform/linux/FileUtilsLinux.h"
#include "tests/support/FileUtilsFixture.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using dk::FileUtils;
using dk::test::readFile;
using dk::test::writeFile;

namespace {

class FileUtilsTest : public dk::test::FileUtilsFixture {
protected:
    // The game's layout: high-definition, standard-definition and common folders, then the root.
    void useGameSearchPaths() { fu->setSearchPaths({"res/hd", "res/sd", "res"}); }
};

}  // namespace

TEST_F(FileUtilsTest, InitialConfiguration) {
    EXPECT_EQ(fu->getSearchPaths(), std::vector<std::string>{""});
    EXPECT_EQ(fu->getResolutionDirectories(), std::vector<std::string>{""});
    EXPECT_EQ(FileUtils::getInstance(), fu);
}

TEST_F(FileUtilsTest, SearchPathsGetSlashesAndTheRootLast) {
    useGameSearchPaths();
    // Each entry gets a trailing '/', and the empty root entry is appended last; the original list
    // is kept as given.
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{"res/hd/", "res/sd/", "res/", ""}));
    EXPECT_EQ(fu->getOriginalSearchPaths(), (std::vector<std::string>{"res/hd", "res/sd", "res"}));

    // An empty entry is the root itself: it is not appended a second time. Absolute entries stay.
    fu->setSearchPaths({"", "/abs/dir/", "x"});
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{"", "/abs/dir/", "x/"}));
}

TEST_F(FileUtilsTest, NameOnlyInStandardDefinitionResolvesThereAndStaysCached) {
    writeFile(at("res/sd/ball.png"), "sd");
    writeFile(at("res/ball.png"), "common");
    fs::create_directories(at("res/hd"));
    useGameSearchPaths();

    // res/hd/ is searched first but has no ball.png, so the standard-definition copy wins over the
    // common one in res/.
    EXPECT_EQ(fu->resolveFullPath("ball.png"), at("res/sd/ball.png"));
    fs::remove(at("res/sd/ball.png"));
    // The file is gone, yet the cached path comes back, and isFileExist gives the same cached
    // answer.
    EXPECT_EQ(fu->resolveFullPath("ball.png"), at("res/sd/ball.png"));
    EXPECT_TRUE(fu->isFileExist("ball.png"));

    fu->clearPathCache();
    EXPECT_EQ(fu->resolveFullPath("ball.png"), at("res/ball.png"));
}

TEST_F(FileUtilsTest, NamesWithTheirOwnDirectoryAndTheRoot) {
    writeFile(at("res/fonts/hd/title.ttf"), "hd");
    writeFile(at("res/fonts/title.ttf"), "plain");
    writeFile(at("top.txt"), "top");
    useGameSearchPaths();
    // With only the empty resolution entry, the plain copy in res/fonts is found rather than the
    // one under fonts/hd; top.txt is found through the root entry.
    EXPECT_EQ(fu->resolveFullPath("fonts/title.ttf"), at("res/fonts/title.ttf"));
    EXPECT_EQ(fu->resolveFullPath("top.txt"), at("top.txt"));
    EXPECT_EQ(fu->resolveFullPath("missing.txt"), "");
    EXPECT_EQ(fu->resolveFullPath(""), "");

    // The resolution directory lies below the name's own directory.
    fu->setSearchPaths({"res"});
    fu->setResolutionDirectories({"hd"});
    // The path is built as search path, the name's directory, the resolution folder, then the file
    // name: res/ + fonts/ + hd/ + title.ttf.
    EXPECT_EQ(fu->resolveFullPath("fonts/title.ttf"), at("res/fonts/hd/title.ttf"));
}

TEST_F(FileUtilsTest, SameResolutionListKeepsTheCacheOtherwiseItIsEmptied) {
    writeFile(at("res/a.png"), "a");
    fu->setSearchPaths({"res"});
    fu->setResolutionDirectories({"hd"});
    EXPECT_EQ(fu->getResolutionDirectories(), (std::vector<std::string>{"hd/", ""}));
    ASSERT_EQ(fu->resolveFullPath("a.png"), at("res/a.png"));
    fs::remove(at("res/a.png"));

    fu->setResolutionDirectories({"hd/", ""});  // equal to the stored list, slashes included
    // The new list is compared with the stored one as given; it matches, so the cache is kept and
    // the deleted file still resolves.
    EXPECT_EQ(fu->resolveFullPath("a.png"), at("res/a.png"));

    fu->setResolutionDirectories({"hd", ""});  // same folders without their slash: not equal
    // Without the slash the lists differ, so the cache is emptied and the deleted file no longer
    // resolves, although the stored list ends up the same after normalisation.
    EXPECT_EQ(fu->resolveFullPath("a.png"), "");
    EXPECT_EQ(fu->getResolutionDirectories(), (std::vector<std::string>{"hd/", ""}));
}

TEST_F(FileUtilsTest, ResolutionDirectoryAddedInFrontAfterALookup) {
    writeFile(at("res/a.png"), "a");
    writeFile(at("res/b.png"), "b");
    writeFile(at("res/hi/a.png"), "a hi");
    writeFile(at("res/hi/b.png"), "b hi");
    fu->setSearchPaths({"res"});
    ASSERT_EQ(fu->resolveFullPath("a.png"), at("res/a.png"));

    fu->addResolutionDirectory("hi", true);
    EXPECT_EQ(fu->getResolutionDirectories(), (std::vector<std::string>{"hi/", ""}));
    // Putting hi/ in front keeps the cache: a.png keeps its earlier answer although res/hi/a.png
    // exists, while b.png, not yet cached, picks up the new folder.
    EXPECT_EQ(fu->resolveFullPath("a.png"), at("res/a.png"));
    EXPECT_EQ(fu->resolveFullPath("b.png"), at("res/hi/b.png"));
    fu->addResolutionDirectory("lo");
    EXPECT_EQ(fu->getResolutionDirectories(), (std::vector<std::string>{"hi/", "", "lo/"}));
}

TEST_F(FileUtilsTest, AbsoluteNamesAreNotSearched) {
    const std::string missing = at("nowhere/file.txt");
    EXPECT_EQ(fu->resolveFullPath(missing), missing);
    EXPECT_FALSE(fu->isFileExist(missing));
    writeFile(at("here.txt"), "x");
    EXPECT_TRUE(fu->isFileExist(at("here.txt")));
    EXPECT_TRUE(fu->isAbsolutePath("/a"));
    EXPECT_FALSE(fu->isAbsolutePath("a/b"));
    // Only a leading '/' makes a path absolute; the empty string is not absolute.
    EXPECT_FALSE(fu->isAbsolutePath(""));
}

TEST_F(FileUtilsTest, FileSizeTellsUnresolvedFromMissing) {
    writeFile(at("res/five.bin"), "12345");
    fu->setSearchPaths({"res"});
    EXPECT_EQ(fu->getFileSize("five.bin"), 5);
    EXPECT_EQ(fu->getFileSize(at("res/five.bin")), 5);
    // A relative name that cannot be resolved gives 0, while an absolute path to a missing file
    // gives -1.
    EXPECT_EQ(fu->getFileSize("unknown.bin"), 0);
    EXPECT_EQ(fu->getFileSize(at("unknown.bin")), -1);
}

TEST_F(FileUtilsTest, FileExtension) {
    struct Case {
        const char* path;
        const char* ext;
    };
    const Case cases[] = {
        {"/data/files/Archive.TAR.GZ", ".gz"},
        {"/data/files/README", ""},
        {"/data/v1.2/README", ".2/readme"},
        {"sheet.PLIST", ".plist"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(fu->getFileExtension(c.path), c.ext) << c.path;
}

TEST_F(FileUtilsTest, ReadingEmptyAndMissingFiles) {
    writeFile(at("empty.txt"), "");
    int64_t size = 99;
    EXPECT_EQ(fu->readFileData(at("empty.txt"), "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
    size = 99;
    EXPECT_EQ(fu->readFileData(at("missing.txt"), "rb", &size), nullptr);
    EXPECT_EQ(size, 0);

    std::string s;
    dk::ResizableBufferAdapter<std::string> buf(&s);
    // An existing empty file reads OK, a relative or empty name that does not resolve is
    // NotExists, and an absolute missing path goes on to the open, which gives OpenFailed.
    EXPECT_EQ(fu->readContents(at("empty.txt"), buf), FileUtils::Status::OK);
    EXPECT_EQ(fu->readContents("missing.txt", buf), FileUtils::Status::NotExists);
    EXPECT_EQ(fu->readContents("", buf), FileUtils::Status::NotExists);
    EXPECT_EQ(fu->readContents(at("missing.txt"), buf), FileUtils::Status::OpenFailed);
}

TEST_F(FileUtilsTest, WholeFileReadsKeepEveryByte) {
    // The explicit length keeps the embedded NUL; the \r\n would show any line-ending conversion.
    const std::string bytes("a\0b\r\nc", 6);
    writeFile(at("res/bytes.bin"), bytes);
    fu->setSearchPaths({"res"});
    EXPECT_EQ(fu->getStringFromFile("bytes.bin"), bytes);

    dk::Data data = fu->getDataFromFile("bytes.bin");
    ASSERT_EQ(data.getSize(), 6);
    EXPECT_EQ(std::memcmp(data.getBytes(), bytes.data(), 6), 0);

    int64_t size = 0;
    const dk::MallocPtr<unsigned char> block(fu->readFileData("bytes.bin", "rb", &size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(std::memcmp(block.get(), bytes.data(), 6), 0);

    EXPECT_EQ(fu->getStringFromFile("nothing.bin"), "");
    EXPECT_TRUE(fu->getDataFromFile("nothing.bin").isNull());
}

TEST_F(FileUtilsTest, WritesReplaceTheWholeFile) {
    const std::string path = at("out.txt");
    EXPECT_TRUE(fu->writeStringToFile("first version, longer", path));
    EXPECT_EQ(readFile(path), "first version, longer");
    // The shorter second write must truncate, leaving no tail of the first text.
    EXPECT_TRUE(fu->writeStringToFile("second", path));
    EXPECT_EQ(readFile(path), "second");

    dk::Data empty;
    EXPECT_TRUE(fu->writeDataToFile(empty, path));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);

    // A missing parent folder is not created, and an empty path fails too.
    EXPECT_FALSE(fu->writeStringToFile("x", at("no/such/folder/out.txt")));
    EXPECT_FALSE(fu->writeStringToFile("x", ""));
    // No temporary file is left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

TEST_F(FileUtilsTest, WriteThatFailsHalfWayKeepsTheOldFile) {
    const std::string path = at("kept.txt");
    writeFile(path, "old contents");
    // The size limit is set in a forked child so it cannot affect the test process; the child
    // reports through its exit code whether the write was seen to fail.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file-size limit stops the write after 1 KB.
        std::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, writing past the limit makes the write fail with an error instead
        // of ending the child; only the soft limit is lowered.
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        bool ok = FileUtils::getInstance()->writeStringToFile(std::string(64 * 1024, 'n'), path);
        // Exit code 0 means the 64 KB write was reported as failing; _exit leaves without running
        // the test process's exit handlers in the child.
        _exit(ok ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was reported as success";
    EXPECT_EQ(readFile(path), "old contents");
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

TEST_F(FileUtilsTest, ListFilesKeepsDotEntries) {
    writeFile(at("dir/file.txt"), "f");
    fs::create_directories(at("dir/folder"));
    // The listing is unordered, so both sides are sorted; entries are full paths, folders end with
    // '/', and . and .. are included.
    auto files = fu->listFiles(at("dir"));
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected{at("dir/./"), at("dir/../"), at("dir/file.txt"), at("dir/folder/")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);

    // Trailing separators of the folder are not doubled.
    auto again = fu->listFiles(at("dir//"));
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, expected);

    EXPECT_TRUE(fu->listFiles(at("dir/file.txt")).empty());
    EXPECT_TRUE(fu->listFiles(at("none")).empty());
}

TEST_F(FileUtilsTest, RecursiveListingSkipsDotNamesAndSurvivesLinkLoops) {
    writeFile(at("dir/file.txt"), "f");
    writeFile(at("dir/folder/inner.txt"), "i");
    writeFile(at("dir/.hidden"), "h");
    writeFile(at("dir/.secret/deep.txt"), "d");
    fs::create_directory_symlink(at("dir"), at("dir/folder/loop"));

    std::vector<std::string> files{"kept"};
    // Results are appended, so the existing "kept" entry stays.
    fu->listFilesRecursively(at("dir/"), &files);
    std::sort(files.begin(), files.end());
    // Names starting with '.' are skipped with everything below them; the symlink back to dir is
    // listed as a folder but not entered, so the walk does not loop.
    std::vector<std::string> expected{"kept", at("dir/file.txt"), at("dir/folder/"), at("dir/folder/inner.txt"),
                                      at("dir/folder/loop/")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
}

TEST_F(FileUtilsTest, DirectoriesAreCreatedLevelByLevelAndFoundThroughSearchPaths) {
    EXPECT_TRUE(fu->createDirectory(at("a/b/c")));
    EXPECT_TRUE(fs::is_directory(at("a/b/c")));
    // A folder that already exists, given with a trailing '/', still reports success.
    EXPECT_TRUE(fu->createDirectory(at("a/b/c/")));
    EXPECT_TRUE(fu->isDirectoryExist(at("a/b")));
    EXPECT_FALSE(fu->isDirectoryExist(at("a/none")));

    writeFile(at("plain"), "file");
    EXPECT_FALSE(fu->createDirectory(at("plain/sub")));

    fs::create_directories(at("res/fonts"));
    fu->setSearchPaths({"res"});
    // A relative folder name is looked up through the search paths.
    EXPECT_TRUE(fu->isDirectoryExist("fonts"));
    EXPECT_FALSE(fu->isDirectoryExist("sounds"));
}

TEST_F(FileUtilsTest, RenameAndRemove) {
    writeFile(at("d/old.txt"), "x");
    // The directory is joined to the names as given: without its '/', onto its last component.
    EXPECT_TRUE(fu->renameFile(at("d/"), "old.txt", "new.txt"));
    EXPECT_EQ(readFile(at("d/new.txt")), "x");
    // at("d") + "/new.txt" names d/new.txt, and at("d") + "-moved.txt" names a file beside d, so
    // the file leaves the folder.
    EXPECT_TRUE(fu->renameFile(at("d"), "/new.txt", "-moved.txt"));
    EXPECT_EQ(readFile(at("d-moved.txt")), "x");
    // The two-argument form takes full paths and fails when the source is missing.
    EXPECT_FALSE(fu->renameFile(at("nope.txt"), at("other.txt")));

    EXPECT_TRUE(fu->removeFile(at("d-moved.txt")));
    EXPECT_FALSE(fu->removeFile(at("d-moved.txt")));
}

TEST_F(FileUtilsTest, FilenameLookupDictionary) {
    writeFile(at("res/real.png"), "r");
    writeFile(at("res/other.png"), "o");
    fu->setSearchPaths({"res"});
    fu->setFilenameLookup({{"alias.png", dk::Value("real.png")}});
    EXPECT_EQ(fu->lookupFilename("alias.png"), "real.png");
    EXPECT_EQ(fu->lookupFilename("plain.png"), "plain.png");
    EXPECT_EQ(fu->resolveFullPath("alias.png"), at("res/real.png"));
    // The looked-up name replaces the last component of the given file's path; with no '/' in that
    // path the name is returned alone.
    EXPECT_EQ(fu->fullPathRelativeToFile("alias.png", "/sheets/ui.plist"), "/sheets/real.png");
    EXPECT_EQ(fu->fullPathRelativeToFile("x.png", "ui.plist"), "x.png");

    // Writes a lookup plist under res with the given metadata version and one alias entry, and
    // returns its name relative to the search path.
    auto lookupFile = [&](int version, const char* target) {
        dk::ValueMap file{{"metadata", dk::Value(dk::ValueMap{{"version", dk::Value(version)}})},
                          {"filenames", dk::Value(dk::ValueMap{{"alias.png", dk::Value(target)}})}};
        std::string name = "lookup" + std::to_string(version) + ".plist";
        EXPECT_TRUE(fu->writeValueMapToFile(file, at("res/" + name)));
        return name;
    };

    // Version 2 is not understood: dictionary and cache stay as they are.
    fu->loadFilenameLookupFile(lookupFile(2, "other.png"));
    EXPECT_EQ(fu->lookupFilename("alias.png"), "real.png");
    fs::remove(at("res/real.png"));
    EXPECT_EQ(fu->resolveFullPath("alias.png"), at("res/real.png"));

    fu->loadFilenameLookupFile(lookupFile(1, "other.png"));
    EXPECT_EQ(fu->lookupFilename("alias.png"), "other.png");
    // Version 1 replaces the dictionary, and the alias now resolves to other.png.
    EXPECT_EQ(fu->resolveFullPath("alias.png"), at("res/other.png"));

    fu->loadFilenameLookupFile("no-such-lookup.plist");
    // A lookup file that cannot be found leaves the current dictionary in place.
    EXPECT_EQ(fu->lookupFilename("alias.png"), "other.png");
}

namespace {

// A zip with one stored member (so its bytes sit in the archive as they are) and one deflated one.
std::string buildZip(const std::string& path) {
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_NE(zf, nullptr);
    const std::string stored = "hello, stored member";
    const std::string packed(5000, 'z');
    zip_fileinfo info{};
    zipOpenNewFileInZip(zf, "dir/stored.txt", &info, nullptr, 0, nullptr, 0, nullptr, 0, 0);
    zipWriteInFileInZip(zf, stored.data(), static_cast<unsigned>(stored.size()));
    zipCloseFileInZip(zf);
    zipOpenNewFileInZip(zf, "packed.bin", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9);
    zipWriteInFileInZip(zf, packed.data(), static_cast<unsigned>(packed.size()));
    zipCloseFileInZip(zf);
    zipClose(zf, nullptr);
    return stored;
}

// Makes the stored member claim more bytes than the archive holds for it, in both of its headers.
void claimLargerSize(const std::string& path, uint32_t claimed) {
    std::string bytes = readFile(path);
    auto patch = [&](const char* signature, std::size_t sizeOffset) {
        // find takes the first match, and the stored member is written first, so its local header
        // and its central directory entry are the ones patched.
        std::size_t at = bytes.find(std::string(signature, 4));
        ASSERT_NE(at, std::string::npos);
        // The size is written low byte first, as zip headers are little-endian: a claim of 40
        // becomes the bytes 0x28, 0, 0, 0.
        for (int i = 0; i < 4; ++i) bytes[at + sizeOffset + i] = static_cast<char>((claimed >> (8 * i)) & 0xff);
    };
    patch("PK\x03\x04", 22);  // local header: uncompressed size
    patch("PK\x01\x02", 24);  // central directory entry: uncompressed size
    writeFile(path, bytes);
}

}  // namespace

TEST_F(FileUtilsTest, ZipMembers) {
    const std::string zip = at("pack.zip");
    const std::string stored = buildZip(zip);

    int64_t size = -1;
    dk::MallocPtr<unsigned char> block(fu->readFileFromZip(zip, "dir/stored.txt", &size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block.get()), static_cast<std::size_t>(size)), stored);

    block.reset(fu->readFileFromZip(zip, "packed.bin", &size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 5000);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block.get()), 5000), std::string(5000, 'z'));

    struct Miss {
        std::string archive;
        const char* member;
    };
    // One miss each: no archive name, a member name differing only in case, a member not in the
    // archive, and an archive that does not exist.
    const Miss misses[] = {{"", "packed.bin"}, {zip, "PACKED.BIN"}, {zip, "absent"}, {at("none.zip"), "a"}};
    for (const auto& m : misses) {
        // size is preset to a non-zero value so the check below shows that a failed read resets it
        // to 0.
        size = 7;
        EXPECT_EQ(fu->readFileFromZip(m.archive, m.member, &size), nullptr) << m.member;
        EXPECT_EQ(size, 0);
    }
}

TEST_F(FileUtilsTest, TruncatedZipMemberGivesNull) {
    // The stored member holds 20 bytes; 40 claims a little more and 0x7fffffff far more, and both
    // must give null with size 0.
    for (uint32_t claimed : {40u, 0x7fffffffu}) {
        SCOPED_TRACE(claimed);
        const std::string zip = at("bad.zip");
        buildZip(zip);
        claimLargerSize(zip, claimed);
        int64_t size = -1;
        EXPECT_EQ(fu->readFileFromZip(zip, "dir/stored.txt", &size), nullptr);
        EXPECT_EQ(size, 0);
    }
}

TEST(FileUtilsNames, SafeRelativeNames) {
    struct Case {
        const char* name;
        bool safe;
    };
    const Case cases[] = {
        {"photo.png", true},  {"players/p1/photo.png", true},
        {"a..b/c", true},     {"..hidden", true},
        {"", false},          {"/etc/passwd", false},
        {"..", false},        {"../x", false},
        {"a/../../x", false}, {"a/..", false},
        {"a/./b", true},
    };
    for (const auto& c : cases) EXPECT_EQ(FileUtils::isSafeRelativeName(c.name), c.safe) << c.name;
    // "a" alone would pass, so the check does not stop at the NUL.
    EXPECT_FALSE(FileUtils::isSafeRelativeName(std::string("a\0/../b", 7)));
}
