// The game's identity from its game.json, and the save-file key built from it.
#include "core/game_info.h"

#include "core/errors.h"
#include "tests/support/game_folder.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Corvane::GameInfo;

// Checks how GameInfo is read from game.json, which save-file key it yields, and how the current
// game is held. The Load tests write their own text into a fresh folder and then compare members
// or search the exception's message. COMPLETE has the five required members and leaves out
// saveFileKey and developmentBuild, so it also shows the defaults. The last test works on the
// shared current game instead of a file.
constexpr const char* COMPLETE = R"({"company": "Acme", "product": "Rockets", "identifier": "dev.acme.rockets",
                                    "version": "2.1.0", "firstScene": "Assets/Scenes/Main.scene"})";

TEST(GameInfoTest, LoadReadsEveryMember)
{
    CorvaneTest::TempFolder folder;
    folder.Write("game.json", COMPLETE);

    const GameInfo game = GameInfo::Load(folder.Join("game.json"));

    EXPECT_EQ(game.company, "Acme");
    EXPECT_EQ(game.product, "Rockets");
    EXPECT_EQ(game.identifier, "dev.acme.rockets");
    EXPECT_EQ(game.version, "2.1.0");
    EXPECT_EQ(game.firstScene, "Assets/Scenes/Main.scene");
    // The member stays unset when the file has no key; SaveFileKey() then joins company and
    // product with an underscore, without storing the result.
    EXPECT_FALSE(game.saveFileKey.has_value());
    EXPECT_EQ(game.SaveFileKey(), "Acme_Rockets");
    EXPECT_FALSE(game.developmentBuild);
}

TEST(GameInfoTest, TheDevelopmentBuildFlagIsReadWhenGiven)
{
    for (const bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        CorvaneTest::TempFolder folder;
        // The value is inserted without quotes, as a JSON boolean; the same word in quotes is
        // refused in the table further down.
        folder.Write("game.json", R"({"company": "Acme", "product": "Rockets", "identifier": "i", "version": "1",
                                      "firstScene": "Main", "developmentBuild": )" +
                                      std::string(flag ? "true" : "false") + "}");

        EXPECT_EQ(GameInfo::Load(folder.Join("game.json")).developmentBuild, flag);
    }
}

TEST(GameInfoTest, TheSaveFileKeySettingWinsOverTheBuiltKey)
{
    CorvaneTest::TempFolder folder;
    folder.Write("game.json", R"({"company": "Acme", "product": "Rockets", "identifier": "i", "version": "1",
                                  "firstScene": "Main", "saveFileKey": ""})");

    const GameInfo game = GameInfo::Load(folder.Join("game.json"));

    // Presence decides, not content: an empty key in the file still counts as given, so
    // SaveFileKey() does not fall back to Acme_Rockets.
    ASSERT_TRUE(game.saveFileKey.has_value());
    EXPECT_EQ(game.SaveFileKey(), "");
}

TEST(GameInfoTest, LoadRefusesWhatIsNoGameDescriptionNamingTheFault)
{
    // The expected text is a fragment of the message, so wording and path around it may vary.
    struct Case {
        const char* name;
        const char* content; // null: no file
        const char* expected;
    };
    // The parser takes any depth without recursion; the value is only looked at, never copied or printed.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const std::string deepMember = R"({"company": )" + deep + R"(, "product": "Rockets", "identifier": "i",
                                      "version": "1", "firstScene": "Main"})";
    // Columns count from 1. In "{company: Acme" the fault is the c at column 2. On the later line
    // the second string stands where a colon belongs, and column 21 is its closing quote. The
    // cut-short text has 20 characters, so the fault is at 21, just past the end. 1e999 is
    // well-formed JSON but too large for a double, and its message carries no position.
    const std::vector<Case> cases = {
        {"missing file", nullptr, "cannot be opened"},
        {"not JSON", "{company: Acme", "game.json: line 1, column 2: the game description is not JSON: "},
        {"not JSON on a later line", "{\n  \"company\": \"Acme\",\n  \"product\" \"Rockets\"\n}",
         "game.json: line 3, column 21: the game description is not JSON: "},
        {"cut short", "{\"company\": \"Acme\", ", "line 1, column 21: the game description is not JSON"},
        {"a number beyond double range", R"({"company": 1e999})", "game.json: the game description is not JSON: "},
        {"nested 200,000 deep", deep.c_str(), "not a JSON object"},
        {"a member nested 200,000 deep", deepMember.c_str(), "\"company\""},
        {"an array", "[1, 2]", "not a JSON object"},
        {"missing member", R"({"company": "Acme", "product": "Rockets", "identifier": "i", "version": "1"})",
         "\"firstScene\""},
        {"member of another type", R"({"company": 7, "product": "Rockets", "identifier": "i", "version": "1",
                                       "firstScene": "Main"})",
         "\"company\""},
        {"save-file key of another type", R"({"company": "Acme", "product": "Rockets", "identifier": "i",
                                              "version": "1", "firstScene": "Main", "saveFileKey": null})",
         "\"saveFileKey\""},
        {"development-build flag as a text", R"({"company": "Acme", "product": "Rockets", "identifier": "i",
                                                 "version": "1", "firstScene": "Main", "developmentBuild": "true"})",
         "\"developmentBuild\" is not true or false"},
        {"development-build flag as a number", R"({"company": "Acme", "product": "Rockets", "identifier": "i",
                                                   "version": "1", "firstScene": "Main", "developmentBuild": 1})",
         "\"developmentBuild\" is not true or false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CorvaneTest::TempFolder folder;
        if (c.content)
            folder.Write("game.json", c.content);
        try {
            GameInfo::Load(folder.Join("game.json"));
            // ADD_FAILURE records the failure without leaving the function, so the remaining cases
            // still run.
            ADD_FAILURE() << "Load must refuse it";
        } catch (const std::runtime_error& error) {
            // The message has to name both the fault and the file, so that a reader of the log
            // knows what to correct and where.
            const std::string message = error.what();
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
            EXPECT_NE(message.find("game.json"), std::string::npos) << message;
        }
    }
}

TEST(GameInfoTest, CurrentThrowsUntilAGameIsSet)
{
    // Relies on no game being set when the test begins. SetCurrent ends that state, so the two
    // checks cannot change places.
    EXPECT_THROW(GameInfo::Current(), Corvane::InvalidOperationException);

    GameInfo game;
    game.identifier = "dev.acme.rockets";
    GameInfo::SetCurrent(game);

    EXPECT_EQ(GameInfo::Current().identifier, "dev.acme.rockets");
}

} // namespace
