// Field values read from documents: numbers are range-checked before they are converted, and error messages quote
// only the start of a value.
#include "engine/documents/field_traits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::FieldError;
using engine::FieldTraits;
using nlohmann::json;

// Reads JSON values into typed fields through FieldTraits and checks either the value or the exact
// error text. This context stands in for a document that resolves nothing: lookups give null and
// added objects are dropped, which is enough for numbers and vectors. ReadAs turns both outcomes
// into one string, so a single table can list good and bad input side by side.
class NoDocument final : public engine::DocumentContext {
public:
    const std::string& Key() const override { return m_key; }
    engine::Object* FindLocal(std::int64_t) const override { return nullptr; }
    engine::Object* LoadDependencyByGuid(const std::string&, const engine::AssetType&) override { return nullptr; }
    engine::Object* LoadDependencyByKey(const std::string&, const engine::AssetType&) override { return nullptr; }
    void AddLocal(std::int64_t, engine::Object*) override {}

private:
    // A member because Key returns a reference, which must stay valid after the call.
    std::string m_key = "test";
};

// The value read, or the error's text.
template <typename T>
std::string ReadAs(const json& value)
{
    NoDocument context;
    T out{};
    try {
        FieldTraits<T>::Read(value, out, context);
    } catch (const FieldError& error) {
        // Only FieldError becomes text; any other exception escapes and fails the test.
        return error.what();
    }
    // An std::uint8_t is promoted to int here, so 255 prints as digits and not as a character.
    return std::to_string(out);
}

// The input is kept as JSON text because its spelling matters: "2147483648" parses as an integer
// and "2147483648.0" as a floating-point number, and both forms must be range-checked.
struct NumberCase {
    std::string text;
    std::function<std::string(const json&)> read;
    std::string expected;
};

TEST(FieldTraitsTest, NumbersAreCheckedAgainstTheFieldsRangeBeforeTheyAreConverted)
{
    // The limits sit where rounding can mislead. The largest std::int64_t has no exact double and
    // rounds up to 9223372036854775808.0, so a plain "not above the maximum" test in double would
    // let that value through. 18446744073709549568 is the largest double below 2^64 and must still
    // pass. Errors quote the value as written back from JSON, so 1e300 shows as 1e+300.
    const std::vector<NumberCase> cases = {
        {"7", &ReadAs<int>, "7"},
        {"7.0", &ReadAs<int>, "7"},
        {"-2147483648.0", &ReadAs<int>, "-2147483648"},
        {"2147483647.0", &ReadAs<int>, "2147483647"},
        {"2147483648.0", &ReadAs<int>, "expected an integer in range, found 2147483648.0"},
        {"2147483648", &ReadAs<int>, "expected an integer in range, found 2147483648"},
        {"1e300", &ReadAs<int>, "expected an integer in range, found 1e+300"},
        {"-1e300", &ReadAs<int>, "expected an integer in range, found -1e+300"},
        {"7.5", &ReadAs<int>, "expected an integer, found 7.5"},
        {"\"7\"", &ReadAs<int>, "expected an integer, found \"7\""},
        {"255.0", &ReadAs<std::uint8_t>, "255"},
        {"256.0", &ReadAs<std::uint8_t>, "expected an integer in range, found 256.0"},
        {"-1.0", &ReadAs<std::uint8_t>, "expected an integer in range, found -1.0"},
        {"-1", &ReadAs<std::uint8_t>, "expected an integer in range, found -1"},
        {"-9223372036854775808.0", &ReadAs<std::int64_t>, "-9223372036854775808"},
        {"9223372036854775807", &ReadAs<std::int64_t>, "9223372036854775807"},
        {"9223372036854775808.0", &ReadAs<std::int64_t>, "expected an integer in range, found 9.223372036854776e+18"},
        {"9223372036854775808", &ReadAs<std::int64_t>, "expected an integer in range, found 9223372036854775808"},
        {"18446744073709549568.0", &ReadAs<std::uint64_t>, "18446744073709549568"},
        {"18446744073709551616.0", &ReadAs<std::uint64_t>, "expected an integer in range, found 1.8446744073709552e+19"},
        {"3.5e38", &ReadAs<float>, "expected a number in range, found 3.5e+38"},
        {"-3.5e38", &ReadAs<float>, "expected a number in range, found -3.5e+38"},
        {"1e300", &ReadAs<double>, std::to_string(1e300)},
        {"18446744073709551615", &ReadAs<float>, std::to_string(18446744073709551615.0f)},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(c.read(json::parse(c.text)), c.expected) << c.text;
}

TEST(FieldTraitsTest, VectorsTakeOnlyNumbersTheirComponentsHold)
{
    NoDocument context;
    engine::Vector3 out;
    // One component too large for a float is enough to refuse the whole vector.
    EXPECT_THROW(FieldTraits<engine::Vector3>::Read(json::parse("[1, 1e300, 0]"), out, context), FieldError);
    FieldTraits<engine::Vector3>::Read(json::parse("[1, 2, 3]"), out, context);
    EXPECT_EQ(out, engine::Vector3(1, 2, 3));
}

// Repeats open and close around inner, so Nested(2, "[", "", "]") gives "[[]]". With an empty
// close it gives just the opening part, which the expected text for the deep object uses.
std::string Nested(std::size_t depth, const std::string& open, const std::string& inner, const std::string& close)
{
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (std::size_t i = 0; i < depth; ++i)
        text += close;
    return text;
}

TEST(FieldTraitsTest, AnErrorQuotesTheStartOfAValueHoweverDeepOrLongItIs)
{
    struct Case {
        std::string name;
        std::string document;
        std::string found;
    };
    const std::string cut = "...";
    // A long value is cut to its first 57 characters plus the three dots, 60 in all. For the long
    // string that is the opening quote and 56 letters; for the long key, the brace, the quote and
    // 55 letters. The nesting is deep enough that printing the value by recursion could exhaust
    // the stack before anything was cut.
    const std::vector<Case> cases = {
        {"short", R"({"a":[1,true,null]})", R"({"a":[1,true,null]})"},
        {"deep array", Nested(200000, "[", "", "]"), std::string(57, '[') + cut},
        {"deep object", Nested(100000, "{\"k\":", "1", "}"), Nested(20, "{\"k\":", "", "").substr(0, 57) + cut},
        {"long string", "\"" + std::string(100000, 'x') + "\"", "\"" + std::string(56, 'x') + cut},
        {"long key", "{\"" + std::string(100000, 'k') + "\": 1}", "{\"" + std::string(55, 'k') + cut},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadAs<int>(json::parse(c.document)), "expected an integer, found " + c.found) << c.name;
}

} // namespace
