// Saving and loading of local save files, with saves of one file serialised and written by replacement.
#include "core/file_storage.h"

#include "core/game_info.h"
#include "core/relative_path.h"
#include "core/tea_encryptor.h"
#include "core/text.h"

#include "engine/application.h"
#include "engine/log.h"
#include "engine/thread_pool.h"

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

namespace LocalStorage {

namespace fs = std::filesystem;

namespace {

// The saves of one file: they never interleave, and one queued earlier never replaces one queued later (the pool
// may run them in either order). The map only grows by the files a run saves.
struct FileSaves {
    std::mutex lock;
    std::uint64_t lastQueued = 0;
    std::uint64_t lastWritten = 0;
};

std::shared_ptr<FileSaves> SavesOf(const std::string& path)
{
    static std::mutex mapLock;
    static std::map<std::string, std::shared_ptr<FileSaves>> saves;
    std::lock_guard guard(mapLock);
    std::shared_ptr<FileSaves>& entry = saves[path];
    if (!entry)
        entry = std::make_shared<FileSaves>();
    return entry;
}

bool Refuse(const std::string& filename)
{
    if (Corvane::Common::IsConfinedRelativePath(filename))
        return false;
    engine::Log::Error(fmt::format("FileStorage: the file name \"{0}\" must stay inside the persistent data folder.",
                                   filename));
    return true;
}

std::string PathOf(const std::string& filename)
{
    return (fs::path(engine::Application::GetPersistentDataPath()) / filename).string();
}

// Writes a temporary file beside the target and renames it over the target.
void WriteReplacing(const std::string& path, const std::string& content)
{
    static std::atomic<std::uint64_t> counter{0};
    const fs::path target(path);
    const fs::path temporary =
        target.parent_path() / fmt::format(".{0}.{1}.tmp", target.filename().string(), ++counter);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(content.data(), static_cast<std::streamsize>(content.size())) || !out.flush()) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            engine::Log::Error(fmt::format("FileStorage: the save file {0} cannot be written.", path));
            return;
        }
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        engine::Log::Error(fmt::format("FileStorage: the save file {0} cannot be replaced: {1}.", path, error.message()));
    }
}

} // namespace

FileStorage::FileStorage(std::string filename)
    : m_filename(std::move(filename)), m_password(Corvane::GameInfo::Current().SaveFileKey())
{
}

void FileStorage::Save(std::string saveData)
{
    if (Refuse(m_filename))
        return;
    // Captured now: a later change of the key does not reach a save already queued.
    TeaEncryptor encryptor(m_password);
    std::string path = PathOf(m_filename);
    std::shared_ptr<FileSaves> saves = SavesOf(path);
    std::uint64_t ticket = 0;
    {
        std::lock_guard guard(saves->lock);
        ticket = ++saves->lastQueued;
    }
    engine::ThreadPool::QueueUserWorkItem(
        [encryptor, saves, ticket, path = std::move(path), saveData = std::move(saveData)]() {
            const std::string content = encryptor.Encrypt(saveData);
            std::lock_guard guard(saves->lock);
            if (ticket < saves->lastWritten)
                return;
            WriteReplacing(path, content);
            saves->lastWritten = ticket;
        });
}

bool FileStorage::Load(std::optional<std::string>& saveData) const
{
    saveData = std::string();
    if (Refuse(m_filename))
        return false;
    const std::string path = PathOf(m_filename);
    std::error_code missing;
    if (!fs::exists(path, missing))
        return false;
    try {
        // A folder in the file's place opens as a stream that reads nothing; it is unreadable, not empty.
        if (!fs::is_regular_file(path))
            throw std::system_error(EISDIR, std::generic_category(), "FileStorage: not a file: " + path);
        std::ifstream file(path, std::ios::binary);
        if (!file)
            throw std::system_error(errno, std::generic_category(), "FileStorage: cannot open " + path);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (file.bad())
            throw std::system_error(EIO, std::generic_category(), "FileStorage: cannot read " + path);
        saveData = TeaEncryptor(m_password).Decrypt(Corvane::Text::DecodeFileText(bytes));
        return true;
    } catch (...) {
        engine::Log::Exception(std::current_exception());
        saveData = std::string();
        return false;
    }
}

} // namespace LocalStorage
