// The online-services stand-in completes its initialisations in a later frame's pump; analytics records its start.
#include "engine/online_services.h"

#include "engine/engine.h"
#include "engine/time.h"

#include <stdexcept>
#include <vector>

namespace engine {

namespace {

// Queues initialisations and settles them from an engine pump in a later frame than the one that
// started them. InitializeAsync records an entry and adds the pump if none is registered; the pump
// takes out the entries that are due, removes itself once the queue is empty, then completes or
// fails their operations. One static state holds the queue, the flags and the pump token for both
// classes.
struct PendingInitialization {
    std::shared_ptr<AsyncOperation> operation;
    std::int64_t startFrame = 0;
    std::optional<std::string> failure;
};

struct ServicesState {
    std::vector<PendingInitialization> pending;
    std::optional<std::string> failure;
    bool initialized = false;
    std::string environment;
    int calls = 0;
    CallbackToken pump = 0;
    bool dataCollectionStarted = false;
};

ServicesState& State()
{
    static ServicesState state;
    return state;
}

void CompleteDueInitializations()
{
    ServicesState& state = State();
    const std::int64_t frame = Time::GetFrameCount();
    std::vector<PendingInitialization> due;
    std::erase_if(state.pending, [&](PendingInitialization& entry) {
        // An entry started in frame 10 stays while the frame count is 10 and is taken at 11, even
        // if the pump runs later in frame 10.
        if (entry.startFrame >= frame)
            return false;
        due.push_back(std::move(entry));
        return true;
    });
    // Done before the operations are settled: an InitializeAsync made during that loop then finds
    // a zero token and adds a new pump, which nothing here removes.
    if (state.pending.empty()) {
        Engine::RemovePump(state.pump);
        state.pump = 0;
    }
    for (PendingInitialization& entry : due) {
        if (entry.failure) {
            entry.operation->Fail(std::make_exception_ptr(std::runtime_error(*entry.failure)));
        } else {
            // Set first, so code reached through Complete already sees the services as
            // initialised.
            state.initialized = true;
            entry.operation->Complete();
        }
    }
}

} // namespace

std::shared_ptr<AsyncOperation> OnlineServices::InitializeAsync(std::string environment)
{
    ServicesState& state = State();
    ++state.calls;
    state.environment = std::move(environment);
    auto operation = std::make_shared<AsyncOperation>();
    // The failure message is copied now, so a later SetInitializeFailure does not change an
    // operation already waiting.
    state.pending.push_back({operation, Time::GetFrameCount(), state.failure});
    if (!state.pump)
        state.pump = Engine::AddPump(&CompleteDueInitializations);
    return operation;
}

void OnlineServices::SetInitializeFailure(std::optional<std::string> message) { State().failure = std::move(message); }

bool OnlineServices::IsInitialized() { return State().initialized; }

const std::string& OnlineServices::GetEnvironment() { return State().environment; }

int OnlineServices::GetInitializeCallCount() { return State().calls; }

void Analytics::StartDataCollection() { State().dataCollectionStarted = true; }

bool Analytics::IsDataCollectionStarted() { return State().dataCollectionStarted; }

} // namespace engine
