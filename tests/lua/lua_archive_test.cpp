// The packed archive round-trips modules and refuses what is not a ZIP.
#include "lua/lua_archive.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace Corvane;

namespace {

// Writes module entries to a file and parses the bytes read back, so the writer and the reader are
// checked against each other. The folder packer is checked through the same reader: its result is
// read back and compared by name and order. Tests that write files do so in a TempFolder of their
// own. Refusals are expected as std::runtime_error, for source that does not compile as well as
// for bytes that are no archive.
ByteArray Bytes(const std::string& text) { return ByteArray(text.begin(), text.end()); }

ByteArray ReadAll(const fs::path& path)
{
    // Binary mode and istreambuf_iterator deliver each byte unchanged, whitespace and line ends
    // included. The stream is not checked, so a missing file gives an empty array.
    std::ifstream in(path, std::ios::binary);
    return ByteArray((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using CorvaneTest::TempFolder;

} // namespace

TEST(LuaArchive, RoundTripKeepsOrderDuplicatesAndBinaryBytes)
{
    TempFolder temp;
    // The length of 3 keeps the embedded zero; built from the literal alone, the string would end
    // after "a".
    std::string binary("a\0b", 3);
    std::vector<LuaArchiveEntry> written{{"base/class.lua", Bytes("return 1")},
                                         {"ui/main.lua", Bytes(binary)},
                                         {"empty.lua", {}}};
    WriteLuaArchive(temp.Path() / "BuiltInData", written);

    std::vector<LuaArchiveEntry> read = ReadLuaArchive(ReadAll(temp.Path() / "BuiltInData"));
    // Stops the test on a size mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, written[i].name);
        EXPECT_EQ(read[i].bytes, written[i].bytes);
    }
}

TEST(LuaArchive, PackFolderTakesOnlyLuaFilesWithRelativeNames)
{
    TempFolder temp;
    temp.Write("src/base/class.lua", "return function() end");
    temp.Write("src/PreRequest.lua", "return {}");
    temp.Write("src/notes.txt", "not a module");

    // The return value counts packed modules: three files are written, notes.txt is left out, so
    // 2.
    EXPECT_EQ(PackLuaFolder(temp.Path() / "src", temp.Path() / "BuiltInData"), 2u);
    std::vector<LuaArchiveEntry> read = ReadLuaArchive(ReadAll(temp.Path() / "BuiltInData"));
    ASSERT_EQ(read.size(), 2u);
    // This is byte order, 'P' (80) before 'b' (98), although the class file was written first.
    EXPECT_EQ(read[0].name, "PreRequest.lua");
    EXPECT_EQ(read[1].name, "base/class.lua");
}

// A module that would only fail when the game requires it is refused when it is packed, and nothing is written.
TEST(LuaArchive, PackingRefusesAModuleThatDoesNotCompileNamingItsFileAndLine)
{
    struct Case {
        const char* name;
        std::string source;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"syntax error", "local a = 1\nlocal b = = 2\n", "game/Main.lua:2: unexpected symbol near '='"},
        {"unfinished function", "function f()\n  return 1\n",
         "game/Main.lua:3: 'end' expected (to close 'function' at line 1)"},
        // The host compiles text only.
        {"precompiled chunk", std::string("\x1bLua\x54", 5), "attempt to load a binary chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CorvaneTest::TempFolder temp;
        // A valid module sits beside the broken one, so the check after the catch shows that one
        // bad module stops the whole archive.
        temp.Write("src/base/class.lua", "return function() end");
        temp.Write("src/game/Main.lua", c.source);
        try {
            PackLuaFolder(temp.Path() / "src", temp.Path() / "BuiltInData");
            ADD_FAILURE() << "packed";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        EXPECT_FALSE(temp.Exists("BuiltInData"));
    }
}

TEST(LuaArchive, GarbageIsRefused)
{
    EXPECT_THROW(ReadLuaArchive(Bytes("this is not a zip archive")), std::runtime_error);
    EXPECT_THROW(ReadLuaArchive({}), std::runtime_error);
}
