// The packed Lua archive "BuiltInData": a ZIP of text modules named like base/class.lua.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Corvane {

using ByteArray = std::vector<std::uint8_t>;

struct LuaArchiveEntry {
    std::string name;
    ByteArray bytes;
};

// Every file entry of an archive held in memory, in archive order (directory entries skipped).
// Throws std::runtime_error when the bytes are not a readable ZIP archive.
std::vector<LuaArchiveEntry> ReadLuaArchive(const ByteArray& archive);

// Writes the entries as a new ZIP archive at `path`, replacing any file there. Throws on failure.
void WriteLuaArchive(const std::filesystem::path& path, const std::vector<LuaArchiveEntry>& entries);

// Packs every *.lua file below `sourceFolder` (names relative to it, '/' separated, sorted) into `archivePath`.
// Each module is compiled first, without running it, as the host compiles it (text only, under its entry name):
// the first that does not compile throws std::runtime_error with Lua's message ("game/Main.lua:3: ...") and
// nothing is written. Returns the number of modules packed.
std::size_t PackLuaFolder(const std::filesystem::path& sourceFolder, const std::filesystem::path& archivePath);

} // namespace Corvane
