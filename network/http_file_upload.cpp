// The upload's copy, named so that uploads running at once never share one, and the work item that sends it.
#include "network/http_file_upload.h"

#include "engine/application.h"
#include "engine/log.h"
#include "engine/thread_pool.h"
#include "engine/web/http_upload_client.h"

#include <filesystem>
#include <mutex>
#include <set>

namespace Corvane::Common {

namespace fs = std::filesystem;

namespace {

// Copy names of the uploads still running; any thread.
class CopyNames {
public:
    // C++ guarantees that this local static is built once even when threads race for it, which
    // matters because names are claimed on the caller's thread and released on a pool thread.
    static CopyNames& Instance()
    {
        static CopyNames names;
        return names;
    }

    // The first of "upload.log", "upload.1.log", ... that no running upload uses.
    fs::path Claim(const fs::path& folder)
    {
        std::lock_guard lock(m_lock);
        // With "upload.log" and "upload.1.log" in use, the inserts for 0 and 1 fail and 2 yields
        // "upload.2.log". A released name is found again first.
        for (int n = 0;; ++n) {
            fs::path path = folder / (n == 0 ? std::string("upload.log") : "upload." + std::to_string(n) + ".log");
            if (m_inUse.insert(path).second)
                return path;
        }
    }

    void Release(const fs::path& path)
    {
        std::lock_guard lock(m_lock);
        m_inUse.erase(path);
    }

private:
    std::mutex m_lock;
    std::set<fs::path> m_inUse;
};

void SendAndDelete(const std::string& url, const engine::QueryFields& fields, const fs::path& copy)
{
    try {
        engine::HttpUploadClient client;
        for (const auto& [name, value] : fields)
            client.AddQueryField(name, value);
        engine::Log::Info(client.UploadFile(url, "POST", copy.string(),
                                            {"file", "upload.log", "application/octet-stream"}));
    } catch (const std::exception& exception) {
        engine::Log::Error(exception.what());
    }
    // With an error code the removal cannot throw on a file system error, so the name is still
    // released.
    std::error_code ignored;
    fs::remove(copy, ignored);
    // Released only after the removal; the other way round, a new upload could claim the name and
    // have its fresh copy deleted here.
    CopyNames::Instance().Release(copy);
}

} // namespace

void Utility::HttpFileUpload(std::string_view url, engine::QueryFields queryFields, const std::string& filePath)
{
    const fs::path copy = CopyNames::Instance().Claim(engine::Application::GetPersistentDataPath());
    try {
        // Overwrites because an earlier copy whose removal failed may still lie under this name.
        fs::copy_file(filePath, copy, fs::copy_options::overwrite_existing);
    } catch (...) {
        CopyNames::Instance().Release(copy);
        throw;
    }
    // The work item owns its url, fields and path, as the caller's may be gone before a pool
    // thread runs it.
    engine::ThreadPool::QueueUserWorkItem(
        [url = std::string(url), fields = std::move(queryFields), copy] { SendAndDelete(url, fields, copy); });
}

} // namespace Corvane::Common
