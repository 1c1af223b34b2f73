#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace dk {

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

// A tagged variant holding one scalar, one string or one container of further values. Trees of
// values are what property lists, sheet descriptions and settings are read into. A value owns its
// string or container exclusively: copies are deep, moves hand the object over.
class Value {
public:
    enum class Type : int32_t {
        NONE = 0,
        BYTE = 1,
        INTEGER = 2,
        UNSIGNED = 3,
        FLOAT = 4,
        DOUBLE = 5,
        BOOLEAN = 6,
        STRING = 7,
        VECTOR = 8,
        MAP = 9,
        INT_KEY_MAP = 10,
    };

    // Shared empty value (kind none) for the whole process.
    static const Value Null;

    Value();
    Value(int v);
    Value(float v);
    Value(double v);
    Value(bool v);
    Value(const char* v);  // null gives an empty string
    Value(const std::string& v);
    Value(const ValueVector& v);
    Value(const ValueMap& v);
    // The byte, unsigned and int-key-map kinds are only built on request, never by conversion.
    explicit Value(uint8_t v);
    explicit Value(uint32_t v);
    explicit Value(const ValueMapIntKey& v);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    // Frees the payload; the kind becomes none.
    void clear();

    Type getType() const { return _type; }

    // Views: each computes a fresh result and never changes the value.
    uint8_t asByte() const;
    int asInt() const;
    unsigned int asUnsignedInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // The held container itself. On a value of another kind the read-only forms give the shared
    // empty container, and the mutable forms an empty scratch container (per thread, emptied on
    // every such call) whose edits do not reach the value.
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;

    // Indented multi-line text of the whole tree, starting with a newline.
    std::string getDescription() const;

private:
    union Payload {
        uint8_t byteVal;
        int32_t intVal;
        uint32_t unsignedVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
    };

    static void freePayload(Type type, Payload& payload);
    void copyFrom(const Value& other);
    void describe(int depth, std::string& out) const;

    Payload _field{};
    Type _type = Type::NONE;
};

// Shared empty containers for the whole process.
extern const ValueVector ValueVectorNull;
extern const ValueMap ValueMapNull;
extern const ValueMapIntKey ValueMapIntKeyNull;

}  // namespace dk
