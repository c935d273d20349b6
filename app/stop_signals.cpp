// SIGINT and SIGTERM while a game plays: noted by the handler, acted on by the frame loop.
#include "app/stop_signals.h"

#include <atomic>
#include <cerrno>
#include <iterator>

#include <signal.h>

namespace Corvane::App {

namespace {

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM};

// Atomic rather than volatile sig_atomic_t: a worker thread of the thread pool may be the one that takes the signal.
std::atomic<int> g_received{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only use lock-free atomics");
struct sigaction g_previous[std::size(STOP_SIGNALS)];

// Only what is safe in a handler: a store and sigaction. The other stop signal is blocked while it runs.
void NoteStopSignal(int signal)
{
    const int savedErrno = errno; // the interrupted code may be about to read it
    g_received.store(signal);
    // A second stop signal, of either kind, ends the process at once.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (const int stop : STOP_SIGNALS)
        sigaction(stop, &byDefault, nullptr);
    errno = savedErrno;
}

} // namespace

StopSignals::StopSignals()
{
    g_received.store(0);
    struct sigaction action {};
    action.sa_handler = &NoteStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : STOP_SIGNALS)
        sigaddset(&action.sa_mask, signal);
    // Interrupted writes of the log resume.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(STOP_SIGNALS); ++i)
        sigaction(STOP_SIGNALS[i], &action, &g_previous[i]);
}

StopSignals::~StopSignals()
{
    for (std::size_t i = 0; i < std::size(STOP_SIGNALS); ++i)
        sigaction(STOP_SIGNALS[i], &g_previous[i], nullptr);
}

int StopSignals::Received() { return g_received.load(); }

} // namespace Corvane::App
