// The host side of the Lua program's frame loop: "Tick" and "LateTick" of its tick service, and the screen
// resolution watch.
#pragma once

#include "core/host_service_manager.h"
#include "core/i_service.h"

#include "lua_interop/handle.h"

#include "engine/event.h"

namespace Corvane::LuaUtil {

struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};

// Main thread only. A Lua error in Tick or LateTick is logged and the frame goes on.
class TickService : public Common::IService, public Common::IServiceUpdate, public Common::IServiceLateUpdate {
public:
    // The Lua program's tick service number.
    static constexpr int LUA_TICK_SERVICE = 2;

    int ServiceType() const override { return static_cast<int>(Common::HostServiceManager::ServiceType::TICK_SERVICE); }
    void Initialize() override { Restart(); }
    // Stores the screen resolution and binds "Tick" and "LateTick" of _ServiceManager.GetService(2). Throws when
    // the Lua program does not provide that service.
    void Restart();
    // Raises ResolutionChanged when width or height changed since the last frame, then calls "Tick".
    void Update() override;
    void LateUpdate() override;
    void Destroy() override {}

    engine::Event<Resolution>& ResolutionChanged() { return m_resolutionChanged; }

private:
    interop::Function m_tick;
    interop::Function m_lateTick;
    engine::Event<Resolution> m_resolutionChanged;
    Resolution m_currentResolution;
};

} // namespace Corvane::LuaUtil
