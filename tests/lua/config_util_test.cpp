// Configuration tables read through the asset service, from the host and from Lua; malformed ones log and give nil.
#include "tests/lua/lua_test_support.h"

#include "lua/config_util.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace Corvane;
using namespace CorvaneTest;
using Common::HostServiceManager;
using LuaUtil::ConfigUtil;
using ::testing::HasSubstr;

namespace {

// Writes tables into the game folder and loads them by bare name, in the raw form of strings and
// in the typed JSON form. A failed load gives an empty optional in C++ and nil in Lua. The log
// tells the two causes apart: a missing file is silent, a malformed one leaves an error. Tests may
// write further tables after SetUp, as long as they do so before loading them.
class ConfigUtilTest : public LuaAssetHostTest {
protected:
    void SetUp() override
    {
        LuaAssetHostTest::SetUp();
        folders.shipped.Write("Assets/Res/Xlsx/Items.tsv", "id\tname\tprice\tflags\nint\tstring\tnumber\tjson\n"
                                                          "1\tsword\t2.5\t[1,2]\n2\tshield\t4\t{\"a\":true}\n");
        // Its header lines are fine and "cheap" is no number, so the table parses and fails only
        // when converted to JSON.
        folders.shipped.Write("Assets/Res/Xlsx/Broken.tsv", "id\tprice\nint\tnumber\n1\tcheap\n");
    }
};

TEST_F(ConfigUtilTest, TheJsonFormComesThroughTheAssetService)
{
    const std::optional<nlohmann::json> items = ConfigUtil::LoadConfigToJson("Items");

    // Ends the test when nothing was loaded, since the lines below dereference the optional.
    ASSERT_TRUE(items);
    // Rows are keyed by the text of their first cell, so the int 2 is found under "2".
    EXPECT_EQ(items->at("2").at("name"), "shield");
    EXPECT_EQ(items->at("1").at("flags"), nlohmann::json::parse("[1,2]"));
}

TEST_F(ConfigUtilTest, LuaReadsBothForms)
{
    // The raw form leaves every cell a string, so the price is '4' despite its number type. Lua
    // counts from 1: rows[2][3] is the third cell of the second row.
    EXPECT_TRUE(Eval<bool>("local t = Corvane.LuaUtil.ConfigUtil.LoadConfigFile('Items')\n"
                           "return t.keys[2] == 'name' and t.types[3] == 'number' and #t.rows == 2 and "
                           "t.rows[2][3] == '4'"));
    // Here the cells have their types: math.type shows that an int arrives as a Lua integer, and
    // the JSON array [1,2] has its 2 at index 2.
    EXPECT_TRUE(Eval<bool>("local t = Corvane.LuaUtil.ConfigUtil.LoadConfigToJson('Items')\n"
                           "return t['1'].price == 2.5 and math.type(t['2'].id) == 'integer' and "
                           "t['1'].flags[2] == 2 and t['2'].flags.a == true"));
}

class OrderedConfigTest : public ConfigUtilTest {
protected:
    void SetUp() override
    {
        ConfigUtilTest::SetUp();
        // Neither the rows nor the columns are in sorted order; "other" is no type word, so its cells are null.
        folders.shipped.Write("Assets/Res/Xlsx/Ordered.tsv", "zeta\talpha\textra\tnote\nint\tstring\tother\tjson\n"
                                                            "2\tb\tx\tnull\n10\ta\tx\t{\"y\":1,\"x\":null}\n1\tc\n");
    }
};

TEST_F(OrderedConfigTest, TheJsonFormKeepsRowsAndColumnsInFileOrderAndItsNulls)
{
    const auto items = ConfigUtil::LoadConfigToJson("Ordered");
    ASSERT_TRUE(items);
    std::vector<std::string> rows;
    for (const auto& [key, row] : items->items())
        rows.push_back(key);
    // Sorted keys would come out as "1", "10", "2", so this order can only be that of the file.
    EXPECT_EQ(rows, (std::vector<std::string>{"2", "10", "1"}));
    std::vector<std::string> columns;
    for (const auto& [key, cell] : items->at("10").items())
        columns.push_back(key);
    EXPECT_EQ(columns, (std::vector<std::string>{"zeta", "alpha", "extra", "note"}));
    // The order is kept inside a JSON cell as well: y stays in front of x.
    EXPECT_EQ(items->at("10").at("note").dump(), R"({"y":1,"x":null})");
    EXPECT_TRUE(items->at("2").at("extra").is_null());
}

// As lua-cjson does, a JSON null reaches Lua as cjson.null, so the key is there; a missing cell stays missing.
TEST_F(OrderedConfigTest, LuaSeesJsonNullsAsCjsonNull)
{
    // cjson.null is a value of its own and not nil, so the two can be told apart. Row 1 ends after
    // two cells, so its extra is missing and reads as nil, while row 2 has an extra that is null.
    EXPECT_TRUE(Eval<bool>("local cjson = require 'cjson'\n"
                           "local t = Corvane.LuaUtil.ConfigUtil.LoadConfigToJson('Ordered')\n"
                           "return t['2'].extra == cjson.null and t['2'].note == cjson.null\n"
                           "  and t['10'].note.x == cjson.null and t['10'].note.y == 1\n"
                           "  and t['1'].extra == nil and t['1'].alpha == 'c'"));
}

TEST_F(ConfigUtilTest, AMissingTableIsNilWithoutAMessage)
{
    // Emptied first, so that the count below covers the two loads alone.
    log.Clear();

    EXPECT_FALSE(ConfigUtil::LoadConfigToJson("Nowhere"));
    EXPECT_FALSE(ConfigUtil::LoadConfigFile("Nowhere"));
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
}

TEST_F(ConfigUtilTest, AMalformedTableIsALoggedErrorAndNil)
{
    // With a single line there are no type words, so this table already fails to parse. Broken
    // would pass LoadConfigFile, which does not type the cells, so each function gets the table
    // that it rejects.
    folders.shipped.Write("Assets/Res/Xlsx/Short.tsv", "id\tname");

    EXPECT_FALSE(ConfigUtil::LoadConfigToJson("Broken"));
    EXPECT_FALSE(ConfigUtil::LoadConfigFile("Short"));
    EXPECT_TRUE(Eval<bool>("return Corvane.LuaUtil.ConfigUtil.LoadConfigToJson('Broken') == nil"));

    const std::vector<std::string> errors = log.Messages(engine::LogType::Error);
    // Two loads from C++ and one from Lua, one error each. The size is asserted because the
    // entries are read by index below.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_THAT(errors[0], HasSubstr("Broken"));
    // The message quotes the offending cell as well as the table's name, so the bad entry can be
    // found in the file.
    EXPECT_THAT(errors[0], HasSubstr("cheap"));
    EXPECT_THAT(errors[1], HasSubstr("Short"));
}

TEST_F(ConfigUtilTest, AJsonCellNestedTooDeepIsALoggedErrorAndNilInLua)
{
    // Built at run time: one json cell of 25000 nested arrays, in a table that is otherwise well
    // formed.
    folders.shipped.Write("Assets/Res/Xlsx/Deep.tsv", "id\tdata\nint\tjson\n1\t" + std::string(25000, '[') +
                                                         std::string(25000, ']') + "\n");

    // The exception for the depth must not reach the script, which sees nil as with any other
    // malformed table.
    EXPECT_TRUE(Eval<bool>("return Corvane.LuaUtil.ConfigUtil.LoadConfigToJson('Deep') == nil"));
    const std::vector<std::string> errors = log.Messages(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("Deep"));
    EXPECT_THAT(errors[0], HasSubstr("nested deeper than 100 levels"));
}

// The asset service disposes the Lua host after its own teardown; the Lua program's shutdown ran before.
TEST_F(ConfigUtilTest, TheHostTearsDownBeforeTheAssetService)
{
    // Called within the test, so the trace and the log can still be read afterwards.
    HostServiceManager::Shutdown();

    // The last trace line has to come from the Lua program's own shutdown, with nothing traced
    // after it.
    EXPECT_EQ(TraceLines().back(), "clearCache");
    EXPECT_EQ(log.Count(engine::LogType::Warning, "Game Exit!"), 1);
    EXPECT_EQ(log.Count(engine::LogType::Exception), 0);
}

} // namespace
