// SIGINT and SIGTERM while a game plays: noted by the handler, acted on by the frame loop.
#pragma once

namespace Corvane::App {

// While it lives, SIGINT and SIGTERM only note the signal, so the frame loop can quit the game and the teardown
// (the registry's, pending saves) still runs. The first one restores the default actions, so a second one of
// either kind ends the process at once. The previous handlers come back at the end. One at a time, on the main thread.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first signal received since construction, or 0.
    static int Received();
};

} // namespace Corvane::App
