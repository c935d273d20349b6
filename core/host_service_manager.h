// The registry of host services: 64 numbered slots, the per-frame passes and the teardown at quit.
#pragma once

#include "core/errors.h"
#include "core/i_service.h"

#include "engine/behaviour.h"
#include "engine/event.h"

#include <fmt/format.h>

#include <cstdint>
#include <memory>

namespace Corvane::Common {

// All registry state is static: one registry per process. The component on the service object only drives the
// per-frame passes. Main thread only.
class HostServiceManager : public engine::Behaviour {
public:
    enum class ServiceType : std::uint8_t {
        ERROR_LOG_TO_FILE = 0,
        STAT,
        ASSET_FULL_STAT,
        ASSET_SERVICE,
        SCENE_LOAD,
        GAME_SYSTEM_SERVICE,
        RENDER_FEATURE,
        SPRITE_ASSET_SERVICE,
        TICK_SERVICE,
        COROUTINE_SERVICE,
        NETWORK_SERVICE,
        IN_GAME_CONSOLE,
        LUA_SERVICE,
        I18N,
        DEBUG_DRAW,
        DOWNLOAD,
        VERSION,
        SFX,
        COUNT
    };

    // Every slot number from 0 to 63 is a slot, not only the named ones.
    static constexpr int SLOT_COUNT = 64;

    // Marks the registry initialised and subscribes the teardown to the application's quitting event.
    // Throws InvalidOperationException when already initialised.
    static void Initialize();
    // Creates the service object "HostServiceManager" (dispatcher and registry component), which survives scene
    // loads, and makes its component the Instance.
    static void InitializeServiceObject();

    // Puts the service in the slot of its ServiceType and initialises it. An occupied slot throws
    // InvalidOperationException "Service {0} exist."; a throwing Initialize is logged and leaves the service in its
    // slot without per-frame calls. A service that is also an engine component is passed as a non-owning pointer
    // (aliasing constructor), so the registry never deletes it.
    static void Register(std::shared_ptr<IService> service);
    // Takes the service out of both per-frame lists, destroys it and empties the slot; an empty slot is left alone.
    // The slot is emptied even when Destroy throws; the exception then goes on to the caller.
    static void Unregister(int type);

    // The service in the slot as a T: null with the error "Service {0} not exist!" for an empty slot,
    // InvalidCastException when it is no T, IndexOutOfRangeException outside 0..63.
    template <class T>
    static T* Get(ServiceType type)
    {
        return Get<T>(static_cast<int>(type));
    }
    template <class T>
    static T* Get(int index)
    {
        return As<T>(ServiceAt(index, true), index);
    }
    // Get without the log for an empty slot.
    template <class T>
    static T* TryGetAtIndex(int index)
    {
        return As<T>(ServiceAt(index, false), index);
    }

    // The teardown at once: services destroyed from slot 63 down to 0, then "Game Exit!". A throwing Destroy is
    // logged and does not stop it.
    static void Shutdown();
    // True from Initialize until the teardown has finished.
    static bool Initialized();
    // The registry component on the service object; null until that object exists and after it is gone.
    static HostServiceManager* Instance();
    // Raised for each service right after it left its slot (destroyed, or failed to be), so that whoever handed it
    // out by plain pointer (the Lua environment) can forget it.
    static engine::Event<IService&>& ServiceRemoved();

protected:
    void Update() override;
    void LateUpdate() override;

private:
    static IService* ServiceAt(int index, bool logEmpty);

    template <class T>
    static T* As(IService* service, int index)
    {
        if (service == nullptr)
            return nullptr;
        T* typed = dynamic_cast<T*>(service);
        if (typed == nullptr)
            throw InvalidCastException(fmt::format("Service {0} is not of the requested type.", index));
        return typed;
    }
};

} // namespace Corvane::Common
