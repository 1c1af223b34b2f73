/*
 * Keeps settings as a map from key to entry, saved as one JSON object in which each key holds a
 * one-member object whose name tags the kind of value: bool, int, float, double, string or base64
 * data. The constructor loads the file. setValue, setData and remove change only memory and mark
 * the store dirty, and synchronize rewrites the whole file from the map. A file that cannot be
 * parsed is moved aside under a dated name; when that fails it is flagged, and synchronize never
 * writes over it.
 */
#include "engine/core/files/DefaultsStore.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/base/Base64.h"
#include "engine/core/base/JsonParse.h"
#include "engine/core/base/Log.h"
#include "engine/core/base/MallocPtr.h"
#include "engine/core/files/FileUtils.h"

namespace dk {

namespace {

// NaN and infinity are accepted on reading and written on saving, so non-finite float and double
// values survive a round trip.
constexpr unsigned kParseFlags = rapidjson::kParseNanAndInfFlag;
constexpr unsigned kWriteFlags = rapidjson::kWriteNanAndInfFlag;

// Each three input bytes become four characters of six bits each, and a short final group is
// padded with '='. For example, 4 bytes make two groups and 8 characters, the last two of them
// '='.
std::string base64Encode(const unsigned char* bytes, std::size_t size) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < size) group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < size) group |= bytes[i + 2];
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += i + 1 < size ? kAlphabet[(group >> 6) & 63] : '=';
        out += i + 2 < size ? kAlphabet[group & 63] : '=';
    }
    return out;
}

// Accepts only an object with exactly one member whose tag matches the JSON kind; anything else
// returns false and the caller drops the key. An int must fit in an int, while float and double
// take any number, and float narrows it.
bool decodeEntry(const rapidjson::Value& typed, DefaultsStore::Entry& entry) {
    if (!typed.IsObject() || typed.MemberCount() != 1) return false;
    const auto& member = *typed.MemberBegin();
    const std::string type(member.name.GetString(), member.name.GetStringLength());
    const rapidjson::Value& v = member.value;
    if (type == "bool" && v.IsBool()) {
        entry.value = Value(v.GetBool());
    } else if (type == "int" && v.IsInt()) {
        entry.value = Value(v.GetInt());
    } else if (type == "float" && v.IsNumber()) {
        entry.value = Value(static_cast<float>(v.GetDouble()));
    } else if (type == "double" && v.IsNumber()) {
        entry.value = Value(v.GetDouble());
    } else if (type == "string" && v.IsString()) {
        entry.value = Value(std::string(v.GetString(), v.GetStringLength()));
    } else if (type == "data" && v.IsString()) {
        entry.isData = true;
        // An empty string is valid data with no bytes and is read without decoding.
        if (v.GetStringLength() == 0) return true;
        unsigned char* out = nullptr;
        int32_t n =
            base64DecodeToBuffer(reinterpret_cast<const unsigned char*>(v.GetString()), v.GetStringLength(), &out);
        MallocPtr<unsigned char> bytes(out);
        // A null buffer means decoding failed, so the key is dropped; only a positive byte count
        // is handed to the data.
        if (bytes == nullptr) return false;
        // The data takes the buffer over.
        if (n > 0) entry.data.fastSet(bytes.release(), n);
    } else {
        return false;
    }
    return true;
}

}  // namespace

DefaultsStore::DefaultsStore(std::string filePath) : _filePath(std::move(filePath)) {
    if (!_filePath.empty()) FileUtils::removeStaleTemporaryFiles(_filePath);
    load();
}

void DefaultsStore::load() {
    if (_filePath.empty()) return;
    FileUtils* fu = FileUtils::getInstance();
    if (fu == nullptr || !fu->isFileExist(_filePath)) return;
    std::string text = fu->getStringFromFile(_filePath);
    rapidjson::Document doc;
    // A parse failure, or a top-level value that is not an object, sends the file aside; the store
    // then starts empty.
    if (!parseJson<kParseFlags>(doc, text.data(), text.size()) || !doc.IsObject()) {
        keepUnreadableFile();
        return;
    }
    for (const auto& member : doc.GetObject()) {
        Entry entry;
        // Entries that fail to decode are skipped one by one; if a name appears twice, the later
        // member wins.
        if (decodeEntry(member.value, entry)) {
            _entries[std::string(member.name.GetString(), member.name.GetStringLength())] = std::move(entry);
        }
    }
}

void DefaultsStore::keepUnreadableFile() {
    struct stat st;
    // Only a regular file is moved aside; a missing path or a directory returns at once, with
    // nothing flagged.
    if (::stat(_filePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;

    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string dated = _filePath + ".unreadable-" + stamp;
    // A link under the new name never replaces a file that has it already (an earlier copy of the
    // same second): the next number is tried instead.
    for (int n = 1; n <= 100; ++n) {
        const std::string kept = n == 1 ? dated : dated + "-" + std::to_string(n);
        // Making a new hard link and then unlinking the old name moves the file without
        // overwriting anything. The names tried are the dated name, then the same name with -2, -3
        // and so on up to -100.
        if (::link(_filePath.c_str(), kept.c_str()) == 0) {
            ::unlink(_filePath.c_str());
            log("UserDefault: %s could not be read; it is kept as %s", _filePath.c_str(), kept.c_str());
            return;
        }
        // Any failure other than a taken name stops the search. All 100 names being taken stops it
        // too, and in both cases the file stays flagged in place.
        if (errno != EEXIST) break;
    }
    _unreadableFileInPlace = true;
    log("UserDefault: %s could not be read nor kept aside; it will not be replaced", _filePath.c_str());
}

const DefaultsStore::Entry* DefaultsStore::find(const std::string& key) const {
    auto it = _entries.find(key);
    return it == _entries.end() ? nullptr : &it->second;
}

void DefaultsStore::setValue(const std::string& key, const Value& value) {
    // operator[] creates the key when it is absent; the data is cleared so that an entry holds one
    // kind of value.
    Entry& entry = _entries[key];
    entry.isData = false;
    entry.data.clear();
    entry.value = value;
    _dirty = true;
}

void DefaultsStore::setData(const std::string& key, const Data& data) {
    Entry& entry = _entries[key];
    entry.isData = true;
    entry.value.clear();
    entry.data = data;
    _dirty = true;
}

void DefaultsStore::remove(const std::string& key) {
    // Removing an absent key leaves the store clean.
    if (_entries.erase(key) > 0) _dirty = true;
}

bool DefaultsStore::synchronize() {
    FileUtils* fu = FileUtils::getInstance();
    if (_filePath.empty() || fu == nullptr) {
        log("UserDefault: no writable folder; settings not saved");
        return false;
    }
    // Writing here would replace settings that were never loaded, so saving is refused.
    if (_unreadableFileInPlace) {
        log("UserDefault: %s holds settings that could not be read; not replaced", _filePath.c_str());
        return false;
    }

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                      kWriteFlags>
        writer(buffer);
    writer.StartObject();
    // Each entry is written in the same one-member form that decodeEntry reads, so the file loads
    // back as it was written.
    for (const auto& [key, entry] : _entries) {
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        writer.StartObject();
        if (entry.isData) {
            writer.Key("data");
            // Null data is written as an empty string, which decodeEntry reads back as data with
            // no bytes.
            std::string text = entry.data.isNull()
                ? std::string()
                : base64Encode(entry.data.getBytes(), static_cast<std::size_t>(entry.data.getSize()));
            writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
        } else {
            switch (entry.value.getType()) {
                case Value::Type::BOOLEAN:
                    writer.Key("bool");
                    writer.Bool(entry.value.asBool());
                    break;
                case Value::Type::INTEGER:
                    writer.Key("int");
                    writer.Int(entry.value.asInt());
                    break;
                case Value::Type::FLOAT:
                    // The widened value round-trips exactly and narrows back to the same float.
                    writer.Key("float");
                    writer.Double(static_cast<double>(entry.value.asFloat()));
                    break;
                case Value::Type::DOUBLE:
                    writer.Key("double");
                    writer.Double(entry.value.asDouble());
                    break;
                // Any other type is stored through asString under the string tag.
                default: {
                    writer.Key("string");
                    std::string text = entry.value.asString();
                    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
                    break;
                }
            }
        }
        writer.EndObject();
    }
    writer.EndObject();

    std::string text(buffer.GetString(), buffer.GetSize());
    text += '\n';
    if (!fu->writeStringToFile(text, _filePath)) {
        log("UserDefault: could not write %s; settings not saved", _filePath.c_str());
        return false;
    }
    // The dirty flag clears only after a successful write; synchronize writes the file even when
    // nothing has changed.
    _dirty = false;
    return true;
}

}  // namespace dk
