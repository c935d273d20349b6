// Callback tokens, unique across the process.
#include "engine/event.h"

#include <atomic>

namespace engine {

CallbackToken NextCallbackToken()
{
    static std::atomic<CallbackToken> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace engine
