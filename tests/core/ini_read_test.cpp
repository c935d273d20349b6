// The INI dialect of the settings file and its typed getters.
#include "core/ini_read.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <locale>
#include <sstream>

using Corvane::FormatException;
using Corvane::Common::IniRead;
using namespace std::string_literals;

namespace {

// One expected lookup. An empty value and nullopt are different results: the first means a key
// with nothing after "=", the second no such key.
struct Entry {
    std::string section;
    std::string key;
    std::optional<std::string> value; // nullopt: the key must be absent from the (existing) section
};

struct DialectCase {
    const char* name;
    // May contain zero bytes. The UTF-16 case therefore needs a literal with the s suffix, as a
    // string built from a plain literal would end at the first zero. That literal is also split
    // before its "1", which would otherwise be read as part of the octal escape.
    std::string text;
    std::vector<std::string> sections; // that exist
    // Names that a looser reading of the text would have turned into sections, such as an indented
    // header.
    std::vector<std::string> absentSections;
    std::vector<Entry> entries;
};

// Prints the name alone on a failure, instead of a dump of the whole struct.
void PrintTo(const DialectCase& c, std::ostream* os) { *os << c.name; }

class IniDialect : public ::testing::TestWithParam<DialectCase> {};

TEST_P(IniDialect, ReadsAsExpected)
{
    const DialectCase& c = GetParam();
    const std::shared_ptr<IniRead> ini = IniRead::ParseText(c.text);
    for (const std::string& section : c.sections)
        EXPECT_TRUE(ini->SectionExist(section)) << "[" << section << "]";
    for (const std::string& section : c.absentSections)
        EXPECT_FALSE(ini->SectionExist(section)) << "[" << section << "]";
    // Compares optionals, so a key that is absent does not pass for one with an empty value.
    for (const Entry& entry : c.entries)
        EXPECT_EQ(ini->GetString(entry.section, entry.key), entry.value) << entry.section << " " << entry.key;
}

// Some results follow from the order of steps. A line with a comment is cut and trimmed before the
// header test, so "  [GAME] ;c" is a header, while the same line without a comment keeps its
// indent and is none. A header line with "=" is also read as a key, so "[A]x=1" adds "[A]x" to A.
// If section A exists already, such a line is dropped: after [B], "[A]k=1" reaches neither A nor
// B.
INSTANTIATE_TEST_SUITE_P(
    Lines, IniDialect,
    ::testing::Values(
        DialectCase{"CommentIsCutAndTheRestTrimmed", "[A]\nx=1 ;note\n", {"A"}, {}, {{"A", "x", "1"}}},
        DialectCase{"CommentAnywhereInTheValue", "[A]\nurl = http://h/a;b\n", {"A"}, {}, {{"A", "url", "http://h/a"}}},
        DialectCase{"IndentedHeaderWithoutCommentIsNoHeader", "[A]\n  [GAME]\nx=1\n", {"A"}, {"GAME"},
                    {{"A", "x", "1"}}},
        DialectCase{"IndentedHeaderWithCommentIsAHeader", "  [GAME] ;c\nx=1\n", {"GAME"}, {}, {{"GAME", "x", "1"}}},
        DialectCase{"RepeatedHeaderGoesOnInTheLastAddedSection",
                    "[A]\na=1\n[B]\nb=2\n[A]\nc=3\n",
                    {"A", "B"},
                    {},
                    {{"A", "a", "1"}, {"A", "c", std::nullopt}, {"B", "b", "2"}, {"B", "c", "3"}}},
        DialectCase{"ValueKeepsFurtherEquals", "[A]\na=b=c\n", {"A"}, {}, {{"A", "a", "b=c"}}},
        DialectCase{"KeyAndValueAreTrimmedOnLinesWithoutComment",
                    "[A]\n  key \t=\t value  \n", {"A"}, {}, {{"A", "key", "value"}}},
        DialectCase{"EmptyValueAndEmptyKey", "[A]\nk=\n=v\n", {"A"}, {}, {{"A", "k", ""}, {"A", "", "v"}}},
        DialectCase{"HeaderNameTrimmedAndEndsAtFirstBracket",
                    "[ S.X ] ]tail\nk=1\n", {"S.X"}, {"S.X ]tail"}, {{"S.X", "k", "1"}}},
        DialectCase{"HeaderWithEqualsAlsoAddsAKeyFromTheWholeLine",
                    "[A]x=1\n", {"A"}, {}, {{"A", "[A]x", "1"}}},
        DialectCase{"EqualsInsideTheBrackets", "[A=1]\n", {"A=1"}, {}, {{"A=1", "[A", "1]"}}},
        DialectCase{"RepeatedHeaderWithEqualsIsSkippedWhole",
                    "[A]\n[B]\n[A]k=1\n", {"A", "B"}, {}, {{"A", "[A]k", std::nullopt}, {"B", "[A]k", std::nullopt}}},
        DialectCase{"BracketWithoutCloseIsNoHeader", "[A]\n[B\n", {"A"}, {"B", "[B"}, {}},
        DialectCase{"HeaderMustStartTheLine", "[A]\nx[B]\n", {"A"}, {"B"}, {}},
        DialectCase{"LinesWithoutEqualsAreIgnored", "[A]\njust text\n;only comment\n\n   \nk=v\n", {"A"}, {},
                    {{"A", "k", "v"}, {"A", "just text", std::nullopt}}},
        DialectCase{"SectionsAndKeysAreCaseSensitive", "[Game]\nMode=x\n", {"Game"}, {"GAME", "game"},
                    {{"Game", "Mode", "x"}, {"Game", "mode", std::nullopt}}},
        DialectCase{"EmptySectionName", "[]\nk=v\n", {""}, {}, {{"", "k", "v"}}},
        DialectCase{"CarriageReturnLineEnds", "[A]\rx=1\r\ny=2\r", {"A"}, {}, {{"A", "x", "1"}, {"A", "y", "2"}}},
        DialectCase{"Utf8ByteOrderMarkIsDropped", "\xEF\xBB\xBF[A]\nx=1\n", {"A"}, {}, {{"A", "x", "1"}}},
        DialectCase{"Utf16ByteOrderMarkIsHonoured", "\xFF\xFE[\0A\0]\0\n\0x\0=\0" "1\0"s, {"A"}, {},
                    {{"A", "x", "1"}}},
        DialectCase{"UnicodeWhiteSpaceIsTrimmed", "[A]\nk =\xC2\xA0v\xE3\x80\x80\n", {"A"}, {}, {{"A", "k", "v"}}},
        DialectCase{"NonAsciiKeysAndValues", "[\xC3\x9C]\n\xC3\xA9=\xE2\x82\xAC\n", {"\xC3\x9C"}, {},
                    {{"\xC3\x9C", "\xC3\xA9", "\xE2\x82\xAC"}}},
        DialectCase{"MissingSectionReadsAsEmptyString", "[A]\nk=v\n", {"A"}, {"B"}, {{"B", "k", ""}}}),
    [](const ::testing::TestParamInfo<DialectCase>& info) { return std::string(info.param.name); });

TEST(IniRead, ParseRefusesKeysBeforeAnySectionAndRepeatedKeys)
{
    // Keys are compared after the comment is cut and the spaces are trimmed, so " k =2 ;c" repeats
    // k. Case counts, so K is a new key beside k.
    const std::vector<std::pair<std::string, bool>> cases{
        {"k=v\n[A]\n", true},
        {"; comment\n  k = v ;c\n[A]\n", true},
        {"[A\nk=v\n", true}, // no header without "]"
        {"[A]\nk=1\nk=2\n", true},
        {"[A]\nk=1\n k =2 ;c\n", true},
        {"[A]\nk=1\n[B]\n[A]\nk=2\n", false}, // the repeated header leads on into B, where k is new
        {"[A]\nk=1\nK=2\n", false},
    };
    for (const auto& [text, throws] : cases) {
        if (throws)
            EXPECT_THROW(IniRead::ParseText(text), FormatException) << text;
        else
            EXPECT_NO_THROW(IniRead::ParseText(text)) << text;
    }
    try {
        IniRead::ParseText("[A]\nk=1\n\nk = 2\n");
        FAIL() << "no exception";
    } catch (const FormatException& error) {
        EXPECT_EQ(std::string(error.what()), "Line 4: the key \"k\" is repeated in section [A].");
    }
}

TEST(IniRead, ParseReadsAWholeStream)
{
    // Combines a byte order mark, CRLF line ends and a trailing comment in one stream; none of
    // them may leak into the names or values.
    std::istringstream reader("\xEF\xBB\xBF[GAME]\r\nMode = Shipping ; release\r\nMaxInstantiateDuration=0.004\r\n");
    const std::shared_ptr<IniRead> ini = IniRead::Parse(reader);
    EXPECT_EQ(ini->GetString("GAME", "Mode"), "Shipping");
    // An exact comparison works here, as the text and the literal both give the double nearest to
    // 0.004.
    EXPECT_EQ(ini->GetDouble("GAME", "MaxInstantiateDuration"), 0.004);
}

TEST(IniRead, EmptyTextHasNoSections)
{
    const std::shared_ptr<IniRead> ini = IniRead::ParseText("");
    // Empty text does not produce a nameless section; that takes a "[]" header.
    EXPECT_FALSE(ini->SectionExist(""));
    EXPECT_EQ(ini->GetString("A", "k"), "");
}

class IniGetters : public ::testing::Test {
protected:
    // Most keys spell out their own value. True, true and TRUE can stand side by side because keys
    // are case-sensitive. maxInt is the largest 32-bit value and bigInt is one more.
    std::shared_ptr<IniRead> ini = IniRead::ParseText("[S]\n"
                                                      "one=1\n"
                                                      "true=true\n"
                                                      "True=True\n"
                                                      "TRUE=TRUE\n"
                                                      "yes=yes\n"
                                                      "zero=0\n"
                                                      "padded= 1 ;c\n"
                                                      "int=-42\n"
                                                      "spacedInt=\t+17\n"
                                                      "maxInt=2147483647\n"
                                                      "bigInt=2147483648\n"
                                                      "fraction=0.25\n"
                                                      "exp=-1.5e2\n"
                                                      "comma=0,25\n"
                                                      "word=abc\n"
                                                      "empty=\n");
};

TEST_F(IniGetters, GetBoolIsTrueOnlyForTrueAndOne)
{
    // The match is exact but works on the trimmed value, so " 1 ;c" counts as 1 while "True" does
    // not count as true. A missing key gives false and no exception.
    const std::vector<std::pair<std::string, bool>> cases{
        {"one", true}, {"true", true}, {"padded", true}, {"True", false}, {"TRUE", false},
        {"yes", false}, {"zero", false}, {"empty", false}, {"missing", false},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(ini->GetBool("S", key), expected) << key;
    EXPECT_FALSE(ini->GetBool("NoSection", "one"));
}

TEST_F(IniGetters, GetIntParsesOrThrowsAndMissingReadsZero)
{
    EXPECT_EQ(ini->GetInt("S", "int"), -42);
    // The tab is trimmed away and a leading plus sign is accepted.
    EXPECT_EQ(ini->GetInt("S", "spacedInt"), 17);
    EXPECT_EQ(ini->GetInt("S", "maxInt"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(ini->GetInt("S", "missing"), 0);
    EXPECT_EQ(ini->GetInt("NoSection", "int"), 0);
    // A key that is present must hold a whole number: an empty value throws although a missing key
    // reads 0, and "0.25" is not cut down to 0.
    for (const char* key : {"bigInt", "fraction", "word", "empty", "comma"})
        EXPECT_THROW(ini->GetInt("S", key), FormatException) << key;
}

TEST_F(IniGetters, GetDoubleParsesOrThrowsAndMissingReadsZero)
{
    EXPECT_EQ(ini->GetDouble("S", "fraction"), 0.25);
    EXPECT_EQ(ini->GetDouble("S", "exp"), -150.0);
    EXPECT_EQ(ini->GetDouble("S", "int"), -42.0);
    EXPECT_EQ(ini->GetDouble("S", "missing"), 0.0);
    EXPECT_EQ(ini->GetDouble("NoSection", "fraction"), 0.0);
    // "0,25" has to be refused as a whole. A parser that stopped at the comma would return 0
    // without a word.
    for (const char* key : {"comma", "word", "empty"})
        EXPECT_THROW(ini->GetDouble("S", key), FormatException) << key;
}

TEST_F(IniGetters, FormatErrorNamesTheValueAndKey)
{
    try {
        ini->GetInt("S", "word");
        FAIL() << "no exception";
    } catch (const FormatException& error) {
        EXPECT_EQ(std::string(error.what()), "The value \"abc\" of [S] word is not a 32-bit integer.");
    }
}

TEST_F(IniGetters, GetStringTellsMissingKeyFromMissingSection)
{
    EXPECT_EQ(ini->GetString("S", "empty"), "");
    EXPECT_EQ(ini->GetString("S", "missing"), std::nullopt);
    // A missing section gives the same empty string as a key without a value, so a caller that has
    // to tell them apart needs SectionExist.
    EXPECT_EQ(ini->GetString("NoSection", "one"), "");
}

// Replaces the decimal point of the C++ locale, so the test does not depend on which locales are
// installed.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST_F(IniGetters, GetDoubleIgnoresACommaDecimalLocale)
{
    // The new locale owns the facet and deletes it. Having no name, it leaves the C locale as it
    // is, which is why setlocale follows separately.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // Takes the first name that the system knows. If it knows none, the C++ locale alone has the
    // comma.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr)
            break;
    }
    EXPECT_EQ(ini->GetDouble("S", "fraction"), 0.25);
    EXPECT_THROW(ini->GetDouble("S", "comma"), FormatException);
    // Both locales are global to the process, so they are put back for the tests that run after
    // this one.
    std::setlocale(LC_NUMERIC, "C");
    std::locale::global(previous);
}

TEST(IniRead, SystemSettingIsNullUntilSetAndThenShared)
{
    // The setting belongs to the class, not to an object, so this holds only if nothing in the
    // process has set it earlier.
    EXPECT_EQ(IniRead::GetSystemSetting(), nullptr);
    const std::shared_ptr<IniRead> ini = IniRead::ParseText("[GAME]\nMode=Shipping\n");
    IniRead::SetSystemSetting(ini);
    // Compares pointers: the getter hands out the same object and not a copy.
    EXPECT_EQ(IniRead::GetSystemSetting(), ini);
    EXPECT_EQ(IniRead::GetSystemSetting()->GetString("GAME", "Mode"), "Shipping");
}

} // namespace
