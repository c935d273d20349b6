// Socket I/O of the game: one asio context whose handlers the frame's pump runs on the main thread.
#pragma once

#include <asio/io_context.hpp>

#include <cstddef>

namespace engine {

class SocketIo {
public:
    SocketIo() = delete;

    // The context every game socket is made on. Its completion handlers run only in the frame's pump (step 2),
    // on the main thread, so they may touch engine objects and Lua. Nothing runs it on a thread of its own.
    static asio::io_context& Context();

    // Runs the handlers that are ready, without waiting. The pump calls it once per frame; tests may call it between
    // frames. A handler that throws is logged at exception level and the others still run. Returns how many ran.
    static std::size_t Poll();
};

} // namespace engine
