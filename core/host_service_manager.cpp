// The registry's slots, its two per-frame passes, and the guarded teardown in descending slot order.
#include "core/host_service_manager.h"

#include "core/main_thread_dispatcher.h"

#include "engine/application.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/log.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace Corvane::Common {

namespace {

// A per-frame list. The entry owns a share of the service, so a service that unregisters itself during its own
// call is not freed under it. The version tells a pass that the list changed under it.
template <typename I>
struct PassList {
    struct Entry {
        std::shared_ptr<IService> service;
        I* callee = nullptr;
    };

    std::vector<Entry> entries;
    std::uint64_t version = 0;

    void Append(const std::shared_ptr<IService>& service)
    {
        if (I* callee = dynamic_cast<I*>(service.get())) {
            entries.push_back(Entry{service, callee});
            ++version;
        }
    }

    void Remove(const IService* service)
    {
        if (std::erase_if(entries, [service](const Entry& e) { return e.service.get() == service; }) > 0)
            ++version;
    }

    void Clear()
    {
        entries.clear();
        ++version;
    }

    template <void (I::*Call)()>
    void Run(std::string_view name)
    {
        const std::uint64_t startVersion = version;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry entry = entries[i];
            (entry.callee->*Call)();
            if (version != startVersion)
                throw InvalidOperationException(
                    fmt::format("The {0} list of the host services was changed during its pass.", name));
        }
    }
};

struct Registry {
    std::array<std::shared_ptr<IService>, HostServiceManager::SLOT_COUNT> m_services;
    PassList<IServiceUpdate> m_updateableServices;
    PassList<IServiceLateUpdate> m_lateUpdateableServices;
    bool m_initialized = false;
    engine::CallbackToken m_quitting = 0;
    engine::Ref<HostServiceManager> m_instance;
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

void RequireSlot(int index)
{
    if (index < 0 || index >= HostServiceManager::SLOT_COUNT)
        throw IndexOutOfRangeException(
            fmt::format("Service slot {0} is outside 0 to {1}.", index, HostServiceManager::SLOT_COUNT - 1));
}

// Empties the slot unless a Destroy already put another service there.
void EmptySlot(int index, const std::shared_ptr<IService>& service)
{
    std::shared_ptr<IService>& slot = GetRegistry().m_services[static_cast<std::size_t>(index)];
    if (slot == service)
        slot.reset();
    HostServiceManager::ServiceRemoved().Invoke(*service);
}

} // namespace

void HostServiceManager::Initialize()
{
    Registry& registry = GetRegistry();
    if (registry.m_initialized)
        throw InvalidOperationException("HostServiceManager already initialized");
    registry.m_initialized = true;
    registry.m_quitting = engine::Application::Quitting().Add([] { Shutdown(); });
}

void HostServiceManager::InitializeServiceObject()
{
    engine::GameObject* object = engine::GameObject::Create("HostServiceManager");
    object->AddComponent<MainThreadDispatcher>();
    HostServiceManager* component = object->AddComponent<HostServiceManager>();
    engine::Object::DontDestroyOnLoad(object);
    GetRegistry().m_instance = component;
}

void HostServiceManager::Register(std::shared_ptr<IService> service)
{
    if (!service)
        throw ArgumentException("HostServiceManager::Register: the service is null.");
    const int type = service->ServiceType();
    RequireSlot(type);
    Registry& registry = GetRegistry();
    std::shared_ptr<IService>& slot = registry.m_services[static_cast<std::size_t>(type)];
    if (slot)
        throw InvalidOperationException(fmt::format("Service {0} exist.", type));
    try {
        slot = service;
        service->Initialize();
        registry.m_updateableServices.Append(service);
        registry.m_lateUpdateableServices.Append(service);
    } catch (...) {
        // It stays in its slot, so Get finds it and the teardown destroys it, but it gets no per-frame calls.
        engine::Log::Exception(std::current_exception());
    }
}

void HostServiceManager::Unregister(int type)
{
    RequireSlot(type);
    Registry& registry = GetRegistry();
    // The copy keeps the service alive through its Destroy.
    const std::shared_ptr<IService> service = registry.m_services[static_cast<std::size_t>(type)];
    if (!service)
        return;
    registry.m_updateableServices.Remove(service.get());
    registry.m_lateUpdateableServices.Remove(service.get());
    try {
        service->Destroy();
    } catch (...) {
        EmptySlot(type, service);
        throw;
    }
    EmptySlot(type, service);
}

void HostServiceManager::Shutdown()
{
    Registry& registry = GetRegistry();
    engine::Application::Quitting().Remove(registry.m_quitting);
    registry.m_quitting = 0;
    registry.m_updateableServices.Clear();
    registry.m_lateUpdateableServices.Clear();
    // A failing Destroy must not keep the lower slots, the error log among them, from being destroyed.
    for (int slot = SLOT_COUNT - 1; slot >= 0; --slot) {
        if (registry.m_services[static_cast<std::size_t>(slot)])
            engine::Guarded([slot] { Unregister(slot); });
    }
    registry.m_initialized = false;
    engine::Log::Warning("Game Exit!");
}

bool HostServiceManager::Initialized() { return GetRegistry().m_initialized; }

HostServiceManager* HostServiceManager::Instance() { return GetRegistry().m_instance.Get(); }

engine::Event<IService&>& HostServiceManager::ServiceRemoved()
{
    static engine::Event<IService&> removed;
    return removed;
}

IService* HostServiceManager::ServiceAt(int index, bool logEmpty)
{
    RequireSlot(index);
    IService* service = GetRegistry().m_services[static_cast<std::size_t>(index)].get();
    if (service == nullptr && logEmpty)
        engine::Log::Error(fmt::format("Service {0} not exist!", index));
    return service;
}

// Only the registry's own component drives the passes: a stray copy elsewhere must not run them twice a frame.
void HostServiceManager::Update()
{
    if (Instance() == this)
        GetRegistry().m_updateableServices.Run<&IServiceUpdate::Update>("update");
}

void HostServiceManager::LateUpdate()
{
    if (Instance() == this)
        GetRegistry().m_lateUpdateableServices.Run<&IServiceLateUpdate::LateUpdate>("late-update");
}

} // namespace Corvane::Common
