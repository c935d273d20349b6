// Lua registration of remote file requests.
#include "network/http_file_request.h"

#include "engine_lua/engine_lifetime.h"

namespace Corvane {

// Makes HttpFileRequest usable from Lua by binding its members directly, so a script call runs the
// same code as a C++ call. Scripts create an object, pass a function to one of the request methods
// and may poll the three properties while it runs. The properties are given a getter and no
// setter. LocalFileCheck is not registered, so scripts cannot ask whether a URL is cached.
void RegisterHttpFileRequest(interop::State& lua)
{
    using Network::HttpClient::HttpFileRequest;

    // The help texts are plain strings that nothing ties to the code, so a change in behaviour has
    // to be made in both: the "64 files" below, for instance, repeats m_maxCacheCount. The Lua
    // names are separate strings too, which is why downloadedInBytes and totalInBytes start in
    // lower case while their C++ getters do not.
    interop::Class<HttpFileRequest>(lua, "Corvane.Network.HttpClient.HttpFileRequest",
                                    "downloads by URL through the remote file cache")
        .Constructor<>("Corvane.Network.HttpClient.HttpFileRequest(): a request object; it may serve several "
                       "requests, also at once")
        .Method("RequestText", &HttpFileRequest::RequestText,
                "request:RequestText(url, fn): calls fn(text) once, in a later frame, with the body as a string "
                "(bytes unchanged), or fn(nil) when the download failed (warning \"Download file <url> failed, "
                "reason : ...\"); a URL whose cache file exists is read from it, any other is fetched (http and "
                "https only) and cached")
        .Method("RequestFile", &HttpFileRequest::RequestFile,
                "request:RequestFile(url, fn): as RequestText, but fn gets the cache file's path, also for a cached "
                "URL; nil when it failed or the file could not be written")
        .Method("RequestImage", &HttpFileRequest::RequestImage,
                "request:RequestImage(url, fn): as RequestText, but fn gets the body as an Engine.Texture2D (PNG or "
                "JPEG); a body that does not decode fails; a nil or empty url logs an error and calls nothing")
        .Method("RequestAudio", &HttpFileRequest::RequestAudio,
                "request:RequestAudio(url, audioType, fn): as RequestText, but fn gets an Engine.AudioClip of that "
                "Engine.AudioType; a body not of that encoding fails")
        .Static("CacheFileExpireCheck", &HttpFileRequest::CacheFileExpireCheck,
                "Corvane.Network.HttpClient.HttpFileRequest.CacheFileExpireCheck(): creates the cache folder when it "
                "is missing, else keeps its 64 files accessed last and deletes the others; failures are logged")
        .Property("Progress", &HttpFileRequest::Progress,
                  "request.Progress: 0 to 1, of the latest request; 1 once it is done")
        .Property("downloadedInBytes", &HttpFileRequest::DownloadedInBytes,
                  "request.downloadedInBytes: the bytes of the latest request received so far")
        .Property("totalInBytes", &HttpFileRequest::TotalInBytes,
                  "request.totalInBytes: the latest response's Content-Length, -1 without one or for a cached URL");
}

} // namespace Corvane
