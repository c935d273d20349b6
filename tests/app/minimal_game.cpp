// Game folders made from the smallest Lua program that runs, tests/fixtures/minimal-game.
#include "tests/app/minimal_game.h"

#include "tests/app/corvane_process.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace CorvaneTest {

namespace fs = std::filesystem;

// Copies the fixture to root/name, moves its Lua sources out beside it, applies the changes there
// and packs them into BuiltInData, so the game folder holds the archive but no sources. A name can
// be used once per root.
std::filesystem::path MakeMinimalGame(const TempFolder& root, const std::string& name, const LuaChanges& changes)
{
    const char* source = std::getenv("CORVANE_SOURCE_DIR");
    const fs::path fixture = fs::path(source ? source : ".") / "tests" / "fixtures" / "minimal-game";
    const fs::path game = root.Path() / name;
    const fs::path luaSource = root.Path() / (name + "-lua-src");
    fs::copy(fixture, game, fs::copy_options::recursive);
    fs::rename(game / "lua-src", luaSource);
    for (const auto& [file, text] : changes) {
        if (text)
            root.Write((luaSource / file).lexically_relative(root.Path()).string(), *text);
        else
            fs::remove(luaSource / file);
    }
    // A failed pack marks the test as failed, but the path is still returned and the caller goes
    // on.
    const RunResult pack = RunCorvane({"pack", luaSource.string(), (game / "BuiltInData").string()}, root.Path());
    EXPECT_EQ(pack.exitCode, 0) << pack.err;
    return game;
}

} // namespace CorvaneTest
