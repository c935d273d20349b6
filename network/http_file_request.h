// Remote texts, files, images and audio clips by URL, through the remote file cache: a URL whose cache file exists
// is read from it, any other is fetched with a web request and its body written to the cache.
#pragma once

#include "engine/assets/audio_clip.h"
#include "engine/assets/texture.h"
#include "engine/routine.h"
#include "engine/web/web_request.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Corvane::Network::HttpClient {

// Main thread only. Each request runs as a routine on the global routine runner and calls its callback exactly once,
// in a later frame, on the main thread: with the result, or null when it failed (a warning says why). Requests on
// one object may overlap; Progress, downloadedInBytes and totalInBytes follow the latest one and keep their values
// after it ends.
class HttpFileRequest {
public:
    // The body's bytes as a string, or the cache path; nullopt on failure.
    using TextCallback = std::function<void(std::optional<std::string>)>;
    using TextureCallback = std::function<void(std::shared_ptr<engine::Texture2D>)>;
    using AudioCallback = std::function<void(std::shared_ptr<engine::AudioClip>)>;

    // The cache files the expiry check keeps.
    static constexpr std::size_t m_maxCacheCount = 64;

    HttpFileRequest();

    // The body, unchanged. A failed cache write still hands over the body.
    void RequestText(std::string uri, TextCallback callback);
    // The cache file's path, also for a cached URL; nullopt when it could not be written.
    void RequestFile(std::string uri, TextCallback callback);
    // The body decoded as a PNG or JPEG texture. A null or empty URL logs "Request image url is null or empty." and
    // calls nothing.
    void RequestImage(std::optional<std::string> uri, TextureCallback callback);
    // The body as an audio clip of that encoding.
    void RequestAudio(std::string uri, engine::AudioType audioType, AudioCallback callback);

    // Creates the cache folder when it is missing, else keeps its m_maxCacheCount files accessed last.
    static void CacheFileExpireCheck();

    // True when the URL must come from the remote side; `localFilePath` is its cache file either way.
    static bool LocalFileCheck(std::string_view uri, std::string& localFilePath);

    // 0 to 1; 1 once a request is done. 0 before the first.
    float Progress() const;
    std::uint64_t DownloadedInBytes() const;
    // The response's Content-Length, or -1 without one (and for cached URLs).
    std::int64_t TotalInBytes() const;

    // How one request ends, handed to the kind's callback; null for a failure.
    struct Outcome {
        std::vector<std::uint8_t> body;
        std::optional<std::string> path;
        std::shared_ptr<engine::Texture2D> texture;
        std::shared_ptr<engine::AudioClip> clip;
    };
    enum class Kind : std::uint8_t { Text, File, Image, Audio };

private:
    // What the properties read: the latest request.
    struct Transfer {
        std::shared_ptr<engine::WebRequest> request;
        bool done = false;
        std::uint64_t cachedBytes = 0;
    };
    using Deliver = std::function<void(const Outcome*)>;

    void Start(Kind kind, std::string uri, engine::AudioType audioType, Deliver deliver);
    static engine::Routine DoRequest(Kind kind, std::string uri, engine::AudioType audioType,
                                     std::shared_ptr<Transfer> transfer, Deliver deliver);

    std::shared_ptr<Transfer> m_transfer;
};

} // namespace Corvane::Network::HttpClient
