// Game folders made from the smallest Lua program that runs, tests/fixtures/minimal-game.
#pragma once

#include "tests/support/temp_folder.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace CorvaneTest {

// Module files of lua-src/ by relative path: a text replaces or adds the file, nullopt removes it.
using LuaChanges = std::map<std::string, std::optional<std::string>>;

// The folder root/name: the fixture's files without lua-src/, and "BuiltInData" packed from its lua-src/ (changed
// by `changes`) by the real `corvane pack`.
std::filesystem::path MakeMinimalGame(const TempFolder& root, const std::string& name, const LuaChanges& changes = {});

} // namespace CorvaneTest
