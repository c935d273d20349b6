// Web requests: the transfer's options and callbacks, its result, and the decoding of textures and clips.
#include "engine/web/web_request.h"

#include "engine/log.h"
#include "engine/web/curl_handle.h"
#include "engine/web/web_session.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace engine {

namespace {

// Runs one HTTP GET and turns its body into bytes, a texture or an audio clip. A factory fixes the
// kind, Prepare sets up the handle, and the transfer then runs through WebSession or, with
// SendBlocking, on the calling thread. During it libcurl hands headers and body to the static
// callbacks, which fill m_headers, m_statusLine and m_data. Finish judges the outcome and lets
// Decode build the object, while Fail records an error. A request can be sent only once.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Returns a view into the given text, so it must not outlive it. For "  a b " the first kept index
// is 2 and the last is 4, giving the three characters "a b". Text of nothing but blanks returns
// early, since substr would throw for npos.
std::string_view Trim(std::string_view text)
{
    constexpr std::string_view space = " \t\r\n";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

} // namespace

std::string_view WebRequestResultName(WebRequestResult result)
{
    switch (result) {
    case WebRequestResult::InProgress:
        return "InProgress";
    case WebRequestResult::Success:
        return "Success";
    case WebRequestResult::ConnectionError:
        return "ConnectionError";
    case WebRequestResult::ProtocolError:
        return "ProtocolError";
    case WebRequestResult::DataProcessingError:
        return "DataProcessingError";
    }
    // Reached only by a value that is none of the enumerators.
    return "Unknown";
}

WebRequest::WebRequest(std::string url, Kind kind, AudioType audioType)
    : m_url(std::move(url)), m_kind(kind), m_audioType(audioType)
{
}

// The audio type is read only when an audio request is decoded, so the other kinds pass UNKNOWN.
std::shared_ptr<WebRequest> WebRequest::Get(std::string url)
{
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), Kind::Bytes, AudioType::UNKNOWN));
}

std::shared_ptr<WebRequest> WebRequest::GetTexture(std::string url)
{
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), Kind::Texture, AudioType::UNKNOWN));
}

std::shared_ptr<WebRequest> WebRequest::GetAudioClip(std::string url, AudioType type)
{
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), Kind::Audio, type));
}

WebRequest::~WebRequest()
{
    // Cancelled before the clean-up, because a handle must not be freed while its transfer may
    // still be running. The handle also carries this object's address for its callbacks.
    web::WebSession::Cancel(*this);
    if (m_handle != nullptr)
        curl_easy_cleanup(static_cast<CURL*>(m_handle));
}

bool WebRequest::Prepare()
{
    if (m_sent) {
        Log::Error(fmt::format("Web request {0} was already sent.", m_url));
        return false;
    }
    // Set before the handle is made, so a request whose set-up fails is used up as well. A second
    // send is only logged and leaves the first one's result alone.
    m_sent = true;
    // The buffer is a member because libcurl writes to it for as long as the handle lives.
    // Redirects are followed here, so the status seen by Finish is that of the last response.
    CURL* handle = web::NewEasyHandle(m_errorBuffer, true);
    if (handle == nullptr) {
        Fail(WebRequestResult::ConnectionError, "the transfer could not be set up");
        return false;
    }
    m_handle = handle;
    curl_easy_setopt(handle, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WebRequest::OnBody);
    // The callbacks are static and get the request back through this raw pointer, so the object
    // must stay at its address until the transfer is over.
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, static_cast<void*>(this));
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, static_cast<void*>(this));
    // A negative timeout becomes 0, which libcurl takes as no limit; 5000 stops the transfer after
    // five seconds.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(m_timeout.count(), 0)));
    return true;
}

void WebRequest::SendWebRequest()
{
    if (!Prepare())
        return;
    if (!web::WebSession::Start(*this))
        Fail(WebRequestResult::ConnectionError, "the transfer could not be started");
}

void WebRequest::SendBlocking()
{
    if (!Prepare())
        return;
    // Blocks until the transfer ends, and the result is set by the time this returns.
    Finish(static_cast<int>(curl_easy_perform(static_cast<CURL*>(m_handle))));
}

void WebRequest::Abort()
{
    // A finished request keeps its result; aborting it late does not turn a success into an error.
    if (IsDone())
        return;
    // The transfer is cancelled before the failure is recorded. The handle itself stays until the
    // destructor.
    web::WebSession::Cancel(*this);
    Fail(WebRequestResult::ConnectionError, std::string(ABORT_ERROR));
}

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const
{
    // OnHeader stores the names in lower case, so lowering the requested name makes the look-up
    // ignore case, as HTTP header names require.
    const auto found = m_headers.find(Lower(name));
    if (found == m_headers.end())
        return std::nullopt;
    return found->second;
}

float WebRequest::GetDownloadProgress() const
{
    if (IsDone())
        return 1.0f;
    const std::optional<std::string> length = GetResponseHeader("Content-Length");
    std::uint64_t total = 0;
    // Without a readable, non-zero length the share cannot be worked out and 0 is reported, which
    // also avoids dividing by zero. With a length of 200 and 50 bytes received the result is 0.25.
    if (!length || std::from_chars(length->data(), length->data() + length->size(), total).ec != std::errc() ||
        total == 0)
        return 0.0f;
    return static_cast<float>(std::min(1.0, static_cast<double>(m_data.size()) / static_cast<double>(total)));
}

std::string_view WebRequest::GetText() const
{
    // The bytes are not converted or checked as text. The view points into m_data, so it must be
    // taken again after more of the body has arrived, since growing the vector can move its
    // storage.
    return std::string_view(reinterpret_cast<const char*>(m_data.data()), m_data.size());
}

// The body and the response code are left as they are, so the text a server sent along with an
// error can still be read.
void WebRequest::Fail(WebRequestResult result, std::string error)
{
    m_result = result;
    m_error = std::move(error);
}

void WebRequest::Finish(int curlCode)
{
    const auto code = static_cast<CURLcode>(curlCode);
    // Read before the code is checked, so a transfer that broke off after its headers still
    // reports the status. It is 0 when no response came.
    curl_easy_getinfo(static_cast<CURL*>(m_handle), CURLINFO_RESPONSE_CODE, &m_responseCode);
    if (code != CURLE_OK) {
        Fail(WebRequestResult::ConnectionError, web::ErrorText(code, m_errorBuffer));
        return;
    }
    // libcurl reports CURLE_OK for a 404 too, so the status decides here. The error is then the
    // line the server sent, such as "HTTP/1.1 404 Not Found", or a made-up text when there was
    // none.
    if (m_responseCode < 200 || m_responseCode > 299) {
        Fail(WebRequestResult::ProtocolError,
             m_statusLine.empty() ? fmt::format("HTTP status {0}", m_responseCode) : m_statusLine);
        return;
    }
    Decode();
}

void WebRequest::Decode()
{
    switch (m_kind) {
    case Kind::Bytes:
        m_result = WebRequestResult::Success;
        return;
    case Kind::Texture: {
        auto texture = std::make_shared<Texture2D>(0, 0);
        // The texture is stored in the request only after it has decoded, so a failed request does
        // not expose a half-made one.
        if (!texture->LoadImage(m_data)) {
            Fail(WebRequestResult::DataProcessingError, "the data is not an image that decodes");
            return;
        }
        m_texture = std::move(texture);
        m_result = WebRequestResult::Success;
        return;
    }
    case Kind::Audio: {
        std::string error;
        // The decoder puts its reason into the local string, which becomes the request's error
        // when no clip comes back.
        m_audioClip = AudioClip::Decode(std::string(), m_data, m_audioType, error);
        if (!m_audioClip) {
            Fail(WebRequestResult::DataProcessingError, error);
            return;
        }
        m_result = WebRequestResult::Success;
        return;
    }
    }
}

std::size_t WebRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self)
{
    auto* request = static_cast<WebRequest*>(self);
    const std::size_t bytes = size * count;
    // The body arrives in pieces of any size and is collected in order. Returning fewer bytes than
    // were given would make libcurl abort with a write error.
    request->m_data.insert(request->m_data.end(), reinterpret_cast<const std::uint8_t*>(data),
                           reinterpret_cast<const std::uint8_t*>(data) + bytes);
    return bytes;
}

// One header line at a time; a status line starts the headers of a new response (after a redirect or a 100).
std::size_t WebRequest::OnHeader(char* data, std::size_t size, std::size_t count, void* self)
{
    auto* request = static_cast<WebRequest*>(self);
    const std::size_t bytes = size * count;
    const std::string_view line = Trim(std::string_view(data, bytes));
    if (line.starts_with("HTTP/")) {
        request->m_statusLine = std::string(line);
        // Clears the earlier response's headers, so a redirect's Content-Length does not distort
        // the progress of the final one.
        request->m_headers.clear();
    } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
        // Split at the first colon only, so "Date: 10:20" gives "date" and "10:20". A repeated
        // name keeps its last value. The blank line that ends the headers has no colon and is
        // skipped.
        request->m_headers[Lower(Trim(line.substr(0, colon)))] = std::string(Trim(line.substr(colon + 1)));
    }
    return bytes;
}

} // namespace engine
