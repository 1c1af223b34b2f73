/*
 * Turns the settings file's top-level JSON object into typed values, keeping booleans, 64-bit
 * integers and strings only.
 */
#include "game/services/linux/RemoteConfigFile.h"

#include <rapidjson/document.h>

#include "engine/core/base/JsonParse.h"

bool RemoteConfigFile::parse(const std::string& text, RemoteConfigValues& out) {
    if (text.size() > kMaxSize) return false;
    rapidjson::Document document;
    if (!dk::parseJson<rapidjson::kParseValidateEncodingFlag>(document, text.data(), text.size()) ||
        !document.IsObject())
        return false;

    RemoteConfigValues values;
    // Other members (fractional numbers, null, arrays, objects, integers past the int64 range) are
    // skipped, and a repeated name keeps its last value.
    for (const auto& member : document.GetObject()) {
        std::string name(member.name.GetString(), member.name.GetStringLength());
        const auto& value = member.value;
        if (value.IsBool()) {
            values[name] = value.GetBool();
        } else if (value.IsInt64()) {
            values[name] = static_cast<std::int64_t>(value.GetInt64());
        } else if (value.IsString()) {
            values[name] = std::string(value.GetString(), value.GetStringLength());
        }
    }
    // out is only replaced on success, so a rejected file leaves it untouched.
    out = std::move(values);
    return true;
}
