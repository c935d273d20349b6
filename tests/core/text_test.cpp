// UTF-8 decoding with replacement, byte-order marks, line splitting, trimming and invariant numbers.
#include "core/text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>

using namespace Corvane::Text;
using namespace std::string_literals;

namespace {

// Tables of input and expected result drive most of the tests: a loop hands each row to one
// function of the text library and prints the failing input, so one bad row is named and the
// remaining rows still run. Text that is not plain ASCII is written as byte or code point escapes,
// which keeps the expectations independent of the source file's encoding. The last test swaps
// process-wide locales to show that parsing ignores them, and puts them back before it ends.
struct Utf8Case {
    std::string bytes;
    std::u32string codePoints;
};

TEST(Text, DecodeUtf8ReplacesEachMaximalIllFormedSubpart)
{
    // A string rather than a single character, so that rows can join replacements with + and state
    // their exact number.
    const std::u32string R(1, REPLACEMENT_CHARACTER);
    // The number of replacements is what matters. Bytes that could still begin a valid sequence
    // share one: E2 82 before x gives R, x. A byte that cannot continue its lead starts anew: 80
    // may not follow E0, so E0 80 AF gives three. The row with a zero inside needs the s suffix,
    // since a plain literal would end at the zero.
    const std::vector<Utf8Case> cases{
        {"", U""},
        {"abc", U"abc"},
        {"\xC3\xA9", U"\u00E9"},
        {"\xE2\x82\xAC", U"\u20AC"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"a\0b"s, U"a\0b"s},
        {"\x80", R},                          // lone continuation byte
        {"\xC3", R},                          // truncated at the end
        {"\xC3x", R + U"x"},                  // truncated before an ASCII byte, which is kept
        {"\xE2\x82", R},                      // one subpart of two bytes
        {"\xE2\x82x", R + U"x"},
        {"\xC0\xAF", R + R},                  // overlong lead bytes never start a sequence
        {"\xE0\x80\xAF", R + R + R},          // overlong three-byte form
        {"\xED\xA0\x80", R + R + R},          // encoded surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},  // past U+10FFFF
        {"\xF5\x80", R + R},
        {"\xFF", R},
        {"\xF0\x9F\x98", R},                  // three bytes of a four-byte sequence: one subpart
        {"\xF0\x9F\x98\xC3\xA9", R + U"\u00E9"},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.bytes), c.codePoints) << "bytes: " << ::testing::PrintToString(c.bytes);
    }
}

TEST(Text, EncodeUtf8WritesEveryLengthAndReplacesWhatIsNoScalarValue)
{
    // One character of each length, from one byte to four; the euro sign U+20AC, for example,
    // takes E2 82 AC.
    EXPECT_EQ(EncodeUtf8(U"a\u00E9\u20AC\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // A surrogate and the first value past U+10FFFF each become EF BF BD, the UTF-8 form of
    // U+FFFD.
    EXPECT_EQ(EncodeUtf8(std::u32string{0xD800, 0x110000}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

struct FileTextCase {
    const char* name;
    std::string bytes;
    std::string text;
};

TEST(Text, DecodeFileTextHonoursByteOrderMarks)
{
    // The UTF-32 little-endian mark FF FE 00 00 begins with the UTF-16 one, so the longer mark has
    // to win. In the pair row, 3D D8 00 DE reads as D83D DE00, which is 0x10000 + 0xF400 + 0x200 =
    // U+1F600. Without a mark nothing is decoded, so even an ill-formed FF comes through
    // unchanged.
    const std::vector<FileTextCase> cases{
        {"no mark", "[A]\n", "[A]\n"},
        {"no mark keeps bytes as they are", "\xFF\x41", "\xFF\x41"},
        {"utf-8 mark", "\xEF\xBB\xBF[A]", "[A]"},
        {"utf-8 mark only once", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
        {"utf-16 le", "\xFF\xFE[\0A\0]\0\xE9\0"s, "[A]\xC3\xA9"},
        {"utf-16 be", "\xFE\xFF\0[\0A\0]"s, "[A]"},
        {"utf-16 le pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
        {"utf-16 le lone surrogate", "\xFF\xFE\x3D\xD8x\0"s, "\xEF\xBF\xBDx"},
        {"utf-16 odd byte", "\xFF\xFEx\0y"s, "x\xEF\xBF\xBD"},
        {"utf-32 le", "\xFF\xFE\0\0x\0\0\0\x00\xF6\x01\0"s, "x\xF0\x9F\x98\x80"},
        {"utf-32 be", "\0\0\xFE\xFF\0\0\0x"s, "x"},
    };
    for (const FileTextCase& c : cases) {
        EXPECT_EQ(DecodeFileText(c.bytes), c.text) << c.name;
    }
}

struct LinesCase {
    std::string text;
    std::vector<std::string_view> lines;
};

TEST(Text, SplitLinesOnLineFeedCarriageReturnOrBoth)
{
    // A line end closes a line and does not open another: "a\n" is one line, "\n\n" is two empty
    // ones, and empty text has none. CR LF counts as a single end.
    const std::vector<LinesCase> cases{
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\n\r b", {"a", "", " b"}}, // LF then CR are two line ends
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {"a\r", {"a"}},
    };
    for (const LinesCase& c : cases) {
        EXPECT_EQ(SplitLines(c.text), c.lines) << ::testing::PrintToString(c.text);
    }
}

TEST(Text, TrimRemovesUnicodeWhiteSpaceOnly)
{
    // White space is matched by whole UTF-8 sequences. The em space E2 80 83 goes while the
    // zero-width space E2 80 8B stays, though they differ only in the last byte.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", ""},
        {"   ", ""},
        {" \t a b \r\n", "a b"},
        {"\xC2\xA0x\xE3\x80\x80", "x"},       // no-break space, ideographic space
        {"\xE2\x80\x83x\xE2\x80\xA8", "x"},   // em space, line separator
        {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},   // zero-width space is no white space
        {"x\xC3\xA9", "x\xC3\xA9"},           // a multi-byte letter at the end stays
        {" \x80 ", "\x80"},                   // stray bytes stay, white space around them goes
        {"\xA0x", "\xA0x"},                   // the no-break space's last byte alone is no space
        {"\v\fx", "x"},
    };
    for (const auto& [text, trimmed] : cases) {
        EXPECT_EQ(Trim(text), trimmed) << ::testing::PrintToString(text);
    }
}

TEST(Text, ParseInt32AcceptsInvariantIntegersOnly)
{
    // One step past either limit gives no value instead of wrapping or clamping. Leading zeros do
    // not mean octal. The minimum comes from numeric_limits because the source text -2147483648 is
    // a minus applied to a number too large for int. In the last row the literal is split, as the
    // hex escape would otherwise swallow the digit 1.
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases{
        {"0", 0},
        {"42", 42},
        {"+7", 7},
        {"-7", -7},
        {"  12\t", 12},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"+", std::nullopt},
        {"- 1", std::nullopt},
        {"1 2", std::nullopt},
        {"1.0", std::nullopt},
        {"1,000", std::nullopt},
        {"0x10", std::nullopt},
        {"12a", std::nullopt},
        {"--1", std::nullopt},
        {"\xC2\xA0" "1", std::nullopt}, // only ASCII white space surrounds a number
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ParseInt32(text), value) << ::testing::PrintToString(text);
    }
}

TEST(Text, ParseDoubleAcceptsInvariantNumbersOnly)
{
    // A dot needs a digit on at least one side, and an exponent without digits refuses the whole
    // text instead of being cut off. Unlike an integer out of range, a number too small is
    // accepted as zero: 0.000001e-330 is 1e-336, below the smallest double.
    const std::vector<std::pair<std::string, std::optional<double>>> cases{
        {"0.25", 0.25},
        {" -1.5 ", -1.5},
        {"+2", 2.0},
        {"5.", 5.0},
        {".5", 0.5},
        {"1e3", 1000.0},
        {"1E+3", 1000.0},
        {"2.5e-1", 0.25},
        {"0.1", 0.1},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"1e-400", 0.0},
        {"0.000001e-330", 0.0},
        {"", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"0,25", std::nullopt},
        {"1,000.5", std::nullopt},
        {"inf", std::nullopt},
        {"Infinity", std::nullopt},
        {"nan", std::nullopt},
        {"0x1p3", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1 .5", std::nullopt},
        {"+-1", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        // The comparison is exact, so "0.1" has to give the same nearest double as the compiler's
        // own literal.
        EXPECT_EQ(ParseDouble(text), value) << ::testing::PrintToString(text);
    }
}

TEST(Text, ParseDoubleOverflowGivesSignedInfinityAndUnderflowSignedZero)
{
    EXPECT_EQ(ParseDouble("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(ParseDouble("-1e400"), -std::numeric_limits<double>::infinity());
    // The exponent alone would fit, but with the digits the value is 1e309, above the largest
    // double of about 1.8e308.
    EXPECT_EQ(ParseDouble("1000e306"), std::numeric_limits<double>::infinity());
    // Here the exponent itself is too large for a 64-bit integer, and must still count as huge.
    EXPECT_EQ(ParseDouble("1e99999999999999999999"), std::numeric_limits<double>::infinity());
    const std::optional<double> negativeZero = ParseDouble("-1e-400");
    ASSERT_TRUE(negativeZero.has_value());
    EXPECT_EQ(*negativeZero, 0.0);
    // Negative zero compares equal to 0.0, so only the sign bit tells them apart.
    EXPECT_TRUE(std::signbit(*negativeZero));
}

struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character's value is the group size, so this is the number three and not the digit '3'.
    std::string do_grouping() const override { return "\3"; }
};

TEST(Text, NumbersIgnoreTheGlobalLocale)
{
    // The locale owns the facet and deletes it. A locale combined this way has no name, so it
    // cannot be relied on to change the C library's locale, which is switched separately below.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // Where the system has a comma-decimal C locale, switch the C library too.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        // A null result means that the locale is not installed and nothing changed; if none is,
        // the test goes on with the C++ facet alone.
        if (std::setlocale(LC_NUMERIC, name) != nullptr)
            break;
    }
    EXPECT_EQ(ParseDouble("0.25"), 0.25);
    EXPECT_EQ(ParseDouble("0,25"), std::nullopt);
    // With the dot as thousands separator this would read as 1000.
    EXPECT_EQ(ParseInt32("1.000"), std::nullopt);
    EXPECT_EQ(ParseInt32("-1000"), -1000);
    // Both settings belong to the whole process and would leak into later tests. The checks above
    // are EXPECT, not ASSERT, so a failure still reaches these lines.
    std::setlocale(LC_NUMERIC, "C");
    std::locale::global(previous);
}

} // namespace
