#pragma once

#include <string>

#include "engine/core/files/FileUtils.h"

namespace dk {

// File access on Linux. Relative resource names are looked up below the bundle folder, the folder
// that holds the executable and its res/ tree; the writable folder is $XDG_DATA_HOME/dunkora/.
class FileUtilsLinux : public FileUtils {
public:
    FileUtilsLinux();
    ~FileUtilsLinux() override;

    // The folder relative resource names are looked up in (no trailing '/'). Tests and tools point
    // it elsewhere; changing it empties the full-path cache.
    void setBundlePath(const std::string& path);
    const std::string& getBundlePath() const { return _bundlePath; }

    // The writable path when one was set (as set); otherwise $XDG_DATA_HOME/dunkora/ (default
    // ~/.local/share/dunkora/), created when missing, ending in '/'.
    std::string getWritablePath() const override;
    std::string getCachesPath() const override;

    // The asynchronous twins stay visible beside the overrides below.
    using FileUtils::removeDirectory;
    using FileUtils::writeValueMapToFile;
    using FileUtils::writeValueVectorToFile;

    ValueMap getValueMapFromFile(const std::string& filename) override;
    ValueMap getValueMapFromData(const char* bytes, int size) override;
    bool writeDictionaryToFile(const ValueMap& dict, const std::string& fullPath) override;
    ValueVector getValueVectorFromFile(const std::string& filename) override;
    bool writeValueMapToFile(ValueMap& dict, const std::string& fullPath) override;
    bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath) override;
    bool removeDirectory(const std::string& dirPath) override;

protected:
    bool fileExistsInternal(const std::string& path) const override;
    std::string fullPathInDirectory(const std::string& directory, const std::string& filename) const override;
    void removeEmptyValues(ValueMap& dict) override;
    void removeEmptyValues(ValueVector& vec) override;

private:
    // The absolute path of a file (or folder) in a folder relative to the bundle, or empty.
    std::string bundleResource(const std::string& directory, const std::string& filename) const;

    std::string _bundlePath;
};

}  // namespace dk
