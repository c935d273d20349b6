// Stand-ins for the platform vendor's online services and analytics.
#pragma once

#include "engine/async_operation.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {

class OnlineServices {
public:
    // Completes in the pump of a later frame, never inside this call. An empty environment means default options.
    static std::shared_ptr<AsyncOperation> InitializeAsync(std::string environment = {});
    // With a message, initialisations started from now on fail with std::runtime_error(message); nullopt clears it.
    static void SetInitializeFailure(std::optional<std::string> message);

    static bool IsInitialized();
    // The environment of the last InitializeAsync call.
    static const std::string& GetEnvironment();
    static int GetInitializeCallCount();
};

class Analytics {
public:
    static void StartDataCollection();
    static bool IsDataCollectionStarted();
};

} // namespace engine
