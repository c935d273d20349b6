// Deferred instantiation: the queue's order, its per-frame budget, cancelled, unready and empty heads.
#include "tests/asset/asset_test_support.h"

#include "asset/asset_instance.h"

#include "engine/game_object.h"
#include "engine/transform.h"

#include <stdexcept>
#include <vector>

namespace CorvaneTest {
namespace {

using Corvane::Asset::AssetReference;
using Context = AssetReference::InstantiateAsyncContext;

// Drives the queue of deferred instantiations, mostly with one template. InstantiateAsync queues a
// context, and ServiceFrame first steps the engine, then runs the service's Update, which works
// from the head of the queue. Callbacks added by Track append an id to m_made, so that list shows
// what was made and in which order. The value passed to AfterSceneLoaded sets the budget: with 0 a
// pass handles one ready context, with 1 it can go on to the next.
constexpr const char* GUID_PANEL = "9a9a";

class DeferredInstantiateTest : public AssetWorld {
protected:
    DeferredInstantiateTest()
    {
        folders.shipped.WriteTemplate("Assets/Res/Panel.template");
        folders.shipped.WriteManifest({{GUID_PANEL, "Assets/Res/Panel.template"}});
        // Loaded at once, so contexts made from m_panel are ready from the start, and m_panel
        // itself holds one count on the template.
        m_panel = Assets().LoadGameObject("Panel.template");
    }

    // Records the instances each context hands to its callback, in order.
    std::shared_ptr<Context> Track(std::shared_ptr<Context> context, int id)
    {
        context->Callback.Add([this, id](engine::GameObject* instance) {
            // ASSERT leaves only this lambda: a null instance fails the test and its id is not
            // recorded.
            ASSERT_NE(instance, nullptr);
            m_made.push_back(id);
        });
        return context;
    }

    // The asset service's per-frame pass (no service object here, so frames do not run it).
    void ServiceFrame()
    {
        // The frame goes first so that a load finishing in it is ready when Update looks at the
        // head.
        Frame();
        Assets().Update();
    }

    std::shared_ptr<AssetReference> m_panel;
    std::vector<int> m_made;
};

TEST_F(DeferredInstantiateTest, WithoutABudgetOneReadyContextIsHandledPerFrameInQueueOrder)
{
    Assets().AfterSceneLoaded(0.0f);
    for (int id = 1; id <= 3; ++id)
        Track(m_panel->InstantiateAsync(nullptr, false), id);
    ServiceFrame();
    EXPECT_EQ(m_made, (std::vector<int>{1}));
    ServiceFrame();
    ServiceFrame();
    EXPECT_EQ(m_made, (std::vector<int>{1, 2, 3}));
    // One count for m_panel and three for the instances make 4.
    EXPECT_EQ(Assets().PendingInstantiateCount(), 0u);
    // Each live instance holds one count on the template.
    EXPECT_EQ(m_panel->Asset()->GetRefCount(), 4);
}

TEST_F(DeferredInstantiateTest, ACancelledHeadIsRemovedAndTheNextReadyOneFollowsWithinTheBudget)
{
    Assets().AfterSceneLoaded(1.0f);
    auto cancelled = Track(m_panel->InstantiateAsync(nullptr, false), 1);
    // Cancelling only marks the context; the next pass takes it out of the queue.
    cancelled->SetCancel(true);
    EXPECT_EQ(cancelled->ToString(), "Context : Corvane.Asset.TemplateAssetInstance");
    Track(m_panel->InstantiateAsync(nullptr, false), 2);
    ServiceFrame();
    // The cancelled head did not use up the pass, so 2 is made in the same one.
    EXPECT_EQ(m_made, (std::vector<int>{2}));
    EXPECT_EQ(Assets().PendingInstantiateCount(), 0u);
}

TEST_F(DeferredInstantiateTest, AContextInstantiatedByItsCallerIsNotInstantiatedAgainByTheQueue)
{
    Assets().AfterSceneLoaded(1.0f);
    auto early = Track(m_panel->InstantiateAsync(nullptr, false), 1);
    Track(m_panel->InstantiateAsync(nullptr, false), 2);
    early->Instantiate();
    // The second call does nothing: a context makes its instance and raises its callback once.
    early->Instantiate();
    EXPECT_EQ(m_made, (std::vector<int>{1}));
    // The early context is still queued here. The pass has to remove it without making another
    // instance, which would raise the count below from 3 to 4.
    ServiceFrame();
    EXPECT_EQ(m_made, (std::vector<int>{1, 2}));
    EXPECT_EQ(Assets().PendingInstantiateCount(), 0u);
    EXPECT_EQ(m_panel->Asset()->GetRefCount(), 3) << "the reference and two live instances";
}

TEST_F(DeferredInstantiateTest, AReadyContextBehindAnUnreadyHeadWaits)
{
    Assets().AfterSceneLoaded(1.0f);
    auto byGuid = std::make_shared<AssetReference>(GUID_PANEL);
    Track(byGuid->InstantiateAsync(nullptr, false), 1);
    Track(m_panel->InstantiateAsync(nullptr, false), 2);
    // Update without a frame, so the GUID load is still pending. The head blocks context 2
    // although that one is ready, which keeps the callbacks in queue order.
    Assets().Update();
    EXPECT_TRUE(m_made.empty());
    ServiceFrame(); // the GUID load completes in this frame's pump
    EXPECT_EQ(m_made, (std::vector<int>{1, 2}));
    // Loading by GUID found the entry that the key load had already made.
    EXPECT_EQ(byGuid->Asset(), m_panel->Asset());
}

TEST_F(DeferredInstantiateTest, AnEmptyReferenceFailsItsContextAndNeverBlocksTheQueue)
{
    Assets().AfterSceneLoaded(0.0f);
    auto empty = std::make_shared<AssetReference>();
    auto failed = Track(empty->InstantiateAsync(nullptr, false), 1);
    Track(m_panel->InstantiateAsync(nullptr, false), 2);
    // The error is logged by InstantiateAsync itself, before any pass has run.
    EXPECT_EQ(m_log.Count(engine::LogType::Error,
                          "Deferred instantiation of an empty asset reference: nothing to instantiate."),
              1);
    EXPECT_TRUE(failed->IsDropped());
    EXPECT_EQ(failed->ToString(), "Context : ");
    // Two passes, because without a budget the failed head may cost one of them.
    for (int i = 0; i < 2; ++i)
        ServiceFrame();
    EXPECT_EQ(m_made, (std::vector<int>{2}));
}

TEST_F(DeferredInstantiateTest, ADisposedGuidReferenceCannotLoadAndIsDroppedToo)
{
    auto reference = std::make_shared<AssetReference>(GUID_PANEL);
    reference->GetGameObject();
    // The getter loaded by GUID, so Dispose forgets the GUID as well and leaves the context
    // nothing to load.
    reference->Dispose();
    Track(reference->InstantiateAsync(nullptr, false), 1);
    ServiceFrame();
    EXPECT_TRUE(m_made.empty());
    EXPECT_EQ(Assets().PendingInstantiateCount(), 0u);
}

TEST_F(DeferredInstantiateTest, AnAssetThatIsNoTemplateIsDroppedWithoutACallback)
{
    folders.shipped.Write("Assets/Res/note.txt", "text");
    auto note = Assets().LoadTextAsset("note.txt");
    // The text asset is loaded and ready, so the pass gets as far as instantiating it and finds
    // nothing to make.
    Track(note->InstantiateAsync(nullptr, false), 1);
    ServiceFrame();
    EXPECT_TRUE(m_made.empty());
    EXPECT_EQ(Assets().PendingInstantiateCount(), 0u);
    // The immediate form reports the same case by returning null instead of throwing.
    EXPECT_EQ(note->Instantiate(nullptr, false), nullptr);
}

TEST_F(DeferredInstantiateTest, AThrowingCallbackIsLoggedAndTheQueueGoesOn)
{
    Assets().AfterSceneLoaded(1.0f);
    // Added without Track, so only context 2 can appear in m_made.
    m_panel->InstantiateAsync(nullptr, false)->Callback.Add(
        [](engine::GameObject*) { throw std::runtime_error("callback failed"); });
    Track(m_panel->InstantiateAsync(nullptr, false), 2);
    // The exception is caught per context: it neither leaves Update nor ends the pass, and 2
    // follows at once.
    ServiceFrame();
    EXPECT_EQ(m_log.Count(engine::LogType::Exception, "callback failed"), 1);
    EXPECT_EQ(m_made, (std::vector<int>{2}));
}

TEST_F(DeferredInstantiateTest, ThePositionFormPlacesTheInstanceWithoutParentOrRotation)
{
    auto* parent = engine::GameObject::Create("parent");
    // Placed away from the origin so that a world position and an offset from the parent give
    // different results.
    parent->GetTransform()->SetPosition(engine::Vector3(5.0f, 0.0f, 0.0f));

    engine::GameObject* placed = m_panel->Instantiate(engine::Vector3(1.0f, 2.0f, 3.0f));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetTransform()->GetParent(), nullptr);
    EXPECT_EQ(placed->GetTransform()->GetPosition(), engine::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(placed->GetTransform()->GetRotation(), engine::Quaternion::Identity());

    engine::GameObject* deferred = nullptr;
    m_panel->InstantiateAsync(engine::Vector3(0.0f, 1.0f, 0.0f), engine::Quaternion::Euler(0.0f, 90.0f, 0.0f),
                              parent->GetTransform())
        ->Callback.Add([&](engine::GameObject* instance) { deferred = instance; });
    ServiceFrame();
    ASSERT_NE(deferred, nullptr);
    EXPECT_EQ(deferred->GetTransform()->GetParent(), parent->GetTransform());
    const engine::Vector3 world = deferred->GetTransform()->GetPosition();
    // The requested position is a world position even with a parent: x stays 0, where an offset
    // from the parent at x = 5 would give 5.
    EXPECT_NEAR(world.x, 0.0f, 1e-5f);
    EXPECT_NEAR(world.y, 1.0f, 1e-5f);
}

TEST_F(DeferredInstantiateTest, TheParentFormKeepsTheTemplatesLocalPlacementUnderTheParent)
{
    auto* parent = engine::GameObject::Create("parent");
    engine::GameObject* child = m_panel->Instantiate(parent->GetTransform(), false);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetTransform()->GetParent(), parent->GetTransform());
    // The suffix tells an instance from the template it was made from.
    EXPECT_EQ(child->GetName(), "Panel(Clone)");
}

} // namespace
} // namespace CorvaneTest
