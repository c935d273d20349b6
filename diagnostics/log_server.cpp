// The log server's thread: receive, check the sender, answer in datagrams of at most 512 bytes.
#include "diagnostics/log_server.h"

#include "engine/log.h"

#include <fmt/format.h>

#include <array>
#include <exception>
#include <limits>
#include <utility>

namespace Corvane::DebugUtil {

namespace {

// Answers UDP requests on a thread that runs from the constructor to Stop. Each datagram from an
// allowed sender goes to Reply, which asks the content callback for a text and sends its length,
// then the text in pieces. The callback runs on this thread, so whatever it shares with other
// threads needs its own locking.
std::array<char, 4> LittleEndian(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
            static_cast<char>((bits >> 16) & 0xFF), static_cast<char>((bits >> 24) & 0xFF)};
}

} // namespace

LogServer::LogServer(const LogServerOptions& options, Content content)
    : m_socket(options.port), m_port(m_socket.LocalPort()), m_allowed(options.allowed), m_content(std::move(content))
{
    // Started last, because the thread uses the socket, the allow-list and the callback at once.
    m_netStreamThread = std::thread(&LogServer::LogServerThread, this);
}

LogServer::~LogServer() { Stop(); }

void LogServer::Stop()
{
    // Cancel must come before the join, which would otherwise wait on a thread still blocked in
    // Receive.
    m_socket.Cancel();
    // False after a first Stop, so the destructor may follow an explicit call.
    if (m_netStreamThread.joinable())
        m_netStreamThread.join();
}

void LogServer::LogServerThread()
{
    try {
        while (const auto request = m_socket.Receive()) {
            if (m_allowed.Allows(request->Sender()))
                Reply(*request);
        }
    } catch (const std::exception& failure) {
        // An exception leaving a thread's function would terminate the process.
        engine::Log::Warning(fmt::format("The log server on UDP port {0} stopped: {1}", m_port, failure.what()));
    }
}

void LogServer::Reply(const UdpDatagram& request)
{
    std::string content;
    try {
        content = m_content(request.bytes);
    } catch (...) {
        content.clear();
    }
    // The count cannot say more; such content is answered as none.
    if (content.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        content.clear();
    const auto count = LittleEndian(static_cast<std::int32_t>(content.size()));
    if (m_socket.SendTo(std::string_view(count.data(), count.size()), request) != UdpSocket::SendOutcome::Sent)
        return;
    std::string_view rest = content;
    // With 1200 bytes the loop sends 512 and 512 and leaves 176; with exactly 512 it sends nothing
    // and the last send carries them all.
    while (rest.size() > CHUNK) {
        if (m_socket.SendTo(rest.substr(0, CHUNK), request) != UdpSocket::SendOutcome::Sent)
            return;
        rest.remove_prefix(CHUNK);
    }
    m_socket.SendTo(rest, request);
}

} // namespace Corvane::DebugUtil
