// Reading and writing the packed Lua archive with libzip.
#include "lua/lua_archive.h"

#include "lua_interop/error.h"
#include "lua_interop/handle.h"
#include "lua_interop/state.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace Corvane {
namespace {

// Discarding drops pending changes without writing them, so an exception before zip_close leaves
// nothing of a half-built archive on disk.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;
using FilePtr = std::unique_ptr<zip_file_t, FileCloser>;

// Builds the exception from a libzip error and ends that error's life, so a caller must not finish
// it again.
std::runtime_error ZipError(const std::string& what, zip_error_t* error)
{
    // The text belongs to the error object, so it is copied before zip_error_fini releases it.
    std::string message = what + ": " + zip_error_strerror(error);
    zip_error_fini(error);
    return std::runtime_error(message);
}

// Appends chunks until libzip reports the end with 0; a negative count is a failure. With full
// reads, 2500 bytes arrive as 1024, 1024 and 452.
ByteArray ReadEntry(zip_t* archive, zip_uint64_t index, const char* name)
{
    FilePtr file(zip_fopen_index(archive, index, 0));
    if (!file)
        throw std::runtime_error(std::string("cannot open archive entry ") + name + ": " + zip_strerror(archive));
    ByteArray bytes;
    std::uint8_t chunk[1024];
    for (;;) {
        zip_int64_t read = zip_fread(file.get(), chunk, sizeof chunk);
        if (read < 0)
            throw std::runtime_error(std::string("cannot read archive entry ") + name);
        if (read == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + read);
    }
    return bytes;
}

} // namespace

std::vector<LuaArchiveEntry> ReadLuaArchive(const ByteArray& archive)
{
    // libzip reads zero bytes as an empty archive; an empty file is a damaged one here.
    if (archive.empty())
        throw std::runtime_error("cannot read Lua archive: it is empty");
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the bytes with the caller: libzip reads them in place, and they outlive the
    // handle opened here.
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    if (!source)
        throw ZipError("cannot read Lua archive", &error);
    ArchivePtr zip(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!zip) {
        // Only a successful open takes over the source, so after a failure it is still ours to
        // free.
        zip_source_free(source);
        throw ZipError("cannot read Lua archive", &error);
    }
    zip_error_fini(&error);

    std::vector<LuaArchiveEntry> entries;
    zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), 0);
        if (!name)
            continue;
        std::string entryName(name);
        // A ZIP marks a directory by a trailing slash in its name.
        if (entryName.empty() || entryName.back() == '/')
            continue;
        // entryName is moved from here, so ReadEntry gets libzip's own name pointer for its error
        // messages.
        entries.push_back({std::move(entryName), ReadEntry(zip.get(), static_cast<zip_uint64_t>(i), name)});
    }
    return entries;
}

void WriteLuaArchive(const std::filesystem::path& path, const std::vector<LuaArchiveEntry>& entries)
{
    int code = 0;
    // Truncate ignores the contents of an existing file instead of adding to them.
    ArchivePtr zip(zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!zip) {
        zip_error_t error;
        // zip_open reports a bare code, which is wrapped so that ZipError can describe it.
        zip_error_init_with_code(&error, code);
        throw ZipError("cannot create " + path.string(), &error);
    }
    for (const LuaArchiveEntry& entry : entries) {
        // libzip reads the buffer at close time; the entries outlive that call.
        zip_source_t* source = zip_source_buffer(zip.get(), entry.bytes.data(), entry.bytes.size(), 0);
        // A successful add hands the source to the archive; otherwise it must be freed here. With
        // the overwrite flag a repeated name replaces the earlier entry.
        if (!source || zip_file_add(zip.get(), entry.name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            if (source)
                zip_source_free(source);
            throw std::runtime_error("cannot add " + entry.name + " to " + path.string() + ": " + zip_strerror(zip.get()));
        }
    }
    // The file is written only now. On failure the handle stays open, so its error text can still
    // be read and ArchivePtr discards it.
    if (zip_close(zip.get()) < 0)
        throw std::runtime_error("cannot write " + path.string() + ": " + zip_strerror(zip.get()));
    // A successful close has already freed the handle; letting ArchivePtr discard it as well would
    // free it twice.
    zip.release();
}

std::size_t PackLuaFolder(const std::filesystem::path& sourceFolder, const std::filesystem::path& archivePath)
{
    namespace fs = std::filesystem;
    std::vector<LuaArchiveEntry> entries;
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(sourceFolder)) {
        if (!item.is_regular_file() || item.path().extension() != ".lua")
            continue;
        std::ifstream in(item.path(), std::ios::binary);
        ByteArray bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened has its fail bit set without end-of-file, and ends up
        // here.
        if (!in.good() && !in.eof())
            throw std::runtime_error("cannot read " + item.path().string());
        // Below "src", the file "src/game/Main.lua" is stored as "game/Main.lua".
        entries.push_back({item.path().lexically_relative(sourceFolder).generic_string(), std::move(bytes)});
    }
    // Directory iteration has no fixed order; sorting makes the entry order, and which compile
    // error is met first, repeatable.
    std::sort(entries.begin(), entries.end(),
              [](const LuaArchiveEntry& a, const LuaArchiveEntry& b) { return a.name < b.name; });
    const interop::State compiler;
    for (const LuaArchiveEntry& entry : entries) {
        const std::string_view code(reinterpret_cast<const char*>(entry.bytes.data()), entry.bytes.size());
        try {
            // The leading @ tells Lua that the chunk name is a file name, so messages start with
            // the plain entry name.
            compiler.Load(code, "@" + entry.name);
        } catch (const interop::LuaError& error) {
            throw std::runtime_error(error.Message());
        }
    }
    WriteLuaArchive(archivePath, entries);
    return entries.size();
}

} // namespace Corvane
