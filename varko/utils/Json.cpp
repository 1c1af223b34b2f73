/*
 * Turns RapidJSON values into compact JSON text and reads or adds typed members of JSON objects,
 * falling back to defaults. The two vector writers build an array Document and pass it to
 * jsonToString, which streams it through a Writer into a StringBuffer. The three getters share
 * findMember, so a null name, a non-object or an absent member all end in the caller's default.
 * jsonToStringVector parses through dk::parseJson and accepts only an array root.
 */
#include "varko/utils/Json.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstring>

#include "engine/core/base/JsonParse.h"

namespace varko {

namespace {

// Returns null for a null name or a non-object as well as for a missing member, so each getter
// checks only the returned pointer.
const rapidjson::Value* findMember(const rapidjson::Value& object, const char* name) {
    if (name == nullptr || !object.IsObject()) return nullptr;
    const auto it = object.FindMember(rapidjson::StringRef(name, std::strlen(name)));
    return it == object.MemberEnd() ? nullptr : &it->value;
}

}  // namespace

std::string jsonToString(const rapidjson::Value& document) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string intVectorToJson(const std::vector<int>& values) {
    rapidjson::Document document(rapidjson::kArrayType);
    auto& allocator = document.GetAllocator();
    for (int value : values) document.PushBack(value, allocator);
    return jsonToString(document);
}

std::string stringVectorToJson(const std::vector<std::string>& values) {
    rapidjson::Document document(rapidjson::kArrayType);
    auto& allocator = document.GetAllocator();
    for (const auto& value : values) {
        // The string is copied into the document's allocator with its explicit length, so the
        // element neither depends on the caller's vector nor stops at an embedded NUL.
        document.PushBack(rapidjson::Value(value.data(), static_cast<rapidjson::SizeType>(value.size()), allocator),
                          allocator);
    }
    return jsonToString(document);
}

bool jsonToStringVector(const std::string& text, std::vector<std::string>& out) {
    rapidjson::Document document;
    if (!dk::parseJson(document, text.data(), text.size()) || !document.IsArray()) return false;
    // Cleared only after parsing and the array check succeed; that is why a failure leaves `out`
    // untouched.
    out.clear();
    for (const auto& element : document.GetArray()) {
        if (element.IsString()) out.emplace_back(element.GetString(), element.GetStringLength());
    }
    return true;
}

int jsonGetInt(const rapidjson::Value& object, const char* name, int defaultValue) {
    const rapidjson::Value* member = findMember(object, name);
    if (member == nullptr || !member->IsNumber()) return defaultValue;
    if (member->IsInt()) return member->GetInt();
    // Other numbers are outside the callers' use; those that fit are truncated, the rest refused.
    const double value = member->GetDouble();
    // Both bounds are exclusive, so every accepted value truncates into int range: 3.9 gives 3,
    // -2147483648.5 gives -2147483648, and 2147483648.0 or 1e20 give the default.
    if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0) return defaultValue;
    return static_cast<int>(value);
}

bool jsonGetBool(const rapidjson::Value& object, const char* name, bool defaultValue) {
    const rapidjson::Value* member = findMember(object, name);
    return member != nullptr && member->IsBool() ? member->GetBool() : defaultValue;
}

double jsonGetDouble(const rapidjson::Value& object, const char* name, double defaultValue) {
    const rapidjson::Value* member = findMember(object, name);
    return member != nullptr && member->IsNumber() ? member->GetDouble() : defaultValue;
}

void jsonAddString(rapidjson::Value& object, const char* name, const std::string& value,
                   rapidjson::Document& document) {
    if (name == nullptr || !object.IsObject()) return;
    auto& allocator = document.GetAllocator();
    // The name is copied too, so the caller's `name` pointer need not outlive the document.
    object.AddMember(rapidjson::Value(name, static_cast<rapidjson::SizeType>(std::strlen(name)), allocator),
                     rapidjson::Value(value.data(), static_cast<rapidjson::SizeType>(value.size()), allocator),
                     allocator);
}

}  // namespace varko
