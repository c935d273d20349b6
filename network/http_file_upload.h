// The file upload: a copy of a local file sent to a web server by HTTP POST, with query fields, in the background.
#pragma once

#include "engine/web/url_query.h"

#include <string>
#include <string_view>

namespace Corvane::Common {

class Utility {
public:
    Utility() = delete;

    // Copies the file under the persistent data folder on the caller's thread ("upload.log", or "upload.<n>.log"
    // while another upload still uses that name), then queues the upload of the copy on the thread pool: one
    // multipart part named "file" with the file name "upload.log", the fields added to the URL's query. The response
    // body is logged at info level, a failure (a status outside 2xx included) as an error; the copy is deleted in
    // every case. A copy that fails throws std::filesystem::filesystem_error here, and nothing is queued.
    static void HttpFileUpload(std::string_view url, engine::QueryFields queryFields, const std::string& filePath);
};

} // namespace Corvane::Common
