// The cache folder's files: names from MD5, reads and atomic writes that mark access times, and the expiry check.
#include "network/remote_file_cache.h"

#include "engine/application.h"
#include "engine/log.h"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <sys/stat.h>
#include <fcntl.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace Corvane::Network::HttpClient {

namespace fs = std::filesystem;

namespace {

// Access times decide the expiry, and relatime or noatime mounts do not keep them: set them ourselves.
void MarkAccessed(const std::string& path)
{
    // The first entry is the access time and the second the modification time. UTIME_NOW takes the
    // current time and UTIME_OMIT leaves the modification time as it was.
    const std::array<timespec, 2> times{timespec{0, UTIME_NOW}, timespec{0, UTIME_OMIT}};
    // The result is dropped on purpose of order only: a failed call leaves the older access time,
    // so the file merely expires sooner.
    utimensat(AT_FDCWD, path.c_str(), times.data(), 0);
}

struct CacheEntry {
    timespec accessed{};
    fs::path path;
};

// Oldest first: seconds decide, then nanoseconds, then the file name, so files with equal times
// are still deleted in a repeatable order.
bool AccessedBefore(const CacheEntry& a, const CacheEntry& b)
{
    if (a.accessed.tv_sec != b.accessed.tv_sec)
        return a.accessed.tv_sec < b.accessed.tv_sec;
    if (a.accessed.tv_nsec != b.accessed.tv_nsec)
        return a.accessed.tv_nsec < b.accessed.tv_nsec;
    return a.path.filename() < b.path.filename();
}

} // namespace

std::string RemoteFileCache::Directory() { return engine::Application::GetPersistentDataPath() + "/Cache"; }

std::string RemoteFileCache::NameOf(std::string_view uri)
{
    // Sized for the longest digest the library has; MD5 fills 16 bytes, which become 32 digits.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(uri.data(), uri.size(), digest.data(), &length, EVP_md5(), nullptr);
    std::string hex;
    hex.reserve(length * 2);
    // The padding to two digits matters: byte 10 gives "0a", not "a", so the name length stays
    // fixed.
    for (unsigned int i = 0; i < length; ++i)
        hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

std::optional<std::vector<std::uint8_t>> RemoteFileCache::Read(const std::string& path)
{
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    // An empty file gives an empty vector, which callers must tell apart from nullopt.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    MarkAccessed(path);
    return bytes;
}

bool RemoteFileCache::Check(const std::string& path)
{
    std::error_code error;
    // Opening a throwaway stream tests that the file can be opened, not just that it exists; no
    // content is read.
    if (!fs::is_regular_file(path, error) || !std::ifstream(path, std::ios::binary))
        return false;
    MarkAccessed(path);
    return true;
}

bool RemoteFileCache::Write(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error)
{
    // ".part" keeps the temporary name out of the names of cache files, which are hex digits only.
    const std::string temporary = path + ".part";
    {
        // Truncation discards whatever an interrupted earlier write left under the temporary name.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered bytes, so a full disk may show up only here; the stream has
        // to be tested after it.
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            error = fmt::format("cannot write {0}", temporary);
            return false;
        }
    }
    std::error_code renamed;
    // Both names are in the same folder, so the rename stays on one file system and replaces an
    // existing cache file in one step.
    fs::rename(temporary, path, renamed);
    if (renamed) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        error = renamed.message();
        return false;
    }
    MarkAccessed(path);
    return true;
}

void RemoteFileCache::Forget(const std::string& path)
{
    std::error_code ignored;
    fs::remove(path, ignored);
}

void RemoteFileCache::ExpireCheck(std::size_t keep)
{
    try {
        const fs::path directory = Directory();
        if (!fs::exists(directory)) {
            fs::create_directories(directory);
            return;
        }
        std::vector<CacheEntry> entries;
        for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
            struct stat info {};
            // A file that vanishes between the listing and stat is skipped. Leftover ".part" files
            // are regular files too, so they count towards `keep`.
            if (!entry.is_regular_file() || stat(entry.path().c_str(), &info) != 0)
                continue;
            entries.push_back(CacheEntry{info.st_atim, entry.path()});
        }
        // This also protects the unsigned subtraction below: 3 entries with a `keep` of 5 would
        // wrap to a huge count.
        if (entries.size() <= keep)
            return;
        std::sort(entries.begin(), entries.end(), AccessedBefore);
        // With 10 entries and a `keep` of 8, indices 0 and 1 go, the two accessed longest ago. A
        // failed removal throws and ends the loop, leaving the rest for a later check.
        for (std::size_t i = 0; i < entries.size() - keep; ++i)
            fs::remove(entries[i].path);
    } catch (const std::exception& exception) {
        engine::Log::Exception(exception);
    }
}

} // namespace Corvane::Network::HttpClient
