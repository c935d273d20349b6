// Pools and recycling: hand-out and give-back through one operation, counts and statistics, pools that are full
// or gone, IRecyclable, and the self-recycling effect.
#include "tests/asset/asset_test_support.h"

#include "asset/asset_instance.h"
#include "asset/asset_pool.h"
#include "asset/asset_service_managed_go.h"
#include "asset/auto_recycle.h"
#include "asset/i_recyclable.h"
#include "asset/template_asset_instance.h"

#include "core/errors.h"

#include "engine/documents/instantiate.h"
#include "engine/documents/type_registry.h"
#include "engine/game_object.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene.h"
#include "engine/transform.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace CorvaneTest {
namespace {

using Corvane::Asset::AssetReference;
using Corvane::Asset::AssetService;
using Corvane::Asset::AutoRecycle;
using Corvane::Asset::PoolCacheGO;
using Corvane::Asset::TemplateAssetInstance;
using StatName = Corvane::Common::StatService::StatName;

// Tells the test when it is given back; may throw or recycle itself again.
class RecycleProbe final : public engine::Component, public Corvane::Asset::IRecyclable {
public:
    // Counts before it runs the action, so a call still shows in `calls` when the action throws or
    // recycles the same instance again.
    void OnRecycle() override
    {
        ++calls;
        if (action)
            action(*this);
    }
    int calls = 0;
    std::function<void(RecycleProbe&)> action;
};

// Prepares one template per way of giving back: Plain has no pool marker, Pooled takes the
// marker's defaults, TwoProbes has two recyclable components, and Big sets its own pool sizes.
// Tests load one through a reference, instantiate it, recycle it, and then compare the entry's
// reference count with the service statistics.
class PoolTest : public AssetWorld {
protected:
    PoolTest()
    {
        // The templates name this component by string, so the name has to be registered before one
        // of them is loaded.
        engine::ComponentTypes::Register<RecycleProbe>("RecycleProbe");
        folders.shipped.WriteTemplate("Assets/Res/Plain.template", R"([{"type": "RecycleProbe"}])");
        folders.shipped.WriteTemplate("Assets/Res/Pooled.template", R"([{"type": "PoolCacheGO"}, {"type": "RecycleProbe"}])");
        folders.shipped.WriteTemplate("Assets/Res/TwoProbes.template", R"([{"type": "RecycleProbe"}, {"type": "RecycleProbe"}])");
        folders.shipped.WriteTemplate("Assets/Res/Big.template", R"([{"type": "PoolCacheGO", "fields": {"preferCount": 2, "maxCount": 3}}])");
    }

    // Reaches the entry behind a reference so that a test can look at its pool. The cast gives
    // null for an entry of another kind, so this is meant for references to templates.
    std::shared_ptr<TemplateAssetInstance> EntryOf(const std::shared_ptr<AssetReference>& reference)
    {
        return std::dynamic_pointer_cast<TemplateAssetInstance>(reference->Asset());
    }
};

TEST_F(PoolTest, WithoutAMarkerEveryRecycleDestroysAndTheCountReturns)
{
    auto plain = Assets().LoadGameObject("Plain.template");
    auto* instance = plain->Instantiate(nullptr, false);
    ASSERT_NE(instance, nullptr);
    // A template without a pool marker still yields a marked instance: this component is what
    // sends it to destruction on recycle.
    EXPECT_NE(instance->GetComponent<Corvane::Asset::DirectDestroyGO>(), nullptr);
    // One count belongs to the reference `plain` and one to the instance, so each live instance
    // keeps its template in use.
    EXPECT_EQ(plain->Asset()->GetRefCount(), 2);
    EXPECT_EQ(Stat(StatName::IN_USE_GO), 1);

    AssetService::Recycle(instance);
    EXPECT_TRUE(instance->IsDestroyed());
    // The count is back as soon as Recycle returns; no frame has to pass first.
    EXPECT_EQ(plain->Asset()->GetRefCount(), 1);
    EXPECT_EQ(Stat(StatName::IN_USE_GO), 0);
    EXPECT_EQ(Stat(StatName::IN_POOL_GO), 0);
}

TEST_F(PoolTest, ADefaultPoolCachesOneInstanceAndHandsItOutAgain)
{
    auto pooled = Assets().LoadGameObject("Pooled.template");
    auto entry = EntryOf(pooled);
    ASSERT_TRUE(entry->Pool());
    // The template gives no maxCount, so this is the default size.
    EXPECT_EQ(entry->Pool()->MaxSize(), 1);
    EXPECT_EQ(entry->Pool()->PoolNode()->GetParent(), Assets().PoolRootNode());

    auto* first = pooled->Instantiate(nullptr, false);
    auto* second = pooled->Instantiate(nullptr, false);
    EXPECT_EQ(Stat(StatName::IN_USE_GO), 2);
    // The order matters: the first instance takes the only place in the pool, and the second finds
    // it full and is destroyed.
    AssetService::Recycle(first);
    AssetService::Recycle(second);
    EXPECT_FALSE(first->IsDestroyed());
    EXPECT_TRUE(second->IsDestroyed());
    // The marker is absent while the instance is cached and present again after the next hand-out,
    // as checked below.
    EXPECT_EQ(first->GetComponent<PoolCacheGO>(), nullptr);
    // A cached instance is hidden by its inactive parent, not by its own flag. It therefore needs
    // no reactivation of its own when it leaves the pool.
    EXPECT_FALSE(first->IsActiveInHierarchy());
    EXPECT_TRUE(first->IsActiveSelf());
    EXPECT_EQ(Stat(StatName::IN_POOL_GO), 1);
    // Cached instances hold no count on the entry, so only the reference `pooled` is left here.
    // Handing the instance out again raises the count to 2.
    EXPECT_EQ(pooled->Asset()->GetRefCount(), 1);

    auto* again = pooled->Instantiate(nullptr, false);
    EXPECT_EQ(again, first);
    EXPECT_NE(again->GetComponent<PoolCacheGO>(), nullptr);
    EXPECT_EQ(Stat(StatName::IN_POOL_GO), 0);
    EXPECT_EQ(pooled->Asset()->GetRefCount(), 2);
}

TEST_F(PoolTest, AnyMaxCountTakesNoMemoryUpFrontAndThePoolGrowsAsInstancesComeBack)
{
    folders.shipped.WriteTemplate("Assets/Res/Huge.template",
                                  R"([{"type": "PoolCacheGO", "fields": {"maxCount": 2147483647}}])");
    auto huge = Assets().LoadGameObject("Huge.template");
    auto entry = EntryOf(huge);
    ASSERT_TRUE(entry->Pool());
    // This is the largest 32-bit signed value. Reserving room for that many pointers would take
    // gigabytes, so the pool has to treat it as a limit and not as a capacity.
    EXPECT_EQ(entry->Pool()->MaxSize(), 2147483647);
    std::vector<engine::GameObject*> instances;
    for (int i = 0; i < 3; ++i)
        instances.push_back(huge->Instantiate(nullptr, false));
    for (engine::GameObject* instance : instances)
        AssetService::Recycle(instance);
    // All three stay cached, where the default size of 1 would have kept only the first.
    EXPECT_EQ(Stat(StatName::IN_POOL_GO), 3);
    for (engine::GameObject* instance : instances)
        EXPECT_FALSE(instance->IsDestroyed());
}

TEST_F(PoolTest, APooledInstanceWithoutAParentJoinsTheActiveSceneLikeAFreshOne)
{
    auto pooled = Assets().LoadGameObject("Pooled.template");
    // Fills the pool first, so the next Instantiate takes the cached instance and not a new one.
    AssetService::Recycle(pooled->Instantiate(nullptr, false));
    engine::Ref<engine::GameObject> again = pooled->Instantiate(engine::Vector3(1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(again);
    // The cached instance sat below the pool root, which lives in the scene that survives loads.
    // It has to be moved out of there on hand-out.
    EXPECT_EQ(again->GetScene(), &engine::SceneManager::GetActiveScene());
    EXPECT_EQ(again->GetTransform()->GetPosition(), engine::Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(again->IsActiveInHierarchy());
    // Loading another scene destroys what the active one holds. The Ref turning false proves that
    // the instance really belongs to that scene; left in the surviving scene, it would still be
    // alive.
    engine::SceneManager::LoadScene("Next", [](engine::Scene&) {});
    EXPECT_FALSE(again);
}

TEST_F(PoolTest, AnInstanceRecycledAndHandedOutInOneFrameCanBeRecycledAgain)
{
    auto pooled = Assets().LoadGameObject("Pooled.template");
    auto* instance = pooled->Instantiate(nullptr, false);
    AssetService::Recycle(instance);
    auto* again = pooled->Instantiate(nullptr, false);
    ASSERT_EQ(again, instance);
    // Whatever marks an instance as given back has to be reset by the hand-out. Otherwise this
    // call would be taken for a repeated recycle and ignored, leaving the count at 2.
    AssetService::Recycle(again);
    EXPECT_EQ(Stat(StatName::IN_POOL_GO), 1);
    EXPECT_EQ(Stat(StatName::IN_USE_GO), 0);
    EXPECT_EQ(pooled->Asset()->GetRefCount(), 1);
    // Lets deferred destruction run, to show that nothing queued by either recycle reaches the
    // cached instance.
    Frame();
    EXPECT_FALSE(instance->IsDestroyed());
}

TEST_F(PoolTest, ASecondRecycleInTheSameFrameDoesNothing)
{
    // Both ways of giving back are covered: Plain destroys the instance and Pooled caches it.
    for (const char* key : {"Plain.template", "Pooled.template"}) {
        auto reference = Assets().LoadGameObject(key);
        auto* instance = reference->Instantiate(nullptr, false);
        // Fetched before recycling and read afterwards with no Frame() in between, since the Plain
        // instance is already marked destroyed by then.
        auto* probe = instance->GetComponent<RecycleProbe>();
        AssetService::Recycle(instance);
        // A second give-back would take the count from 1 to 0, while `reference` still needs the
        // entry.
        AssetService::Recycle(instance);
        EXPECT_EQ(probe->calls, 1) << key;
        EXPECT_EQ(reference->Asset()->GetRefCount(), 1) << key;
        EXPECT_EQ(Stat(StatName::IN_USE_GO), 0) << key;
    }
}

TEST_F(PoolTest, OnlyTheFirstRecyclableComponentIsTold)
{
    auto reference = Assets().LoadGameObject("TwoProbes.template");
    auto* instance = reference->Instantiate(nullptr, false);
    const std::vector<RecycleProbe*> probes = instance->GetComponents<RecycleProbe>();
    ASSERT_EQ(probes.size(), 2u);
    AssetService::Recycle(instance);
    // The order in which GetComponents returns the probes decides which one is told, so a second
    // recyclable component on the same object gets no call.
    EXPECT_EQ(probes[0]->calls, 1);
    EXPECT_EQ(probes[1]->calls, 0);
}

TEST_F(PoolTest, AThrowingOnRecycleIsLoggedAndTheInstanceIsGivenBackOnce)
{
    auto pooled = Assets().LoadGameObject("Pooled.template");
    auto* instance = pooled->Instantiate(nullptr, false);
    // The exception must not leave Recycle, because the count and the pool are updated even when a
    // component's own cleanup fails.
    instance->GetComponent<RecycleProbe>()->action = [](RecycleProbe&) { throw std::runtime_error("recycle failed"); };
    AssetService::Recycle(instance);
    EXPECT_EQ(m_log.Count(engine::LogType::Exception, "recycle failed"), 1);
    EXPECT_EQ(pooled->Asset()->GetRefCount(), 1);
    EXPECT_EQ(Stat(StatName::IN_USE_GO), 0);
    // The failed cleanup does not disqualify the instance: it is cached like any other.
    EXPECT_EQ(Stat(StatName::IN_POOL_GO), 1);
}

TEST_F(PoolTest, AnOnRecycleThatRecyclesAgainLeavesTheInstanceGivenBackOnce)
{
    auto pooled = Assets().LoadGameObject("Pooled.template");
    auto* instance = pooled->Instantiate(nullptr, false);
    // The inner call arrives while the outer Recycle is still running. It has to return without
    // calling OnRecycle, or the two would call each other without end.
    instance->GetComponent<RecycleProbe>()->action = [](RecycleProbe& probe) {
        AssetService::Recycle(probe.GetGameObject());
    };
    AssetService::Recycle(instance);
    EXPECT_EQ(instance->GetComponent<RecycleProbe>()->calls, 1);
    // Counted twice, the give-back would have left 0 here and a negative number in use.
    EXPECT_EQ(pooled->Asset()->GetRefCount(), 1);
    EXPECT_EQ(Stat(StatName::IN_USE_GO), 0);
    EXPECT_EQ(Stat(StatName::IN_POOL_GO), 1);
}

TEST_F(PoolTest, AnOnRecycleThatDestroysTheInstanceStillGivesItBackOnce)
{
    auto plain = Assets().LoadGameObject("Plain.template");
    auto* instance = plain->Instantiate(nullptr, false);
    // Destroy takes effect later in the frame, so the outer Recycle goes on with an object that is
    // already due for destruction.
    instance->GetComponent<RecycleProbe>()->action = [](RecycleProbe& probe) {
        engine::Object::Destroy(probe.GetGameObject());
    };
    AssetService::Recycle(instance);
    // Runs the teardown, which gives a count back by itself when an instance was never recycled.
    // Here it must find that done, so the count stays at 1 and does not fall to 0.
    Frame();
    EXPECT_EQ(plain->Asset()->GetRefCount(), 1);
    EXPECT_EQ(Stat(StatName::IN_USE_GO), 0);
}

TEST_F(PoolTest, RecyclingIntoAPoolThatIsGoneDestroysTheInstance)
{
    auto pooled = Assets().LoadGameObject("Pooled.template");
    auto entry = EntryOf(pooled);
    auto* instance = pooled->Instantiate(nullptr, false);
    // The pool goes while one of its instances is still handed out, so that instance has nowhere
    // to return to.
    entry->Pool()->Dispose();
    AssetService::Recycle(instance);
    EXPECT_TRUE(instance->IsDestroyed());
    // The count is given back even though the pool could not take the instance.
    EXPECT_EQ(pooled->Asset()->GetRefCount(), 1);
    EXPECT_EQ(Stat(StatName::IN_POOL_GO), 0);
}

TEST_F(PoolTest, ObjectsNotMadeByTheAssetLayerAreLeftAlone)
{
    auto pooled = Assets().LoadGameObject("Pooled.template");
    auto plain = Assets().LoadGameObject("Plain.template");
    // Stays in use throughout, so the expected number in use is 1 and not 0. A stranger wrongly
    // accepted as an instance would lower it.
    auto* handedOut = plain->Instantiate(nullptr, false);
    // A template carries the pool marker without naming an entry; an engine copy of an instance carries a copied
    // marker that names none either.
    const std::pair<const char*, engine::GameObject*> strangers[] = {
        {"plain object", engine::GameObject::Create("stranger")},
        {"pooled template", pooled->GetGameObject()},
        {"copy of an instance", engine::Instantiate(*handedOut)},
    };
    for (const auto& [what, stranger] : strangers) {
        AssetService::Recycle(stranger);
        EXPECT_FALSE(stranger->IsDestroyed()) << what;
        EXPECT_EQ(Stat(StatName::IN_USE_GO), 1) << what;
    }
    // A null object is accepted and changes no count.
    AssetService::Recycle(static_cast<engine::GameObject*>(nullptr));
    // The pooled entry is held by its reference alone; the plain one is held by its reference and
    // by `handedOut`.
    EXPECT_EQ(pooled->Asset()->GetRefCount(), 1);
    EXPECT_EQ(plain->Asset()->GetRefCount(), 2);
    // The template was itself passed to Recycle above and must still be usable as the source of
    // new instances.
    EXPECT_NE(pooled->Instantiate(nullptr, false), nullptr);
}

TEST_F(PoolTest, AnInstanceDestroyedWithoutRecycleGivesItsCountBack)
{
    auto plain = Assets().LoadGameObject("Plain.template");
    auto* instance = plain->Instantiate(nullptr, false);
    // Bypasses Recycle, so the count can come back only through the instance's own teardown, which
    // runs with the next frame.
    engine::Object::Destroy(instance);
    Frame();
    EXPECT_EQ(plain->Asset()->GetRefCount(), 1);
    EXPECT_EQ(Stat(StatName::IN_USE_GO), 0);
}

TEST_F(PoolTest, ThePoolRootIsMadeOnFirstNeedInactiveAndSurvivesSceneLoads)
{
    // The first request makes the node; later requests have to return the same one, before and
    // after a scene load.
    engine::Transform* root = Assets().PoolRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetGameObject()->GetName(), "Pool");
    // An inactive root is what hides cached instances without changing their own active flags.
    EXPECT_FALSE(root->GetGameObject()->IsActiveSelf());
    EXPECT_EQ(root->GetGameObject()->GetScene(), &engine::SceneManager::GetDontDestroyOnLoadScene());
    // The value passed here becomes the limit on instantiation time per frame, and the call must
    // not replace the pool root.
    Assets().AfterSceneLoaded(0.25f);
    EXPECT_EQ(Assets().PoolRootNode(), root);
    EXPECT_FLOAT_EQ(Assets().SingleFrameMaxInstantiateDuration(), 0.25f);
    // The root belongs to the scene that is kept across loads, so cached instances outlive a
    // change of scene.
    engine::SceneManager::LoadScene("Next", [](engine::Scene&) {});
    Frame();
    EXPECT_EQ(Assets().PoolRootNode(), root);
}

TEST_F(PoolTest, InitPoolAlwaysEndsInOneOfItsTwoErrors)
{
    auto pooled = Assets().LoadGameObject("Pooled.template");
    auto plain = Assets().LoadGameObject("Plain.template");
    // Pooled got its pool when it was loaded, because its template has the marker, so creating one
    // again is an error.
    try {
        pooled->InitPool("Pooled", 1, 4);
        FAIL() << "no exception";
    } catch (const Corvane::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(), "Pool is created!");
    }
    // Without the marker no pool can be made, whatever sizes are passed.
    try {
        plain->InitPool("Plain", 1, 4);
        FAIL() << "no exception";
    } catch (const Corvane::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(), "Plain need add PoolCacheGO component.");
    }
    // A reference without a key has no template to make a pool for, and here the call neither
    // throws nor needs a loaded asset.
    auto empty = std::make_shared<AssetReference>();
    EXPECT_NO_THROW(empty->InitPool("x", 1, 1));
}

TEST_F(PoolTest, APoolHoldsAtMostItsMaxSizeAndFreeingTheTemplateDisposesIt)
{
    auto big = Assets().LoadGameObject("Big.template");
    auto entry = EntryOf(big);
    EXPECT_EQ(entry->Pool()->PreferSize(), 2);
    std::vector<engine::GameObject*> instances;
    // Four instances are out at once although maxCount is 3: the limit applies to cached
    // instances, not to those in use.
    for (int i = 0; i < 4; ++i)
        instances.push_back(big->Instantiate(nullptr, false));
    for (auto* instance : instances)
        AssetService::Recycle(instance);
    // The first three fill the pool and the fourth is not kept.
    EXPECT_EQ(entry->Pool()->CachedCount(), 3u);
    EXPECT_EQ(Stat(StatName::IN_POOL_GO), 3);

    // Taken before the pool is disposed, so that its fate can be checked afterwards.
    engine::Transform* node = entry->Pool()->PoolNode();
    // Gives up the last count. The collect then frees the entry, although the local `entry` still
    // points to it, because freeing goes by the reference count and not by shared ownership.
    big->Dispose();
    Assets().FullCollect();
    EXPECT_EQ(Stat(StatName::IN_POOL_GO), 0);
    EXPECT_TRUE(node->GetGameObject()->IsDestroyed());
    // Disposing the pool destroys the instances cached in it, not just the node above them.
    EXPECT_TRUE(instances[0]->IsDestroyed());
}

// Adds an effect template without a pool marker, so giving the effect back destroys it and an
// engine::Ref to it turns false. The tests use that as the sign of recycling.
class AutoRecycleTest : public PoolTest {
protected:
    AutoRecycleTest()
    {
        folders.shipped.WriteTemplate("Assets/Res/Fx.template",
                      R"([{"type": "AutoRecycle", "fields": {"destroyDuration": 1.0}}, {"type": "ParticleSystem"}])");
    }

    // Sets mode and flags right after instantiation, before a frame has run, so the effect's first
    // update already sees them. The reference is kept in `m_fx` because a test may need the
    // entry's count after the instance is gone.
    engine::GameObject* Spawn(AutoRecycle::SelfDestroy selfDestroy, std::int32_t flags = AutoRecycle::PARTICLE | AutoRecycle::TRAIL)
    {
        m_fx = Assets().LoadGameObject("Fx.template");
        auto* instance = m_fx->Instantiate(nullptr, false);
        auto* effect = instance->GetComponent<AutoRecycle>();
        effect->SetSelfDestroyMode(selfDestroy);
        effect->SetResFlag(flags);
        return instance;
    }

    std::shared_ptr<AssetReference> m_fx;
};

TEST_F(AutoRecycleTest, DurationGivesTheEffectBackInTheFirstFrameWithTheFullDuration)
{
    engine::Ref<engine::GameObject> instance = Spawn(AutoRecycle::SelfDestroy::DURATION);
    EXPECT_TRUE(instance->GetComponent<engine::ParticleSystem>()->IsPlaying());
    // Three frames make 0.75 s, less than the 1.0 s of the template. The fourth reaches exactly
    // 1.0, so equality has to count as elapsed; 0.25 has an exact binary form, so the sum carries
    // no rounding error.
    for (int i = 0; i < 3; ++i) {
        Frame(0.25f);
        EXPECT_TRUE(instance) << i;
    }
    Frame(0.25f); // 1.0 s in all
    EXPECT_FALSE(instance);
    EXPECT_EQ(m_fx->Asset()->GetRefCount(), 1);
}

TEST_F(AutoRecycleTest, ParticleDisappearWaitsUntilNoParticleIsLeft)
{
    engine::Ref<engine::GameObject> instance = Spawn(AutoRecycle::SelfDestroy::PARTICLE_DISAPPEAR, AutoRecycle::PARTICLE);
    auto* particles = instance->GetComponent<engine::ParticleSystem>();
    particles->SetParticleCount(5);
    // Six frames make 1.5 s, beyond destroyDuration, which shows that the duration does not end an
    // effect in this mode.
    for (int i = 0; i < 6; ++i)
        Frame(0.25f);
    EXPECT_TRUE(instance);
    // The next update sees that no particle is left and gives the effect back.
    particles->SetParticleCount(0);
    Frame(0.25f);
    EXPECT_FALSE(instance);
}

TEST_F(AutoRecycleTest, StopWithoutTheParticleFlagGivesBackAtOnce)
{
    engine::Ref<engine::GameObject> instance = Spawn(AutoRecycle::SelfDestroy::MANUAL, AutoRecycle::TRAIL);
    // With only the trail flag set there are no particles to wait for, so the instance is gone
    // before a frame passes.
    instance->GetComponent<AutoRecycle>()->Stop();
    EXPECT_FALSE(instance);
}

TEST_F(AutoRecycleTest, StopInManualModeStopsEmissionAndWaitsForParticles)
{
    engine::Ref<engine::GameObject> instance = Spawn(AutoRecycle::SelfDestroy::MANUAL);
    auto* particles = instance->GetComponent<engine::ParticleSystem>();
    particles->SetParticleCount(2);
    auto* effect = instance->GetComponent<AutoRecycle>();
    // Emission ends at once, but the two live particles keep the instance until they are gone.
    effect->Stop();
    EXPECT_FALSE(particles->IsEmitting());
    EXPECT_TRUE(effect->IsWaitingForParticles());
    Frame();
    Frame();
    EXPECT_TRUE(instance);
    // The wait is checked on each update, so the instance goes in the frame after the count
    // reaches zero.
    particles->SetParticleCount(0);
    Frame();
    EXPECT_FALSE(instance);
}

TEST_F(AutoRecycleTest, OnEventActsInAnimationEventModeOnly)
{
    // No resource flag is set, so nothing could delay a give-back; the instance survives only
    // because the mode ignores the event.
    engine::Ref<engine::GameObject> manual = Spawn(AutoRecycle::SelfDestroy::MANUAL, AutoRecycle::NONE);
    manual->GetComponent<AutoRecycle>()->OnEvent();
    EXPECT_TRUE(manual);
    engine::Ref<engine::GameObject> onEvent = Spawn(AutoRecycle::SelfDestroy::ANIMATION_EVENT, AutoRecycle::NONE);
    onEvent->GetComponent<AutoRecycle>()->OnEvent();
    EXPECT_FALSE(onEvent);
}

} // namespace
} // namespace CorvaneTest
