#pragma once
// JSON text helpers shared by every JSON producer and reader of the game (RapidJSON, UTF-8, the
// memory-pool allocator).
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace varko {

// Compact text: no whitespace, members in document order.
std::string jsonToString(const rapidjson::Value& document);
// A JSON array of the integers / strings, in order; "[]" for an empty vector.
std::string intVectorToJson(const std::vector<int>& values);
std::string stringVectorToJson(const std::vector<std::string>& values);
// True when the text is JSON whose root is an array: `out` then holds its string elements in order
// (other elements are skipped). Otherwise false, and `out` is left as it was.
bool jsonToStringVector(const std::string& text, std::vector<std::string>& out);

// Members of a JSON object, or the default when the member is absent or of another type (and when
// `object` is not an object). jsonGetInt takes 32-bit integers, and other numbers truncated toward
// zero when they fit; jsonGetBool only true and false; jsonGetDouble any number.
int jsonGetInt(const rapidjson::Value& object, const char* name, int defaultValue);
bool jsonGetBool(const rapidjson::Value& object, const char* name, bool defaultValue);
double jsonGetDouble(const rapidjson::Value& object, const char* name, double defaultValue);
// Adds a string member, name and value copied into the document's allocator; an existing member of
// the same name is not looked for. Nothing when `object` is not an object.
void jsonAddString(rapidjson::Value& object, const char* name, const std::string& value, rapidjson::Document& document);

}  // namespace varko
