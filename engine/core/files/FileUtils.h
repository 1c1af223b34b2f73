#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/base/Data.h"
#include "engine/core/base/ResizableBuffer.h"
#include "engine/core/base/Value.h"

namespace dk {

// Finds resources through ordered search paths and resolution directories, reads and writes whole
// files, and answers small file-system questions. One platform subclass supplies what depends on
// the operating system; getInstance creates it. Nothing here throws or logs: failures come back as
// empty strings and containers, false, null blocks, 0 / -1 sizes or a Status.
//
// Each operation taking a callback is the asynchronous twin of the synchronous one before it: it
// copies its arguments, runs the synchronous operation of getInstance() on the task pool's IO worker
// and hands the result to the callback on the engine thread, at the end of a later scheduler update.
// Since the twins run on the worker, the full-path cache and the lookup dictionary are guarded by a
// mutex; the search paths and resolution directories are set up front and not changed meanwhile.
class FileUtils {
public:
    enum class Status {
        OK = 0,
        NotExists = 1,  // empty name, or no full path found
        OpenFailed = 2,  // the full path could not be opened for reading
        ReadFailed = 3,  // no size, or fewer bytes than the size arrived
    };

    // The process-wide object; null only when it cannot be created (the next call tries again).
    // Borrowed (it lives until destroyInstance); make it on the engine thread, then any thread may read through it.
    static FileUtils* getInstance();
    static void destroyInstance();

    // Names that come from outside the resource tree (downloads, peers) must be checked with this
    // before they reach a path: it refuses empty names, absolute names and any ".." component.
    static bool isSafeRelativeName(const std::string& name);

    // Writes go through a temporary beside the file; a process killed in the middle leaves its
    // temporary behind. Removes those that processes no longer running left beside `path` (a full
    // path); answers how many went.
    static int removeStaleTemporaryFiles(const std::string& path);

    virtual ~FileUtils();

    virtual void clearPathCache();
    // A copy of the full-path cache (name as asked -> full path), taken under its lock.
    std::unordered_map<std::string, std::string> getFullPathCache() const;

    virtual std::string getStringFromFile(const std::string& filename);
    virtual void getStringFromFile(const std::string& filename, std::function<void(std::string)> callback);
    virtual Data getDataFromFile(const std::string& filename);
    virtual void getDataFromFile(const std::string& filename, std::function<void(Data)> callback);
    virtual Status readContents(const std::string& filename, ResizableBuffer& buffer);
    // Whole file as a C-allocated block the caller frees; null and size 0 on any failure or an empty
    // file. The mode is not used.
    virtual unsigned char* readFileData(const std::string& filename, const char* mode, int64_t* size);
    // One member of a zip archive (the archive path is used as given); null unless the whole member
    // was read.
    virtual unsigned char* readFileFromZip(const std::string& zipFilePath, const std::string& filename, int64_t* size);

    virtual std::string resolveFullPath(const std::string& filename);
    virtual void loadFilenameLookupFile(const std::string& filename);
    virtual void setFilenameLookup(const ValueMap& filenameLookupDict);
    virtual std::string fullPathRelativeToFile(const std::string& filename, const std::string& relativeFile);

    virtual void setResolutionDirectories(const std::vector<std::string>& directories);
    virtual void addResolutionDirectory(const std::string& directory, bool front = false);
    virtual const std::vector<std::string>& getResolutionDirectories() const;
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual const std::vector<std::string>& getSearchPaths() const;
    virtual const std::vector<std::string>& getOriginalSearchPaths() const;

    virtual std::string getWritablePath() const = 0;
    // The user's cache folder for the game, without a trailing '/'; empty when there is none.
    virtual std::string getCachesPath() const = 0;
    virtual void setWritablePath(const std::string& writablePath);

    virtual void setNotifyOnMissingFile(bool notify);
    virtual bool isNotifyOnMissingFile() const;

    virtual ValueMap getValueMapFromFile(const std::string& filename);
    virtual ValueMap getValueMapFromData(const char* bytes, int size);
    virtual bool writeDictionaryToFile(const ValueMap& dict, const std::string& fullPath);
    // Writes replace the file whole or not at all: a temporary file beside it is written, synced and
    // renamed over it. Any failed step gives false and leaves the old file as it was.
    virtual bool writeStringToFile(const std::string& dataStr, const std::string& fullPath);
    virtual void writeStringToFile(std::string dataStr, const std::string& fullPath,
                                   std::function<void(bool)> callback);
    virtual bool writeDataToFile(const Data& data, const std::string& fullPath);
    virtual void writeDataToFile(Data data, const std::string& fullPath, std::function<void(bool)> callback);
    virtual bool writeValueMapToFile(ValueMap& dict, const std::string& fullPath);
    virtual void writeValueMapToFile(ValueMap dict, const std::string& fullPath, std::function<void(bool)> callback);
    virtual bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath);
    virtual void writeValueVectorToFile(ValueVector vecData, const std::string& fullPath,
                                        std::function<void(bool)> callback);

    virtual std::string nativePath(const std::string& path) const;
    virtual ValueVector getValueVectorFromFile(const std::string& filename);

    virtual bool isFileExist(const std::string& filename);
    virtual void isFileExist(const std::string& filename, std::function<void(bool)> callback);
    virtual std::string getFileExtension(const std::string& filePath) const;
    virtual bool isAbsolutePath(const std::string& path) const;
    virtual bool isDirectoryExist(const std::string& dirPath);
    virtual void isDirectoryExist(const std::string& dirPath, std::function<void(bool)> callback);
    virtual bool createDirectory(const std::string& dirPath);
    virtual void createDirectory(const std::string& dirPath, std::function<void(bool)> callback);
    virtual bool removeDirectory(const std::string& dirPath);
    virtual void removeDirectory(const std::string& dirPath, std::function<void(bool)> callback);
    virtual bool removeFile(const std::string& filepath);
    virtual void removeFile(const std::string& filepath, std::function<void(bool)> callback);
    virtual bool renameFile(const std::string& path, const std::string& oldname, const std::string& name);
    virtual void renameFile(const std::string& path, const std::string& oldname, const std::string& name,
                            std::function<void(bool)> callback);
    virtual bool renameFile(const std::string& oldfullpath, const std::string& newfullpath);
    virtual void renameFile(const std::string& oldfullpath, const std::string& newfullpath,
                            std::function<void(bool)> callback);
    virtual int64_t getFileSize(const std::string& filepath);
    virtual void getFileSize(const std::string& filepath, std::function<void(int64_t)> callback);
    virtual std::vector<std::string> listFiles(const std::string& dirPath);
    virtual void listFilesRecursively(const std::string& dirPath, std::vector<std::string>* files);

    virtual std::string lookupFilename(const std::string& filename);
    virtual bool init();

protected:
    FileUtils();

    virtual bool fileExistsInternal(const std::string& path) const = 0;
    virtual bool directoryExistsInternal(const std::string& dirPath) const;
    virtual std::string pathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                        const std::string& searchPath);
    virtual std::string fullPathInDirectory(const std::string& directory, const std::string& filename) const;
    virtual void removeEmptyValues(ValueMap& dict);
    virtual void removeEmptyValues(ValueVector& vec);

    ValueMap _filenameLookupDict;
    std::vector<std::string> _resolutionDirectories;
    std::vector<std::string> _searchPaths;
    std::vector<std::string> _originalSearchPaths;
    std::string _defaultResRootPath;
    std::unordered_map<std::string, std::string> _fullPathCache;
    std::string _writablePath;
    // Guards _fullPathCache and _filenameLookupDict; never held while calling another operation.
    mutable std::mutex _pathCacheMutex;

    static FileUtils* s_sharedFileUtils;

private:
    void listRecursively(const std::string& dirPath, std::vector<std::string>* files,
                         std::vector<std::pair<uint64_t, uint64_t>>& openDirs);
};

}  // namespace dk
