// Arbitrary bytes as the older XML settings file beside a store that holds a value of its own. The
// first elements of the file are read through the typed getters (and one through a setter): a file
// that cannot be read is left exactly as it was, and the store's own value is never lost.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <tinyxml2.h>
#include <unistd.h>

#include "engine/core/base/Data.h"
#include "engine/core/files/FileUtils.h"
#include "engine/core/files/UserDefault.h"

namespace {

// XML names cannot start with a digit: no element of the file can name this key.
constexpr const char* kOwnKey = "1own";
constexpr int kOwnValue = 4711;

std::string s_writable;

void writeBytes(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names of the root's first few child elements, as the store would look them up.
std::vector<std::string> firstNames(const uint8_t* data, size_t size, bool& readable) {
    std::vector<std::string> names;
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    doc.Parse(reinterpret_cast<const char*>(data), size);
    const tinyxml2::XMLElement* root = doc.RootElement();
    readable = root != nullptr;
    if (!root) return names;
    for (const auto* e = root->FirstChildElement(); e && names.size() < 4; e = e->NextSiblingElement())
        names.emplace_back(e->Name());
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char cache[] = "/tmp/legacy-settings-fuzz-XXXXXX";
    if (!::mkdtemp(cache)) std::abort();
    ::setenv("XDG_CACHE_HOME", cache, 1);
    s_writable = std::string(cache) + "/store/";
    dk::FileUtils::getInstance()->createDirectory(s_writable);
    dk::FileUtils::getInstance()->setWritablePath(s_writable);
    const std::string& legacy = dk::UserDefault::getLegacyFilePath();
    if (legacy.empty()) std::abort();
    dk::FileUtils::getInstance()->createDirectory(legacy.substr(0, legacy.rfind('/') + 1));
    dk::UserDefault::getInstance()->setIntegerForKey(kOwnKey, kOwnValue);
    if (!dk::UserDefault::getInstance()->flush()) std::abort();
    // Every "Parse error" or "could not read" line would flood the fuzzer's own report.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& legacy = dk::UserDefault::getLegacyFilePath();
    writeBytes(legacy, data, size);
    bool readable = false;
    const std::vector<std::string> names = firstNames(data, size, readable);

    dk::UserDefault* ud = dk::UserDefault::getInstance();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const char* key = names[i].c_str();
        switch ((i + (size > 0 ? data[size - 1] : 0)) % 7) {
            case 0:
                ud->getBoolForKey(key, false);
                break;
            case 1:
                ud->getIntegerForKey(key, 0);
                break;
            case 2:
                ud->getFloatForKey(key, 0.0f);
                break;
            case 3:
                ud->getDoubleForKey(key, 0.0);
                break;
            case 4:
                ud->getStringForKey(key, "x");
                break;
            case 5:
                ud->getDataForKey(key, dk::Data());
                break;
            default:
                ud->setStringForKey(key, "written");
                break;
        }
    }
    ud->getIntegerForKey("absent", 0);
    if (!readable && readBytes(legacy) != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
    if (ud->getIntegerForKey(kOwnKey, 0) != kOwnValue) std::abort();

    // The store as written reads back with its own value, the migrated ones put aside.
    for (const auto& name : names) ud->deleteValueForKey(name.c_str());
    dk::UserDefault::destroyInstance();
    if (dk::UserDefault::getInstance()->getIntegerForKey(kOwnKey, 0) != kOwnValue) std::abort();
    ::unlink(legacy.c_str());
    return 0;
}
