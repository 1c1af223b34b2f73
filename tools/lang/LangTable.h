#pragma once
// One text key looked up in each of the twelve language files, and the table the review tool
// prints of it: a line per language, in the order of the key list's languages.
#include "engine/core/base/JsonParse.h"
#include "game/match/support/XJTextKeys.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace langtable {

struct Entry {
    std::string language;
    // Why there is no text: empty when there is one; else "missing", "not a string" or what is wrong
    // with the file.
    std::string problem;
    std::string text;
};

inline Entry lookUp(const std::filesystem::path& dir, std::string_view language, std::string_view key) {
    Entry e{std::string(language), {}, {}};
    const std::filesystem::path file = dir / (std::string(language) + ".json");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        e.problem = "cannot read " + file.string();
        return e;
    }
    std::stringstream s;
    s << in.rdbuf();
    const std::string content = s.str();
    rapidjson::Document d;
    if (const auto parsed = dk::parseJson<rapidjson::kParseValidateEncodingFlag>(d, content.data(), content.size());
        !parsed) {
        e.problem = std::string("not JSON: ") + parsed.what() + " at byte " + std::to_string(parsed.offset());
        return e;
    }
    if (!d.IsObject()) {
        e.problem = "not a JSON object";
        return e;
    }
    const auto m = d.FindMember(rapidjson::Value(key.data(), rapidjson::SizeType(key.size())));
    if (m == d.MemberEnd()) {
        e.problem = "missing";
    } else if (!m->value.IsString()) {
        e.problem = "not a string";
    } else {
        e.text.assign(m->value.GetString(), m->value.GetStringLength());
    }
    return e;
}

inline std::vector<Entry> lookUpAll(const std::filesystem::path& dir, std::string_view key) {
    std::vector<Entry> out;
    for (std::string_view language : XJTextKeys::kLanguages) out.push_back(lookUp(dir, language, key));
    return out;
}

// The key, then one line per language: its code and its text (line breaks shown as "\n"), or the
// problem in parentheses.
inline std::string format(std::string_view key, const std::vector<Entry>& entries) {
    std::string out(key);
    out += '\n';
    for (const auto& e : entries) {
        out += "  " + e.language + "  ";
        if (!e.problem.empty()) {
            out += "(" + e.problem + ")";
        } else {
            for (char c : e.text) {
                if (c == '\n')
                    out += "\\n";
                else
                    out += c;
            }
        }
        out += '\n';
    }
    return out;
}

}  // namespace langtable
