#pragma once
// The one way JSON text becomes a document: RapidJSON's iterative reader (no recursion, however deep
// the text) behind a handler that refuses arrays and objects nested deeper than a limit, so nothing
// that later walks the document recursively can run out of stack either. A document nested too
// deeply is malformed like any other. Header-only, so the asset tools that do not link the engine
// read JSON the same way.
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace dk {

// The deepest nesting a JSON document may have (the root array or object is level 1). The system's
// own files nest at most 6 deep.
constexpr unsigned kMaxJsonDepth = 64;

struct JsonParseResult {
    rapidjson::ParseResult result;
    bool tooDeep = false;

    explicit operator bool() const { return !result.IsError(); }
    std::size_t offset() const { return result.Offset(); }
    // English text of the failure, for log lines and tool messages.
    const char* what() const {
        if (!result.IsError()) return "no error";
        return tooDeep ? "arrays or objects nested too deeply" : rapidjson::GetParseError_En(result.Code());
    }
};

namespace detail {

// Forwards every event to the document and counts the open arrays and objects. With
// `convertNumbers`, numbers arrive as text and are handed on as the integer or double RapidJSON
// would give, the double correctly rounded by the C library.
template <class Handler>
class DepthLimitedHandler {
public:
    using Ch = typename Handler::Ch;

    DepthLimitedHandler(Handler& inner, unsigned maxDepth, bool convertNumbers = false)
        : _inner(inner), _maxDepth(maxDepth), _convertNumbers(convertNumbers) {}

    bool Null() { return _inner.Null(); }
    bool Bool(bool b) { return _inner.Bool(b); }
    bool Int(int i) { return _inner.Int(i); }
    bool Uint(unsigned u) { return _inner.Uint(u); }
    bool Int64(std::int64_t i) { return _inner.Int64(i); }
    bool Uint64(std::uint64_t u) { return _inner.Uint64(u); }
    bool Double(double d) { return _inner.Double(d); }
    bool RawNumber(const Ch* text, rapidjson::SizeType length, bool copy) {
        return _convertNumbers ? number(std::string(text, length)) : _inner.RawNumber(text, length, copy);
    }
    bool String(const Ch* text, rapidjson::SizeType length, bool copy) { return _inner.String(text, length, copy); }
    bool Key(const Ch* text, rapidjson::SizeType length, bool copy) { return _inner.Key(text, length, copy); }
    bool StartObject() { return open() && _inner.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --_depth;
        return _inner.EndObject(members);
    }
    bool StartArray() { return open() && _inner.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --_depth;
        return _inner.EndArray(elements);
    }

    bool tooDeep() const { return _tooDeep; }
    bool numberTooBig() const { return _numberTooBig; }

private:
    // The text is a number RapidJSON has checked: digits with sign, fraction and exponent, or NaN
    // and the infinities when those are allowed.
    bool number(const std::string& text) {
        const bool minus = !text.empty() && text[0] == '-';
        const char* first = text.c_str() + (minus ? 1 : 0);
        const char* last = text.c_str() + text.size();
        const bool digits = *first >= '0' && *first <= '9';
        if (digits && text.find_first_of(".eE") == std::string::npos) {
            std::uint64_t magnitude = 0;
            if (std::from_chars(first, last, magnitude).ec == std::errc()) {
                if (!minus) {
                    return magnitude <= std::numeric_limits<unsigned>::max()
                        ? _inner.Uint(static_cast<unsigned>(magnitude))
                        : _inner.Uint64(magnitude);
                }
                if (magnitude <= 0x80000000u) return _inner.Int(static_cast<int>(0 - magnitude));
                if (magnitude <= 0x8000000000000000u) return _inner.Int64(static_cast<std::int64_t>(0 - magnitude));
            }
        }
        const double value = std::strtod(text.c_str(), nullptr);
        if (digits && std::isinf(value)) {
            _numberTooBig = true;
            return false;
        }
        return _inner.Double(value);
    }

    bool open() {
        if (++_depth <= _maxDepth) return true;
        _tooDeep = true;
        return false;
    }

    Handler& _inner;
    unsigned _maxDepth;
    unsigned _depth = 0;
    bool _tooDeep = false;
    bool _convertNumbers;
    bool _numberTooBig = false;
};

}  // namespace detail

// Parses UTF-8 text of the given length into the document with RapidJSON's parse flags (the
// iterative flag is always added). Every byte counts: nothing but whitespace may follow the root,
// a NUL byte included. On failure the document is null and the result says why.
// kParseFullPrecisionFlag gives correctly rounded doubles, though not through RapidJSON's own
// full-precision reader: in the RapidJSON this is built with, that reader overruns a table on a
// long mantissa with a large negative exponent.
template <unsigned parseFlags = rapidjson::kParseDefaultFlags>
JsonParseResult parseJson(rapidjson::Document& document, const char* text, std::size_t length,
                          unsigned maxDepth = kMaxJsonDepth) {
    constexpr bool convertNumbers = (parseFlags & rapidjson::kParseFullPrecisionFlag) != 0;
    constexpr unsigned readerFlags = convertNumbers
        ? (parseFlags & ~unsigned(rapidjson::kParseFullPrecisionFlag)) | rapidjson::kParseNumbersAsStringsFlag
        : parseFlags;
    JsonParseResult outcome;
    // A whole UTF-8 byte-order mark may open the text. RapidJSON's own stream would skip each of its
    // three bytes that happens to come next, so a broken mark ("\xEF", "\xBB\xBF", ...) would pass.
    const bool byteOrderMark = length >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF;
    const std::size_t start = byteOrderMark ? 3 : 0;
    auto generate = [&](rapidjson::Document& handler) {
        rapidjson::MemoryStream bytes(text + start, length - start);
        detail::DepthLimitedHandler<rapidjson::Document> limited(handler, maxDepth, convertNumbers);
        rapidjson::Reader reader;
        outcome.result = reader.Parse<readerFlags | rapidjson::kParseIterativeFlag>(bytes, limited);
        outcome.tooDeep = limited.tooDeep();
        if (limited.numberTooBig()) outcome.result.Set(rapidjson::kParseErrorNumberTooBig, outcome.result.Offset());
        // The reader takes a NUL byte for the end of the text, so whatever follows one would pass
        // unseen: only whitespace may follow the root, and a NUL is not whitespace.
        constexpr bool stopsAtRoot = (readerFlags & rapidjson::kParseStopWhenDoneFlag) != 0;
        if (!stopsAtRoot && !outcome.result.IsError() && bytes.Tell() != length - start)
            outcome.result.Set(rapidjson::kParseErrorDocumentRootNotSingular, bytes.Tell());
        // Offsets count from the text's first byte, the mark's included.
        if (outcome.result.IsError()) outcome.result.Set(outcome.result.Code(), outcome.result.Offset() + start);
        return !outcome.result.IsError();
    };
    document.SetNull();
    if (text == nullptr) {
        outcome.result.Set(rapidjson::kParseErrorDocumentEmpty, 0);
        return outcome;
    }
    document.Populate(generate);
    if (!outcome) document.SetNull();
    return outcome;
}

}  // namespace dk
