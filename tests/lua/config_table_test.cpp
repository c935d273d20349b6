// The configuration table format and its typed JSON form, malformed tables included.
#include "lua/config_table.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace Corvane;
using namespace Corvane::LuaUtil;
using nlohmann::json;

namespace {

// Turns tab-separated text into tables and JSON and compares the results as values. Parsing only
// splits: the first line gives the keys, the second the type words, and the following lines the
// rows as raw strings. Converting then gives each cell its type, so missing header lines fail in
// the parser, while a bad cell or a row that is too long fails in the conversion. The cell cases
// further down test the conversion of a single cell without a table around it.
TEST(ConfigTableTest, RowsEndAtTheFirstEmptyLineAndEmptyCellsCount)
{
    const ConfigTable table = ParseConfigTable("id\tname\r\nint\tstring\r\n1\t\n2\tb\n\n3\tignored\n");

    EXPECT_EQ(table.keys, (ConfigRow{"id", "name"}));
    EXPECT_EQ(table.types, (ConfigRow{"int", "string"}));
    EXPECT_EQ(table.rows, (std::vector<ConfigRow>{{"1", ""}, {"2", "b"}}));
}

TEST(ConfigTableTest, AnEmptyThirdLineGivesNoRows)
{
    // The blank third line already ends the rows, so the "1" after it is not read. An empty table
    // is valid and converts to empty JSON.
    const ConfigTable table = ParseConfigTable("id\nint\n\n1\n");

    EXPECT_TRUE(table.rows.empty());
    EXPECT_TRUE(ConfigTableToJson(table).empty());
}

TEST(ConfigTableTest, FewerThanTwoHeaderLinesIsMalformed)
{
    // In the last text the line break ends the first line, and the nothing after it does not count
    // as a type line.
    for (const char* text : {"", "id\tname", "id\tname\n"})
        EXPECT_THROW(ParseConfigTable(text), FormatException) << text;
}

TEST(ConfigTableTest, TheJsonFormKeysRowsByTheirFirstCellAndKeepsTheLaterOfTwo)
{
    // The key a comes twice, with v = 1 and then v = 3, and the later row replaces the earlier
    // one. The first cell serves as the key and also stays in the row as id.
    const json result = ConfigTableToJson(ParseConfigTable("id\tv\nstring\tint\na\t1\nb\t2\na\t3\n"));

    EXPECT_EQ(result, json::parse(R"({"a": {"id": "a", "v": 3}, "b": {"id": "b", "v": 2}})"));
}

TEST(ConfigTableTest, AShortRowGivesOnlyTheMembersOfItsCells)
{
    // The row stops after two cells, so w is left out of the object; it is not added as null.
    const json result = ConfigTableToJson(ParseConfigTable("id\tv\tw\nstring\tint\tint\na\t1\n"));

    EXPECT_EQ(result, json::parse(R"({"a": {"id": "a", "v": 1}})"));
}

// Each cell is typed by the type cell of its column: a short type line is fine while no row reaches past it.
TEST(ConfigTableTest, AShortTypeLineIsFineForRowsThatEndBeforeIt)
{
    const json result = ConfigTableToJson(ParseConfigTable("id\tv\tw\nstring\tint\na\t1\n"));

    EXPECT_EQ(result, json::parse(R"({"a": {"id": "a", "v": 1}})"));
}

TEST(ConfigTableTest, MalformedTablesFailToConvert)
{
    for (const char* text : {
             "id\tv\nstring\tint\na\t1\textra\n", // longer than the key line
             "id\tv\nstring\na\t1\n",             // a cell past the type line
             "id\tv\nstring\tint\na\tx\n",        // bad number
         }) {
        // Parsed outside the EXPECT_THROW, because the parser has to accept these texts: the
        // exception must come from the conversion.
        const ConfigTable table = ParseConfigTable(text);
        EXPECT_THROW(ConfigTableToJson(table), FormatException) << text;
    }
}

struct CellCase {
    const char* type;
    const char* val;
    // A null stands for a type word that the conversion does not know; that case is no error.
    json expected;
};

class CellConversionTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellConversionTest, ConvertsByTheTypeWord)
{
    EXPECT_EQ(ProcessConfigColumnToJson(GetParam().type, GetParam().val), GetParam().expected);
}

// Blanks around an int or number are ignored, while a string keeps them. For bool, "true" and "1"
// give true, and "yes" gives false without an error. Type words are case-sensitive: "Int" gives
// null just like the empty word. The expected numbers are floats, so a result of another precision
// would have to match their exact value.
INSTANTIATE_TEST_SUITE_P(Cells, CellConversionTest,
                         ::testing::Values(CellCase{"int", "42", 42}, CellCase{"int", " -7 ", -7},
                                           CellCase{"int", "+3", 3}, CellCase{"string", " a b ", " a b "},
                                           CellCase{"number", "1.5", 1.5f}, CellCase{"number", " -2e3 ", -2000.0f},
                                           CellCase{"number", ".25", 0.25f}, CellCase{"bool", "true", true},
                                           CellCase{"bool", "1", true}, CellCase{"bool", "yes", false},
                                           CellCase{"boolean", "TRUE", false},
                                           CellCase{"json", "[1, {\"a\": null}]", json::parse("[1, {\"a\": null}]")},
                                           CellCase{"", "anything", nullptr}, CellCase{"Int", "1", nullptr}));

class BadCellTest : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(BadCellTest, FailsWithAFormatError)
{
    EXPECT_THROW(ProcessConfigColumnToJson(GetParam().first, GetParam().second), FormatException);
}

// The int 99999999999 is beyond the 32-bit maximum of 2147483647. The number 1e39 would fit a
// double but not a float, whose largest value is about 3.4e38, and -1e400 fits neither. The C
// function strtod would take inf, nan and 0x10, yet here they are format errors, as is a decimal
// comma.
INSTANTIATE_TEST_SUITE_P(Cells, BadCellTest,
                         ::testing::Values(std::pair{"int", ""}, std::pair{"int", "1.5"}, std::pair{"int", "x"},
                                           std::pair{"int", "99999999999"}, std::pair{"int", "+-1"},
                                           std::pair{"number", ""}, std::pair{"number", "1,5"},
                                           std::pair{"number", "inf"}, std::pair{"number", "nan"},
                                           std::pair{"number", "0x10"}, std::pair{"number", "1e39"},
                                           std::pair{"number", "-1e400"}, std::pair{"json", "{oops"}));

TEST(ConfigTableTest, AJsonCellNestsAtMostTheLimit)
{
    // A depth of 2 gives "[[]]".
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(ProcessConfigColumnToJson("json", nested(MAX_JSON_CELL_DEPTH)).is_array());
    // One level above the limit tests the boundary; 25000 levels must give the same error instead
    // of exhausting the stack.
    for (const std::size_t depth : {MAX_JSON_CELL_DEPTH + 1, std::size_t{25000}}) {
        try {
            ProcessConfigColumnToJson("json", nested(depth));
            // Reached only when no exception was thrown.
            ADD_FAILURE() << depth << " levels were taken";
        } catch (const FormatException& error) {
            // The message quotes just the first 20 characters of the cell. It also spells out the
            // limit as 100, so a change of MAX_JSON_CELL_DEPTH has to be made here too.
            EXPECT_EQ(std::string(error.what()),
                      "The json cell \"" + std::string(20, '[') + "...\" is nested deeper than 100 levels.");
        }
    }
    // The object counts as a level of its own: arrays exactly at the limit, inside one object, are
    // one too deep.
    EXPECT_THROW(ProcessConfigColumnToJson("json", "{\"a\": " + nested(MAX_JSON_CELL_DEPTH) + "}"), FormatException);
}

TEST(ConfigTableTest, NumbersReadTheSameUnderACommaLocale)
{
    // setlocale returns null for a locale that is not installed, so the second is tried only when
    // the first is missing.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma is installed";

    // Under such a locale strtod would stop at the point and read 1, so the conversion must not
    // depend on the locale.
    EXPECT_EQ(ProcessConfigColumnToJson("number", "1.5"), json(1.5f));
    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // check above is an EXPECT, so this line is reached even when it fails.
    std::setlocale(LC_ALL, "C");
}

} // namespace
