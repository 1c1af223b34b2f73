/*
 * Converts between XML property-list text and Value trees using tinyxml2. Reading parses the whole
 * document into a DOM. readElement then walks it recursively into a temporary Value, which
 * replaces root only on success. Writing streams through an XMLPrinter: document adds the header,
 * DOCTYPE and plist wrapper around a body, and writeValue recurses through writeMap and
 * writeVector.
 */
#include "engine/platform/linux/PropertyList.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

#include <tinyxml2.h>

namespace dk {

namespace {

using tinyxml2::XMLElement;

// Null text, which GetText gives for an empty element, becomes an empty view; only space, tab,
// newline and carriage return are stripped.
std::string_view trimmed(const char* text) {
    std::string_view s = text != nullptr ? text : "";
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool parseInteger(const char* text, int& out) {
    std::string_view s = trimmed(text);
    // from_chars accepts no leading '+', so it is dropped here; empty or all-blank text is then
    // rejected.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    uint64_t bits = 0;
    std::from_chars_result res;
    // Negative text is read as int64 and other text as uint64, so both full ranges parse before
    // truncation; text beyond 64 bits or with trailing characters fails.
    if (s.front() == '-') {
        int64_t v = 0;
        res = std::from_chars(s.data(), end, v);
        bits = static_cast<uint64_t>(v);
    } else {
        res = std::from_chars(s.data(), end, bits);
    }
    if (res.ec != std::errc() || res.ptr != end) return false;
    // Only the low 32 bits are kept: "4294967295" gives bits 0xFFFFFFFF and so -1, the same as
    // "-1".
    out = static_cast<int32_t>(static_cast<uint32_t>(bits));
    return true;
}

bool parseReal(const char* text, double& out) {
    std::string_view s = trimmed(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    // The whole trimmed text must be consumed, so "1.5x" fails rather than reading 1.5.
    auto res = std::from_chars(s.data(), end, out);
    return res.ec == std::errc() && res.ptr == end;
}

bool named(const XMLElement* e, const char* name) { return std::strcmp(e->Name(), name) == 0; }

bool readElement(const XMLElement* e, Value& out) {
    if (named(e, "string")) {
        const char* text = e->GetText();
        out = Value(text != nullptr ? text : "");
    } else if (named(e, "integer")) {
        int v = 0;
        if (!parseInteger(e->GetText(), v)) return false;
        out = Value(v);
    } else if (named(e, "real")) {
        double v = 0;
        if (!parseReal(e->GetText(), v)) return false;
        out = Value(v);
    } else if (named(e, "true") || named(e, "false")) {
        out = Value(named(e, "true"));
    } else if (named(e, "dict")) {
        out = Value(ValueMap());
        ValueMap& map = out.asValueMap();
        // Children must alternate key and value. A first child that is not key, a key at the end,
        // or two keys in a row fails the whole parse.
        for (const XMLElement* key = e->FirstChildElement(); key != nullptr;) {
            const XMLElement* item = key->NextSiblingElement();
            if (!named(key, "key") || item == nullptr || named(item, "key")) return false;
            const char* keyText = key->GetText();
            // A key without text becomes the empty key; a repeated key reuses its slot, so the
            // later value wins.
            Value& slot = map[keyText != nullptr ? keyText : ""];
            if (!readElement(item, slot)) return false;
            key = item->NextSiblingElement();
        }
    } else if (named(e, "array")) {
        out = Value(ValueVector());
        ValueVector& vec = out.asValueVector();
        for (const XMLElement* item = e->FirstChildElement(); item != nullptr; item = item->NextSiblingElement()) {
            // The slot is appended before it is filled so nested values are read in place; a
            // failure leaves a partial vector, which parse discards.
            vec.emplace_back();
            if (!readElement(item, vec.back())) return false;
        }
    } else {
        // Unknown elements succeed as none, which is how the writer's null element reads back.
        out.clear();  // date, data and anything else have no value form
    }
    return true;
}

template <typename T>
std::string numberText(T v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof(buf), v);
    return std::string(buf, res.ptr);
}

void writeValue(tinyxml2::XMLPrinter& p, const Value& v);

void writeElement(tinyxml2::XMLPrinter& p, const char* name, const std::string& text) {
    p.OpenElement(name);
    // Empty text writes an empty element, which reads back through the null-GetText paths as an
    // empty string or key.
    if (!text.empty()) p.PushText(text.c_str());
    p.CloseElement();
}

void writeMap(tinyxml2::XMLPrinter& p, const ValueMap& map) {
    std::vector<const ValueMap::value_type*> entries;
    entries.reserve(map.size());
    for (const auto& entry : map) entries.push_back(&entry);
    // Entries are sorted by key through pointers, without copying values, so a map prints in the
    // same order whatever its iteration order.
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
    p.OpenElement("dict");
    for (const auto* entry : entries) {
        writeElement(p, "key", entry->first);
        writeValue(p, entry->second);
    }
    p.CloseElement();
}

void writeVector(tinyxml2::XMLPrinter& p, const ValueVector& vec) {
    p.OpenElement("array");
    for (const auto& item : vec) writeValue(p, item);
    p.CloseElement();
}

void writeValue(tinyxml2::XMLPrinter& p, const Value& v) {
    switch (v.getType()) {
        case Value::Type::BYTE:
            writeElement(p, "integer", numberText(static_cast<int>(v.asByte())));
            break;
        case Value::Type::INTEGER:
            writeElement(p, "integer", numberText(v.asInt()));
            break;
        // Unsigned values above INT_MAX print in full but read back truncated: 4294967295 returns
        // as -1.
        case Value::Type::UNSIGNED:
            writeElement(p, "integer", numberText(v.asUnsignedInt()));
            break;
        case Value::Type::FLOAT:
            writeElement(p, "real", numberText(v.asFloat()));
            break;
        case Value::Type::DOUBLE:
            writeElement(p, "real", numberText(v.asDouble()));
            break;
        case Value::Type::BOOLEAN:
            p.OpenElement(v.asBool() ? "true" : "false");
            p.CloseElement();
            break;
        case Value::Type::STRING:
            writeElement(p, "string", v.asString());
            break;
        case Value::Type::VECTOR:
            writeVector(p, v.asValueVector());
            break;
        case Value::Type::MAP:
            writeMap(p, v.asValueMap());
            break;
        case Value::Type::NONE:
        case Value::Type::INT_KEY_MAP:
            p.OpenElement("null");
            p.CloseElement();
            break;
    }
}

template <typename Body>
std::string document(Body body) {
    tinyxml2::XMLPrinter p;
    // The XML declaration is written without a byte-order mark, then the DOCTYPE as an unknown
    // node.
    p.PushHeader(false, true);
    p.PushUnknown(
        "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    p.OpenElement("plist");
    p.PushAttribute("version", "1.0");
    body(p);
    p.CloseElement();
    // CStrSize counts the terminating null, which is left out of the returned string.
    return std::string(p.CStr(), static_cast<std::size_t>(p.CStrSize() > 0 ? p.CStrSize() - 1 : 0));
}

}  // namespace

bool PropertyList::parse(const char* bytes, std::size_t size, Value& root) {
    root.clear();
    if (bytes == nullptr || size == 0) return false;
    // Whitespace is preserved so string values keep their leading and trailing spaces.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(bytes, size) != tinyxml2::XML_SUCCESS) return false;
    const XMLElement* top = doc.RootElement();
    // Both a plist wrapper, whose first child element is the value, and a bare value element as
    // root are accepted.
    if (top != nullptr && named(top, "plist")) top = top->FirstChildElement();
    if (top == nullptr) return false;
    Value parsed;
    // Reading into a temporary keeps root as none on any failure.
    if (!readElement(top, parsed)) return false;
    root = std::move(parsed);
    return true;
}

std::string PropertyList::fromMap(const ValueMap& map) {
    return document([&](tinyxml2::XMLPrinter& p) { writeMap(p, map); });
}

std::string PropertyList::fromVector(const ValueVector& vector) {
    return document([&](tinyxml2::XMLPrinter& p) { writeVector(p, vector); });
}

}  // namespace dk
