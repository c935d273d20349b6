// The upload client: a libcurl easy handle with a one-part MIME body, performed on the calling thread.
#include "engine/web/http_upload_client.h"

#include "engine/web/curl_handle.h"

#include <fmt/format.h>

#include <memory>
#include <stdexcept>

namespace engine {

namespace {

// Uploads a file in one blocking call: each UploadFile builds its own easy handle and MIME body,
// performs the transfer and returns the response text or throws. The deleters here let unique_ptr
// release the libcurl objects on every way out, including the throws. Query fields and timeouts
// are kept in the client and apply to each later upload, so they are set before UploadFile is
// called.
struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};

// libcurl may call this many times for one response, so the pieces are appended. Returning a count
// other than the one received would make it abort the transfer.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

} // namespace

// Fields add up and are not cleared by an upload; adding the same name twice sends it twice.
void HttpUploadClient::AddQueryField(std::string name, std::string value)
{
    m_fields.emplace_back(std::move(name), std::move(value));
}

void HttpUploadClient::SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total)
{
    m_connectTimeout = connect;
    m_totalTimeout = total;
}

std::string HttpUploadClient::UploadFile(std::string_view url, std::string_view method, const std::string& filePath,
                                         const FilePart& part) const
{
    // Declared before the handle and so destroyed after it, because libcurl holds a pointer into
    // this buffer.
    std::string errorBuffer;
    const std::unique_ptr<CURL, EasyDeleter> handle(web::NewEasyHandle(errorBuffer, false));
    if (!handle)
        throw std::runtime_error("Upload failed: the transfer could not be set up.");
    // Declared after the handle, so the body is freed first; it has to live until the transfer has
    // ended.
    const std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(handle.get()));
    curl_mimepart* file = curl_mime_addpart(mime.get());
    curl_mime_name(file, part.name.c_str());
    if (curl_mime_filedata(file, filePath.c_str()) != CURLE_OK)
        throw std::runtime_error(fmt::format("Upload failed: the file {0} cannot be read.", filePath));
    // After filedata, which names the part after the file on disk.
    curl_mime_filename(file, part.fileName.c_str());
    curl_mime_type(file, part.contentType.c_str());

    // libcurl needs null-terminated strings, which a string_view does not promise, hence the
    // std::string copies of the URL and the method.
    const std::string target = AppendQuery(url, m_fields);
    const std::string verb(method);
    std::string body;
    CURL* easy = handle.get();
    curl_easy_setopt(easy, CURLOPT_URL, target.c_str());
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime.get());
    // Replaces only the method word of the request; the body is still sent as the MIME form set
    // above.
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb.c_str());
    // Overrides the connect limit set by NewEasyHandle. The total limit covers the whole transfer,
    // connecting included.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(m_totalTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, static_cast<void*>(&body));
    const CURLcode code = curl_easy_perform(easy);
    if (code != CURLE_OK)
        throw std::runtime_error(fmt::format("Upload failed: {0}", web::ErrorText(code, errorBuffer)));
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // To libcurl an HTTP error status is still a completed transfer, so it is checked here. As
    // redirects are not followed, a 302 also throws, and the message carries the response body.
    if (status < 200 || status > 299)
        throw std::runtime_error(fmt::format("Upload failed: HTTP {0}: {1}", status, body));
    return body;
}

} // namespace engine
