/*
 * Linux file access for the engine: relative paths resolve against a bundle folder, by default the
 * executable's folder, while writable and cache folders come from the user's folders. getInstance
 * creates the shared instance lazily and drops it again if init fails. Every relative lookup goes
 * through bundleResource, which joins bundle path, directory and filename and answers only when
 * that path exists. Property lists are read into ValueMap or ValueVector through PropertyList;
 * writing a map first strips NONE values in place, recursively. removeDirectory deletes a whole
 * tree depth first.
 */
#include "engine/platform/linux/FileUtilsLinux.h"

#include <climits>
#include <cstdio>
#include <new>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/base/Log.h"
#include "engine/platform/linux/PropertyList.h"
#include "engine/platform/linux/UserFolders.h"

namespace dk {

namespace {

std::string executableFolder() {
    char buf[PATH_MAX];
    // readlink writes no terminator, so the length n is used. Example: "/opt/game/bin/run" gives
    // "/opt/game/bin", and "/run" gives "/".
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n > 0) {
        std::string exe(buf, static_cast<std::size_t>(n));
        std::size_t slash = exe.rfind('/');
        if (slash != std::string::npos) return slash == 0 ? "/" : exe.substr(0, slash);
    }
    // When the link cannot be read, the working folder stands in, then ".".
    if (char* cwd = ::getcwd(buf, sizeof(buf))) return cwd;
    return ".";
}

bool pathExists(const std::string& path) {
    struct stat st;
    // Any successful stat counts, folders included.
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    if (s_sharedFileUtils == nullptr) {
        s_sharedFileUtils = new (std::nothrow) FileUtilsLinux();
        // After a failed init the instance is deleted and null returned, so the next call tries
        // again.
        if (s_sharedFileUtils != nullptr && !s_sharedFileUtils->init()) {
            delete s_sharedFileUtils;
            s_sharedFileUtils = nullptr;
        }
    }
    return s_sharedFileUtils;
}

FileUtilsLinux::FileUtilsLinux() : _bundlePath(executableFolder()) {}

FileUtilsLinux::~FileUtilsLinux() = default;

void FileUtilsLinux::setBundlePath(const std::string& path) {
    _bundlePath = path;
    while (_bundlePath.size() > 1 && _bundlePath.back() == '/') _bundlePath.pop_back();
    clearPathCache();
}

std::string FileUtilsLinux::getCachesPath() const { return userCachesFolder(); }

std::string FileUtilsLinux::getWritablePath() const {
    // An explicitly set writable path wins as it is. Otherwise the user data folder is created on
    // each call, ignoring the result, and returned with a trailing slash.
    if (!_writablePath.empty()) return _writablePath;
    std::string folder = userDataFolder();
    if (folder.empty()) return std::string();
    createPrivateFolder(folder);
    return folder + '/';
}

// The directory must end in '/' itself: bundle "/opt/game", "fonts/" and "a.ttf" give
// "/opt/game/fonts/a.ttf".
std::string FileUtilsLinux::bundleResource(const std::string& directory, const std::string& filename) const {
    std::string path = _bundlePath;
    if (path.empty() || path.back() != '/') path += '/';
    path += directory;
    path += filename;
    return pathExists(path) ? path : std::string();
}

bool FileUtilsLinux::fileExistsInternal(const std::string& path) const {
    if (path.empty()) return false;
    if (path[0] == '/') return pathExists(path);
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return !bundleResource("", path).empty();
    // "img/a.png" splits into "img/" and "a.png".
    return !bundleResource(path.substr(0, slash + 1), path.substr(slash + 1)).empty();
}

std::string FileUtilsLinux::fullPathInDirectory(const std::string& directory, const std::string& filename) const {
    // An absolute directory is joined as it is, without the bundle path.
    if (!directory.empty() && directory[0] == '/') {
        std::string path = directory + filename;
        return pathExists(path) ? path : std::string();
    }
    return bundleResource(directory, filename);
}

ValueMap FileUtilsLinux::getValueMapFromFile(const std::string& filename) {
    Data data = getDataFromFile(filename);
    // Larger data is refused because getValueMapFromData takes an int size.
    if (data.isNull() || data.getSize() > INT_MAX) return ValueMap();
    return getValueMapFromData(reinterpret_cast<const char*>(data.getBytes()), static_cast<int>(data.getSize()));
}

ValueMap FileUtilsLinux::getValueMapFromData(const char* bytes, int size) {
    Value root;
    // Empty data, a parse failure or a root that is not a map all give an empty map.
    if (size <= 0 || !PropertyList::parse(bytes, static_cast<std::size_t>(size), root)) return ValueMap();
    if (root.getType() != Value::Type::MAP) return ValueMap();
    return std::move(root.asValueMap());
}

ValueVector FileUtilsLinux::getValueVectorFromFile(const std::string& filename) {
    // Unlike the map reader, the name is resolved to a full path before reading; an unresolved
    // name gives an empty vector.
    std::string fullPath = resolveFullPath(filename);
    if (fullPath.empty()) return ValueVector();
    Data data = getDataFromFile(fullPath);
    Value root;
    if (data.isNull() ||
        !PropertyList::parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<std::size_t>(data.getSize()),
                             root) ||
        root.getType() != Value::Type::VECTOR) {
        return ValueVector();
    }
    return std::move(root.asValueVector());
}

bool FileUtilsLinux::writeDictionaryToFile(const ValueMap& dict, const std::string& fullPath) {
    // Copied because writing strips empty values from the map it is given.
    ValueMap copy = dict;
    return writeValueMapToFile(copy, fullPath);
}

bool FileUtilsLinux::writeValueMapToFile(ValueMap& dict, const std::string& fullPath) {
    // Also strips them from the caller's map.
    removeEmptyValues(dict);
    return writeStringToFile(PropertyList::fromMap(dict), fullPath);
}

bool FileUtilsLinux::writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath) {
    return writeStringToFile(PropertyList::fromVector(vecData), fullPath);
}

void FileUtilsLinux::removeEmptyValues(ValueMap& dict) {
    for (auto it = dict.begin(); it != dict.end();) {
        switch (it->second.getType()) {
            case Value::Type::MAP:
                removeEmptyValues(it->second.asValueMap());
                break;
            case Value::Type::VECTOR:
                removeEmptyValues(it->second.asValueVector());
                break;
            case Value::Type::NONE:
                // erase returns the next element, so continue skips the ++it below. Nested maps
                // and vectors are cleaned before the loop moves on.
                it = dict.erase(it);
                continue;
            default:
                break;
        }
        ++it;
    }
}

void FileUtilsLinux::removeEmptyValues(ValueVector& vec) {
    for (auto it = vec.begin(); it != vec.end();) {
        switch (it->getType()) {
            case Value::Type::MAP:
                removeEmptyValues(it->asValueMap());
                break;
            case Value::Type::VECTOR:
                removeEmptyValues(it->asValueVector());
                break;
            case Value::Type::NONE:
                it = vec.erase(it);
                continue;
            default:
                break;
        }
        ++it;
    }
}

namespace {

int removeEntry(const char* fpath, const struct stat*, int, struct FTW*) {
    // A nonzero return stops nftw at the first entry that cannot be removed; FTW_DEPTH means each
    // folder is already empty when its turn comes.
    if (std::remove(fpath) != 0) {
        log("Fail to remove: %s ", fpath);
        return 1;
    }
    return 0;
}

}  // namespace

bool FileUtilsLinux::removeDirectory(const std::string& dirPath) {
    if (dirPath.empty()) return false;
    // Depth first, contents before their folder, symbolic links removed rather than followed.
    return ::nftw(nativePath(dirPath).c_str(), removeEntry, 64, FTW_DEPTH | FTW_PHYS) == 0;
}

}  // namespace dk
