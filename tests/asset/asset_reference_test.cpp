// References by GUID and asynchronous load handles: counting, the one give-back of the load's reference,
// cancellation, waiting routines.
#include "tests/asset/asset_test_support.h"

#include "asset/asset_instance.h"

#include "core/errors.h"

#include "engine/catalog/catalog.h"
#include "engine/assets/text_asset.h"
#include "engine/behaviour.h"
#include "engine/game_object.h"

namespace CorvaneTest {
namespace {

using Corvane::Asset::AssetAsyncLoadHandle;
using Corvane::Asset::AssetReference;
using Status = Corvane::Asset::AssetRefObject::AssetStatus;

// Runs text assets through the two ways of loading by GUID or key, at once and over a frame, and
// watches two counters. GetRefCount on an entry counts the references that have taken it.
// ReferenceCount on its operation counts one share for the entry and one for a load or GUID
// reference that has not given its share back. An asynchronous load makes no progress until Frame
// runs; after that, Result or the reference that started the load takes the entry.
constexpr const char* GUID_A = "0a0a0a0a";

class AssetReferenceTest : public AssetWorld {
protected:
    AssetReferenceTest()
    {
        folders.shipped.Write("Assets/Res/a.txt", "a");
        // This row is what makes the GUID resolvable. The tests also reach the same file by the
        // key a.txt, so both routes can be compared on one entry.
        folders.shipped.WriteManifest({{GUID_A, "Assets/Res/a.txt"}});
    }
};

TEST_F(AssetReferenceTest, AnEmptyReferenceHasNothingToLoad)
{
    auto empty = std::make_shared<AssetReference>();
    EXPECT_FALSE(empty->GUIDValid());
    EXPECT_EQ(empty->AssetGUID(), "");
    EXPECT_EQ(empty->GetObject(), nullptr);
    EXPECT_FALSE(empty->IsFinished());
    EXPECT_EQ(empty->ToString(), "Not loaded");
    // Null here means that there is no load to wait for, so a caller has to check before adding a
    // callback.
    EXPECT_EQ(empty->LoadAsync<engine::TextAsset>(), nullptr);
    EXPECT_TRUE(empty->Equals(empty.get()));
    // Two empty references are not equal, although both GUIDs are the empty string.
    EXPECT_FALSE(empty->Equals(std::make_shared<AssetReference>().get()));
}

TEST_F(AssetReferenceTest, ATypedGetterLoadsByGuidAndDisposeForgetsTheGuid)
{
    auto reference = std::make_shared<AssetReference>(GUID_A);
    EXPECT_TRUE(reference->GUIDValid());
    ASSERT_NE(reference->GetTextAsset(), nullptr);
    EXPECT_EQ(reference->GetTextAsset()->GetText(), "a");
    EXPECT_EQ(reference->ToString(), "a");
    // Taken before Dispose, so that the counts can still be read once the reference has let go.
    const auto entry = reference->Asset();
    // Several getter calls leave a single count, because the count belongs to the reference and
    // not to the call.
    EXPECT_EQ(entry->GetRefCount(), 1);
    // The entry's reference and the GUID reference's own.
    EXPECT_EQ(entry->Handle().ReferenceCount(), 2);

    reference->Dispose();
    EXPECT_EQ(entry->GetRefCount(), 0);
    // Dispose returned the GUID reference's share, 2 - 1 = 1, and the entry keeps its own.
    EXPECT_EQ(entry->Handle().ReferenceCount(), 1);
    EXPECT_FALSE(reference->GUIDValid());
    EXPECT_EQ(reference->GetTextAsset(), nullptr);
}

TEST_F(AssetReferenceTest, AGuidAndAKeyLoadShareTheEntry)
{
    auto byKey = Assets().Load<engine::TextAsset>("a.txt");
    auto byGuid = std::make_shared<AssetReference>(GUID_A);
    // Called for its side effect: the reference takes its entry on first use, not on construction.
    byGuid->GetTextAsset();
    EXPECT_EQ(byGuid->Asset(), byKey->Asset());
    EXPECT_EQ(byKey->Asset()->GetRefCount(), 2);
}

TEST_F(AssetReferenceTest, AnUnknownGuidYieldsNull)
{
    auto reference = std::make_shared<AssetReference>("ffff");
    EXPECT_EQ(reference->GetTextAsset(), nullptr);
    // Finished means that the load is over, not that it succeeded.
    EXPECT_TRUE(reference->IsFinished());
}

TEST_F(AssetReferenceTest, LoadAsyncTakesTheEntryAndKeepsTheGuidSoItLoadsAgain)
{
    auto reference = std::make_shared<AssetReference>(GUID_A);
    auto handle = reference->LoadAsync<engine::TextAsset>();
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(reference->IsFinished());
    Frame();
    ASSERT_TRUE(reference->IsFinished());
    EXPECT_EQ(reference->Asset()->GetRefCount(), 1);
    // The handle gave the load's reference back: only the entry holds the operation.
    EXPECT_EQ(reference->Asset()->Handle().ReferenceCount(), 1);
    // With the entry already taken there is nothing to start, so no second handle is made.
    EXPECT_EQ(reference->LoadAsync<engine::TextAsset>(), nullptr);

    reference->Dispose();
    // Unlike the getter's path, where Dispose also clears the GUID, a reference filled by
    // LoadAsync can be loaded again.
    EXPECT_TRUE(reference->GUIDValid());
    EXPECT_EQ(reference->GetTextAsset()->GetText(), "a");
}

TEST_F(AssetReferenceTest, ResultBeforeCompletionThrows)
{
    auto handle = Assets().LoadAsync<engine::TextAsset>("a.txt");
    EXPECT_FALSE(handle->IsDone());
    EXPECT_FLOAT_EQ(handle->Progress(), 0.0f);
    // A try block instead of a throw macro, because the message is checked too; FAIL catches the
    // case where Result returns.
    try {
        handle->Result();
        FAIL() << "no exception";
    } catch (const Corvane::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(), "Dont request result before load process is done.");
    }
    EXPECT_EQ(handle->ToString(), "Load TextAsset Assets/Res/a.txt");
}

TEST_F(AssetReferenceTest, ResultTwiceGivesTwoCountsAndTheLoadIsGivenBackOnce)
{
    auto handle = Assets().LoadAsync<engine::TextAsset>("a.txt");
    int completions = 0;
    handle->OnComplete.Add([&](AssetAsyncLoadHandle& done) {
        ++completions;
        // The callback receives the very object the caller holds, not a copy.
        EXPECT_EQ(&done, handle.get());
    });
    Frame();
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(handle->Progress(), 1.0f);
    auto first = handle->Result();
    auto second = handle->Result();
    EXPECT_EQ(first->Asset(), second->Asset());
    // Each Result makes a reference with its own count on the shared entry, hence 2.
    EXPECT_EQ(first->Asset()->GetRefCount(), 2);
    EXPECT_EQ(first->Asset()->Handle().ReferenceCount(), 1);
    handle.reset();
    // The first Result already lowered the operation from 2 to 1. A second give-back when the
    // handle goes would bring it to 0 while the entry still uses it.
    EXPECT_EQ(first->Asset()->Handle().ReferenceCount(), 1);
}

TEST_F(AssetReferenceTest, ACancelledLoadRaisesNothingAndLeavesCountsAlone)
{
    // A finished load holds the entry at 1 and 1, the baseline that the cancelled load must not
    // disturb.
    auto held = Assets().Load<engine::TextAsset>("a.txt");
    auto handle = Assets().LoadAsync<engine::TextAsset>("a.txt");
    int completions = 0;
    handle->OnComplete.Add([&](AssetAsyncLoadHandle&) { ++completions; });
    handle->SetCancel(true);
    Frame();
    EXPECT_EQ(completions, 0);
    // Done is also true after a cancel, so it does not prove that the callbacks ran.
    EXPECT_TRUE(handle->IsDone());
    EXPECT_EQ(held->Asset()->GetRefCount(), 1);
    EXPECT_EQ(held->Asset()->Handle().ReferenceCount(), 1);
}

TEST_F(AssetReferenceTest, AHandleWhoseResultNobodyTakesGivesItsReferenceBackWhenDropped)
{
    auto handle = Assets().LoadAsync<engine::TextAsset>("a.txt");
    Frame();
    const auto entry = handle->Asset();
    // One share for the entry and one for the load, which stays with the handle until Result or
    // destruction.
    EXPECT_EQ(entry->Handle().ReferenceCount(), 2);
    handle.reset();
    EXPECT_EQ(entry->Handle().ReferenceCount(), 1);
}

TEST_F(AssetReferenceTest, AHandleDroppedByItsCallerStillCompletes)
{
    std::shared_ptr<AssetReference> result;
    // The caller's pointer is a temporary that dies with this statement, so the pending load
    // itself must keep the handle alive until the frame. The lambda writes to result by reference,
    // so result has to outlive that frame.
    Assets().LoadAsync<engine::TextAsset>("a.txt")->OnComplete.Add(
        [&](AssetAsyncLoadHandle& done) { result = done.Result(); });
    Frame();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetTextAsset()->GetText(), "a");
    EXPECT_EQ(result->Asset()->Handle().ReferenceCount(), 1);
}

TEST_F(AssetReferenceTest, AFailedLoadStillCompletesWithAFailedEntry)
{
    auto handle = Assets().LoadAsync<engine::TextAsset>("nothing.txt");
    bool completed = false;
    handle->OnComplete.Add([&](AssetAsyncLoadHandle&) { completed = true; });
    Frame();
    EXPECT_TRUE(completed);
    EXPECT_EQ(handle->Asset()->Status(), Status::FAIL);
    // Result does not throw for a failed load, since the load is done; the failure shows as a null
    // asset.
    EXPECT_EQ(handle->Result()->GetTextAsset(), nullptr);
}

class Waiter : public engine::Behaviour {
public:
    void Wait(std::shared_ptr<AssetAsyncLoadHandle> handle) { StartCoroutine(Run(std::move(handle), &finished)); }
    bool finished = false;

private:
    // The handle is taken by value so that the coroutine frame owns a share of it across the
    // suspension. The flag is a plain pointer into the behaviour, which therefore has to outlive
    // the routine.
    static engine::Routine Run(std::shared_ptr<AssetAsyncLoadHandle> handle, bool* finished)
    {
        co_await handle;
        *finished = true;
    }
};

TEST_F(AssetReferenceTest, ARoutineWaitingOnAHandleEndsWhenTheLoadIsDone)
{
    auto* waiter = engine::GameObject::Create("waiter")->AddComponent<Waiter>();
    waiter->Wait(Assets().LoadAsync<engine::TextAsset>("a.txt"));
    EXPECT_FALSE(waiter->finished);
    Frame();
    // The second frame leaves the routine time to resume if it sees the finished load only one
    // frame later.
    Frame();
    EXPECT_TRUE(waiter->finished);
}

TEST_F(AssetReferenceTest, ARoutineWaitingOnAHandleEndsAlsoWhenTheSweepFreedTheEntry)
{
    auto* waiter = engine::GameObject::Create("waiter")->AddComponent<Waiter>();
    auto handle = Assets().LoadAsync<engine::TextAsset>("a.txt");
    // Completes the load and lets time pass while no Result is taken, so that the collection below
    // can destroy the entry.
    Frame(11.0f);
    Assets().FullCollect();
    ASSERT_EQ(handle->Asset()->Status(), Status::DESTROYED);
    waiter->Wait(handle);
    // The wait has to end on the handle being done; waiting for a loaded entry would hang here.
    Frame();
    EXPECT_TRUE(waiter->finished);
    // The load's reference still holds the operation, so a late Result gets a fresh entry.
    auto late = handle->Result();
    EXPECT_EQ(late->GetTextAsset()->GetText(), "a");
}

TEST_F(AssetReferenceTest, ReferencesEqualOnlyThroughTheSameGuidReference)
{
    auto one = std::make_shared<AssetReference>(GUID_A);
    auto two = std::make_shared<AssetReference>(GUID_A);
    EXPECT_TRUE(one->Equals(one.get()));
    // An equal GUID is not enough, the object has to be the same.
    EXPECT_FALSE(one->Equals(two.get()));
    EXPECT_FALSE(one->Equals(nullptr));
    EXPECT_EQ(AssetReference::CopyOf(one)->AssetGUID(), GUID_A);
    // The original was never loaded, so the copy has a GUID to load by but no entry yet.
    EXPECT_EQ(AssetReference::CopyOf(one)->Asset(), nullptr);
}

} // namespace
} // namespace CorvaneTest
