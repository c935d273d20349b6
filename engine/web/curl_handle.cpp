// The options every transfer shares, and libcurl's one-time global set-up.
#include "engine/web/curl_handle.h"

#include <cstring>

namespace engine::web {

namespace {

// Makes libcurl easy handles with a common set of limits and checks, and turns a failed transfer's
// code into readable text. The two functions share the caller's error buffer: NewEasyHandle sizes
// and clears it and gives its address to libcurl, and ErrorText later reads what was written
// there.
constexpr long CONNECT_TIMEOUT_SECONDS = 15;
// Applies only when redirects are followed; one more than this fails the transfer.
constexpr long MAX_REDIRECTS = 32;

void InitialiseOnce()
{
    // Thread-safe in this libcurl; the static makes it once per process.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)initialised;
}

} // namespace

CURL* NewEasyHandle(std::string& errorBuffer, bool followRedirects)
{
    InitialiseOnce();
    CURL* handle = curl_easy_init();
    if (handle == nullptr)
        return nullptr;
    // Zero-filled, so an untouched buffer reads as empty text. libcurl keeps the raw pointer, so
    // the string must not be resized, moved or destroyed while the handle is in use.
    errorBuffer.assign(CURL_ERROR_SIZE, '\0');
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer.data());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which would not suit a program with
    // several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, CONNECT_TIMEOUT_SECONDS);
    return handle;
}

std::string ErrorText(CURLcode code, const std::string& errorBuffer)
{
    // The string keeps its full CURL_ERROR_SIZE length, so the text is measured up to the first
    // null character instead of by size().
    const std::size_t length = errorBuffer.empty() ? 0 : std::strlen(errorBuffer.c_str());
    std::string text = length > 0 ? errorBuffer.substr(0, length) : std::string(curl_easy_strerror(code));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace engine::web
