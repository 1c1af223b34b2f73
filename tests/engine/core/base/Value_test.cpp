/*
 * Checks dk::Value, a tagged value that holds nothing, a scalar, a string or a container of
 * further values. The as* readers convert whatever kind is held: text is parsed in C-library style
 * and floating values are truncated and clamped. Kinds with no sensible number or text give zero,
 * false or an empty string. Copies are deep, moves leave the source NONE, and getDescription
 * prints a tree with one tab of indent per level.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/base/Value.h"

using dk::Value;
using dk::ValueMap;
using dk::ValueMapIntKey;
using dk::ValueVector;

namespace {

// Expected readings of one text. asByte, asInt and asUnsigned keep the low bits of the parsed
// number, and asDouble keeps seven decimals. In this table asBool is false only for "0" and
// "false".
struct TextCase {
    const char* text;
    uint8_t asByte;
    int asInt;
    unsigned asUnsigned;
    double asDouble;
    bool asBool;
};

// Text parsing follows the C library: leading blanks skipped, longest number read, 0 without digits.
const TextCase kTextCases[] = {
    {"", 0, 0, 0u, 0.0, true},
    {"0", 0, 0, 0u, 0.0, false},
    {"false", 0, 0, 0u, 0.0, false},
    {"FALSE", 0, 0, 0u, 0.0, true},
    {"False", 0, 0, 0u, 0.0, true},
    {"no", 0, 0, 0u, 0.0, true},
    {" 42abc", 42, 42, 42u, 42.0, true},
    {"abc", 0, 0, 0u, 0.0, true},
    {"-1", 255, -1, 4294967295u, -1.0, true},
    {"300", 44, 300, 300u, 300.0, true},
    {"-7", 249, -7, 4294967289u, -7.0, true},
    {"4294967296", 0, 0, 0u, 4294967296.0, true},
    {"3.14159265358979", 3, 3, 3u, 3.1415926, true},
    {"  +12.5", 12, 12, 12u, 12.5, true},
};

}  // namespace

TEST(Value, TextConversionsFollowTheCLibrary) {
    // For "300" the int is 300 and the byte is 300 mod 256 = 44. For "4294967296" the low 32 bits
    // are all zero, so int and unsigned read 0 while the double keeps the full value.
    for (const auto& c : kTextCases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        Value v(c.text);
        ASSERT_EQ(v.getType(), Value::Type::STRING);
        EXPECT_EQ(v.asByte(), c.asByte);
        EXPECT_EQ(v.asInt(), c.asInt);
        EXPECT_EQ(v.asUnsignedInt(), c.asUnsigned);
        EXPECT_DOUBLE_EQ(v.asDouble(), c.asDouble);
        EXPECT_FLOAT_EQ(v.asFloat(), static_cast<float>(c.asDouble));
        // asBool is case-sensitive: "FALSE", "False" and "no" all read true, as does the empty
        // string.
        EXPECT_EQ(v.asBool(), c.asBool);
        EXPECT_EQ(v.asString(), c.text);
    }
}

TEST(Value, NullCTextIsEmptyStringThatReadsTrue) {
    // A null C string is stored as an empty string, so it reads true like the "" row.
    Value v(static_cast<const char*>(nullptr));
    EXPECT_EQ(v.getType(), Value::Type::STRING);
    EXPECT_EQ(v.asString(), "");
    EXPECT_TRUE(v.asBool());
}

TEST(Value, DecimalTextKeepsSevenDigitsAfterThePoint) {
    // The eighth digit would round the result up if it were read.
    EXPECT_DOUBLE_EQ(Value("0.12345678").asDouble(), 0.1234567);
    // Digits past the seventh are dropped, not rounded, so the trailing 9 here leaves exactly 2.0.
    EXPECT_DOUBLE_EQ(Value("2.00000009").asDouble(), 2.0);
    EXPECT_DOUBLE_EQ(Value("12").asDouble(), 12.0);
}

TEST(Value, OutOfRangeTextDoesNotOverflow) {
    // strtol clamps, then the low 32 bits are kept; no undefined behaviour on huge numbers.
    Value huge("99999999999999999999999");
    // With a 64-bit long, strtol clamps to its maximum, whose low 32 bits are all ones. That reads
    // as -1 for an int and 4294967295 unsigned.
    EXPECT_EQ(huge.asInt(), -1);
    EXPECT_EQ(huge.asUnsignedInt(), 4294967295u);
    EXPECT_TRUE(std::isinf(Value("1e400").asDouble()));
    // 1e300 fits a double but not a float, so only the float reading overflows to infinity.
    EXPECT_TRUE(std::isinf(Value("1e300").asFloat()));
}

TEST(Value, FloatTruncatesTowardZeroAndClamps) {
    struct Case {
        double d;
        int asInt;
        unsigned asUnsigned;
        uint8_t asByte;
    };
    // In every row the byte column is the low 8 bits of the int column: -2 gives 254, INT32_MAX
    // gives 255 and INT32_MIN gives 0. Unsigned clamps negatives to 0 instead, and 4294967295.5
    // truncates to exactly UINT32_MAX.
    const Case cases[] = {
        {2.75, 2, 2u, 2},
        {-2.75, -2, 0u, 254},
        {0.0, 0, 0u, 0},
        {1e20, INT32_MAX, UINT32_MAX, 255},
        {-1e20, INT32_MIN, 0u, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0u, 0},
        {4294967295.5, INT32_MAX, UINT32_MAX, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        Value asDouble(c.d);
        EXPECT_EQ(asDouble.asInt(), c.asInt);
        EXPECT_EQ(asDouble.asUnsignedInt(), c.asUnsigned);
        EXPECT_EQ(asDouble.asByte(), c.asByte);
        Value asFloat(static_cast<float>(c.d));
        // Large magnitudes are not checked in float form, since rounding to float changes the
        // number being converted.
        if (std::fabs(c.d) < 1e9 || std::isnan(c.d)) {
            EXPECT_EQ(asFloat.asInt(), c.asInt);
            EXPECT_EQ(asFloat.asUnsignedInt(), c.asUnsigned);
        }
    }
    EXPECT_TRUE(Value(std::numeric_limits<float>::quiet_NaN()).asBool());
    EXPECT_FALSE(Value(0.0f).asBool());
    EXPECT_TRUE(std::isinf(Value(1e300).asFloat()));
}

TEST(Value, ScalarKindsConvert) {
    Value i(-5);
    EXPECT_EQ(i.asInt(), -5);
    // -5 wraps to 2^32 - 5 as unsigned and to 256 - 5 as a byte.
    EXPECT_EQ(i.asUnsignedInt(), 4294967291u);
    EXPECT_EQ(i.asByte(), 251);
    EXPECT_FLOAT_EQ(i.asFloat(), -5.0f);
    EXPECT_TRUE(i.asBool());
    EXPECT_EQ(i.asString(), "-5");

    Value u(uint32_t{4294967295u});
    EXPECT_EQ(u.getType(), Value::Type::UNSIGNED);
    EXPECT_EQ(u.asInt(), -1);
    EXPECT_EQ(u.asString(), "4294967295");
    EXPECT_DOUBLE_EQ(u.asDouble(), 4294967295.0);

    Value b(uint8_t{'A'});
    EXPECT_EQ(b.getType(), Value::Type::BYTE);
    EXPECT_EQ(b.asInt(), 65);
    EXPECT_EQ(b.asString(), "A");  // one character, not a number
    EXPECT_TRUE(b.asBool());
    EXPECT_FALSE(Value(uint8_t{0}).asBool());

    for (bool flag : {true, false}) {
        Value v(flag);
        EXPECT_EQ(v.asInt(), flag ? 1 : 0);
        EXPECT_EQ(v.asByte(), flag ? 1 : 0);
        EXPECT_EQ(v.asDouble(), flag ? 1.0 : 0.0);
        EXPECT_EQ(v.asString(), flag ? "true" : "false");
    }
}

TEST(Value, NumbersFormatInFixedNotation) {
    // Floats print with seven decimals and doubles with sixteen, in fixed notation, so 1e20 is
    // written out in full.
    EXPECT_EQ(Value(1.5f).asString(), "1.5000000");
    EXPECT_EQ(Value(0.1).asString(), "0.1000000000000000");
    EXPECT_EQ(Value(-2.0).asString(), "-2.0000000000000000");
    EXPECT_EQ(Value(1234567).asString(), "1234567");  // no grouping
    EXPECT_EQ(Value(INT32_MIN).asString(), "-2147483648");
    EXPECT_EQ(Value(1e20).asString(), "100000000000000000000.0000000000000000");
}

TEST(Value, NoneAndContainersHaveNeutralViews) {
    const Value values[] = {Value(), Value(ValueVector{Value(1)}), Value(ValueMap{{"a", Value(1)}}),
                            Value(ValueMapIntKey{{1, Value(2)}})};
    // NONE, a vector, a map and an int-key map all give zero, false and an empty string from every
    // scalar reader.
    for (const auto& v : values) {
        SCOPED_TRACE(static_cast<int>(v.getType()));
        EXPECT_EQ(v.asByte(), 0);
        EXPECT_EQ(v.asInt(), 0);
        EXPECT_EQ(v.asUnsignedInt(), 0u);
        EXPECT_EQ(v.asFloat(), 0.0f);
        EXPECT_EQ(v.asDouble(), 0.0);
        EXPECT_FALSE(v.asBool());
        EXPECT_EQ(v.asString(), "");
    }
}

TEST(Value, ContainerAccessOnAnotherKindGivesAnEmptyContainer) {
    Value s("text");
    const Value& cs = s;
    EXPECT_TRUE(cs.asValueVector().empty());
    EXPECT_TRUE(cs.asValueMap().empty());

    // Edits through the mutable form on another kind reach neither the value nor the next caller.
    s.asValueVector().push_back(Value(1));
    s.asValueMap()["k"] = Value(2);
    EXPECT_TRUE(s.asValueVector().empty());
    EXPECT_TRUE(s.asValueMap().empty());
    EXPECT_EQ(s.getType(), Value::Type::STRING);
    EXPECT_EQ(s.asString(), "text");
    // The shared empty containers stay empty after those edits.
    EXPECT_TRUE(dk::ValueVectorNull.empty());
    EXPECT_TRUE(dk::ValueMapNull.empty());

    Value v(ValueVector{});
    v.asValueVector().push_back(Value(7));
    ASSERT_EQ(v.asValueVector().size(), 1u);
    EXPECT_EQ(v.asValueVector()[0].asInt(), 7);
}

TEST(Value, CopyAssignmentIsDeepAndReplacesTheKind) {
    ValueMap inner{{"n", Value(1)}, {"list", Value(ValueVector{Value("x")})}};
    Value source(inner);
    Value target("old string");
    target = source;
    ASSERT_EQ(target.getType(), Value::Type::MAP);
    target.asValueMap()["n"] = Value(99);
    target.asValueMap()["list"].asValueVector().push_back(Value("y"));
    // The nested vector was copied too, so the push on the target leaves the source's list at one
    // element.
    EXPECT_EQ(source.asValueMap().at("n").asInt(), 1);
    EXPECT_EQ(source.asValueMap().at("list").asValueVector().size(), 1u);
    EXPECT_EQ(target.asValueMap().at("list").asValueVector().size(), 2u);

    // Copying a map over a map replaces its entries rather than merging them.
    Value other(ValueMap{{"only", Value(true)}});
    target = other;
    EXPECT_EQ(target.asValueMap().size(), 1u);
    EXPECT_EQ(target.asValueMap().count("only"), 1u);

    ValueMap loose;
    // A copy keeps the map's settings as well as its entries: a load factor of 3 survives both
    // construction and assignment.
    loose.max_load_factor(3.0f);
    Value copied(loose);
    EXPECT_FLOAT_EQ(copied.asValueMap().max_load_factor(), 3.0f);
    Value assigned;
    assigned = copied;
    EXPECT_FLOAT_EQ(assigned.asValueMap().max_load_factor(), 3.0f);

    Value self(ValueVector{Value(1)});
    const Value& alias = self;
    // Self-assignment must keep the vector rather than clear it before copying from itself.
    self = alias;
    EXPECT_EQ(self.asValueVector().size(), 1u);
}

TEST(Value, AssignmentFromInsideItsOwnTree) {
    Value tree(ValueVector{Value(ValueMap{{"k", Value("deep")}})});
    // The source is an element of the vector being replaced, so assignment has to take the map
    // before the old contents are discarded, and "deep" must survive.
    tree = tree.asValueVector()[0];
    ASSERT_EQ(tree.getType(), Value::Type::MAP);
    EXPECT_EQ(tree.asValueMap().at("k").asString(), "deep");

    tree = std::move(tree.asValueMap()["k"]);
    EXPECT_EQ(tree.getType(), Value::Type::STRING);
    EXPECT_EQ(tree.asString(), "deep");
}

TEST(Value, MoveLeavesSourceNone) {
    Value source(ValueMap{{"a", Value(1)}});
    Value target(3.5);
    target = std::move(source);
    EXPECT_EQ(target.getType(), Value::Type::MAP);
    EXPECT_EQ(source.getType(), Value::Type::NONE);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(source.asString(), "");
    EXPECT_EQ(source.asInt(), 0);

    Value constructed(std::move(target));
    EXPECT_EQ(constructed.asValueMap().at("a").asInt(), 1);
    EXPECT_EQ(target.getType(), Value::Type::NONE);  // NOLINT(bugprone-use-after-move)

    constructed.clear();
    EXPECT_EQ(constructed.getType(), Value::Type::NONE);
    EXPECT_EQ(Value::Null.getType(), Value::Type::NONE);
}

TEST(Value, DescriptionOfNestedTree) {
    ValueMap map{{"a", Value(1)}, {"v", Value(ValueVector{Value(true)})}};
    Value value(map);
    // Entries follow the map's own iteration order.
    std::string expected = "\n{\n";
    for (const auto& [key, entry] : value.asValueMap()) {
        if (key == "a")
            expected += "\ta: 1\n";
        else
            expected += "\tv: \n\t[\n\t\t0: true\n\t]\n";
    }
    expected += "}\n";
    EXPECT_EQ(value.getDescription(), expected);
}

TEST(Value, DescriptionOfLeavesAndEmptyContainers) {
    struct Case {
        Value value;
        const char* text;
    };
    // Every description starts and ends with a newline, so even NONE prints as two newlines.
    const Case cases[] = {
        {Value(), "\n\n"},
        {Value(2.5f), "\n2.5000000\n"},
        {Value("s"), "\ns\n"},
        {Value(ValueVector{}), "\n[\n]\n"},
        {Value(ValueMap{}), "\n{\n}\n"},
        {Value(ValueMapIntKey{{7, Value()}}), "\n{\n\t7: \n}\n"},
        {Value(ValueVector{Value(ValueVector{}), Value(ValueMap{{"k", Value(ValueMap{})}})}),
         "\n[\n\t0: \n\t[\n\t]\n\t1: \n\t{\n\t\tk: \n\t\t{\n\t\t}\n\t}\n]\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.getDescription(), c.text);
    }
}
