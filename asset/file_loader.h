// Raw files that ship with the game, read by relative path outside the asset catalogue; a copy under the
// persistent data folder may take precedence.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Asset {

using FileBytes = std::vector<std::uint8_t>;

// Paths are relative to the data folders: one that is absolute or has a ".." segment is refused.
class FileLoader {
public:
    FileLoader() = delete;

    // The persistent copy when it exists (underPersistent true), else the shipped one. Throws ArgumentException for a
    // refused path.
    static std::string DetermineAssetLocation(std::string_view path, bool& underPersistent);

    // A stream on the persistent copy when autoDetectPath is true and that copy exists, else on the shipped copy.
    // Blocks the calling thread. Throws ArgumentException for a refused path and std::filesystem::filesystem_error
    // when the file cannot be opened or is a folder. On Android (outside the editor) the shipped copy comes from an
    // HTTP GET of the streaming-assets path joined with `path`, run on the calling thread; a failed GET throws the
    // same filesystem_error, "Load asset error <full path>, <result kind>: <error>".
    static std::unique_ptr<std::istream> LoadFileSync(std::string_view path, bool autoDetectPath);

    // Reads the persistent copy, else the shipped one, on a thread-pool thread; the callback gets the bytes, or
    // nullopt when the path is refused or the file is missing or unreadable (each logged as an error). The callback
    // always runs on the main thread, in a later drain of the main-thread dispatcher, never inside this call. On
    // Android (outside the editor) the shipped copy comes from a pumped GET in a routine of the global routine
    // runner; a failed one logs "Load asset error <full path>, <result kind>" and hands over nullopt.
    static void LoadFileAsync(std::string_view path, std::function<void(std::optional<FileBytes>)> callback);
};

} // namespace Corvane::Asset
