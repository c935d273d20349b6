// The asset service: loads through the catalogue, the per-frame sweep and deferred queue, giving instances back and
// the teardown at quit.
#include "asset/asset_service.h"

#include "asset/asset_service_managed_go.h"
#include "asset/asset_stats.h"
#include "asset/asset_component_types.h"
#include "asset/i_recyclable.h"

#include "core/errors.h"
#include "core/global_coroutine_runner_service.h"

#include "engine/catalog/catalog.h"
#include "engine/catalog/resources.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/scene.h"

namespace Corvane::Asset {

using Common::HostServiceManager;
using StatName = Common::StatService::StatName;

namespace {

// Loads assets and scenes through the engine catalogue, spreads queued instantiations over frames,
// takes instances back and tears the cache down at quit. Asset loads end in a reference or handle
// tied to one shared container, while scenes get their own holder and bypass it. Each Update
// sweeps the container and then works off the queue, whose contexts were added by asynchronous
// instantiation. Recycle finds an instance's way back through the marker component it carries.
// Catalogue initialisation is awaited in a coroutine that passes its outcome, success or failure,
// to a second operation.
engine::Routine AwaitCatalogInitialisation(std::shared_ptr<engine::AsyncOperation> catalog,
                                           std::shared_ptr<engine::AsyncOperation> task)
{
    // The error is kept and handed to task below. If it left the coroutine instead, task would
    // neither complete nor fail, and whoever waits on it would go on waiting.
    std::exception_ptr failure;
    try {
        co_await catalog;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        task->Fail(failure);
        co_return;
    }
    engine::Log::Info("Asset catalog initialization ended.");
    task->Complete();
}

} // namespace

AssetService* AssetService::Get() { return HostServiceManager::Get<AssetService>(HostServiceManager::ServiceType::ASSET_SERVICE); }

// For callers that cannot go on without the service: it throws where Get would return null.
AssetService& AssetService::Require()
{
    AssetService* service = Get();
    if (service == nullptr)
        throw InvalidOperationException("The asset service is not registered.");
    return *service;
}

AssetService::AssetService()
{
    RegisterAssetComponentTypes();
}

AssetService::~AssetService() = default;

void AssetService::AfterSceneLoaded(float maxInstantiateDuration)
{
    m_singleFrameMaxInstantiateDuration = maxInstantiateDuration;
    PoolRootNode();
}

engine::Transform* AssetService::PoolRootNode()
{
    // Start-up instantiates the console before AfterSceneLoaded, so the root cannot wait for it.
    if (!m_poolGO) {
        auto* pool = engine::GameObject::Create("Pool");
        // Kept across scene loads, so that a load in Single mode does not take the pool root with
        // it. Inactive, so that objects parked beneath it are inactive in the hierarchy too.
        engine::Object::DontDestroyOnLoad(pool);
        pool->SetActive(false);
        m_poolGO = pool;
    }
    return m_poolGO->GetTransform();
}

void AssetService::Update()
{
    // The sweep runs before the queue, so counts changed by this frame's deferred instantiations
    // are first seen by the next frame's sweep.
    m_container.Collect(false);
    WorkOffDeferredQueue();
}

// Nothing is instantiated here even when the template is ready, which leaves the caller time to
// add a Callback handler or to cancel.
void AssetService::EnqueueInstantiate(std::shared_ptr<InstantiateAsyncContext> context)
{
    m_deferInstantiates.push_back(std::move(context));
}

// Works from the head until the queue is empty, the head is still loading or the time is used up.
// The time is tested after an instantiation, so one context is handled even with a budget of 0.
// With a budget of 0.005 s and 0.002 s per instance, the elapsed times are 0.002, 0.004 and 0.006,
// so the third is the last of that frame.
void AssetService::WorkOffDeferredQueue()
{
    if (m_deferInstantiates.empty())
        return;
    m_instantiateStopwatch.Restart();
    while (!m_deferInstantiates.empty()) {
        const InstantiateAsyncContext& front = *m_deferInstantiates.front();
        // A head that is still loading holds back everything behind it, in order.
        if (!front.IsDropped() && !front.GetAssetReady())
            break;
        // Taken off the queue before it runs: the local pointer keeps the context alive, and a
        // Callback handler may queue further instantiations without disturbing this one. Dropped
        // contexts come through here too, and Instantiate does nothing for them.
        const std::shared_ptr<InstantiateAsyncContext> head = std::move(m_deferInstantiates.front());
        m_deferInstantiates.pop_front();
        head->Instantiate();
        if (m_deferInstantiates.empty() ||
            m_instantiateStopwatch.ElapsedSeconds() > m_singleFrameMaxInstantiateDuration)
            break;
    }
    m_instantiateStopwatch.Stop();
}

// Shares ownership until Destroy, which disposes the entries in the order they were added.
void AssetService::AddAfterDestroy(std::shared_ptr<IDisposable> disposable)
{
    m_disposables.push_back(std::move(disposable));
}

// The order matters: disposables and queued contexts let go of their references before the
// container is collected and cleared, and the engine unloads unused assets last, once the cache no
// longer holds them. Contexts still queued go without a Callback.
void AssetService::Destroy()
{
    engine::GC::Collect();
    // One failing disposable must not keep the cache and the pools from being torn down.
    for (const auto& disposable : m_disposables) {
        try {
            disposable->Dispose();
        } catch (...) {
            engine::Log::Exception(std::current_exception());
        }
    }
    m_disposables.clear();
    m_deferInstantiates.clear();
    if (engine::GameObject* pool = m_poolGO.Get())
        engine::Object::Destroy(pool);
    m_container.FullCollect();
    m_container.Clear();
    engine::Resources::UnloadUnusedAssets();
}

// "UI/Main.prefab" becomes "Assets/Res/UI/Main.prefab", while a path that already starts with
// "Assets" stays as it is, so applying the rule twice changes nothing. The test is case-sensitive.
std::string AssetService::ApplyKeyRule(std::string_view path)
{
    if (path.starts_with("Assets"))
        return std::string(path);
    return "Assets/Res/" + std::string(path);
}

// Asks the catalogue's locators only and loads nothing. The lookup uses the base Object type, so
// true does not promise that the asset loads as a more specific type.
bool AssetService::Exist(const std::string& path) const
{
    const std::string key = ApplyKeyRule(path);
    for (const auto& locator : engine::Catalog::Locators()) {
        if (locator->Locate(key, engine::AssetType::Of<engine::Object>()))
            return true;
    }
    return false;
}

std::shared_ptr<AssetReference> AssetService::Load(const std::string& path, const engine::AssetType& type)
{
    engine::CatalogHandle load = engine::Catalog::LoadAssetAsync(ApplyKeyRule(path), type);
    // The reference's constructor expects a completed load, so this blocks until the load has
    // ended.
    load.WaitForCompletion();
    return std::make_shared<AssetReference>(load, m_container);
}

std::shared_ptr<AssetAsyncLoadHandle> AssetService::LoadAsync(const std::string& path, const engine::AssetType& type)
{
    return AssetAsyncLoadHandle::Create(m_container, engine::Catalog::LoadAssetAsync(ApplyKeyRule(path), type));
}

namespace {
// Unlike asset paths, scene paths reach the catalogue as given, without ApplyKeyRule.
engine::CatalogHandle StartSceneLoad(const std::string& path, bool additive)
{
    return engine::Catalog::LoadSceneAsync(path, additive ? engine::LoadSceneMode::Additive : engine::LoadSceneMode::Single,
                                           true, 100);
}
} // namespace

std::shared_ptr<SceneInstance> AssetService::LoadScene(const std::string& path, bool additive)
{
    engine::CatalogHandle load = StartSceneLoad(path, additive);
    load.WaitForCompletion();
    return SceneInstance::Create(load);
}

void AssetService::LoadSceneAsync(const std::string& path, bool additive,
                                  std::function<void(const std::shared_ptr<SceneInstance>&)> callback)
{
    engine::CatalogHandle load = StartSceneLoad(path, additive);
    // Made first, so its own completion step stores the scene before the callback runs.
    std::shared_ptr<SceneInstance> scene = SceneInstance::Create(load);
    // The lambda shares ownership of scene, so it lives until completion even if nobody else holds
    // it. An empty callback is allowed.
    load.Completed([scene, callback = std::move(callback)](const engine::CatalogHandle&) {
        if (callback)
            callback(scene);
    });
}

void AssetService::Recycle(engine::GameObject* instance)
{
    if (instance == nullptr || instance->IsDestroyed())
        return;
    engine::Ref<AssetServiceManagedGO> marker = instance->GetComponent<AssetServiceManagedGO>();
    // A marker that names no entry is a template's pool request or an engine copy's, not a hand-out.
    if (!marker || !marker->TemplateAsset() || marker->IsRecycling())
        return;
    // From here a recycle of the same instance, also from inside OnRecycle, does nothing.
    marker->BeginRecycle();
    if (auto* recyclable = instance->GetComponent<IRecyclable>()) {
        try {
            recyclable->OnRecycle();
        } catch (...) {
            engine::Log::Exception(std::current_exception());
        }
    }
    // Destroyed by OnRecycle: the marker's own teardown gives the count back.
    if (!marker)
        return;
    // Reached even when OnRecycle threw, so a failing handler does not keep the instance from
    // going back. The in-use figure drops only on this path; the early returns above leave it
    // alone.
    marker->Recycle();
    Detail::AddStat(StatName::IN_USE_GO, -1);
}

// Gives back the whole game object that carries the component, not the component alone.
void AssetService::Recycle(engine::Component* component)
{
    if (component != nullptr && !component->IsDestroyed())
        Recycle(component->GetGameObject());
}

std::shared_ptr<engine::AsyncOperation> AssetService::InitAssetCatalog()
{
    engine::Log::Info("Asset catalog initialization started.");
    std::shared_ptr<engine::AsyncOperation> catalog = engine::Catalog::InitializeAsync();
    auto* runner = HostServiceManager::TryGetAtIndex<Common::GlobalCoroutineRunnerService>(
        static_cast<int>(HostServiceManager::ServiceType::COROUTINE_SERVICE));
    // Without a coroutine runner the caller gets the catalogue's own operation. With one, it gets
    // task, which finishes only after the coroutine has seen the catalogue's outcome.
    if (runner == nullptr)
        return catalog;
    auto task = std::make_shared<engine::AsyncOperation>();
    runner->StartCoroutine(AwaitCatalogInitialisation(catalog, task));
    return task;
}

} // namespace Corvane::Asset
