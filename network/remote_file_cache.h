// The remote file cache: the folder "Cache" under the persistent data folder, one file per URL named by the 32
// lower-case hex digits of the MD5 of the URL's bytes, holding the response body exactly as received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Network::HttpClient {

class RemoteFileCache {
public:
    RemoteFileCache() = delete;

    // The persistent data path + "/Cache".
    static std::string Directory();
    // MD5 of the URL's bytes as hex; only hex digits, so no URL can name a path outside the folder.
    static std::string NameOf(std::string_view uri);
    static std::string PathOf(std::string_view uri) { return Directory() + "/" + NameOf(uri); }

    // The file's bytes, marked as accessed now; nullopt when it cannot be read.
    static std::optional<std::vector<std::uint8_t>> Read(const std::string& path);
    // Whether the file is there to be read, marked as accessed now when it is.
    static bool Check(const std::string& path);
    // Writes a temporary file beside it and renames it over the cache file, so a reader never sees half a body;
    // marked as accessed now. False, with the reason in `error` and no file left behind, when it cannot.
    static bool Write(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error);
    // Deletes a cache file that could not be read or decoded, so the next request fetches the URL again.
    static void Forget(const std::string& path);

    // Creates the folder when it is missing; otherwise keeps the `keep` files of the folder itself (not of
    // subfolders) accessed last, deleting the others oldest first (equal times by name). Failures are logged.
    static void ExpireCheck(std::size_t keep);
};

} // namespace Corvane::Network::HttpClient
