// How a failed call from the host into Lua is reported: logged with its traceback, never passed on.
#pragma once

#include <exception>
#include <utility>

namespace interop {
class Function;
}

namespace Corvane {

// Logs the exception being handled (call only from a catch block) at exception level; a Lua error keeps its
// traceback as the entry's stack trace.
void LogLuaFailure() noexcept;

// From now on a Lua error that reaches the engine log by any way (a routine, a component callback, a service's
// Initialize) is logged as LogLuaFailure logs it: its Lua message, and its traceback as the stack trace.
void DescribeLuaErrorsInTheLog();

// Runs f; whatever it throws is logged by LogLuaFailure. Returns false when f threw.
template <class F>
bool CallLuaLogged(F&& f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        LogLuaFailure();
        return false;
    }
}

// Calls the function without arguments when it is bound, logged as by CallLuaLogged.
void CallIfBoundLogged(const interop::Function& function) noexcept;

} // namespace Corvane
