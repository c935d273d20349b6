// Hands work from any thread to the main thread: a static queue drained once per frame by the live dispatcher.
#pragma once

#include "engine/behaviour.h"
#include "engine/routine.h"

#include <functional>
#include <future>

namespace Corvane::Common {

// An engine component on the service object. The queue is static and outlives dispatchers: actions queued while
// none is alive wait for the next drain.
class MainThreadDispatcher : public engine::Behaviour {
public:
    // The live dispatcher; throws InvalidOperationException when there is none. Any thread may call it.
    static MainThreadDispatcher& Instance();
    // True while a dispatcher is alive. Any thread may call it.
    static bool Exists();

    // Queues the action to run on the main thread in the next drain, inside a routine started on this dispatcher:
    // an exception it throws ends that routine, is logged, and the drain goes on. Any thread may call these.
    void Enqueue(std::function<void()> action);
    void Enqueue(engine::Routine routine);
    // As Enqueue; the future holds true once the action has run, or the exception it threw.
    std::future<bool> EnqueueAsync(std::function<void()> action);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

} // namespace Corvane::Common
