// The counted cache: key rule, shared entries, counting, the sweep with its grace period, full collect, low memory
// and the service's teardown.
#include "tests/asset/asset_test_support.h"

#include "asset/asset_instance.h"

#include "core/host_service_manager.h"
#include "core/i_disposable.h"

#include "engine/application.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/resources.h"
#include "engine/assets/text_asset.h"
#include "engine/time.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace CorvaneTest {
namespace {

using Corvane::Asset::AssetContainer;
using Corvane::Asset::AssetInstance;
using Corvane::Asset::AssetReference;
using Corvane::Asset::AssetService;
using Status = Corvane::Asset::AssetRefObject::AssetStatus;
using StatName = Corvane::Common::StatService::StatName;

// Loads small text files through the asset service and checks how the cache shares, counts and
// frees its entries. A load returns a reference that holds one count on its entry, and Dispose
// gives it back and stamps the game time once the count is zero or lower. Collect(false) then
// walks the list from a stored position, freeing uncounted entries older than ten seconds, while
// FullCollect ignores that age. Without a service object nothing sweeps on its own, so most tests
// move the clock and call the sweep themselves. The last tests cover catalogue start-up, keys that
// must not load, the stat dump and the service's teardown.
class AssetCacheTest : public AssetWorld {
protected:
    AssetCacheTest()
    {
        // Each file holds its own name as text, so a test can tell from the content which file a
        // load reached.
        for (const char* name : {"a", "b", "c", "d", "e"})
            folders.shipped.Write(std::string("Assets/Res/") + name + ".txt", name);
    }

    // The returned reference owns one count. Letting the pointer go does not give it back, so a
    // test that wants the entry freed must call Dispose.
    std::shared_ptr<AssetReference> LoadText(const std::string& key) { return Assets().Load<engine::TextAsset>(key); }
    AssetContainer& Cache() { return Assets().Container(); }

    // Advances game time without the registry's per-frame pass (no service object), so sweeps run only when asked.
    static void Advance(float seconds) { Frame(seconds); }
};

TEST(AssetKeyRuleTest, PutsAssetsResBeforeKeysThatDoNotBeginWithAssets)
{
    // The prefix test is a case-sensitive match on the bare word: "AssetsExtra/a.txt" passes
    // unchanged because no slash is asked for, while lower-case "assets/a.txt" is put under
    // Assets/Res. An empty key becomes the folder itself.
    const std::pair<const char*, const char*> cases[] = {
        {"UI/Main.template", "Assets/Res/UI/Main.template"},
        {"Xlsx/StaticText.tsv", "Assets/Res/Xlsx/StaticText.tsv"},
        {"Assets/Res/UI/Main.template", "Assets/Res/UI/Main.template"},
        {"AssetsExtra/a.txt", "AssetsExtra/a.txt"},
        {"assets/a.txt", "Assets/Res/assets/a.txt"},
        {"", "Assets/Res/"},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(AssetService::ApplyKeyRule(key), expected) << key;
}

TEST_F(AssetCacheTest, LoadsOfOneKeyShareOneEntryAndDifferentKeysNever)
{
    // The short and the full key name the same file once the key rule has run, so these two loads
    // must meet in one entry.
    auto first = LoadText("a.txt");
    auto second = LoadText("Assets/Res/a.txt");
    auto other = LoadText("b.txt");

    ASSERT_TRUE(first->IsFinished());
    EXPECT_EQ(first->Asset(), second->Asset());
    EXPECT_NE(first->Asset(), other->Asset());
    EXPECT_EQ(first->GetTextAsset()->GetText(), "a");
    EXPECT_EQ(other->GetTextAsset()->GetText(), "b");
    // Two references on a.txt make a count of 2, yet the cache lists 2 entries in total: one for
    // a.txt and one for b.txt.
    EXPECT_EQ(first->Asset()->GetRefCount(), 2);
    EXPECT_EQ(Cache().Count(), 2u);
    EXPECT_EQ(Stat(StatName::ASSET_COUNT), 2);
    // The entries hold the operations; the loads gave their own references back.
    EXPECT_EQ(first->Asset()->Handle().ReferenceCount(), 1);
}

TEST_F(AssetCacheTest, AMissingKeyGivesAFinishedFailedReferenceThatStaysCached)
{
    // A failed load is finished too, so IsFinished alone does not prove there is an asset; callers
    // have to look at the getter's result or at the status.
    auto missing = LoadText("nothing.txt");
    EXPECT_TRUE(missing->IsFinished());
    EXPECT_EQ(missing->Asset()->Status(), Status::FAIL);
    EXPECT_EQ(missing->GetTextAsset(), nullptr);
    EXPECT_EQ(missing->GetObject(), nullptr);
    missing->Dispose();
    // Neither the age of 11 s nor a full collect removes the failed entry. It stays listed, but
    // the asset statistic does not include it, hence 1 entry against a statistic of 0.
    Advance(11.0f);
    Assets().FullCollect();
    EXPECT_EQ(Cache().Count(), 1u);
    EXPECT_EQ(Stat(StatName::ASSET_COUNT), 0);
}

TEST_F(AssetCacheTest, AReferenceHoldsAtMostOneCount)
{
    auto reference = LoadText("a.txt");
    const auto entry = reference->Asset();
    // Setting the entry a reference already holds must not add a count, or the single Dispose that
    // follows could not bring it back to zero.
    reference->SetAsset(entry);
    reference->SetAsset(entry);
    EXPECT_EQ(entry->GetRefCount(), 1);
    reference->Dispose();
    // The second Dispose finds nothing left to give back; without that rule the count would end at
    // -1.
    reference->Dispose();
    EXPECT_EQ(entry->GetRefCount(), 0);
}

// Only Dispose gives the count back: a reference dropped without it keeps the entry cached for good.
TEST_F(AssetCacheTest, ADroppedReferenceKeepsItsCount)
{
    // Kept outside the block so that the entry can still be inspected after its reference has
    // gone.
    std::shared_ptr<AssetInstance> entry;
    {
        auto reference = LoadText("a.txt");
        entry = reference->Asset();
    }
    EXPECT_EQ(entry->GetRefCount(), 1);
    Advance(11.0f);
    Assets().FullCollect();
    EXPECT_EQ(entry->Status(), Status::DONE);
}

TEST_F(AssetCacheTest, AnEntryIsFreedOnlyAfterMoreThanTheGracePeriod)
{
    // Moving the clock off zero first makes the stamp of 2.0 distinct from the 0.0 an entry starts
    // with.
    Advance(2.0f);
    auto reference = LoadText("a.txt");
    const auto entry = reference->Asset();
    reference->Dispose();
    EXPECT_FLOAT_EQ(entry->ZeroRefTimeStart, 2.0f);

    // The clock is now at 12 and the stamp at 2. The age of exactly 10 is not more than the grace
    // period, so the entry is kept and the position moves on to 1.
    Advance(10.0f); // exactly t + 10
    Cache().Collect(false);
    EXPECT_EQ(entry->Status(), Status::DONE);

    // At 12.5 the age is 10.5, but the position stands past the single entry. The first call
    // therefore only wraps to 0, and the second one frees.
    Advance(0.5f);
    Cache().Collect(false); // past the end: the position wraps
    Cache().Collect(false);
    EXPECT_EQ(entry->Status(), Status::DESTROYED);
    EXPECT_EQ(Cache().Count(), 0u);
    EXPECT_EQ(Stat(StatName::ASSET_COUNT), 0);
    // The entry gave its catalogue reference back: the operation has left the catalogue.
    EXPECT_FALSE(entry->Handle().IsValid());
    // A freed entry reads as not finished; a new load makes a fresh entry.
    EXPECT_FALSE(reference->IsFinished());
    // The local pointer keeps the old entry alive, so the new one cannot happen to share its
    // address.
    EXPECT_NE(LoadText("a.txt")->Asset(), entry);
}

// Every decrement that leaves the count at zero or below stamps the time: the grace period runs from the last one.
TEST_F(AssetCacheTest, ACountFallingBelowZeroStampsTheTimeAgain)
{
    auto reference = LoadText("a.txt");
    const auto entry = reference->Asset();
    reference->Dispose();
    Advance(3.0f);
    // Releases the entry directly, past the reference's own guard against a second Dispose, to
    // push the count from 0 to -1.
    EXPECT_EQ(entry->Release(), -1);
    EXPECT_FLOAT_EQ(entry->ZeroRefTimeStart, 3.0f);

    // The clock reads 11. Measured from the first stamp at 0 the entry would be due, but from the
    // second at 3 its age is 8, so it stays.
    Advance(8.0f); // 11 s after the first stamp, 8 s after the last
    Cache().Collect(false);
    EXPECT_EQ(entry->Status(), Status::DONE);
}

TEST_F(AssetCacheTest, AnEntryNobodyCountedIsFreedAtTheFirstVisitAfterTenSeconds)
{
    // The handle's Result is never read, so no reference takes a count and no Dispose ever stamps
    // the entry.
    auto handle = Assets().LoadAsync<engine::TextAsset>("a.txt");
    Advance(FRAME);
    ASSERT_TRUE(handle->IsDone());
    const auto entry = handle->Asset();
    EXPECT_EQ(entry->ZeroRefTimeStart, 0.0f);
    // Brings the clock to 9.9 in total, the frame above included. With the stamp still at 0 that
    // is also the entry's age, and 0.2 s later it is 10.1.
    Advance(9.9f - FRAME);
    Cache().Collect(false);
    EXPECT_EQ(entry->Status(), Status::DONE);
    Advance(0.2f);
    Cache().Collect(false); // past the end: the position wraps
    Cache().Collect(false);
    EXPECT_EQ(entry->Status(), Status::DESTROYED);
}

TEST_F(AssetCacheTest, TakingACountAgainProtectsTheEntryDespiteItsOldStamp)
{
    auto reference = LoadText("a.txt");
    reference->Dispose();
    // The second load finds the entry still cached and raises its count from 0 to 1. The stamp of
    // the earlier Dispose may then grow old, as a positive count is enough to keep the entry.
    auto again = LoadText("a.txt");
    Advance(11.0f);
    Cache().Collect(false);
    EXPECT_EQ(again->Asset()->Status(), Status::DONE);
}

TEST_F(AssetCacheTest, OneStepFreesTheRunAtItsPositionBySwapRemovalAndStopsAtTheFirstKept)
{
    // Listed in load order: a (freeable), b (kept), c, d (freeable).
    auto a = LoadText("a.txt");
    // This reference is not disposed, so b is what ends the run of removals.
    auto b = LoadText("b.txt");
    auto c = LoadText("c.txt");
    auto d = LoadText("d.txt");
    const auto entryB = b->Asset();
    a->Dispose();
    c->Dispose();
    d->Dispose();
    Advance(11.0f);

    // a is freed and d moves into its place, then d, then c; b is kept.
    Cache().Collect(false);
    // The list goes from a b c d to d b c, then c b, then b. The position stays put after a
    // removal, so the entry moved in is looked at next; keeping b advances it to 1.
    ASSERT_EQ(Cache().Count(), 1u);
    EXPECT_EQ(Cache().Entries()[0], entryB);
    EXPECT_EQ(Cache().CheckStartIndex(), 1);

    // At the end the position only wraps.
    Cache().Collect(false);
    EXPECT_EQ(Cache().CheckStartIndex(), 0);
    EXPECT_EQ(Cache().Count(), 1u);
}

TEST_F(AssetCacheTest, AStepKeepsOneEntryAndAFullPassTakesOneFramePerKeptEntry)
{
    auto a = LoadText("a.txt");
    auto b = LoadText("b.txt");
    auto c = LoadText("c.txt");
    // One kept entry per step; the step after the last one only wraps.
    const int positions[] = {1, 2, 3, 0, 1};
    // Three counted entries give 1, 2, 3, then a step at the end that wraps to 0, and the fifth
    // call begins a new pass by keeping the first entry.
    for (int expected : positions) {
        Cache().Collect(false);
        EXPECT_EQ(Cache().CheckStartIndex(), expected);
    }
}

TEST_F(AssetCacheTest, ASweepOfAnEmptyCacheOnlyResetsThePosition)
{
    Cache().Collect(false);
    EXPECT_EQ(Cache().CheckStartIndex(), 0);
    EXPECT_EQ(Cache().Count(), 0u);
}

TEST_F(AssetCacheTest, FullCollectFreesEveryUncountedEntryWhateverItsStamp)
{
    auto kept = LoadText("a.txt");
    // Both entries are stamped at the current time and the clock is not moved, so an ordinary
    // sweep would still keep them.
    LoadText("b.txt")->Dispose();
    LoadText("c.txt")->Dispose();
    const int unloadsBefore = engine::Resources::GetUnloadUnusedAssetsCount();
    const int collectsBefore = engine::GC::GetCollectCount();
    Assets().FullCollect();
    ASSERT_EQ(Cache().Count(), 1u);
    EXPECT_EQ(Cache().Entries()[0], kept->Asset());
    // The engine's unload and the garbage collection run once per full collect, not once for each
    // of the two entries freed.
    EXPECT_EQ(engine::Resources::GetUnloadUnusedAssetsCount(), unloadsBefore + 1);
    EXPECT_EQ(engine::GC::GetCollectCount(), collectsBefore + 1);
}

TEST_F(AssetCacheTest, LowMemoryFreesOnlyTheRunAtTheCurrentPosition)
{
    auto a = LoadText("a.txt");
    auto b = LoadText("b.txt");
    LoadText("c.txt")->Dispose();
    // No time passes between this Dispose and the low-memory signal, so the removals show that the
    // grace period is not applied.
    a->Dispose();
    engine::Application::RaiseLowMemory();
    // a was freed at once, c moved into its place and went too; b stops the step.
    ASSERT_EQ(Cache().Count(), 1u);
    EXPECT_EQ(Cache().Entries()[0], b->Asset());
}

TEST_F(AssetCacheTest, TheSweepSurvivesDestroyHandlersThatLoadAndDispose)
{
    auto a = LoadText("a.txt");
    auto b = LoadText("b.txt");
    auto c = LoadText("c.txt");
    std::shared_ptr<AssetReference> loadedDuringSweep;
    // The handler changes the list while a sweep is removing from it: it drops b's count, adds d
    // and starts a nested full collect. A sweep that relied on its size or position from before
    // the callback would go wrong here.
    a->Asset()->OnStatusChanged.Add([&](Corvane::Asset::AssetRefObject& entry) {
        // Other status changes reach this handler too, so it acts on the destruction alone.
        if (entry.Status() != Status::DESTROYED)
            return;
        b->Dispose();
        loadedDuringSweep = LoadText("d.txt");
        Assets().FullCollect();
    });
    a->Dispose();
    c->Dispose();
    Advance(11.0f);
    Cache().Collect(false);
    // Clears whatever uncounted entries the interrupted sweep left. Only d, whose reference is
    // still undisposed, may remain.
    Assets().FullCollect();

    ASSERT_TRUE(loadedDuringSweep);
    ASSERT_EQ(Cache().Count(), 1u);
    EXPECT_EQ(Cache().Entries()[0], loadedDuringSweep->Asset());
    EXPECT_EQ(Stat(StatName::ASSET_COUNT), 1);
}

TEST_F(AssetCacheTest, AThrowingDestroyIsLoggedAndTheEntryRemovedAllTheSame)
{
    auto a = LoadText("a.txt");
    // The exception leaves through the status callback, in the middle of the entry's destruction.
    // It must end up in the log and not stop the collect before the entry is off the list.
    a->Asset()->OnStatusChanged.Add([](Corvane::Asset::AssetRefObject& entry) {
        if (entry.Status() == Status::DESTROYED)
            throw std::runtime_error("teardown failed");
    });
    a->Dispose();
    Assets().FullCollect();
    EXPECT_EQ(Cache().Count(), 0u);
    EXPECT_EQ(m_log.Count(engine::LogType::Exception, "teardown failed"), 1);
}

TEST_F(AssetCacheTest, AnOperationAlreadyMappedIsLoggedAndTheEntryStaysListedForTheSweep)
{
    auto a = LoadText("a.txt");
    const auto entry = a->Asset();
    // Putting the same entry twice leaves one mapping but two places in the list, so the count is
    // 2 while Find still returns the entry.
    Cache().Put(entry);
    EXPECT_EQ(m_log.Count(engine::LogType::Error, "An asset with same hash code has already been add."), 1);
    EXPECT_EQ(Cache().Count(), 2u);
    EXPECT_EQ(Cache().Find(entry->Handle()), entry);
    a->Dispose();
    // Both listings have to go, and the asset statistic must end at 0 instead of being lowered
    // twice for one asset.
    Assets().FullCollect();
    EXPECT_EQ(Cache().Count(), 0u);
    EXPECT_EQ(entry->Status(), Status::DESTROYED);
    EXPECT_EQ(Stat(StatName::ASSET_COUNT), 0);
}

TEST_F(AssetCacheTest, TheRegistrySweepsOneStepPerFrame)
{
    // With the service object in place a frame also runs the services' pass, so no explicit
    // Collect follows.
    StartServiceObject();
    LoadText("a.txt")->Dispose();
    LoadText("b.txt")->Dispose();
    // One frame is enough for both entries: a is freed, b moves into its place and belongs to the
    // same run.
    Frame(11.0f);
    EXPECT_EQ(Cache().Count(), 0u);
}

TEST_F(AssetCacheTest, InitAssetCatalogCompletesWithTheCatalogueAndLogsBothEnds)
{
    StartServiceObject();
    auto task = Assets().InitAssetCatalog();
    EXPECT_FALSE(task->IsDone());
    // The task cannot complete inside the call that made it; it needs frames to pass, and three
    // are enough for this catalogue.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_TRUE(task->IsDone());
    EXPECT_FALSE(task->IsFailed());
    EXPECT_EQ(m_log.Count(engine::LogType::Log, "Asset catalog initialization started."), 1);
    EXPECT_EQ(m_log.Count(engine::LogType::Log, "Asset catalog initialization ended."), 1);
}

TEST_F(AssetCacheTest, InitAssetCatalogFailsWithTheCataloguesFailure)
{
    StartServiceObject();
    // Pointing the catalogue at a folder that does not exist makes it fail, and the task has to
    // carry that failure on.
    engine::Catalog::Open(folders.shipped.Join("no-such-folder"));
    auto task = Assets().InitAssetCatalog();
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_TRUE(task->IsFailed());
    EXPECT_EQ(m_log.Count(engine::LogType::Log, "Asset catalog initialization ended."), 0);
}

TEST_F(AssetCacheTest, ExistAppliesTheKeyRuleAndAsksTheCatalogue)
{
    EXPECT_TRUE(Assets().Exist("a.txt"));
    EXPECT_TRUE(Assets().Exist("Assets/Res/b.txt"));
    EXPECT_FALSE(Assets().Exist("nothing.txt"));
    // The rule turns this key into "Assets/Res/../a.txt", which the catalogue must answer with no.
    EXPECT_FALSE(Assets().Exist("../a.txt"));
}

TEST_F(AssetCacheTest, RefusedKeysLoadAsFailures)
{
    // The second key begins with Assets, so no prefix is added, and resolving its ".." would lead
    // to the existing a.txt. It still has to fail, which shows that the form of the key is refused
    // and not merely a missing file.
    for (const char* key : {"../Assets/Res/a.txt", "Assets/../Assets/Res/a.txt", "/etc/hostname"}) {
        auto reference = LoadText(key);
        EXPECT_TRUE(reference->IsFinished()) << key;
        EXPECT_EQ(reference->GetTextAsset(), nullptr) << key;
    }
}

TEST_F(AssetCacheTest, DumpWritesOneStatLinePerEntry)
{
    auto a = LoadText("a.txt");
    auto b = LoadText("b.txt");
    Assets().Dump();
    // The stat service is torn down before its log is read, so the dumped lines have to be in the
    // file by then.
    Corvane::Common::StatService::Get()->Destroy();
    const std::string log = folders.persistent.Read("stat.log");
    EXPECT_THAT(log, ::testing::HasSubstr("AssetDump\tCorvane.Asset.AssetInstance\t"));
    std::size_t lines = 0;
    // Searching again from one past the last hit counts the occurrences: two entries give two.
    for (std::size_t at = log.find("AssetDump"); at != std::string::npos; at = log.find("AssetDump", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u);
}

// Notes its id before it throws, so a failing object still shows up in the order. It points to the
// caller's vector without owning it, and that vector must outlive the service's teardown.
class CountingDisposable final : public Corvane::IDisposable {
public:
    CountingDisposable(std::vector<int>& order, int id, bool fail) : m_order(&order), m_id(id), m_fail(fail) {}
    void Dispose() override
    {
        m_order->push_back(m_id);
        if (m_fail)
            throw std::runtime_error("dispose failed");
    }

private:
    std::vector<int>* m_order;
    int m_id;
    bool m_fail;
};

TEST_F(AssetCacheTest, AThrowingDisposableIsLoggedAndTheTeardownGoesOn)
{
    std::vector<int> order;
    // The failing object is registered first; the second id can appear only if the teardown
    // carries on after the exception.
    Assets().AddAfterDestroy(std::make_shared<CountingDisposable>(order, 1, true));
    Assets().AddAfterDestroy(std::make_shared<CountingDisposable>(order, 2, false));
    auto reference = LoadText("a.txt");
    const auto uncounted = reference->Asset();
    reference->Dispose();
    Assets().PoolRootNode();

    // Destroy frees the uncounted entry at once, although no time has passed since its Dispose.
    Assets().Destroy();

    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(m_log.Count(engine::LogType::Exception, "dispose failed"), 1);
    EXPECT_EQ(uncounted->Status(), Status::DESTROYED);
    EXPECT_EQ(Cache().Count(), 0u);
}

} // namespace
} // namespace CorvaneTest
