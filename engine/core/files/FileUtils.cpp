/*
 * Implements the engine's shared file access: resolving resource names to full paths, reading and
 * atomically writing whole files, reading zip members, listing and creating directories, and
 * asynchronous twins that rerun each synchronous operation on the task pool. A relative name is
 * first mapped through lookupFilename, then tried under every search path crossed with every
 * resolution directory; the first existing file is cached in _fullPathCache under the name as
 * asked. setSearchPaths, setFilenameLookup and setResolutionDirectories (when it changes them)
 * empty that cache. The cache and the lookup dictionary are shared with the IO worker, and this
 * file reads or changes them only under _pathCacheMutex. Every write goes through
 * writeFileAtomically, whose temporaries removeStaleTemporaryFiles clears once the writing process
 * has ended.
 */
#include "engine/core/files/FileUtils.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <minizip/unzip.h>

#include "engine/core/AsyncTaskPool.h"
#include "engine/core/base/MallocPtr.h"

namespace dk {

// The object getInstance hands out; null before the first creation and again after
// destroyInstance, so the next getInstance makes a fresh one.
FileUtils* FileUtils::s_sharedFileUtils = nullptr;

namespace {

// Kept at file scope, not in the object, so every instance shares it and destroyInstance does not
// reset it.
bool s_notifyOnMissingFile = true;

// Zip directories are outside data: their sizes are not trusted with an allocation beyond this.
constexpr uint64_t kMaxZipMemberSize = 256ull * 1024 * 1024;

std::string withTrailingSlash(const std::string& s) {
    if (!s.empty() && s.back() != '/') return s + '/';
    return s;
}

// Loops because write may take fewer bytes than asked. An interrupted call (EINTR) is retried, any
// other error gives false, and a zero-byte write also gives false so the loop cannot spin forever.
bool writeAll(int fd, const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The temporary beside `path` that an atomic write goes through: "<path>.tmp-<pid>-<16 hex digits>".
// The process id lets a later process tell temporaries of writers that have ended; the random part
// makes names of one process distinct, whatever earlier runs with the same id left behind.
const char* const kTemporaryInfix = ".tmp-";

// Example: path "save.json", process 4312 and random 0x1f give
// "save.json.tmp-4312-000000000000001f". When getrandom cannot fill all 8 bytes, random_device is
// mixed with a process-wide counter shifted into the high half, so two fallbacks in one process
// still differ.
std::string temporaryNameFor(const std::string& path) {
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        static std::atomic<std::uint64_t> fallback{0};
        random = std::random_device{}() ^ (fallback.fetch_add(1) << 32);
    }
    char hex[17];
    // hex holds 16 digits plus the terminator; %016llx pads with zeros, so every name has the same
    // length.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random));
    return path + kTemporaryInfix + std::to_string(::getpid()) + "-" + hex;
}

// Replaces the file at path whole or not at all: temporary file in the same folder (created
// exclusively, so it is never one that already exists), every write and the close checked, synced,
// then renamed over the target.
bool writeFileAtomically(const std::string& path, const unsigned char* bytes, std::size_t size) {
    if (path.empty()) return false;
    std::string tmp;
    int fd = -1;
    // O_EXCL makes open fail with EEXIST when the name is taken; only that error draws a new
    // random name, up to 64 tries. Any other error ends the write at once, before anything is
    // created.
    for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
        tmp = temporaryNameFor(path);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes, size);
    // The data is synced before the rename, so after a crash the target holds either the old bytes
    // or all the new ones.
    ok = ok && ::fsync(fd) == 0;
    // close runs even when an earlier step failed, so the descriptor is never leaked; its result
    // still counts toward ok.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    // On any failure the temporary is unlinked and the target was never touched, because only the
    // last step (rename) reaches it.
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable; the file is already in place, so this is best effort.
    std::string dir = path.substr(0, path.find_last_of('/') + 1);
    // find_last_of gives npos when there is no '/', and npos + 1 wraps to 0, so dir is empty and
    // the current folder is synced. Example: "saves/a.json" syncs "saves/".
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace

FileUtils::FileUtils() = default;

FileUtils::~FileUtils() = default;

// The pool is destroyed first because queued tasks hold the raw instance pointer; deleting the
// instance before they finish would leave them a dangling object.
void FileUtils::destroyInstance() {
    // Asynchronous operations run on the file access of their time: they finish (or are dropped)
    // before it goes.
    AsyncTaskPool::destroyInstance();
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

// Only names of the form "<base name of path>.tmp-<digits>-..." in the same folder are candidates.
// Example: for ".../UserDefault.json", the file "UserDefault.json.tmp-4312-00ab..." is removed
// when process 4312 no longer exists.
int FileUtils::removeStaleTemporaryFiles(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + kTemporaryInfix;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // "<pid>-<anything>": a writer that is still running (or this process) keeps its file.
        const std::size_t dash = name.find('-', prefix.size());
        // At most 9 digits: such a number fits a long without overflow, and longer runs are not
        // taken as process ids.
        if (dash == std::string::npos || dash == prefix.size() || dash - prefix.size() > 9) continue;
        const std::string digits = name.substr(prefix.size(), dash - prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const long pid = std::strtol(digits.c_str(), nullptr, 10);
        // This process's own temporaries belong to a writer that may be running now, so they are
        // kept.
        if (pid <= 0 || pid == ::getpid()) continue;
        // Signal 0 only probes for the process. Success means it is alive, and any error but ESRCH
        // (such as EPERM for another user's process) means it exists, so only ESRCH lets the file
        // go.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        if (::unlink((folder + name).c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

// Example: "a/../b" and ".." are refused, while "a..b" and "..." pass, because only a component
// equal to ".." counts.
bool FileUtils::isSafeRelativeName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    // A std::string may hold an embedded NUL, which would cut the name short once it is handed on
    // as a C string.
    if (name.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    // `<=` lets the loop visit the component after a trailing '/'. That component is empty, so it
    // never matches "..".
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

bool FileUtils::init() {
    // Starts with the resource root as the only search path and one empty resolution directory, so
    // names resolve directly under the root until setSearchPaths or setResolutionDirectories
    // change that.
    _searchPaths.assign(1, _defaultResRootPath);
    _resolutionDirectories.assign(1, "");
    return true;
}

void FileUtils::clearPathCache() {
    std::lock_guard<std::mutex> lock(_pathCacheMutex);
    _fullPathCache.clear();
}

std::unordered_map<std::string, std::string> FileUtils::getFullPathCache() const {
    std::lock_guard<std::mutex> lock(_pathCacheMutex);
    return _fullPathCache;
}

// Takes the size from fstat on the open file, sizes the buffer once, then reads in a single fread.
// Returns NotExists when the name cannot be resolved, OpenFailed when fopen fails, and ReadFailed
// when the size is unknown, the buffer cannot grow or fewer bytes arrive.
FileUtils::Status FileUtils::readContents(const std::string& filename, ResizableBuffer& buffer) {
    if (filename.empty()) return Status::NotExists;
    std::string fullPath = resolveFullPath(filename);
    if (fullPath.empty()) return Status::NotExists;

    FILE* fp = std::fopen(nativePath(fullPath).c_str(), "rb");
    if (fp == nullptr) return Status::OpenFailed;

    struct stat st;
    if (::fstat(::fileno(fp), &st) != 0 || st.st_size < 0) {
        std::fclose(fp);
        return Status::ReadFailed;
    }
    auto size = static_cast<std::size_t>(st.st_size);
    if (!buffer.resize(size)) {
        std::fclose(fp);
        return Status::ReadFailed;
    }
    // An empty file skips fread and is OK with an empty buffer.
    std::size_t got = size == 0 ? 0 : std::fread(buffer.buffer(), 1, size, fp);
    std::fclose(fp);
    if (got < size) {
        // After a short read the buffer is cut to the bytes that arrived before ReadFailed is
        // returned.
        buffer.resize(got);
        return Status::ReadFailed;
    }
    return Status::OK;
}

// The status is not passed on, so an empty result covers a missing file and an empty one alike.
std::string FileUtils::getStringFromFile(const std::string& filename) {
    std::string s;
    ResizableBufferAdapter<std::string> buf(&s);
    readContents(filename, buf);
    return s;
}

Data FileUtils::getDataFromFile(const std::string& filename) {
    Data d;
    ResizableBufferAdapter<Data> buf(&d);
    readContents(filename, buf);
    return d;
}

// Data owns the block while it is read; takeBuffer hands it to the caller.
unsigned char* FileUtils::readFileData(const std::string& filename, const char* mode, int64_t* size) {
    Data d;
    ResizableBufferAdapter<Data> buf(&d);
    if (readContents(filename, buf) != Status::OK) {
        if (size != nullptr) *size = 0;
        return nullptr;
    }
    return d.takeBuffer(size);
}

unsigned char* FileUtils::readFileFromZip(const std::string& zipFilePath, const std::string& filename, int64_t* size) {
    if (size != nullptr) *size = 0;
    if (zipFilePath.empty()) return nullptr;

    unzFile zip = unzOpen(nativePath(zipFilePath).c_str());
    if (zip == nullptr) return nullptr;

    char memberName[260];
    unz_file_info info;
    // The 1 asks minizip for a case-sensitive name match. Any failure in locating, describing or
    // opening the member closes the archive and returns null.
    if (unzLocateFile(zip, filename.c_str(), 1) != UNZ_OK ||
        unzGetCurrentFileInfo(zip, &info, memberName, sizeof(memberName), nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK) {
        unzClose(zip);
        return nullptr;
    }

    uint64_t expected = info.uncompressed_size;
    MallocPtr<unsigned char> block;
    bool ok = expected <= kMaxZipMemberSize;
    if (ok) {
        // One spare byte shows a member that holds more than its directory entry says.
        block.reset(static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(expected) + 1)));
        ok = block != nullptr;
    }
    uint64_t got = 0;
    while (ok) {
        // Each read asks for at most the room left, including the spare byte. Example: the
        // directory says 100 and the member holds 150; the first read fills 101 bytes, so got
        // exceeds expected and the member is refused.
        int n = unzReadCurrentFile(zip, block.get() + got, static_cast<unsigned>(expected + 1 - got));
        if (n < 0) ok = false;
        if (n <= 0) break;
        got += static_cast<uint64_t>(n);
        if (got > expected) ok = false;
    }
    // Closing the member checks its CRC once all of it was read.
    bool closedClean = unzCloseCurrentFile(zip) == UNZ_OK;
    unzClose(zip);
    // The member is returned only if the reads succeeded, the CRC check at close passed and
    // exactly the directory's size arrived.
    if (!ok || !closedClean || got != expected) return nullptr;
    if (size != nullptr) *size = static_cast<int64_t>(expected);
    // The caller frees it.
    return block.release();
}

// Absolute names come back unchanged without any existence check. Example: search paths
// ["/res/hd/", "/res/"], resolution directories ["ipad/", ""] and "ui/a.png" try
// /res/hd/ui/ipad/a.png, /res/hd/ui/a.png, /res/ui/ipad/a.png, then /res/ui/a.png, and the first
// file found wins.
std::string FileUtils::resolveFullPath(const std::string& filename) {
    if (filename.empty()) return std::string();
    if (isAbsolutePath(filename)) return filename;

    {
        std::lock_guard<std::mutex> lock(_pathCacheMutex);
        auto cached = _fullPathCache.find(filename);
        if (cached != _fullPathCache.end()) return cached->second;
    }

    // The lock is released during the search, so two threads may search the same name at once;
    // emplace keeps whichever entry landed first. Misses are not cached, so a missing name is
    // searched again on every call.
    const std::string newFilename = lookupFilename(filename);
    for (const auto& searchPath : _searchPaths) {
        for (const auto& resolutionDirectory : _resolutionDirectories) {
            std::string fullPath = pathForFilename(newFilename, resolutionDirectory, searchPath);
            if (!fullPath.empty()) {
                std::lock_guard<std::mutex> lock(_pathCacheMutex);
                _fullPathCache.emplace(filename, fullPath);
                return fullPath;
            }
        }
    }
    // Nothing is reported here, whatever the missing-file flag says: the readers that asked decide
    // what a missing resource means.
    return std::string();
}

// The lookup changes only when the file resolves, has a "metadata" map whose "version" is 1, and
// has a "filenames" map; otherwise the current lookup stays as it was.
void FileUtils::loadFilenameLookupFile(const std::string& filename) {
    std::string fullPath = resolveFullPath(filename);
    if (fullPath.empty()) return;
    ValueMap dict = getValueMapFromFile(fullPath);
    if (dict.empty()) return;
    auto metadata = dict.find("metadata");
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP) return;
    const ValueMap& meta = metadata->second.asValueMap();
    auto version = meta.find("version");
    if (version == meta.end() || version->second.asInt() != 1) return;
    auto filenames = dict.find("filenames");
    if (filenames == dict.end() || filenames->second.getType() != Value::Type::MAP) return;
    setFilenameLookup(filenames->second.asValueMap());
}

void FileUtils::setFilenameLookup(const ValueMap& filenameLookupDict) {
    std::lock_guard<std::mutex> lock(_pathCacheMutex);
    // Cached full paths were found through the old lookup, so they are dropped with it.
    _fullPathCache.clear();
    _filenameLookupDict = filenameLookupDict;
}

std::string FileUtils::lookupFilename(const std::string& filename) {
    std::lock_guard<std::mutex> lock(_pathCacheMutex);
    auto it = _filenameLookupDict.find(filename);
    // Names without an entry pass through unchanged.
    if (it == _filenameLookupDict.end()) return filename;
    return it->second.asString();
}

std::string FileUtils::fullPathRelativeToFile(const std::string& filename, const std::string& relativeFile) {
    // Keeps everything up to and including the last '/' of relativeFile; without one, rfind's npos
    // + 1 is 0 and only the looked-up name remains. Example: "b.png" beside "maps/a.tmx" gives
    // "maps/b.png", with no existence check.
    return relativeFile.substr(0, relativeFile.rfind('/') + 1) + lookupFilename(filename);
}

void FileUtils::setResolutionDirectories(const std::vector<std::string>& directories) {
    // The comparison is with the stored form, which has trailing slashes and a final "". Only a
    // list given in exactly that form counts as unchanged.
    if (directories == _resolutionDirectories) return;
    clearPathCache();
    _resolutionDirectories.clear();
    bool emptyGiven = false;
    for (const auto& dir : directories) {
        if (dir.empty()) emptyGiven = true;
        _resolutionDirectories.push_back(withTrailingSlash(dir));
    }
    // Example: ["hd"] is stored as ["hd/", ""], so a name missing from "hd/" is still tried in its
    // plain directory.
    if (!emptyGiven) _resolutionDirectories.push_back("");
}

// The full-path cache is left as it is: names resolved earlier keep their old full path until
// clearPathCache runs.
void FileUtils::addResolutionDirectory(const std::string& directory, bool front) {
    std::string dir = withTrailingSlash(directory);
    if (front)
        _resolutionDirectories.insert(_resolutionDirectories.begin(), dir);
    else
        _resolutionDirectories.push_back(dir);
}

const std::vector<std::string>& FileUtils::getResolutionDirectories() const { return _resolutionDirectories; }

// Relative entries are placed under the resource root, and the root is appended last unless it was
// given. Example: root "/res/" and ["dlc", "/abs"] give ["/res/dlc/", "/abs/", "/res/"].
// getOriginalSearchPaths returns the list as passed.
void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    _originalSearchPaths = searchPaths;
    clearPathCache();
    _searchPaths.clear();
    bool rootGiven = false;
    for (const auto& path : searchPaths) {
        if (path == _defaultResRootPath) rootGiven = true;
        std::string full = isAbsolutePath(path) ? path : _defaultResRootPath + path;
        // An empty entry stands for the root itself and gets no slash added.
        _searchPaths.push_back(path.empty() ? full : withTrailingSlash(full));
    }
    if (!rootGiven) _searchPaths.push_back(_defaultResRootPath);
}

const std::vector<std::string>& FileUtils::getSearchPaths() const { return _searchPaths; }

const std::vector<std::string>& FileUtils::getOriginalSearchPaths() const { return _originalSearchPaths; }

void FileUtils::setWritablePath(const std::string& writablePath) { _writablePath = writablePath; }

void FileUtils::setNotifyOnMissingFile(bool notify) { s_notifyOnMissingFile = notify; }

bool FileUtils::isNotifyOnMissingFile() const { return s_notifyOnMissingFile; }

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) { return ValueMap(); }

ValueMap FileUtils::getValueMapFromData(const char* bytes, int size) { return ValueMap(); }

bool FileUtils::writeDictionaryToFile(const ValueMap& dict, const std::string& fullPath) { return false; }

bool FileUtils::writeStringToFile(const std::string& dataStr, const std::string& fullPath) {
    // Data borrows the string's bytes through fastSet, with no copy; const_cast is needed only
    // because fastSet takes a non-const pointer.
    Data lent;
    lent.fastSet(reinterpret_cast<unsigned char*>(const_cast<char*>(dataStr.data())),
                 static_cast<int64_t>(dataStr.size()));
    bool ok = writeDataToFile(lent, fullPath);
    // Detaching the bytes before Data's destructor runs keeps it from freeing memory that belongs
    // to the string. This happens whether or not the write succeeded.
    lent.fastSet(nullptr, 0);  // the string keeps its storage
    return ok;
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) {
    // Null data writes an empty file rather than failing.
    std::size_t size = data.isNull() ? 0 : static_cast<std::size_t>(data.getSize());
    return writeFileAtomically(nativePath(fullPath), data.getBytes(), size);
}

bool FileUtils::writeValueMapToFile(ValueMap& dict, const std::string& fullPath) { return false; }

bool FileUtils::writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath) { return false; }

std::string FileUtils::nativePath(const std::string& path) const { return path; }

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) { return ValueVector(); }

bool FileUtils::isFileExist(const std::string& filename) {
    // Absolute names are checked directly on disk; relative ones go through resolveFullPath, which
    // also caches a hit.
    if (isAbsolutePath(filename)) return fileExistsInternal(filename);
    return !resolveFullPath(filename).empty();
}

// The result keeps the dot and is lowercased. Example: "ui/Icon.PNG" gives ".png", and a name
// without a dot gives "".
std::string FileUtils::getFileExtension(const std::string& filePath) const {
    std::size_t dot = filePath.find_last_of('.');
    if (dot == std::string::npos) return std::string();
    std::string ext = filePath.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Only a leading '/' makes a path absolute.
bool FileUtils::isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

bool FileUtils::directoryExistsInternal(const std::string& dirPath) const {
    struct stat st;
    return ::stat(nativePath(dirPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Shares _fullPathCache with file lookup, so a cached entry is checked again with
// directoryExistsInternal before it counts.
bool FileUtils::isDirectoryExist(const std::string& dirPath) {
    if (isAbsolutePath(dirPath)) return directoryExistsInternal(dirPath);

    std::string cachedPath;
    {
        std::lock_guard<std::mutex> lock(_pathCacheMutex);
        auto cached = _fullPathCache.find(dirPath);
        if (cached != _fullPathCache.end()) cachedPath = cached->second;
    }
    if (!cachedPath.empty()) return directoryExistsInternal(cachedPath);

    for (const auto& searchPath : _searchPaths) {
        for (const auto& resolutionDirectory : _resolutionDirectories) {
            std::string fullPath = resolveFullPath(searchPath + dirPath + resolutionDirectory);
            if (!fullPath.empty() && directoryExistsInternal(fullPath)) {
                std::lock_guard<std::mutex> lock(_pathCacheMutex);
                _fullPathCache.emplace(dirPath, fullPath);
                return true;
            }
        }
    }
    return false;
}

// Example: "/a/b/c" splits on '/' or '\\' into "/", "a/", "b/", "c", each keeping its separator.
// The growing prefixes "/", "/a/", "/a/b/", "/a/b/c" are opened, and any that is missing is made
// in turn.
bool FileUtils::createDirectory(const std::string& dirPath) {
    if (isDirectoryExist(dirPath)) return true;
    if (dirPath.empty()) return false;

    std::vector<std::string> components;
    std::size_t start = 0;
    while (start < dirPath.size()) {
        std::size_t sep = dirPath.find_first_of("/\\", start);
        if (sep == std::string::npos) {
            components.push_back(dirPath.substr(start));
            break;
        }
        components.push_back(dirPath.substr(start, sep - start + 1));
        start = sep + 1;
    }

    std::string prefix;
    for (const auto& component : components) {
        prefix += component;
        if (DIR* dir = ::opendir(nativePath(prefix).c_str())) {
            ::closedir(dir);
            continue;
        }
        // EEXIST is accepted, so a folder that another process made between the opendir check and
        // mkdir does not fail the call.
        if (::mkdir(nativePath(prefix).c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool FileUtils::removeDirectory(const std::string& dirPath) { return false; }

// POSIX remove also deletes an empty directory.
bool FileUtils::removeFile(const std::string& filepath) { return std::remove(nativePath(filepath).c_str()) == 0; }

// path is joined with no separator added, so it must end with '/'. Example: "/save/" and "a" give
// "/save/a".
bool FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name) {
    return renameFile(path + oldname, path + name);
}

bool FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath) {
    return std::rename(nativePath(oldfullpath).c_str(), nativePath(newfullpath).c_str()) == 0;
}

// A relative name that cannot be resolved gives 0, while a path that stat cannot read gives -1, so
// an absolute missing file gives -1.
int64_t FileUtils::getFileSize(const std::string& filepath) {
    std::string fullPath = filepath;
    if (!isAbsolutePath(filepath)) {
        fullPath = resolveFullPath(filepath);
        if (fullPath.empty()) return 0;
    }
    struct stat st;
    if (::stat(nativePath(fullPath).c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

namespace {

// Limits for listing: a directory path at or above kMaxPath is not listed, and an entry whose name
// or joined path reaches its limit ends the listing.
constexpr std::size_t kMaxPath = 4096;
constexpr std::size_t kMaxName = 256;

// Lets the joined base end in exactly one '/'. Example: "/res/maps//" becomes "/res/maps" before
// the '/' is added back.
std::string withoutTrailingSeparators(std::string path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

}  // namespace

// Returns full paths, with a trailing '/' on directories; "." and ".." are not skipped. stat
// follows symbolic links, so a link to a folder is listed as a folder.
std::vector<std::string> FileUtils::listFiles(const std::string& dirPath) {
    std::vector<std::string> files;
    std::string fullPath = resolveFullPath(dirPath);
    if (!isDirectoryExist(fullPath) || fullPath.size() >= kMaxPath) return files;

    DIR* dir = ::opendir(nativePath(fullPath).c_str());
    if (dir == nullptr) return files;
    const std::string base = withoutTrailingSeparators(fullPath) + '/';
    while (struct dirent* entry = ::readdir(dir)) {
        std::size_t nameLen = std::strlen(entry->d_name);
        // Over-long names and failed stats end the loop and keep the entries gathered so far.
        if (nameLen >= kMaxName || base.size() + nameLen >= kMaxPath) break;
        std::string path = base + entry->d_name;
        struct stat st;
        if (::stat(nativePath(path).c_str(), &st) != 0) break;
        if (S_ISDIR(st.st_mode)) path += '/';
        files.push_back(std::move(path));
    }
    ::closedir(dir);
    return files;
}

// A null output vector is ignored. openDirs starts empty and lists the directories on the current
// chain of descent.
void FileUtils::listFilesRecursively(const std::string& dirPath, std::vector<std::string>* files) {
    if (files == nullptr) return;
    std::vector<std::pair<uint64_t, uint64_t>> openDirs;
    listRecursively(dirPath, files, openDirs);
}

// openDirs holds the device and inode of every directory on the way down, so a symbolic link back
// to one of them is listed but not entered again (the walk would never end).
void FileUtils::listRecursively(const std::string& dirPath, std::vector<std::string>* files,
                                std::vector<std::pair<uint64_t, uint64_t>>& openDirs) {
    std::string fullPath = resolveFullPath(dirPath);
    if (!isDirectoryExist(fullPath) || fullPath.size() >= kMaxPath) return;

    struct stat self;
    // stat follows links, so a link and its target share one device and inode pair.
    if (::stat(nativePath(fullPath).c_str(), &self) != 0) return;
    std::pair<uint64_t, uint64_t> id{static_cast<uint64_t>(self.st_dev), static_cast<uint64_t>(self.st_ino)};
    if (std::find(openDirs.begin(), openDirs.end(), id) != openDirs.end()) return;
    // Popped at the end, so openDirs holds only the current chain. A folder reached twice through
    // different links, but not inside itself, is listed under both paths.
    openDirs.push_back(id);

    if (DIR* dir = ::opendir(nativePath(fullPath).c_str())) {
        const std::string base = withoutTrailingSeparators(fullPath) + '/';
        while (struct dirent* entry = ::readdir(dir)) {
            std::size_t nameLen = std::strlen(entry->d_name);
            if (nameLen >= kMaxName || base.size() + nameLen >= kMaxPath) break;
            // Hidden names are skipped, and so are "." and "..", which would otherwise recurse
            // into the same folder or its parent.
            if (entry->d_name[0] == '.') continue;
            std::string path = base + entry->d_name;
            struct stat st;
            if (::stat(nativePath(path).c_str(), &st) != 0) break;
            if (S_ISDIR(st.st_mode)) {
                path += '/';
                // The folder is listed before its contents.
                files->push_back(path);
                listRecursively(path, files, openDirs);
            } else {
                files->push_back(std::move(path));
            }
        }
        ::closedir(dir);
    }
    openDirs.pop_back();
}

// The resolution directory goes between the name's own folder and its file part. Example:
// "ui/a.png", "hd/" and "/res/" give "/res/ui/hd/a.png".
std::string FileUtils::pathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                       const std::string& searchPath) {
    std::size_t slash = filename.rfind('/');
    std::string directory = slash == std::string::npos ? std::string() : filename.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? filename : filename.substr(slash + 1);
    return fullPathInDirectory(searchPath + directory + resolutionDirectory, file);
}

std::string FileUtils::fullPathInDirectory(const std::string& directory, const std::string& filename) const {
    std::string path = directory;
    if (!path.empty() && path.back() != '/') path += '/';
    path += filename;
    // Returns the joined path only when the file exists, otherwise an empty string.
    return fileExistsInternal(path) ? path : std::string();
}

void FileUtils::removeEmptyValues(ValueMap& dict) {}

void FileUtils::removeEmptyValues(ValueVector& vec) {}

// ---- asynchronous twins -----------------------------------------------------------------------------

namespace {

// Runs action(files) on the IO worker and posts callback(result) to the engine thread. The file access
// is the one of this moment, taken here on the engine thread; it lives until the pool has drained
// (destroying it destroys the pool first). The action and the callback own copies of everything they
// use, so the caller's objects may go away at once.
template <typename Result, typename Action>
void performOperationOffthread(FileUtils* files, Action action, std::function<void(Result)> callback) {
    // With no instance or no pool nothing is queued, and the callback is never called.
    AsyncTaskPool* pool = files != nullptr ? AsyncTaskPool::getInstance() : nullptr;
    if (pool == nullptr) return;
    // The work runs on the IO worker, and its result is moved into a second closure posted to the
    // engine thread. An empty callback simply discards the result.
    auto task = [files, pool, action = std::move(action), callback = std::move(callback)]() mutable {
        Result result = action(files);
        pool->postToEngineThread([callback = std::move(callback), result = std::move(result)]() mutable {
            if (callback) callback(std::move(result));
        });
    };
    // The whole operation lives in the task closure; the completion passed beside it does nothing
    // and takes a null argument.
    pool->enqueue(
        AsyncTaskPool::TaskType::IO, [](void*) {}, nullptr, std::move(task));
}

}  // namespace

void FileUtils::getStringFromFile(const std::string& filename, std::function<void(std::string)> callback) {
    performOperationOffthread<std::string>(
        getInstance(), [filename](FileUtils* files) { return files->getStringFromFile(filename); },
        std::move(callback));
}

void FileUtils::getDataFromFile(const std::string& filename, std::function<void(Data)> callback) {
    performOperationOffthread<Data>(
        getInstance(), [filename](FileUtils* files) { return files->getDataFromFile(filename); }, std::move(callback));
}

void FileUtils::writeStringToFile(std::string dataStr, const std::string& fullPath,
                                  std::function<void(bool)> callback) {
    performOperationOffthread<bool>(
        getInstance(),
        [dataStr = std::move(dataStr), fullPath](FileUtils* files) {
            return files->writeStringToFile(dataStr, fullPath);
        },
        std::move(callback));
}

void FileUtils::writeDataToFile(Data data, const std::string& fullPath, std::function<void(bool)> callback) {
    performOperationOffthread<bool>(
        getInstance(),
        [data = std::move(data), fullPath](FileUtils* files) { return files->writeDataToFile(data, fullPath); },
        std::move(callback));
}

void FileUtils::writeValueMapToFile(ValueMap dict, const std::string& fullPath, std::function<void(bool)> callback) {
    performOperationOffthread<bool>(
        getInstance(),
        [dict = std::move(dict), fullPath](FileUtils* files) mutable {
            return files->writeValueMapToFile(dict, fullPath);
        },
        std::move(callback));
}

void FileUtils::writeValueVectorToFile(ValueVector vecData, const std::string& fullPath,
                                       std::function<void(bool)> callback) {
    performOperationOffthread<bool>(
        getInstance(),
        [vecData = std::move(vecData), fullPath](FileUtils* files) {
            return files->writeValueVectorToFile(vecData, fullPath);
        },
        std::move(callback));
}

void FileUtils::isFileExist(const std::string& filename, std::function<void(bool)> callback) {
    performOperationOffthread<bool>(
        getInstance(), [filename](FileUtils* files) { return files->isFileExist(filename); }, std::move(callback));
}

void FileUtils::isDirectoryExist(const std::string& dirPath, std::function<void(bool)> callback) {
    performOperationOffthread<bool>(
        getInstance(), [dirPath](FileUtils* files) { return files->isDirectoryExist(dirPath); }, std::move(callback));
}

void FileUtils::createDirectory(const std::string& dirPath, std::function<void(bool)> callback) {
    performOperationOffthread<bool>(
        getInstance(), [dirPath](FileUtils* files) { return files->createDirectory(dirPath); }, std::move(callback));
}

void FileUtils::removeDirectory(const std::string& dirPath, std::function<void(bool)> callback) {
    performOperationOffthread<bool>(
        getInstance(), [dirPath](FileUtils* files) { return files->removeDirectory(dirPath); }, std::move(callback));
}

void FileUtils::removeFile(const std::string& filepath, std::function<void(bool)> callback) {
    performOperationOffthread<bool>(
        getInstance(), [filepath](FileUtils* files) { return files->removeFile(filepath); }, std::move(callback));
}

void FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name,
                           std::function<void(bool)> callback) {
    performOperationOffthread<bool>(
        getInstance(), [path, oldname, name](FileUtils* files) { return files->renameFile(path, oldname, name); },
        std::move(callback));
}

void FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath,
                           std::function<void(bool)> callback) {
    performOperationOffthread<bool>(
        getInstance(),
        [oldfullpath, newfullpath](FileUtils* files) { return files->renameFile(oldfullpath, newfullpath); },
        std::move(callback));
}

void FileUtils::getFileSize(const std::string& filepath, std::function<void(int64_t)> callback) {
    performOperationOffthread<int64_t>(
        getInstance(), [filepath](FileUtils* files) { return files->getFileSize(filepath); }, std::move(callback));
}

}  // namespace dk
