// The host side of the Lua program's frame loop: "Tick" and "LateTick" of its tick service, and the screen
// resolution watch.
#include "lua/tick_service.h"

#include "engine_lua/lua_call_failure.h"
#include "lua/lua_vm.h"

#include "core/errors.h"

#include "engine/screen.h"

namespace Corvane::LuaUtil {

namespace {

// Watches the screen size and drives the Lua program's two per-frame functions. Restart must
// succeed before the first frame: it records the resolution that Update compares with and fills
// the two handles that Update and LateUpdate call. Each Restart looks the service up again, so the
// handles follow the service it returns.
Resolution CurrentResolution()
{
    return Resolution{engine::Screen::GetWidth(), engine::Screen::GetHeight(), engine::Screen::GetRefreshRate()};
}

} // namespace

void TickService::Restart()
{
    m_currentResolution = CurrentResolution();
    interop::State* lua = LuaVM::Default();
    if (lua == nullptr)
        throw InvalidOperationException("The tick service needs the Lua environment.");
    const auto getService = lua->Get<interop::Function>("_ServiceManager.GetService");
    if (!getService)
        throw InvalidOperationException("The Lua program has no _ServiceManager.GetService.");
    const auto service = getService.Call<interop::Table>(LUA_TICK_SERVICE);
    if (!service)
        throw InvalidOperationException("The Lua program has no tick service.");
    m_tick = service.Get<interop::Function>("Tick");
    m_lateTick = service.Get<interop::Function>("LateTick");
}

void TickService::Update()
{
    const Resolution now = CurrentResolution();
    // The refresh rate takes no part: going from 60 to 144 Hz at 1920x1080 raises nothing, and the
    // stored rate stays 60.
    if (now.width != m_currentResolution.width || now.height != m_currentResolution.height) {
        // Stored before the event is raised, so one change is reported once.
        m_currentResolution = now;
        m_resolutionChanged.Invoke(now);
    }
    CallIfBoundLogged(m_tick);
}

void TickService::LateUpdate()
{
    CallIfBoundLogged(m_lateTick);
}

} // namespace Corvane::LuaUtil
