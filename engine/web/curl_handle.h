// libcurl handles with the options every transfer of the game shares. Internal to engine/web/.
#pragma once

#include <curl/curl.h>

#include <string>

namespace engine::web {

// A new easy handle: http and https only (also for redirects, which are followed only when asked), TLS verification
// on, no signals, a 15 s connect limit, and its error text written into `errorBuffer` (CURL_ERROR_SIZE bytes, kept
// alive by the caller). Null when libcurl cannot make one.
CURL* NewEasyHandle(std::string& errorBuffer, bool followRedirects);

// The buffer's text when libcurl wrote one, else the code's standard text.
std::string ErrorText(CURLcode code, const std::string& errorBuffer);

} // namespace engine::web
