#pragma once
// Helpers for the tests of the generated resource tree: where it is, and a small XML
// property-list reader (tinyxml2) that keeps each value's element kind, so the tests can check
// what the generators wrote rather than how a loader would coerce it.
#include <tinyxml2.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/BuildPaths.h"

namespace dk::test {

inline std::filesystem::path resDir() { return std::filesystem::path(buildDir()) / "res"; }
inline std::filesystem::path assetsDir() {
    return std::filesystem::path(dk::test::testSourceDir()).parent_path() / "assets";
}
inline std::filesystem::path toolPath(const std::string& name) {
    return std::filesystem::path(buildDir()) / "tools" / name;
}

struct PlistValue {
    std::string kind;  // "dict", "array", "string", "integer", "real", "true", "false"
    std::string text;
    std::map<std::string, PlistValue> dict;
    std::vector<std::string> keyOrder;
    std::vector<PlistValue> array;

    const PlistValue* find(const std::string& key) const {
        auto it = dict.find(key);
        return it == dict.end() ? nullptr : &it->second;
    }
    bool isNumber() const { return kind == "integer" || kind == "real"; }
};

inline bool readPlistValue(const tinyxml2::XMLElement* e, PlistValue& out, std::string& error) {
    out.kind = e->Name();
    if (out.kind == "dict") {
        for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            if (std::string(c->Name()) != "key") {
                error = "dict entry without a key";
                return false;
            }
            std::string key = c->GetText() ? c->GetText() : "";
            c = c->NextSiblingElement();
            if (!c) {
                error = "key " + key + " without a value";
                return false;
            }
            if (out.dict.count(key)) {
                error = "key " + key + " twice";
                return false;
            }
            PlistValue v;
            if (!readPlistValue(c, v, error)) return false;
            out.dict.emplace(key, std::move(v));
            out.keyOrder.push_back(key);
        }
        return true;
    }
    if (out.kind == "array") {
        for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            PlistValue v;
            if (!readPlistValue(c, v, error)) return false;
            out.array.push_back(std::move(v));
        }
        return true;
    }
    if (out.kind == "string" || out.kind == "integer" || out.kind == "real") {
        out.text = e->GetText() ? e->GetText() : "";
        return true;
    }
    if (out.kind == "true" || out.kind == "false") return true;
    error = "unknown element " + out.kind;
    return false;
}

// Reads a property-list file whose root is a dictionary; false with a reason otherwise.
inline bool readPlist(const std::filesystem::path& path, PlistValue& root, std::string& error) {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.string().c_str()) != tinyxml2::XML_SUCCESS) {
        error = "cannot parse " + path.string();
        return false;
    }
    const tinyxml2::XMLElement* plist = doc.FirstChildElement("plist");
    const tinyxml2::XMLElement* top = plist ? plist->FirstChildElement() : nullptr;
    if (!top || std::string(top->Name()) != "dict") {
        error = path.string() + " has no root dictionary";
        return false;
    }
    return readPlistValue(top, root, error);
}

// The numbers of a geometry string such as "{{1,2},{3,4}}" in order; empty on malformed text.
inline std::vector<double> geometryNumbers(const std::string& s) {
    std::vector<double> out;
    std::string cleaned;
    for (char c : s) cleaned += (c == '{' || c == '}' || c == ',') ? ' ' : c;
    const char* p = cleaned.c_str();
    char* end = nullptr;
    for (;;) {
        double v = std::strtod(p, &end);
        if (end == p) break;
        out.push_back(v);
        p = end;
    }
    while (*p == ' ') ++p;
    if (*p) out.clear();
    return out;
}

}  // namespace dk::test
