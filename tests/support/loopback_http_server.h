// An HTTP server on 127.0.0.1 at a port the system chooses, answering from its own threads: scripted replies per
// path (status, body, delays, chunked bodies without a length), a folder served as files, hit counts, and uploads
// captured with their targets and form parts.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace CorvaneTest {

struct HttpReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    // Before the headers go out.
    std::chrono::milliseconds delay{0};
    // Sent chunked, so without Content-Length, in this many pieces with this pause between them.
    bool chunked = false;
    int pieces = 1;
    std::chrono::milliseconds pause{0};
    // Answered with a redirect to this location instead.
    std::optional<std::string> redirectTo;

    static HttpReply Ok(std::string body, std::string contentType = "application/octet-stream");
    static HttpReply Status(int status, std::string body);
    // The answer starts after the delay.
    static HttpReply Slow(std::string body, std::chrono::milliseconds delay);
    static HttpReply Chunked(std::string body, int pieces, std::chrono::milliseconds pause);
    static HttpReply Redirect(std::string location);
};

struct CapturedPart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string content;
};

struct CapturedUpload {
    std::string method;
    std::string target; // path and query exactly as sent
    std::string contentType;
    std::vector<CapturedPart> parts;
};

class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>" + path.
    std::string Url(std::string_view path) const;

    // What a GET of the path answers from now on (any thread). Paths without a reply are files of the served folder,
    // else 404.
    void Set(const std::string& path, HttpReply reply);
    void ServeFolder(std::filesystem::path folder);
    // What every POST or PUT answers (default 200 "ok").
    void SetUploadReply(HttpReply reply);

    // GETs of the path so far (query ignored).
    int Hits(const std::string& path) const;
    std::vector<CapturedUpload> Uploads() const;

private:
    void Routes();

    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::map<std::string, HttpReply> m_replies;
    std::map<std::string, int> m_hits;
    std::optional<std::filesystem::path> m_folder;
    HttpReply m_uploadReply;
    std::vector<CapturedUpload> m_uploads;
};

} // namespace CorvaneTest
