// An HTTP client that uploads one file as a multipart/form-data body (RFC 7578), with query fields; it blocks the
// calling thread, so it is used off the main thread.
#pragma once

#include "engine/web/url_query.h"

#include <chrono>
#include <string>
#include <string_view>

namespace engine {

class HttpUploadClient {
public:
    static constexpr std::chrono::milliseconds DEFAULT_CONNECT_TIMEOUT{15'000};
    static constexpr std::chrono::milliseconds DEFAULT_TOTAL_TIMEOUT{120'000};

    // Added to the URL's query, encoded, in the order added (engine::AppendQuery).
    void AddQueryField(std::string name, std::string value);
    // A hung endpoint fails the upload instead of holding the thread.
    void SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total);

    struct FilePart {
        std::string name;        // the form field, e.g. "file"
        std::string fileName;    // the file name the server sees
        std::string contentType; // e.g. "application/octet-stream"
    };

    // Sends the file's bytes as the one part of the body with the method ("POST") and a random boundary; no
    // redirects are followed. Returns the response body. Throws std::runtime_error with the failure's text for a
    // transport failure, a missing file, a URL that is not http or https, or a status outside 2xx.
    std::string UploadFile(std::string_view url, std::string_view method, const std::string& filePath,
                           const FilePart& part) const;

private:
    QueryFields m_fields;
    std::chrono::milliseconds m_connectTimeout = DEFAULT_CONNECT_TIMEOUT;
    std::chrono::milliseconds m_totalTimeout = DEFAULT_TOTAL_TIMEOUT;
};

} // namespace engine
