// The file loader: where a relative path is read from, blocking reads, and thread-pool reads handed back to the
// main thread.
#include "asset/file_loader.h"

#include "core/errors.h"
#include "core/global_coroutine_runner_service.h"
#include "core/main_thread_dispatcher.h"
#include "core/relative_path.h"

#include "engine/application.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/thread_pool.h"
#include "engine/web/web_request.h"

#include <fmt/format.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <utility>

namespace Corvane::Asset {

namespace fs = std::filesystem;

namespace {

using Callback = std::function<void(std::optional<FileBytes>)>;

std::string Refusal(std::string_view path)
{
    return fmt::format("The path \"{0}\" must be relative and stay inside the data folders.", path);
}

void RequireConfined(std::string_view path)
{
    if (!Common::IsConfinedRelativePath(path))
        throw ArgumentException(Refusal(path));
}

std::string Join(const std::string& folder, std::string_view path) { return (fs::path(folder) / path).string(); }

std::string ShippedPath(std::string_view path) { return Join(engine::Application::GetStreamingAssetsPath(), path); }

std::optional<FileBytes> ReadAllBytes(const std::string& fullPath)
{
    try {
        std::ifstream file(fullPath, std::ios::binary);
        if (file) {
            FileBytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            if (!file.bad())
                return bytes;
        }
    } catch (const std::exception&) {
        // A read error surfaces as an exception from the stream buffer; the caller still gets its null.
    }
    engine::Log::Error(fmt::format("File cannot be read : {0}.", fullPath));
    return std::nullopt;
}

// The dispatcher's queue is locked, so the callback needs no locking of its own.
void PostToMainThread(Callback callback, std::optional<FileBytes> bytes)
{
    Common::MainThreadDispatcher::Instance().Enqueue(
        [callback = std::move(callback), bytes = std::move(bytes)]() mutable { callback(std::move(bytes)); });
}

// On Android the shipped files lie inside the application package, reachable only by the engine's GETs.
bool ShippedOverHttp()
{
    return engine::Application::GetPlatform() == engine::Platform::Android && !engine::Application::IsEditor();
}

std::string LoadError(const std::string& fullPath, const engine::WebRequest& request)
{
    return fmt::format("Load asset error {0}, {1}", fullPath, engine::WebRequestResultName(request.GetResult()));
}

// A failed GET is no file: the caller gets the file-not-found error it gets elsewhere, not an error page as content.
std::unique_ptr<std::istream> GetShippedBlocking(const std::string& fullPath)
{
    const auto request = engine::WebRequest::Get(fullPath);
    // Start-up reads its settings this way before any frame: a server that never answers must not hold it for ever.
    request->SetTimeout(std::chrono::seconds(30));
    request->SendBlocking();
    if (!request->Succeeded())
        throw fs::filesystem_error(LoadError(fullPath, *request) + ": " + request->GetError(), fs::path(fullPath),
                                   std::make_error_code(std::errc::no_such_file_or_directory));
    return std::make_unique<std::istringstream>(std::string(request->GetText()), std::ios::binary);
}

// The request is the routine's: it goes when the routine ends, also when stopped early or when the callback throws.
engine::Routine GetShipped(std::string fullPath, Callback callback)
{
    const auto request = engine::WebRequest::Get(fullPath);
    request->SendWebRequest();
    co_await request;
    if (request->Succeeded()) {
        callback(request->GetData());
        co_return;
    }
    engine::Log::Error(LoadError(fullPath, *request));
    callback(std::nullopt);
}

} // namespace

std::string FileLoader::DetermineAssetLocation(std::string_view path, bool& underPersistent)
{
    RequireConfined(path);
    std::string persistent = Join(engine::Application::GetPersistentDataPath(), path);
    std::error_code error;
    underPersistent = fs::is_regular_file(persistent, error);
    return underPersistent ? persistent : ShippedPath(path);
}

std::unique_ptr<std::istream> FileLoader::LoadFileSync(std::string_view path, bool autoDetectPath)
{
    RequireConfined(path);
    bool underPersistent = false;
    const std::string fullPath = autoDetectPath ? DetermineAssetLocation(path, underPersistent) : ShippedPath(path);
    if (!underPersistent && ShippedOverHttp())
        return GetShippedBlocking(fullPath);
    // A folder opens as a stream here but fails on the first read: refuse it as no file.
    std::error_code error;
    if (fs::is_directory(fullPath, error))
        throw fs::filesystem_error("Cannot open the file", fs::path(fullPath), std::make_error_code(std::errc::is_a_directory));
    errno = 0;
    auto stream = std::make_unique<std::ifstream>(fullPath, std::ios::binary);
    if (!*stream) {
        const int cause = errno != 0 ? errno : ENOENT;
        throw fs::filesystem_error("Cannot open the file", fs::path(fullPath), std::error_code(cause, std::generic_category()));
    }
    return stream;
}

void FileLoader::LoadFileAsync(std::string_view path, std::function<void(std::optional<FileBytes>)> callback)
{
    if (!Common::IsConfinedRelativePath(path)) {
        engine::Log::Error(Refusal(path));
        PostToMainThread(std::move(callback), std::nullopt);
        return;
    }
    bool underPersistent = false;
    std::string fullPath = DetermineAssetLocation(path, underPersistent);
    if (!underPersistent && ShippedOverHttp()) {
        Common::GlobalCoroutineRunnerService* runner = Common::GlobalCoroutineRunnerService::Get();
        if (runner == nullptr) {
            PostToMainThread(std::move(callback), std::nullopt);
            return;
        }
        runner->StartCoroutine(GetShipped(std::move(fullPath), std::move(callback)));
        return;
    }
    engine::ThreadPool::QueueUserWorkItem([fullPath = std::move(fullPath), callback = std::move(callback)]() mutable {
        std::optional<FileBytes> bytes;
        std::error_code error;
        if (fs::is_regular_file(fullPath, error))
            bytes = ReadAllBytes(fullPath);
        else
            engine::Log::Error("File not exist : " + fullPath + ".");
        PostToMainThread(std::move(callback), std::move(bytes));
    });
}

} // namespace Corvane::Asset
