// Host values to Lua and back: nil, booleans, integers and floats stay apart; nullable strings; binary bytes.
#include <cstdint>
#include <optional>
#include <string>

#include "tests/lua_interop/interop_test_support.h"

namespace {

using interop::Bytes;
using interop::testing::LuaTest;

// These tests pin down how single values cross between Lua and C++. The fixture fills the
// namespace T with small functions, many of which return their argument unchanged, so that one
// call converts a value to the host type and back again. The tests evaluate such calls in Lua and
// compare the kind, the content or the error text, and the last ones read and write globals or
// results straight from the host.
class ConversionTest : public LuaTest {
protected:
    ConversionTest()
    {
        interop::Namespace(lua, "T")
            .Function("Int", [](std::int64_t v) { return v; })
            .Function("Small", [](std::int8_t v) { return v; })
            .Function("Unsigned", [](std::uint64_t v) { return v == 5; })
            .Function("Unsigned32", [](std::uint32_t v) { return v == 5; })
            .Function("Float", [](double v) { return v; })
            .Function("Bool", [](bool v) { return v; })
            .Function("Text", [](std::string v) { return v; })
            .Function("Nullable", [](std::optional<std::string> v) { return v ? "[" + *v + "]" : std::string("null"); })
            .Function("Null", []() { return std::optional<std::string>(); })
            .Function("Empty", []() { return std::optional<std::string>(""); })
            .Function("Bytes", [](const Bytes& b) { return b; })
            .Function("Size", [](const Bytes& b) { return b.size(); })
            .Function("NullText", []() { return static_cast<const char*>(nullptr); })
            .Function("Kind", [](const interop::Value& v) {
                // The order of the checks matters: integers are numbers too, so they have to be
                // answered before the number test can stand for floats.
                if (v.IsNil())
                    return std::string("nil");
                if (v.IsInteger())
                    return std::string("integer");
                if (v.IsNumber())
                    return std::string("float");
                // The name depends on the type tag alone, so no Lua state is passed.
                return std::string(lua_typename(nullptr, v.Type()));
            });
    }
};

TEST_F(ConversionTest, NumbersKeepTheirKindBothWays)
{
    // Kind reports what arrived on the host side and math.type what came back, so both directions
    // are covered. A missing argument and an explicit nil look alike to Kind.
    struct Case {
        const char* expression;
        const char* type;
    } cases[] = {
        {"math.type(T.Int(3))", "integer"},
        {"math.type(T.Int(3.0))", "integer"}, // an integral float passes as an integer
        {"math.type(T.Float(3))", "float"},
        {"math.type(T.Float(2.5))", "float"},
        {"T.Kind(1)", "integer"},
        {"T.Kind(1.0)", "float"},
        {"T.Kind(nil)", "nil"},
        {"T.Kind()", "nil"},
        {"T.Kind(false)", "boolean"},
        {"T.Kind('1')", "string"},
        {"T.Kind({})", "table"},
        {"T.Kind(print)", "function"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval<std::string>(c.expression), c.type) << c.expression;
    // The largest 64-bit integer has no exact double, so this would fail if the value passed
    // through a float on its way.
    EXPECT_EQ(Eval<std::int64_t>("T.Int(math.maxinteger)"), INT64_MAX);
}

TEST_F(ConversionTest, MismatchesAreArgumentErrors)
{
    // Strings are not turned into numbers or numbers into strings, although Lua often does so
    // itself. Range is checked against the parameter type: 200 is beyond the 127 an int8 can hold,
    // and negative values are refused for unsigned types instead of wrapping round.
    struct Case {
        const char* call;
        const char* message;
    } cases[] = {
        {"T.Int('3')", "bad argument #1 to 'Int' (integer expected, got string)"},
        {"T.Int(3.5)", "bad argument #1 to 'Int' (number has no integer representation)"},
        {"T.Int()", "bad argument #1 to 'Int' (integer expected, got no value)"},
        {"T.Small(200)", "bad argument #1 to 'Small' (integer out of range)"},
        {"T.Unsigned(-1)", "bad argument #1 to 'Unsigned' (integer out of range)"},
        {"T.Unsigned(math.mininteger)", "bad argument #1 to 'Unsigned' (integer out of range)"},
        {"T.Unsigned32(-1)", "bad argument #1 to 'Unsigned32' (integer out of range)"},
        {"T.Float('1')", "bad argument #1 to 'Float' (number expected, got string)"},
        {"T.Bool(nil)", "bad argument #1 to 'Bool' (boolean expected, got nil)"},
        {"T.Bool(0)", "bad argument #1 to 'Bool' (boolean expected, got number)"},
        {"T.Text(1)", "bad argument #1 to 'Text' (string expected, got number)"},
        {"T.Bytes(false)", "bad argument #1 to 'Bytes' (string expected, got boolean)"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(ErrorOf(c.call), ::testing::HasSubstr(c.message)) << c.call;
}

// A view or a C string read from Lua would point into a string that the next pop may free: those types only go
// to Lua, and a host function cannot take them.
static_assert(!interop::Checkable<std::string_view>);
// Checked at compile time, so allowing such a parameter by mistake breaks the build instead of a
// test run.
static_assert(!interop::Checkable<const char*>);
static_assert(!interop::Checkable<std::optional<std::string_view>>);
// The types that own their content may be parameters, because they hold a copy.
static_assert(interop::Checkable<std::string>);
static_assert(interop::Checkable<std::optional<std::string>>);
static_assert(interop::Checkable<Bytes>);

TEST_F(ConversionTest, UnsignedParametersTakeTheirRange)
{
    // Both functions return whether they received 5, so a true result shows the value itself
    // arrived, not merely that the call was accepted.
    EXPECT_TRUE(Eval<bool>("T.Unsigned(5) and T.Unsigned32(5)"));
}

TEST_F(ConversionTest, NullableStringsTravelAsNil)
{
    // The brackets keep the cases apart: an empty string comes back as "[]" and an absent one as
    // "null".
    EXPECT_EQ(Eval<std::string>("T.Nullable(nil)"), "null");
    // An omitted argument counts as nil for an optional parameter, whereas T.Int() raises an
    // error.
    EXPECT_EQ(Eval<std::string>("T.Nullable()"), "null");
    EXPECT_EQ(Eval<std::string>("T.Nullable('')"), "[]");
    EXPECT_TRUE(Eval<bool>("T.Null() == nil"));
    EXPECT_TRUE(Eval<bool>("T.Empty() == ''"));
    EXPECT_TRUE(Eval<bool>("T.NullText() == nil"));
    EXPECT_EQ(Eval<std::optional<std::string>>("nil"), std::nullopt);
    EXPECT_EQ(Eval<std::optional<std::string>>("''"), std::optional<std::string>(""));
}

TEST_F(ConversionTest, BytesAreBinarySafe)
{
    // The doubled backslashes leave Lua the escape for a zero byte, so the string is a, zero, b,
    // zero: four bytes.
    EXPECT_EQ(Eval<int>("T.Size('a\\0b\\0')"), 4);
    EXPECT_TRUE(Eval<bool>("T.Bytes('\\0\\255x') == '\\0\\255x'"));
    // The zero at the front would give length 0 if the bytes were treated as a C string, and the
    // one at the end would be lost.
    Bytes bytes{0, 255, 'x', 0};
    lua.Set("blob", bytes);
    EXPECT_EQ(Eval<int>("#blob"), 4);
    EXPECT_EQ(lua.Get<Bytes>("blob"), bytes);
}

TEST_F(ConversionTest, HostReadsOfTheWrongTypeThrowTypeError)
{
    EXPECT_THROW(Eval<int>("'x'"), interop::TypeError);
    EXPECT_THROW(Eval<std::string>("nil"), interop::TypeError);
    EXPECT_THROW(Eval<interop::Table>("1"), interop::TypeError);
    // Nil converts to an empty table handle without throwing, unlike the number above.
    EXPECT_FALSE(Eval<interop::Table>("nil"));
    // An integer is accepted where a double is asked for, so widening is no type error.
    EXPECT_EQ(Eval<double>("1"), 1.0);
}

} // namespace
