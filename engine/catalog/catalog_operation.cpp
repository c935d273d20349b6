// Catalogue operations: the load, its completion callbacks, and the references that keep what it loaded.
#include "engine/catalog/catalog_operation.h"

#include "engine/log.h"
#include "engine/world.h"

#include <fmt/format.h>

#include <stdexcept>

namespace engine::detail {

namespace {

// Runs one load from Queued through Loading to Done, started by the pump or by a blocking Wait;
// both call Execute and then Deliver. Execute turns exceptions into a failed status, and Deliver
// runs the subscribed callbacks as one batch. Code run by the load or by a callback may release
// the operation, so the state is checked again afterwards. Owned objects and dependencies are kept
// until the count reaches 0, but a loaded scene's dependencies pass to a watcher of its unload.
std::uint64_t NextOperationId()
{
    static std::uint64_t next = 0;
    return ++next;
}

} // namespace

CatalogOperation::CatalogOperation(std::string key, AssetType type, bool scene)
    : m_key(std::move(key)), m_type(type), m_scene(scene), m_id(NextOperationId())
{
    m_identityHash = NewIdentityHash(m_id);
    m_debugName = (scene ? std::string("Scene") : type.Name()) + " " + m_key;
}

void CatalogOperation::Wait()
{
    if (m_state == State::Loading) {
        Log::Error(fmt::format("'{0}' is waited for while it is loading: it refers to itself.", m_key));
        return;
    }
    // A release during the load or a callback could drop the last other shared_ptr; this one keeps
    // the object alive until Deliver returns.
    const std::shared_ptr<CatalogOperation> keep = shared_from_this();
    if (m_state == State::Queued)
        Execute();
    Deliver();
}

void CatalogOperation::RunFromPump()
{
    // Cleared before the callbacks run, so that one subscribing again can schedule the next pump.
    m_scheduled = false;
    if (m_state == State::Released)
        return;
    const std::shared_ptr<CatalogOperation> keep = shared_from_this();
    if (m_state == State::Queued)
        Execute();
    Deliver();
}

void CatalogOperation::Execute()
{
    m_state = State::Loading;
    try {
        if (!m_presetFailure.empty())
            throw std::runtime_error(m_presetFailure);
        Object* result = LoadInto(*this);
        // If the load released its own operation, Succeed would turn Released back into Done.
        if (m_state == State::Loading)
            Succeed(result);
    } catch (const std::exception& error) {
        if (m_state == State::Loading)
            Fail(error.what());
    } catch (...) {
        if (m_state == State::Loading)
            Fail(fmt::format("The asset '{0}' failed to load.", m_key));
    }
    if (m_state == State::Released)
        DropLoaded(); // released by something the load itself ran
}

void CatalogOperation::Succeed(Object* result)
{
    m_result = Ref<Object>(result);
    m_status = CatalogStatus::Succeeded;
    m_state = State::Done;
    if (m_scene)
        WatchSceneUnload();
}

void CatalogOperation::Fail(std::string message)
{
    // Drops what was loaded before the failure; the operation itself stays referenced, as failed,
    // until its holders release it.
    DropLoaded();
    m_error = std::move(message);
    m_status = CatalogStatus::Failed;
    m_state = State::Done;
    Log::Error(m_error);
}

void CatalogOperation::Deliver()
{
    if (m_state != State::Done || m_subscribers.empty())
        return;
    // Callbacks subscribed from inside these wait for the next pump.
    std::vector<std::shared_ptr<Subscriber>> run;
    run.swap(m_subscribers);
    // Shares the batch with Unsubscribe: when the first callback removes the second, the second is
    // marked and skipped.
    m_delivering = run;
    const CatalogHandle handle(shared_from_this());
    for (const std::shared_ptr<Subscriber>& subscriber : run) {
        if (m_state == State::Released)
            break;
        if (subscriber->removed)
            continue;
        subscriber->removed = true;
        Guarded([&] { subscriber->callback(handle); });
    }
    m_delivering.clear();
}

CallbackToken CatalogOperation::Subscribe(CatalogHandle::CompletedCallback callback)
{
    if (!callback || m_state == State::Released)
        return 0;
    auto subscriber = std::make_shared<Subscriber>();
    subscriber->token = NextCallbackToken();
    subscriber->callback = std::move(callback);
    m_subscribers.push_back(subscriber);
    // Before Done, the coming Deliver picks the subscriber up; after it, only another pump run
    // will. Two late subscriptions schedule one run.
    if (m_state == State::Done && !m_scheduled) {
        m_scheduled = true;
        ScheduleForPump(shared_from_this());
    }
    return subscriber->token;
}

bool CatalogOperation::Unsubscribe(CallbackToken token)
{
    for (auto* list : {&m_subscribers, &m_delivering}) {
        for (const std::shared_ptr<Subscriber>& subscriber : *list) {
            if (subscriber->token == token && !subscriber->removed) {
                subscriber->removed = true;
                return true;
            }
        }
    }
    return false;
}

void CatalogOperation::Release()
{
    if (m_refCount <= 0)
        return;
    if (--m_refCount > 0)
        return;
    // Read before the state is overwritten: while the loader is still running, its objects must
    // survive, and Execute drops them once it returns.
    const bool loading = m_state == State::Loading;
    m_state = State::Released;
    m_subscribers.clear();
    for (const std::shared_ptr<Subscriber>& subscriber : m_delivering)
        subscriber->removed = true;
    ForgetOperation(*this);
    if (!loading)
        DropLoaded();
}

Object* CatalogOperation::Own(std::unique_ptr<Object> object)
{
    Object* owned = object.get();
    m_owned.push_back(std::move(object));
    return owned;
}

void CatalogOperation::DropLoaded()
{
    m_result.Reset();
    // Destroyed now for every handle; the memory goes with the frame's other destroys.
    std::vector<std::unique_ptr<Object>> owned;
    owned.swap(m_owned);
    for (std::unique_ptr<Object>& object : owned) {
        Object::Destroy(object.get());
        GetWorld().graveyard.push_back(std::move(object));
    }
    std::vector<CatalogHandle> dependencies;
    // Dependencies go after the owned objects that may use them; a dependency whose count falls to
    // 0 drops its own in turn.
    dependencies.swap(m_dependencies);
    for (CatalogHandle& dependency : dependencies)
        dependency.Release();
}

void CatalogOperation::WatchSceneUnload()
{
    // A scene keeps the assets its document named while it is loaded, whatever becomes of its load operation.
    if (m_dependencies.empty())
        return;
    // Moved out of the operation, so a later DropLoaded cannot release these references a second
    // time.
    auto kept = std::make_shared<std::vector<CatalogHandle>>(std::move(m_dependencies));
    m_dependencies.clear();
    // Shared because Add returns the token only after the lambda has captured it.
    auto token = std::make_shared<CallbackToken>(0);
    const Scene* scene = dynamic_cast<const Scene*>(m_result.Get());
    *token = SceneManager::SceneUnloaded().Add([kept, token, scene](Scene& unloaded) {
        if (&unloaded != scene)
            return;
        SceneManager::SceneUnloaded().Remove(*token);
        std::vector<CatalogHandle> dependencies;
        dependencies.swap(*kept);
        for (CatalogHandle& dependency : dependencies)
            dependency.Release();
    });
}

} // namespace engine::detail
