/*
 * Keeps settings as typed values in a DefaultsStore, saved as "UserDefault.json" in the writable
 * folder, behind one lazily made instance. Each getter first asks migrateLegacyValue whether the
 * older XML file still holds the key. If it does, the text is converted, written through the
 * matching setter, flushed and returned; otherwise the store entry or the default is returned.
 * Each setter first drops the key from the XML file, so a later read cannot bring back the old
 * value ahead of the store. The XML path is resolved once per process, before the instance is
 * made.
 */
#include "engine/core/files/UserDefault.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <tinyxml2.h>

#include "engine/core/base/Base64.h"
#include "engine/core/base/Log.h"
#include "engine/core/base/MallocPtr.h"
#include "engine/core/base/Value.h"
#include "engine/core/files/DefaultsStore.h"
#include "engine/core/files/FileUtils.h"

namespace dk {

namespace {

// Owned here: created by getInstance and deleted by destroyInstance.
UserDefault* s_userDefault = nullptr;
std::string s_legacyFilePath;
// Set even when the caches path is empty, so the lookup runs once; an empty s_legacyFilePath then
// makes every legacy lookup a miss.
bool s_legacyPathSet = false;

const char* const kStoreFileName = "UserDefault.json";

void fixLegacyFilePath() {
    if (s_legacyPathSet) return;
    FileUtils* fu = FileUtils::getInstance();
    std::string caches = fu != nullptr ? fu->getCachesPath() : std::string();
    if (!caches.empty()) s_legacyFilePath = caches + "/UserDefault.xml";
    s_legacyPathSet = true;
}

// Adds a separator only when it is missing, so "/data" and "/data/" both give
// "/data/UserDefault.json". No FileUtils or an empty writable path gives an empty string.
std::string storeFilePath() {
    FileUtils* fu = FileUtils::getInstance();
    if (fu == nullptr) return std::string();
    std::string folder = fu->getWritablePath();
    if (folder.empty()) return std::string();
    if (folder.back() != '/') folder += '/';
    return folder + kStoreFileName;
}

// One key's element in the legacy file, with the document it belongs to.
struct LegacyElement {
    // Owns the parsed document; node points into it, so doc must stay alive for as long as node is
    // used.
    std::unique_ptr<tinyxml2::XMLDocument> doc;
    // Null when the key was not found, and doc is then empty too.
    tinyxml2::XMLElement* node = nullptr;
};

LegacyElement findLegacyElement(const char* key) {
    LegacyElement found;
    const std::string& path = s_legacyFilePath;
    FileUtils* fu = FileUtils::getInstance();
    // A null key, no legacy path or no file ends the lookup without reading anything.
    if (key == nullptr || path.empty() || fu == nullptr || !fu->isFileExist(path)) return found;

    // The document is moved into the result only on a match; otherwise it is destroyed on return.
    auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    std::string text = fu->getStringFromFile(path);
    if (text.empty()) {
        log("can not read xml file");
        return found;
    }
    doc->Parse(text.data(), text.size());
    tinyxml2::XMLElement* root = doc->RootElement();
    if (root == nullptr) {
        log("read root node error");
        return found;
    }
    tinyxml2::XMLElement* child = root->FirstChildElement();
    if (child == nullptr) {
        // A root with no child elements means every key has been moved or dropped, so the file
        // itself is removed here.
        fu->removeFile(path);
        return found;
    }
    for (; child != nullptr; child = child->NextSiblingElement()) {
        // Element names are compared with the key, and only the first match is used.
        if (std::strcmp(child->Name(), key) == 0) {
            found.node = child;
            found.doc = std::move(doc);
            break;
        }
    }
    return found;
}

// Removes the element and saves its document over the legacy file (indented, replaced whole).
void deleteLegacyElement(LegacyElement& legacy) {
    // This also makes a second call harmless, since node is cleared and doc is reset below.
    if (legacy.node == nullptr) return;
    legacy.doc->DeleteNode(legacy.node);
    legacy.node = nullptr;
    tinyxml2::XMLPrinter printer(nullptr, false);
    legacy.doc->Print(&printer);
    if (FileUtils* fu = FileUtils::getInstance()) {
        fu->writeStringToFile(std::string(printer.CStr()), s_legacyFilePath);
    }
    // Frees the document; node was cleared first because it pointed into it.
    legacy.doc.reset();
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    if (s_userDefault == nullptr) {
        fixLegacyFilePath();
        // With nothrow new, a failed allocation leaves s_userDefault null, so null is returned and
        // the next call tries again.
        s_userDefault = new (std::nothrow) UserDefault();
    }
    return s_userDefault;
}

void UserDefault::destroyInstance() {
    // The destructor writes unsaved changes before the store is freed. The legacy path stays fixed
    // for any later instance.
    delete s_userDefault;
    s_userDefault = nullptr;
}

const std::string& UserDefault::getLegacyFilePath() {
    fixLegacyFilePath();
    return s_legacyFilePath;
}

// The store path is computed once here and kept for the instance's lifetime.
UserDefault::UserDefault() : _store(std::make_unique<DefaultsStore>(storeFilePath())) {}

UserDefault::~UserDefault() {
    // Skipped when nothing changed, so destroying an unmodified instance writes nothing.
    if (_store->hasUnsavedChanges()) _store->synchronize();
}

// A legacy element with text is converted, stored through the setter (which drops it from the file)
// and flushed; convert returns false to leave it in the file and fall back to the store. An element
// without text is dropped. True when the value came from the legacy file.
template <typename Convert>
bool UserDefault::migrateLegacyValue(const char* key, Convert convert) {
    LegacyElement legacy = findLegacyElement(key);
    if (legacy.node == nullptr) return false;
    // The element's first child holds its text. "<k></k>" has none, so it is dropped and the
    // getter falls back to the store.
    const tinyxml2::XMLNode* text = legacy.node->FirstChild();
    if (text == nullptr) {
        deleteLegacyElement(legacy);
        return false;
    }
    // A failed conversion leaves the element and the file untouched.
    if (!convert(text->Value())) return false;
    // The setter called inside convert has already rewritten the file without the key, through
    // discardLegacyValue; flush then saves the moved value to the store file.
    flush();
    // Deletes the node from the document loaded at the start and writes that copy over the file
    // again.
    deleteLegacyElement(legacy);
    return true;
}

void UserDefault::discardLegacyValue(const char* key) {
    LegacyElement legacy = findLegacyElement(key);
    deleteLegacyElement(legacy);
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    bool result = defaultValue;
    if (migrateLegacyValue(key, [&](const char* text) {
            // Only the exact text "true" gives true; "1" or "TRUE" migrate as false.
            result = std::strcmp(text, "true") == 0;
            setBoolForKey(key, result);
            return true;
        })) {
        return result;
    }
    // A null key skips the store, and an entry stored as data does not count, so both give
    // defaultValue.
    const DefaultsStore::Entry* entry = key != nullptr ? _store->find(key) : nullptr;
    return entry != nullptr && !entry->isData ? entry->value.asBool() : defaultValue;
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    int result = defaultValue;
    if (migrateLegacyValue(key, [&](const char* text) {
            // strtol reads the leading digits only: "42px" gives 42 and "abc" gives 0.
            result = static_cast<int>(std::strtol(text, nullptr, 10));
            setIntegerForKey(key, result);
            return true;
        })) {
        return result;
    }
    const DefaultsStore::Entry* entry = key != nullptr ? _store->find(key) : nullptr;
    return entry != nullptr && !entry->isData ? entry->value.asInt() : defaultValue;
}

float UserDefault::getFloatForKey(const char* key, float defaultValue) {
    float result = defaultValue;
    if (migrateLegacyValue(key, [&](const char* text) {
            // atof narrowed to float, so "0.1" becomes the nearest float.
            result = static_cast<float>(std::atof(text));
            setFloatForKey(key, result);
            return true;
        })) {
        return result;
    }
    const DefaultsStore::Entry* entry = key != nullptr ? _store->find(key) : nullptr;
    return entry != nullptr && !entry->isData ? entry->value.asFloat() : defaultValue;
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue) {
    double result = defaultValue;
    if (migrateLegacyValue(key, [&](const char* text) {
            // The same parse as the float getter, kept at double precision.
            result = std::atof(text);
            setDoubleForKey(key, result);
            return true;
        })) {
        return result;
    }
    const DefaultsStore::Entry* entry = key != nullptr ? _store->find(key) : nullptr;
    return entry != nullptr && !entry->isData ? entry->value.asDouble() : defaultValue;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    std::string result = defaultValue;
    if (migrateLegacyValue(key, [&](const char* text) {
            // The text is taken as it is, whitespace included, since the document is parsed with
            // whitespace preserved.
            result = text;
            setStringForKey(key, result);
            return true;
        })) {
        return result;
    }
    const DefaultsStore::Entry* entry = key != nullptr ? _store->find(key) : nullptr;
    return entry != nullptr && !entry->isData ? entry->value.asString() : defaultValue;
}

std::string UserDefault::getStringForKey(const char* key) { return getStringForKey(key, std::string()); }

Data UserDefault::getDataForKey(const char* key, const Data& defaultValue) {
    // Starts empty rather than from defaultValue, so it is returned only when migration decoded
    // bytes.
    Data result;
    if (migrateLegacyValue(key, [&](const char* text) {
            unsigned char* out = nullptr;
            int32_t n = base64DecodeToBuffer(reinterpret_cast<const unsigned char*>(text),
                                             static_cast<uint32_t>(std::strlen(text)), &out);
            const MallocPtr<unsigned char> bytes(out);
            // When decoding fails, no buffer comes back; returning false keeps the base64 text in
            // the file and reads the store instead.
            if (bytes == nullptr) return false;
            result.copy(bytes.get(), n);
            setDataForKey(key, result);
            return true;
        })) {
        return result;
    }
    const DefaultsStore::Entry* entry = key != nullptr ? _store->find(key) : nullptr;
    // The opposite of the other getters: only entries stored as data qualify, and a typed value
    // gives defaultValue.
    return entry != nullptr && entry->isData ? entry->data : defaultValue;
}

void UserDefault::setBoolForKey(const char* key, bool value) {
    // Runs before the store changes because getters read the legacy file first, and a key left
    // there would overwrite this value on its next read. A null key finds nothing and leaves the
    // store alone.
    discardLegacyValue(key);
    if (key != nullptr) _store->setValue(key, Value(value));
}

void UserDefault::setIntegerForKey(const char* key, int value) {
    discardLegacyValue(key);
    if (key != nullptr) _store->setValue(key, Value(value));
}

void UserDefault::setFloatForKey(const char* key, float value) {
    discardLegacyValue(key);
    if (key != nullptr) _store->setValue(key, Value(value));
}

void UserDefault::setDoubleForKey(const char* key, double value) {
    discardLegacyValue(key);
    if (key != nullptr) _store->setValue(key, Value(value));
}

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    discardLegacyValue(key);
    if (key != nullptr) _store->setValue(key, Value(value));
}

void UserDefault::setDataForKey(const char* key, const Data& value) {
    discardLegacyValue(key);
    // Stored apart from typed values; the getters' isData checks tell the two kinds apart.
    if (key != nullptr) _store->setData(key, value);
}

bool UserDefault::flush() { return _store->synchronize(); }

void UserDefault::deleteValueForKey(const char* key) {
    // Removes the key from the store only; a legacy XML element for it is untouched and would be
    // migrated on a later read.
    if (key != nullptr) _store->remove(key);
    // Runs even for a null key.
    flush();
}

}  // namespace dk
