// The game's socket context and its pump.
#include "engine/net/socket_io.h"

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

namespace {

// Handlers that throw, each logged, before the rest waits for the next frame: a run that keeps failing cannot hold
// the frame.
constexpr int MAX_FAILURES_PER_POLL = 64;

} // namespace

asio::io_context& SocketIo::Context()
{
    // The context is made with its pump, so whoever makes a socket also gets it polled.
    static asio::io_context context;
    static const CallbackToken pump = Engine::AddPump([] { Poll(); });
    (void)pump;
    return context;
}

std::size_t SocketIo::Poll()
{
    asio::io_context& context = Context();
    std::size_t handled = 0;
    for (int failures = 0; failures < MAX_FAILURES_PER_POLL; ++failures) {
        try {
            // Out of work, the context stops; it must be restarted before it runs handlers again.
            if (context.stopped())
                context.restart();
            handled += context.poll();
            return handled;
        } catch (...) {
            // The handler that threw is consumed; the next poll goes on with the others.
            ++handled;
            Log::Exception(std::current_exception());
        }
    }
    return handled;
}

} // namespace engine
