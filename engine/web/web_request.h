// Web requests: HTTP(S) GETs of bytes, textures and audio clips, sent in the frame's pump or blocking on the caller's
// thread.
#pragma once

#include "engine/assets/audio_clip.h"
#include "engine/assets/texture.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace web {
class WebSession;
}

enum class WebRequestResult : std::uint8_t { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

// "InProgress", "Success", "ConnectionError", "ProtocolError", "DataProcessingError".
std::string_view WebRequestResultName(WebRequestResult result);

// Only http and https URLs are fetched, redirects included (at most 32); TLS peer and host verification are on. A
// response outside 2xx is a ProtocolError whose error text is its status line; a body that does not decode as the
// texture or clip asked for is a DataProcessingError.
class WebRequest {
public:
    // The error text of an aborted request.
    static constexpr std::string_view ABORT_ERROR = "Request aborted";

    // The body in memory.
    static std::shared_ptr<WebRequest> Get(std::string url);
    // The body decoded as a PNG or JPEG texture.
    static std::shared_ptr<WebRequest> GetTexture(std::string url);
    // The body as an audio clip of that encoding.
    static std::shared_ptr<WebRequest> GetAudioClip(std::string url, AudioType type);

    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    // A request still in flight is abandoned.
    ~WebRequest();

    // Starts the transfer; it progresses and completes in the frame's pump, on the main thread, never inside this
    // call. A request is sent once: a second send is ignored with an error logged.
    void SendWebRequest();
    // Runs the transfer to its end on the calling thread, which it blocks; any thread may do it, one request each.
    void SendBlocking();
    // Ends a pumped request at once as a ConnectionError with ABORT_ERROR; a done one stays as it is.
    void Abort();

    // For the whole transfer; 0 (the default) for no limit. Connecting has a limit of its own (15 s).
    void SetTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    bool IsDone() const { return m_result != WebRequestResult::InProgress; }
    WebRequestResult GetResult() const { return m_result; }
    bool Succeeded() const { return m_result == WebRequestResult::Success; }
    // Empty unless the request failed.
    const std::string& GetError() const { return m_error; }
    const std::string& GetUrl() const { return m_url; }
    // 0 until a response arrived.
    long GetResponseCode() const { return m_responseCode; }
    // A header of the final response, by name in any letter case; nullopt when it has none.
    std::optional<std::string> GetResponseHeader(std::string_view name) const;
    // 0 to 1: the share of the announced length received so far (0 when none is announced), 1 once done.
    float GetDownloadProgress() const;
    std::uint64_t GetDownloadedBytes() const { return m_data.size(); }

    // The body as received (also for failed requests: an error page stays readable).
    const std::vector<std::uint8_t>& GetData() const { return m_data; }
    std::string_view GetText() const;
    // The decoded result of a successful texture or clip request, else null.
    const std::shared_ptr<Texture2D>& GetTexture() const { return m_texture; }
    const std::shared_ptr<AudioClip>& GetAudioClip() const { return m_audioClip; }

private:
    friend class web::WebSession;

    enum class Kind : std::uint8_t { Bytes, Texture, Audio };

    WebRequest(std::string url, Kind kind, AudioType audioType);

    // A fresh transfer handle with the request's options; false (the request failed) when libcurl refuses.
    bool Prepare();
    // The transfer ended with this libcurl code: the result, then the decoding.
    void Finish(int curlCode);
    void Fail(WebRequestResult result, std::string error);
    void Decode();

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);

    std::string m_url;
    Kind m_kind;
    AudioType m_audioType;
    std::chrono::milliseconds m_timeout{0};
    void* m_handle = nullptr; // the libcurl easy handle
    bool m_sent = false;
    bool m_pumped = false;
    WebRequestResult m_result = WebRequestResult::InProgress;
    std::string m_error;
    std::string m_errorBuffer;
    long m_responseCode = 0;
    std::string m_statusLine;
    std::map<std::string, std::string, std::less<>> m_headers; // names in lower case
    std::vector<std::uint8_t> m_data;
    std::shared_ptr<Texture2D> m_texture;
    std::shared_ptr<AudioClip> m_audioClip;
};

} // namespace engine
