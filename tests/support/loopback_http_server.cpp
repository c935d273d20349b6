// The loopback HTTP server: one catch-all handler per method that answers from the scripted state.
#include "tests/support/loopback_http_server.h"

#include <httplib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#if defined(__SANITIZE_THREAD__)
// Debian ships cpp-httplib as an uninstrumented shared library: ThreadSanitizer sees its memory calls but not its own
// locking, and reports races between its worker threads that are not ours.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libcpp-httplib.so\n";
}
#endif

namespace CorvaneTest {

namespace {

// Answers HTTP requests on a loopback port from replies that the test scripts. A GET takes the
// reply set for its path, else a file of the served folder, else a 404; POST and PUT are recorded
// and share one upload reply. Handlers run on the server's threads, so m_lock guards the scripted
// and recorded state. They copy the reply under the lock and call this function after releasing
// it, so a slow reply doesn't hold up the others.
void Answer(const HttpReply& reply, httplib::Response& response)
{
    if (reply.delay.count() > 0)
        std::this_thread::sleep_for(reply.delay);
    // A redirect ignores the reply's status and body, but the delay above still applies.
    if (reply.redirectTo) {
        response.set_redirect(*reply.redirectTo);
        return;
    }
    response.status = reply.status;
    if (!reply.chunked) {
        response.set_content(reply.body, reply.contentType.c_str());
        return;
    }
    // At least one piece, since the size below is divided by this number.
    const auto pieces = static_cast<std::size_t>(std::max(reply.pieces, 1));
    // The provider is called repeatedly after this function has returned, so it owns copies of the
    // body and the settings, and counts its pieces in next.
    response.set_chunked_content_provider(
        reply.contentType, [body = reply.body, pieces, pause = reply.pause, next = std::size_t{0}](
                               std::size_t, httplib::DataSink& sink) mutable {
            if (next == pieces) {
                sink.done();
                return true;
            }
            if (next > 0 && pause.count() > 0)
                std::this_thread::sleep_for(pause);
            // Rounded up so that the pieces cover the body: 10 bytes in 4 pieces gives size 3 and
            // lengths 3, 3, 3, 1.
            const std::size_t size = (body.size() + pieces - 1) / pieces;
            // Rounding up can use the body early: 5 bytes in 4 pieces gives size 2, and the fourth
            // start, 6, is clamped to 5, leaving length 0.
            const std::size_t at = std::min(body.size(), next * size);
            const std::size_t length = std::min(size, body.size() - at);
            ++next;
            // An empty piece is skipped, because a zero-length chunk marks the end of a chunked
            // body. Returning true asks for the next call.
            return length == 0 || sink.write(body.data() + at, length);
        });
}

std::optional<std::string> ReadFile(const std::filesystem::path& path)
{
    // With an error code, a failed lookup counts as no file instead of throwing. An empty file
    // still gives an empty string, not nullopt.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

HttpReply HttpReply::Ok(std::string body, std::string contentType)
{
    HttpReply reply;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

HttpReply HttpReply::Status(int status, std::string body)
{
    HttpReply reply = Ok(std::move(body), "text/plain");
    reply.status = status;
    return reply;
}

HttpReply HttpReply::Slow(std::string body, std::chrono::milliseconds delay)
{
    HttpReply reply = Ok(std::move(body));
    reply.delay = delay;
    return reply;
}

HttpReply HttpReply::Chunked(std::string body, int pieces, std::chrono::milliseconds pause)
{
    HttpReply reply = Ok(std::move(body));
    reply.chunked = true;
    reply.pieces = pieces;
    reply.pause = pause;
    return reply;
}

HttpReply HttpReply::Redirect(std::string location)
{
    HttpReply reply;
    reply.redirectTo = std::move(location);
    return reply;
}

LoopbackHttpServer::LoopbackHttpServer() : m_server(std::make_unique<httplib::Server>())
{
    // No lock is needed here, as the server thread has not started.
    m_uploadReply = HttpReply::Ok("ok", "text/plain");
    // One request per connection, so stopping never waits for an idle keep-alive connection to time out.
    m_server->set_keep_alive_max_count(1);
    Routes();
    // The system picks the port, so servers can run side by side.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("the loopback HTTP server cannot bind 127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // A stop before the accept loop runs would be lost, and the loop would never end: wait for it (bounded).
    for (int i = 0; i < 2000 && !m_server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Stopping makes listen_after_bind return; without it the join would wait forever.
    m_server->stop();
    m_thread.join();
}

std::string LoopbackHttpServer::Url(std::string_view path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

void LoopbackHttpServer::Set(const std::string& path, HttpReply reply)
{
    std::lock_guard lock(m_lock);
    // The key is compared with the request's path without its query, so "/a" also answers
    // "/a?x=1".
    m_replies[path] = std::move(reply);
}

void LoopbackHttpServer::ServeFolder(std::filesystem::path folder)
{
    std::lock_guard lock(m_lock);
    m_folder = std::move(folder);
}

void LoopbackHttpServer::SetUploadReply(HttpReply reply)
{
    std::lock_guard lock(m_lock);
    m_uploadReply = std::move(reply);
}

int LoopbackHttpServer::Hits(const std::string& path) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_hits.find(path);
    return found == m_hits.end() ? 0 : found->second;
}

std::vector<CapturedUpload> LoopbackHttpServer::Uploads() const
{
    std::lock_guard lock(m_lock);
    return m_uploads;
}

void LoopbackHttpServer::Routes()
{
    m_server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        HttpReply reply;
        {
            std::lock_guard lock(m_lock);
            // Counted before the lookup, so requests that end in a 404 are hits too.
            ++m_hits[request.path];
            // The leading slash is cut off for the file lookup, because joining an absolute path
            // would replace the folder.
            if (const auto found = m_replies.find(request.path); found != m_replies.end()) {
                reply = found->second;
            } else if (const auto file = m_folder ? ReadFile(*m_folder / request.path.substr(1)) : std::nullopt) {
                reply.body = *file;
            } else {
                reply = HttpReply::Status(404, "not found");
            }
        }
        Answer(reply, response);
    });
    const auto capture = [this](const httplib::Request& request, httplib::Response& response) {
        CapturedUpload upload{request.method, request.target, request.get_header_value("Content-Type"), {}};
        // The library keeps the parts in a multimap, so they come sorted by field name.
        for (const auto& [name, file] : request.files)
            upload.parts.push_back(CapturedPart{file.name, file.filename, file.content_type, file.content});
        HttpReply reply;
        {
            std::lock_guard lock(m_lock);
            // Recorded before the answer goes out, so a client that has its reply will find its
            // upload in Uploads().
            m_uploads.push_back(std::move(upload));
            reply = m_uploadReply;
        }
        Answer(reply, response);
    };
    m_server->Post(".*", capture);
    m_server->Put(".*", capture);
}

} // namespace CorvaneTest
