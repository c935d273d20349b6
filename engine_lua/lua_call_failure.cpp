// How a failed call from the host into Lua is reported: logged with its traceback, never passed on.
#include "engine_lua/lua_call_failure.h"

#include "lua_interop/error.h"
#include "lua_interop/handle.h"

#include "engine/log.h"

namespace Corvane {

namespace {

bool DescribeLuaError(const std::exception& exception, engine::LogEntry& entry)
{
    const auto* error = dynamic_cast<const interop::LuaError*>(&exception);
    if (error == nullptr)
        return false;
    entry.message = error->Message();
    entry.stackTrace = error->Traceback();
    return true;
}

} // namespace

void DescribeLuaErrorsInTheLog()
{
    engine::Log::SetExceptionDescriber(&DescribeLuaError);
}

void LogLuaFailure() noexcept
{
    try {
        throw;
    } catch (const interop::LuaError& error) {
        engine::Log::Write(engine::LogType::Exception, error.Message(), error.Traceback());
    } catch (...) {
        engine::Log::Exception(std::current_exception());
    }
}

void CallIfBoundLogged(const interop::Function& function) noexcept
{
    if (function)
        CallLuaLogged([&function] { function.Call(); });
}

} // namespace Corvane
