// The play command line and the default persistent-data folder, called as functions.
#include "app/play_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using Corvane::App::DefaultPersistentFolder;
using Corvane::App::ParsePlayArguments;

// Calls the argument parser and the default-folder function directly, with tables of inputs and
// expected results. ParsePlayArguments is expected to give either options or an error text, so the
// accepted and the refused command lines are tested apart. The folder tests change XDG_DATA_HOME
// and HOME of the test process itself; those changes outlast a test, so each one first sets or
// unsets the variables its result depends on.
TEST(PlayArgumentsTest, AcceptedCommandLines)
{
    struct Case {
        std::vector<std::string> args;
        std::string folder;
        std::optional<std::int64_t> frames;
        std::optional<float> deltaTime;
        std::optional<std::string> persistent;
    };
    const std::vector<Case> cases = {
        {{"game"}, "game", std::nullopt, std::nullopt, std::nullopt},
        {{"game", "--frames", "120", "--dt", "0.02", "--persistent", "/tmp/p"}, "game", 120, 0.02f, "/tmp/p"},
        {{"--frames", "5", "game"}, "game", 5, std::nullopt, std::nullopt},
        {{"game", "--frames", "0"}, "game", 0, std::nullopt, std::nullopt},
        {{"game", "--dt", "1e-3"}, "game", std::nullopt, 0.001f, std::nullopt},
        // A wrapper's default comes first; the user's own value wins.
        {{"game", "--frames", "600", "--frames", "120"}, "game", 120, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto parsed = ParsePlayArguments(c.args);
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->gameFolder, c.folder);
        EXPECT_EQ(parsed.options->frames, c.frames);
        EXPECT_EQ(parsed.options->deltaTime, c.deltaTime);
        EXPECT_EQ(parsed.options->persistent.has_value(), c.persistent.has_value());
        if (c.persistent && parsed.options->persistent) {
            EXPECT_EQ(*parsed.options->persistent, *c.persistent);
        }
    }
}

TEST(PlayArgumentsTest, RefusedCommandLinesSayWhy)
{
    struct Case {
        std::vector<std::string> args;
        std::string reason; // part of the message
    };
    // "-1" is taken as the value of --frames and refused as a number, not reported as an unknown
    // option. "12x" and "1,5" start with a number but have characters left over, and the long row
    // of nines exceeds the 64-bit maximum of about 9.2e18. "nan" and "inf" are valid
    // floating-point texts, so they need a check beyond parsing. A zero is refused for --dt
    // although --frames accepts it.
    const std::vector<Case> cases = {
        {{}, "needs a game folder"},
        {{"--frames", "3"}, "needs a game folder"},
        {{"a", "b"}, "one game folder only"},
        {{"game", "--frames"}, "--frames needs a value"},
        {{"game", "--frames", "-1"}, "--frames needs a number"},
        {{"game", "--frames", "12x"}, "--frames needs a number"},
        {{"game", "--frames", "99999999999999999999999"}, "--frames needs a number"},
        {{"game", "--dt", "0"}, "--dt needs a number"},
        {{"game", "--dt", "-0.1"}, "--dt needs a number"},
        {{"game", "--dt", "nan"}, "--dt needs a number"},
        {{"game", "--dt", "inf"}, "--dt needs a number"},
        {{"game", "--dt", "1,5"}, "--dt needs a number"},
        {{"game", "--persistent", ""}, "--persistent needs a folder"},
        {{"game", "--slow"}, "unknown option --slow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const auto parsed = ParsePlayArguments(c.args);
        EXPECT_FALSE(parsed.options);
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << parsed.error;
    }
}

TEST(DefaultPersistentFolderTest, XdgDataHomeFirstThenHome)
{
    struct Case {
        const char* dataHome; // null: unset
        const char* home;
        std::string expected;
    };
    // An absolute XDG_DATA_HOME is used as it stands, while HOME gets .local/share added: "/data"
    // leads to /data/corvane/..., "/home/u" to /home/u/.local/share/corvane/... and then the
    // identifier.
    const std::vector<Case> cases = {
        {"/data", "/home/u", "/data/corvane/dev.corvane.sample"},
        {nullptr, "/home/u", "/home/u/.local/share/corvane/dev.corvane.sample"},
        // A relative XDG_DATA_HOME is to be ignored.
        {"relative/data", "/home/u", "/home/u/.local/share/corvane/dev.corvane.sample"},
        {"", "/home/u", "/home/u/.local/share/corvane/dev.corvane.sample"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // setenv cannot take a null value, and an unset variable is a different case from an empty
        // one, so both are in the table.
        if (c.dataHome)
            setenv("XDG_DATA_HOME", c.dataHome, 1);
        else
            unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(DefaultPersistentFolder("dev.corvane.sample"), c.expected);
    }
}

TEST(DefaultPersistentFolderTest, RefusesWhatCannotNameOneFolder)
{
    // A usable absolute folder, so an exception can come only from the identifier.
    setenv("XDG_DATA_HOME", "/data", 1);
    // None of these is one plain folder name: some are empty or dots, others hold a separator or a
    // NUL. The length 3 is needed for the last one, as a string built from the literal alone would
    // stop at the NUL and become the valid name "a".
    const std::vector<std::string> identifiers = {"", ".", "..", "../escape", "a/b", "/abs", "a\\b",
                                                  std::string("a\0b", 3)};
    for (const std::string& identifier : identifiers) {
        SCOPED_TRACE(identifier);
        EXPECT_THROW(DefaultPersistentFolder(identifier), std::runtime_error);
    }
}

TEST(DefaultPersistentFolderTest, NoHomeAtAllIsAnError)
{
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    // The identifier is one that the test above accepts, so the missing variables are the sole
    // cause of the error.
    EXPECT_THROW(DefaultPersistentFolder("dev.corvane.sample"), std::runtime_error);
}

} // namespace
