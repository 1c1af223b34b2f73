/*
 * Implements the tagged value. Scalars live in the union itself, while strings and the three
 * container kinds are heap objects owned through its pointers and freed by freePayload according
 * to the kind tag. Copies go through copyFrom into an empty value, and both assignments set the
 * old payload aside and free it last, so a source taken from inside the value's own tree survives.
 * The as* views convert between kinds with fixed rules for truncation, clamping and text parsing.
 * The mutable container views fall back to per-thread scratch containers.
 */
#include "engine/core/base/Value.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "engine/core/base/NumberUtils.h"

namespace dk {

// The const container views return these shared empties when the kind does not match.
const Value Value::Null;
const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;

namespace {

// C atoi as the C library behaves on this platform: strtol, then the low 32 bits. Calling atoi
// itself is undefined for out-of-range text.
int32_t textToInt(const std::string& s) { return static_cast<int32_t>(std::strtol(s.c_str(), nullptr, 10)); }

// strtoul in base 10: a leading minus negates modulo 2^64; the low 32 bits are kept.
uint32_t textToUnsigned(const std::string& s) { return static_cast<uint32_t>(std::strtoull(s.c_str(), nullptr, 10)); }

// Truncation toward zero; out-of-range values clamp to the nearest end, NaN gives 0.
int32_t truncToInt(double d) {
    // NaN goes first: every comparison with NaN is false, so it would slip past both clamps into
    // the cast.
    if (std::isnan(d)) return 0;
    // For example 3e9 gives INT32_MAX, and -2.7 gives -2 through the cast's truncation.
    if (d <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    if (d >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(d);
}

uint32_t truncToUnsigned(double d) {
    // Negatives and NaN give 0 (for example -0.5 gives 0), and 4294967296.0 gives UINT32_MAX.
    if (std::isnan(d) || d <= 0.0) return 0;
    if (d >= static_cast<double>(UINT32_MAX)) return UINT32_MAX;
    return static_cast<uint32_t>(d);
}

float narrowToFloat(double d) {
    // Only finite values beyond float's range are mapped by hand to a signed infinity, so 1e39
    // gives +inf; infinities and NaN pass through the cast.
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(FLT_MAX)) {
        return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(d > 0 ? 1 : -1));
    }
    return static_cast<float>(d);
}

// Fixed notation with a set number of digits after the point, independent of the C locale.
template <typename T>
std::string fixedText(T v, int digits) {
    char buf[400];  // the largest double in fixed notation with 16 decimals fits easily
    auto res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed, digits);
    // A failed conversion gives an empty string, not partial text.
    if (res.ec != std::errc()) return std::string();
    return std::string(buf, res.ptr);
}

template <typename T>
std::string integerText(T v) {
    // 24 characters hold any 64-bit integer: at most 20 digits plus a sign.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof(buf), v);
    return std::string(buf, res.ptr);
}

// The mutable container views hand these out on a kind mismatch; each thread has its own.
thread_local ValueVector scratchVector;
thread_local ValueMap scratchMap;

}  // namespace

Value::Value() = default;

Value::Value(int v) : _type(Type::INTEGER) { _field.intVal = v; }

Value::Value(float v) : _type(Type::FLOAT) { _field.floatVal = v; }

Value::Value(double v) : _type(Type::DOUBLE) { _field.doubleVal = v; }

Value::Value(bool v) : _type(Type::BOOLEAN) { _field.boolVal = v; }

Value::Value(const char* v) : _type(Type::STRING) { _field.strVal = new std::string(v != nullptr ? v : ""); }

Value::Value(const std::string& v) : _type(Type::STRING) { _field.strVal = new std::string(v); }

Value::Value(const ValueVector& v) : _type(Type::VECTOR) { _field.vectorVal = new ValueVector(v); }

// The new map takes the source's max load factor before its entries are copied in.
Value::Value(const ValueMap& v) : _type(Type::MAP) {
    _field.mapVal = new ValueMap();
    _field.mapVal->max_load_factor(v.max_load_factor());
    *_field.mapVal = v;
}

Value::Value(uint8_t v) : _type(Type::BYTE) { _field.byteVal = v; }

Value::Value(uint32_t v) : _type(Type::UNSIGNED) { _field.unsignedVal = v; }

Value::Value(const ValueMapIntKey& v) : _type(Type::INT_KEY_MAP) {
    _field.intKeyMapVal = new ValueMapIntKey();
    _field.intKeyMapVal->max_load_factor(v.max_load_factor());
    *_field.intKeyMapVal = v;
}

// The member initializers leave this value empty, which is the state copyFrom expects.
Value::Value(const Value& other) { copyFrom(other); }

// This value starts empty, so the move assignment has no old payload to free.
Value::Value(Value&& other) noexcept { *this = std::move(other); }

Value::~Value() { clear(); }

// Deleting a container destroys its child values recursively. Scalar kinds own nothing. The
// payload is zeroed afterwards so no stale pointer remains.
void Value::freePayload(Type type, Payload& payload) {
    switch (type) {
        case Type::STRING:
            delete payload.strVal;
            break;
        case Type::VECTOR:
            delete payload.vectorVal;
            break;
        case Type::MAP:
            delete payload.mapVal;
            break;
        case Type::INT_KEY_MAP:
            delete payload.intKeyMapVal;
            break;
        default:
            break;
    }
    payload = Payload{};
}

void Value::clear() {
    // Detach first: destroying the tree may reach code that looks at this value again.
    Type type = _type;
    Payload payload = _field;
    _type = Type::NONE;
    _field = Payload{};
    freePayload(type, payload);
}

// Fills an empty value with a deep copy of other.
void Value::copyFrom(const Value& other) {
    // Scalar kinds copy the union bits; heap kinds get new objects whose elements are copied one
    // by one. The kind is written last, after the payload.
    switch (other._type) {
        case Type::STRING:
            _field.strVal = new std::string(*other._field.strVal);
            break;
        case Type::VECTOR:
            _field.vectorVal = new ValueVector(*other._field.vectorVal);
            break;
        case Type::MAP:
            _field.mapVal = new ValueMap();
            _field.mapVal->max_load_factor(other._field.mapVal->max_load_factor());
            *_field.mapVal = *other._field.mapVal;
            break;
        case Type::INT_KEY_MAP:
            _field.intKeyMapVal = new ValueMapIntKey();
            _field.intKeyMapVal->max_load_factor(other._field.intKeyMapVal->max_load_factor());
            *_field.intKeyMapVal = *other._field.intKeyMapVal;
            break;
        default:
            _field = other._field;
            break;
    }
    _type = other._type;
}

Value& Value::operator=(const Value& other) {
    if (this == &other) return *this;
    // The copy is made before the old payload goes, so a source that lives inside this value's own
    // tree stays valid while it is read.
    Value copy(other);
    // If the copy throws, this value is left untouched.
    return *this = std::move(copy);
}

Value& Value::operator=(Value&& other) noexcept {
    if (this == &other) return *this;
    // The old payload is set aside before the source is read, so the source is taken whole even
    // when it is an element of this value's own container.
    Type oldType = _type;
    Payload oldPayload = _field;
    _type = other._type;
    _field = other._field;
    other._type = Type::NONE;
    other._field = Payload{};
    // Freed last: the source may have lived inside the old tree.
    freePayload(oldType, oldPayload);
    return *this;
}

// Other numeric kinds keep their low 8 bits: int 300 gives 44, float 300.7 truncates to 300 and
// gives 44, and string "-1" gives 255.
uint8_t Value::asByte() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            return static_cast<uint8_t>(_field.intVal);
        case Type::UNSIGNED:
            return static_cast<uint8_t>(_field.unsignedVal);
        case Type::FLOAT:
            return static_cast<uint8_t>(truncToInt(_field.floatVal));
        case Type::DOUBLE:
            return static_cast<uint8_t>(truncToInt(_field.doubleVal));
        case Type::BOOLEAN:
            return _field.boolVal ? 1 : 0;
        case Type::STRING:
            return static_cast<uint8_t>(textToInt(*_field.strVal));
        default:
            return 0;
    }
}

// For example unsigned 4294967295 gives -1, float -2.9 gives -2, and string "42px" gives 42
// because strtol stops at the first non-digit.
int Value::asInt() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            return _field.intVal;
        case Type::UNSIGNED:
            return static_cast<int32_t>(_field.unsignedVal);
        case Type::FLOAT:
            return truncToInt(_field.floatVal);
        case Type::DOUBLE:
            return truncToInt(_field.doubleVal);
        case Type::BOOLEAN:
            return _field.boolVal ? 1 : 0;
        case Type::STRING:
            return textToInt(*_field.strVal);
        default:
            return 0;
    }
}

// For example int -1 gives 4294967295, float -3.5 clamps to 0, and string "-1" gives 4294967295
// because strtoull negates modulo 2^64.
unsigned int Value::asUnsignedInt() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            return static_cast<uint32_t>(_field.intVal);
        case Type::UNSIGNED:
            return _field.unsignedVal;
        case Type::FLOAT:
            return truncToUnsigned(_field.floatVal);
        case Type::DOUBLE:
            return truncToUnsigned(_field.doubleVal);
        case Type::BOOLEAN:
            return _field.boolVal ? 1u : 0u;
        case Type::STRING:
            return textToUnsigned(*_field.strVal);
        default:
            return 0;
    }
}

// Integers above 2^24 can lose precision: int 16777217 gives 16777216.0f.
float Value::asFloat() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            return static_cast<float>(_field.intVal);
        case Type::UNSIGNED:
            return static_cast<float>(_field.unsignedVal);
        case Type::FLOAT:
            return _field.floatVal;
        case Type::DOUBLE:
            return narrowToFloat(_field.doubleVal);
        case Type::BOOLEAN:
            return _field.boolVal ? 1.0f : 0.0f;
        case Type::STRING:
            return narrowToFloat(textToDouble(_field.strVal->c_str()));
        default:
            return 0.0f;
    }
}

// Every integer kind converts exactly, because a double holds any 32-bit integer.
double Value::asDouble() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal;
        case Type::INTEGER:
            return _field.intVal;
        case Type::UNSIGNED:
            return _field.unsignedVal;
        case Type::FLOAT:
            return _field.floatVal;
        case Type::DOUBLE:
            return _field.doubleVal;
        case Type::BOOLEAN:
            return _field.boolVal ? 1.0 : 0.0;
        case Type::STRING:
            return textToDouble(_field.strVal->c_str());
        default:
            return 0.0;
    }
}

bool Value::asBool() const {
    switch (_type) {
        case Type::BYTE:
            return _field.byteVal != 0;
        case Type::INTEGER:
            return _field.intVal != 0;
        case Type::UNSIGNED:
            return _field.unsignedVal != 0;
        case Type::FLOAT:
            return _field.floatVal != 0.0f;
        case Type::DOUBLE:
            return _field.doubleVal != 0.0;
        case Type::BOOLEAN:
            return _field.boolVal;
        case Type::STRING:
            // Only the exact texts "0" and "false" are false, so "", "False" and "0.0" are true.
            return !(*_field.strVal == "0" || *_field.strVal == "false");
        default:
            return false;
    }
}

// For example byte 65 gives "A", float 1.5f gives "1.5000000" and double 0.1 gives
// "0.1000000000000000"; none and the container kinds give an empty string.
std::string Value::asString() const {
    switch (_type) {
        case Type::BYTE:
            return std::string(1, static_cast<char>(_field.byteVal));
        case Type::INTEGER:
            return integerText(_field.intVal);
        case Type::UNSIGNED:
            return integerText(_field.unsignedVal);
        case Type::FLOAT:
            return fixedText(_field.floatVal, 7);
        case Type::DOUBLE:
            return fixedText(_field.doubleVal, 16);
        case Type::BOOLEAN:
            return _field.boolVal ? "true" : "false";
        case Type::STRING:
            return *_field.strVal;
        default:
            return std::string();
    }
}

ValueVector& Value::asValueVector() {
    if (_type == Type::VECTOR) return *_field.vectorVal;
    // Emptied on every mismatched call, so a reference kept from an earlier call on the same
    // thread is emptied by the next.
    scratchVector.clear();
    return scratchVector;
}

const ValueVector& Value::asValueVector() const { return _type == Type::VECTOR ? *_field.vectorVal : ValueVectorNull; }

ValueMap& Value::asValueMap() {
    if (_type == Type::MAP) return *_field.mapVal;
    scratchMap.clear();
    return scratchMap;
}

const ValueMap& Value::asValueMap() const { return _type == Type::MAP ? *_field.mapVal : ValueMapNull; }

// Scalars print their text and a newline. A container opens on a new line when nested, indents
// each entry one tab deeper than its bracket, and recurses into the child. For example, a map
// holding "a" → 1 at depth 0 gives "{\n\ta: 1\n}\n". Map entries follow the hash table's iteration
// order.
void Value::describe(int depth, std::string& out) const {
    auto open = [&](const char* bracket) {
        if (depth > 0) out += '\n';
        out.append(depth, '\t');
        out += bracket;
    };
    auto close = [&](const char* bracket) {
        out.append(depth, '\t');
        out += bracket;
    };
    auto entry = [&](const std::string& key, const Value& value) {
        out.append(depth + 1, '\t');
        out += key;
        out += ": ";
        value.describe(depth + 1, out);
    };
    switch (_type) {
        case Type::NONE:
        case Type::BYTE:
        case Type::INTEGER:
        case Type::UNSIGNED:
        case Type::FLOAT:
        case Type::DOUBLE:
        case Type::BOOLEAN:
        case Type::STRING:
            out += asString();
            out += '\n';
            break;
        case Type::VECTOR:
            open("[\n");
            // Vector entries are keyed by their index, written as decimal text.
            for (std::size_t i = 0; i < _field.vectorVal->size(); ++i) entry(integerText(i), (*_field.vectorVal)[i]);
            close("]\n");
            break;
        case Type::MAP:
            open("{\n");
            for (const auto& [key, value] : *_field.mapVal) entry(key, value);
            close("}\n");
            break;
        case Type::INT_KEY_MAP:
            open("{\n");
            for (const auto& [key, value] : *_field.intKeyMapVal) entry(integerText(key), value);
            close("}\n");
            break;
    }
}

std::string Value::getDescription() const {
    std::string out = "\n";
    describe(0, out);
    return out;
}

}  // namespace dk
