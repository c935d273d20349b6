// Internal to engine/catalog: one catalogue load operation and what it owns.
#pragma once

#include "engine/documents/asset_type.h"
#include "engine/catalog/catalog_handle.h"
#include "engine/scene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::detail {

class CatalogOperation : public std::enable_shared_from_this<CatalogOperation> {
public:
    enum class State { Queued, Loading, Done, Released };

    struct Subscriber {
        CallbackToken token = 0;
        CatalogHandle::CompletedCallback callback;
        bool removed = false;
    };

    CatalogOperation(std::string key, AssetType type, bool scene);

    const std::string& Key() const { return m_key; }
    const AssetType& Type() const { return m_type; }
    bool IsScene() const { return m_scene; }
    LoadSceneMode SceneMode() const { return m_sceneMode; }
    void SetSceneMode(LoadSceneMode mode) { m_sceneMode = mode; }

    State GetState() const { return m_state; }
    CatalogStatus Status() const { return m_status; }
    Object* Result() const { return m_result.Get(); }
    const std::string& DebugName() const { return m_debugName; }
    const std::string& Error() const { return m_error; }
    int ReferenceCount() const { return m_refCount; }
    std::int32_t IdentityHash() const { return m_identityHash; }
    std::uint64_t Id() const { return m_id; }

    // A failure known before loading (a refused key, an unknown GUID); the load reports it when it runs.
    void FailWhenRun(std::string message) { m_presetFailure = std::move(message); }

    // Loads now when still queued (re-entry while loading is refused), then runs the callbacks subscribed so far.
    void Wait();
    // The pump's part: the load when still queued, then the callbacks subscribed so far.
    void RunFromPump();

    CallbackToken Subscribe(CatalogHandle::CompletedCallback callback);
    bool Unsubscribe(CallbackToken token);

    void Acquire() { ++m_refCount; }
    // At 0 the operation leaves the catalogue and destroys what it loaded.
    void Release();

    // For loaders: objects the operation owns until it is released, and loads it keeps for them.
    Object* Own(std::unique_ptr<Object> object);
    void KeepDependency(CatalogHandle handle) { m_dependencies.push_back(std::move(handle)); }

private:
    void Execute();
    void Succeed(Object* result);
    void Fail(std::string message);
    void Deliver();
    void DropLoaded();
    void WatchSceneUnload();

    std::string m_key;
    AssetType m_type;
    bool m_scene = false;
    LoadSceneMode m_sceneMode = LoadSceneMode::Single;
    State m_state = State::Queued;
    CatalogStatus m_status = CatalogStatus::None;
    std::string m_debugName;
    std::string m_error;
    std::string m_presetFailure;
    int m_refCount = 1;
    std::int32_t m_identityHash = 0;
    std::uint64_t m_id = 0;

    Ref<Object> m_result;
    std::vector<std::unique_ptr<Object>> m_owned;
    std::vector<CatalogHandle> m_dependencies;

    std::vector<std::shared_ptr<Subscriber>> m_subscribers;
    std::vector<std::shared_ptr<Subscriber>> m_delivering;
    bool m_scheduled = false;
};

// The catalogue's side of the operations (catalog.cpp).
// Queues the operation for the next pump (once until that pump has run it).
void ScheduleForPump(const std::shared_ptr<CatalogOperation>& operation);
// Loads the operation's key into it and returns the result; throws for a failure, with the message to log.
Object* LoadInto(CatalogOperation& operation);
// Forgets a released operation: its sharing entry and its identity hash.
void ForgetOperation(const CatalogOperation& operation);
// A hash unused by every live operation.
std::int32_t NewIdentityHash(std::uint64_t id);

} // namespace engine::detail
