// The static texts as the Lua program uses them: switch the language, ask for texts, open a view whose labels are
// filled from the table, make a service of its own from a table it read.
#include "tests/lua/lua_test_support.h"

#include "lua/config_util.h"
#include "ui/i18n_service.h"
#include "ui/ui_component_types.h"

#include "engine/ui/rich_text_label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace CorvaneTest;

namespace {

using Corvane::UI::i18n::I18nService;
using engine::LogType;

// Runs Lua scripts against the static-text service and checks from C++ what they got. The set-up
// writes a text table and a view template, starts the Lua host and registers a service built from
// that table. Scripts leave their results in Lua globals, which the tests then read by name;
// script locals are not reachable that way. The last two tests build further services straight
// from Lua tables, with good and with bad rows.
class I18nLuaTest : public LuaAssetHostTest {
protected:
    void SetUp() override
    {
        // The first row names the columns and the second gives their types, so texts begin at the
        // third. The doubled backslash puts a backslash and an n into the file, not a line break.
        folders.shipped.Write("Assets/Res/Xlsx/StaticText.tsv",
                              "key\ten\tfr\n"
                              "string\tstring\tstring\n"
                              "shop_title\tArmoury\tArmurerie\n"
                              "shop_hint\tTap to buy\\nHold to preview\tTouchez pour acheter\\nRestez pour voir\n");
        // The label starts with the text "template", so a label that was not filled from the key
        // shows up in the checks.
        folders.shipped.Write("Assets/Res/UI/Title.template", R"({"name": "Title", "components": [
            {"type": "RichTextLabel", "fields": {"text": "template"}},
            {"type": "StaticI18nText", "fields": {"key": "shop_title"}}]})");
        LuaAssetHostTest::SetUp();
        Corvane::UI::RegisterUiComponentTypes();
        // As the start-up makes it.
        Corvane::Common::HostServiceManager::Register(std::make_shared<I18nService>(
            Corvane::LuaUtil::ConfigUtil::LoadConfigToJson("StaticText").value_or(nullptr)));
    }
};

TEST_F(I18nLuaTest, TheGameSwitchesTheLanguageAndAsksForTexts)
{
    Lua().DoString(R"(
        local i18n = Corvane.UI.i18n.I18nService.Get()
        slot = i18n.ServiceType
        english = i18n:GetText("shop_title")
        i18n:ChangeCurrentLanguage("fr")
        french = i18n:GetText("shop_title")
        hint = i18n:GetText("shop_hint")
        missing = i18n:GetText("shop_footer")
    )", "texts");
    // The slot number under which the service is registered, as Lua sees it.
    EXPECT_EQ(Lua().Get<lua_Integer>("slot"), 13);
    EXPECT_EQ(Lua().Get<std::string>("english"), "Armoury");
    EXPECT_EQ(Lua().Get<std::string>("french"), "Armurerie");
    // The backslash-n of the table arrives as a real line break.
    EXPECT_EQ(Lua().Get<std::string>("hint"), "Touchez pour acheter\nRestez pour voir");
    EXPECT_EQ(Lua().Get<std::string>("missing"), "");
    // The whole list is compared, so further warnings fail the test too. The language change logs
    // one itself, before the one for the missing key.
    EXPECT_EQ(log.Messages(LogType::Warning),
              (std::vector<std::string>{"Static text language : fr", "key shop_footer not present in static-i18n config"}));
}

TEST_F(I18nLuaTest, AViewOpenedAfterTheSwitchShowsTheNewLanguage)
{
    // One loaded template is instantiated twice, with the switch in between.
    Lua().DoString(R"(
        local assets = Corvane.Asset.AssetService.Get()
        template = assets:LoadGameObject("UI/Title.template")
        before = template:Instantiate(nil, false)
        Corvane.UI.i18n.I18nService.Get():ChangeCurrentLanguage("fr")
        after = template:Instantiate(nil, false)
    )", "views");
    // Read after the switch, so this also shows that a view opened earlier keeps its old text.
    EXPECT_EQ(Eval<engine::GameObject*>("return before")->GetComponent<engine::RichTextLabel>()->GetText(), "Armoury");
    EXPECT_EQ(Eval<engine::GameObject*>("return after")->GetComponent<engine::RichTextLabel>()->GetText(), "Armurerie");
    Lua().DoString("template:Dispose()", "dispose");
}

TEST_F(I18nLuaTest, TheGameMakesAServiceOfItsOwnFromATableItRead)
{
    // The own service switches to French while the registered one stays English, so the language
    // belongs to each service. The typed row mixes an integer, a fraction, a boolean and a null to
    // show that such cells are accepted. A service made without a table starts empty.
    Lua().DoString(R"(
        local I18nService = Corvane.UI.i18n.I18nService
        local own = I18nService(Corvane.LuaUtil.ConfigUtil.LoadConfigToJson("StaticText"))
        own:ChangeCurrentLanguage("fr")
        ownText = own:GetText("shop_title")
        registeredText = I18nService.Get():GetText("shop_title")
        local cjson = require "cjson"
        local typed = I18nService({level = {en = 3, ratio = 0.5, on = true, off = cjson.null}})
        typedTexts = typed:GetText("level")
        emptyText = I18nService():GetText("shop_title")
    )", "own");
    EXPECT_EQ(Lua().Get<std::string>("ownText"), "Armurerie");
    EXPECT_EQ(Lua().Get<std::string>("registeredText"), "Armoury");
    EXPECT_EQ(Lua().Get<std::string>("typedTexts"), "3");
    EXPECT_EQ(Lua().Get<std::string>("emptyText"), "");
}

TEST_F(I18nLuaTest, RowsThatAreNoTextTablesAreRefusedWithAnError)
{
    struct Case {
        const char* rows;
        const char* message;
    };
    // In order: a row that is a plain string, a row under the index 1 instead of a key, a column
    // under the index 1, and a cell that is itself a table.
    const std::vector<Case> cases = {
        {"{title = 'Armoury'}", "every row is a table under a text key"},
        {"{{en = 'Armoury'}}", "every row is a table under a text key"},
        {"{title = {'Armoury'}}", "the row title has a column without a text name"},
        {"{title = {en = {}}}", "the cell title.en is neither text, number nor boolean"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        try {
            Lua().DoString(std::string("Corvane.UI.i18n.I18nService(") + c.rows + ")", "rows");
            // Reached only if the script raised no error. It does not stop the test, so the
            // remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            // Looks for the message inside the error text, which may carry more around it.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

} // namespace
