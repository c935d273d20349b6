// The request routine of the four kinds: cache hits read from the file, downloads written to the cache, and exactly
// one callback on every path.
#include "network/http_file_request.h"

#include "network/remote_file_cache.h"

#include "core/global_coroutine_runner_service.h"

#include "engine_lua/lua_call_failure.h"

#include "engine/log.h"

#include <fmt/format.h>

#include <charconv>
#include <filesystem>

namespace Corvane::Network::HttpClient {

namespace {

using Outcome = HttpFileRequest::Outcome;
using Kind = HttpFileRequest::Kind;

// Carries one request for a remote text, file, image or clip from the call to its callback. Each
// Request method wraps the caller's callback in a Deliver that picks one field out of an Outcome,
// and Start hands that to DoRequest as a routine. DoRequest fills the Outcome from the cache file
// when there is one, else from a web request whose body it also writes to the cache. Every Start
// makes a fresh Transfer, shared by the object and the routine, and Progress and the byte counts
// read from it.
std::shared_ptr<engine::WebRequest> MakeRequest(Kind kind, const std::string& uri, engine::AudioType audioType)
{
    switch (kind) {
    case Kind::Image:
        return engine::WebRequest::GetTexture(uri);
    case Kind::Audio:
        return engine::WebRequest::GetAudioClip(uri, audioType);
    case Kind::Text:
    case Kind::File:
        break;
    }
    return engine::WebRequest::Get(uri);
}

void WarnFailed(std::string_view url, std::string_view reason)
{
    engine::Log::Warning(fmt::format("Download file {0} failed, reason : {1}", url, reason));
}

// The cached copy as the kind's result; false with the reason when it cannot be read or does not decode.
bool ReadCached(Kind kind, const std::string& path, engine::AudioType audioType, Outcome& outcome,
                std::string& reason)
{
    // A file request needs just the path, so the bytes are not loaded and the body stays empty.
    // The reason is filled in ahead and matters only when Check returns false.
    if (kind == Kind::File) {
        outcome.path = path;
        reason = "the cached copy cannot be read";
        return RemoteFileCache::Check(path);
    }
    std::optional<std::vector<std::uint8_t>> bytes = RemoteFileCache::Read(path);
    if (!bytes) {
        reason = "the cached copy cannot be read";
        return false;
    }
    if (kind == Kind::Image) {
        auto texture = std::make_shared<engine::Texture2D>(0, 0);
        if (!texture->LoadImage(*bytes)) {
            reason = "the cached copy is not an image that decodes";
            return false;
        }
        outcome.texture = std::move(texture);
    } else if (kind == Kind::Audio) {
        // Decode is handed the reason string itself, since the caller logs it when no clip comes
        // back.
        outcome.clip = engine::AudioClip::Decode(std::string(), *bytes, audioType, reason);
        if (!outcome.clip)
            return false;
    }
    // The move comes last because the decoding above still reads the bytes. The size of this body
    // later becomes the transfer's cachedBytes.
    outcome.body = std::move(*bytes);
    return true;
}

// Takes every field without looking at the kind, as the Deliver of each kind reads only its own.
// The path is left unset here because it depends on whether the cache write succeeded.
Outcome FromDownload(engine::WebRequest& request)
{
    Outcome outcome;
    outcome.body = request.GetData();
    outcome.texture = request.GetTexture();
    outcome.clip = request.GetAudioClip();
    return outcome;
}

} // namespace

// The empty Transfer lets the progress getters dereference m_transfer before any request: they
// then give 0, 0 bytes and a total of -1.
HttpFileRequest::HttpFileRequest() : m_transfer(std::make_shared<Transfer>()) {}

bool HttpFileRequest::LocalFileCheck(std::string_view uri, std::string& localFilePath)
{
    localFilePath = RemoteFileCache::PathOf(uri);
    std::error_code error;
    // The error_code overload does not throw, so a path that cannot be examined counts as not
    // cached and the URL is fetched.
    return !std::filesystem::is_regular_file(localFilePath, error);
}

// Static, with all parameters by value: they live in the coroutine's frame, and the routine never
// touches the HttpFileRequest. The object may therefore be destroyed while the request is still
// running.
engine::Routine HttpFileRequest::DoRequest(Kind kind, std::string uri, engine::AudioType audioType,
                                           std::shared_ptr<Transfer> transfer, Deliver deliver)
{
    // The cache path and the request are this routine's own, so overlapping requests never mix their URLs.
    std::string localFilePath;
    if (!LocalFileCheck(uri, localFilePath)) {
        // A cached answer comes in a later frame too, as a download's would.
        co_await engine::WaitForNextFrame{};
        Outcome outcome;
        std::string reason;
        if (!ReadCached(kind, localFilePath, audioType, outcome, reason)) {
            // An unreadable or undecodable copy fails this request; there is no fallback to a
            // download within the same call.
            RemoteFileCache::Forget(localFilePath);
            WarnFailed(uri, reason);
            transfer->done = true;
            deliver(nullptr);
            co_return;
        }
        transfer->cachedBytes = outcome.body.size();
        // Set before the callback runs, so a callback that reads Progress already sees 1 for a
        // cached answer.
        transfer->done = true;
        deliver(&outcome);
        co_return;
    }

    const std::shared_ptr<engine::WebRequest> request = MakeRequest(kind, uri, audioType);
    // From here on the getters ask the live request instead of done and cachedBytes. If another
    // Start has replaced m_transfer meanwhile, this reaches only the older Transfer and leaves the
    // newer numbers alone.
    transfer->request = request;
    request->SendWebRequest();
    co_await request;
    transfer->done = true;
    if (!request->Succeeded()) {
        WarnFailed(request->GetUrl(), request->GetError());
        deliver(nullptr);
        co_return;
    }
    std::string error;
    // Written before the callback, so a path handed out by RequestFile already has its file behind
    // it.
    const bool written = RemoteFileCache::Write(localFilePath, request->GetData(), error);
    if (!written)
        engine::Log::Error(fmt::format("Cache file {0} of {1} cannot be written: {2}", localFilePath, uri, error));
    Outcome outcome = FromDownload(*request);
    // After a failed write the path stays nullopt: RequestFile then reports a failure, while the
    // other kinds still deliver what was downloaded.
    if (written)
        outcome.path = localFilePath;
    deliver(&outcome);
}

void HttpFileRequest::Start(Kind kind, std::string uri, engine::AudioType audioType, Deliver deliver)
{
    // Replaced rather than reset, because an earlier routine may still hold the old Transfer and
    // write to it.
    m_transfer = std::make_shared<Transfer>();
    // A callback that fails is logged like any failed call into Lua; the routine still ends normally.
    Deliver guarded = [deliver = std::move(deliver)](const Outcome* outcome) {
        // The outcome points at a local of DoRequest and is valid only during this call, so each
        // Deliver copies out the string or shared pointer it passes on.
        CallLuaLogged([&] { deliver(outcome); });
    };
    Common::GlobalCoroutineRunnerService* runner = Common::GlobalCoroutineRunnerService::Get();
    if (runner == nullptr) {
        WarnFailed(uri, "no routine runner");
        guarded(nullptr);
        return;
    }
    runner->StartCoroutine(DoRequest(kind, std::move(uri), audioType, m_transfer, std::move(guarded)));
}

void HttpFileRequest::RequestText(std::string uri, TextCallback callback)
{
    // Built from the byte range, so zero bytes survive, and an empty body gives an empty string
    // rather than nullopt.
    Start(Kind::Text, std::move(uri), engine::AudioType::UNKNOWN, [callback = std::move(callback)](const Outcome* o) {
        if (callback)
            callback(o ? std::optional<std::string>(std::string(o->body.begin(), o->body.end())) : std::nullopt);
    });
}

void HttpFileRequest::RequestFile(std::string uri, TextCallback callback)
{
    Start(Kind::File, std::move(uri), engine::AudioType::UNKNOWN, [callback = std::move(callback)](const Outcome* o) {
        if (callback)
            callback(o ? o->path : std::nullopt);
    });
}

void HttpFileRequest::RequestImage(std::optional<std::string> uri, TextureCallback callback)
{
    // Checked before Start, so a rejected URL leaves m_transfer, and with it Progress, on the
    // previous request.
    if (!uri || uri->empty()) {
        engine::Log::Error("Request image url is null or empty.");
        return;
    }
    Start(Kind::Image, std::move(*uri), engine::AudioType::UNKNOWN,
          [callback = std::move(callback)](const Outcome* o) {
              if (callback)
                  callback(o ? o->texture : nullptr);
          });
}

void HttpFileRequest::RequestAudio(std::string uri, engine::AudioType audioType, AudioCallback callback)
{
    Start(Kind::Audio, std::move(uri), audioType, [callback = std::move(callback)](const Outcome* o) {
        if (callback)
            callback(o ? o->clip : nullptr);
    });
}

void HttpFileRequest::CacheFileExpireCheck() { RemoteFileCache::ExpireCheck(m_maxCacheCount); }

float HttpFileRequest::Progress() const
{
    // Without a request the transfer is either a cached read or not begun, and done alone tells 0
    // from 1.
    if (m_transfer->request)
        return m_transfer->request->GetDownloadProgress();
    return m_transfer->done ? 1.0f : 0.0f;
}

std::uint64_t HttpFileRequest::DownloadedInBytes() const
{
    return m_transfer->request ? m_transfer->request->GetDownloadedBytes() : m_transfer->cachedBytes;
}

std::int64_t HttpFileRequest::TotalInBytes() const
{
    const std::optional<std::string> length =
        m_transfer->request ? m_transfer->request->GetResponseHeader("Content-Length") : std::nullopt;
    std::int64_t total = -1;
    // The number is parsed from the start of the header: "2048" gives 2048, while text without
    // leading digits or a value too large for 64 bits sets an error code. "-5" parses but is
    // turned away by the sign test, so a negative result can only mean that the length is unknown.
    if (!length || std::from_chars(length->data(), length->data() + length->size(), total).ec != std::errc() ||
        total < 0)
        return -1;
    return total;
}

} // namespace Corvane::Network::HttpClient
