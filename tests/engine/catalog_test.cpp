// The catalogue's operations: keys, sharing, completion in a later pump, waiting, references and failures.
#include "tests/engine/engine_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/game_folder.h"

#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_guid_reference.h"
#include "engine/assets/text_asset.h"
#include "engine/assets/texture.h"
#include "engine/assets/sprite.h"
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Catalog;
using engine::CatalogHandle;
using engine::CatalogStatus;
using engine::TextAsset;
using CorvaneTest::GameFolder;
using CorvaneTest::LogCapture;

// Drives asset loads through catalogue handles and checks when they complete, who shares them and
// when they end. A typical test starts a load, completes it with Engine::Step or
// WaitForCompletion, reads the handle and gives its reference back. The catalogue is reached
// through static calls, so its open folder and its live operations are shared state: tests that
// expect a live count of 0 or 1 rely on earlier loads having been released. Error texts are
// searched for the key or GUID alone, which leaves the rest of the wording free to change.
bool AnyContains(const std::vector<std::string>& messages, const std::string& part)
{
    for (const std::string& message : messages) {
        if (message.find(part) != std::string::npos)
            return true;
    }
    return false;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own folder holding
// just these two files. The texts "alpha" and "beta" are what the tests below expect to read back.
class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Write("Assets/Res/a.txt", "alpha");
        folder.Write("Assets/Res/b.txt", "beta");
    }

    // Constructing it also points the catalogue at the new folder, which is why most tests load
    // without calling Catalog::Open.
    GameFolder folder;
};

struct KeyCase {
    std::string key;
    // Empty when the key has to be refused.
    std::optional<std::string> normalised;
};

// GoogleTest finds this through the namespace of KeyCase, so it has to stay beside the struct;
// without it a failing case would be printed as raw bytes.
void PrintTo(const KeyCase& value, std::ostream* out) { *out << value.key; }


class NormaliseKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(NormaliseKeyTest, GivesTheKeyLoadsUseOrRefusesIt)
{
    EXPECT_EQ(Catalog::NormaliseKey(GetParam().key), GetParam().normalised);
}

// Accepted keys come out with forward slashes and without empty or "." segments, so
// "./Assets//Res/./a.png" becomes "Assets/Res/a.png". Refused are absolute paths, drive letters,
// the ".." segments listed here and keys with nothing left, such as "./". Segments have to be
// compared whole: "..hidden" only begins with two dots and stays an ordinary name.
INSTANTIATE_TEST_SUITE_P(
    Keys, NormaliseKeyTest,
    ::testing::Values(KeyCase{"Assets/Res/a.png", "Assets/Res/a.png"},
                      KeyCase{"Assets\\Res\\a.png", "Assets/Res/a.png"},
                      KeyCase{"./Assets//Res/./a.png", "Assets/Res/a.png"}, KeyCase{"/etc/passwd", std::nullopt},
                      KeyCase{"\\share\\x", std::nullopt}, KeyCase{"C:/x.txt", std::nullopt},
                      KeyCase{"Assets/../../secret.txt", std::nullopt}, KeyCase{"Assets/..", std::nullopt},
                      KeyCase{"", std::nullopt}, KeyCase{"./", std::nullopt},
                      KeyCase{"Assets/..hidden/a.txt", "Assets/..hidden/a.txt"}));

TEST_F(CatalogTest, ARefusedKeyFailsAndReadsNothingOutsideTheFolder)
{
    // A file that a ".." key would reach from the game folder inside this one.
    CorvaneTest::TempFolder outside;
    outside.Write("secret.txt", "secret");
    // The catalogue's root is now the "game" folder inside outside. From there the key climbs out
    // of Assets and then out of game, which by its text leads to the secret.txt written above.
    Catalog::Open(outside.Join("game"));
    LogCapture log;
    CatalogHandle handle = Catalog::LoadAssetAsync<TextAsset>("Assets/../../secret.txt");
    handle.WaitForCompletion();
    EXPECT_EQ(handle.Status(), CatalogStatus::Failed);
    EXPECT_EQ(handle.Result(), nullptr);
    EXPECT_TRUE(AnyContains(log.Messages(engine::LogType::Error), "Assets/../../secret.txt"));
    handle.Release();
}

TEST_F(CatalogTest, CompletesInALaterPumpNeverInsideTheStartingCall)
{
    std::vector<std::string> order;
    CatalogHandle handle = Catalog::LoadAssetAsync<TextAsset>("Assets/Res/a.txt");
    // Starting a load only queues it: even for a small file that exists, nothing is done or
    // reported until a pump.
    EXPECT_FALSE(handle.IsDone());
    EXPECT_EQ(handle.PercentComplete(), 0.0f);
    handle.Completed([&](const CatalogHandle& done) {
        order.push_back("first:" + done.Result<TextAsset>()->GetText());
    });
    handle.Completed([&](const CatalogHandle&) { order.push_back("second"); });
    EXPECT_TRUE(order.empty());

    // One step is enough to load, mark the operation done and run both callbacks in the order they
    // were subscribed.
    engine::Engine::Step(0.016f);
    EXPECT_TRUE(handle.IsDone());
    EXPECT_EQ(handle.Status(), CatalogStatus::Succeeded);
    EXPECT_EQ(handle.PercentComplete(), 1.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"first:alpha", "second"}));

    // Subscribed after completion: not at once, in the next pump, once.
    handle.Completed([&](const CatalogHandle&) { order.push_back("late"); });
    EXPECT_EQ(order.size(), 2u);
    engine::Engine::Step(0.016f);
    // The first step runs the late callback; this second one shows that it is not run again.
    engine::Engine::Step(0.016f);
    EXPECT_EQ(order, (std::vector<std::string>{"first:alpha", "second", "late"}));
    handle.Release();
}

TEST_F(CatalogTest, ALoadStartedByACompletionWaitsForTheNextFrame)
{
    CatalogHandle first = Catalog::LoadAssetAsync<TextAsset>("Assets/Res/a.txt");
    // Declared outside the callback because the handle has to outlive it; it stays invalid until
    // the callback assigns it, which the ASSERT below uses as proof that the callback ran.
    CatalogHandle second;
    first.Completed([&](const CatalogHandle&) { second = Catalog::LoadAssetAsync<TextAsset>("Assets/Res/b.txt"); });
    engine::Engine::Step(0.016f);
    ASSERT_TRUE(second.IsValid());
    // The new load was queued while the pump was running, and that same pump must not pick it up.
    // Otherwise a chain of loads could keep one frame busy without end.
    EXPECT_FALSE(second.IsDone());
    engine::Engine::Step(0.016f);
    EXPECT_TRUE(second.IsDone());
    first.Release();
    second.Release();
}

TEST_F(CatalogTest, RemovedCallbacksDoNotRun)
{
    int calls = 0;
    CatalogHandle handle = Catalog::LoadAssetAsync<TextAsset>("Assets/Res/a.txt");
    // The first callback captures this by reference and reads it only during the step, by which
    // time the second subscription has filled in the real token.
    engine::CallbackToken removedByFirst = 0;
    handle.Completed([&](const CatalogHandle& h) {
        ++calls;
        // The callback gets a const handle, so the removal goes through a copy, which names the
        // same operation.
        CatalogHandle copy = h;
        EXPECT_TRUE(copy.RemoveCompleted(removedByFirst));
    });
    removedByFirst = handle.Completed([&](const CatalogHandle&) { calls += 10; });
    const engine::CallbackToken removed = handle.Completed([&](const CatalogHandle&) { calls += 100; });
    EXPECT_TRUE(handle.RemoveCompleted(removed));
    engine::Engine::Step(0.016f);
    // The weights 1, 10 and 100 tell which callbacks ran: 11 would mean that a removal during the
    // run came too late, 101 that the removal before the step was ignored.
    EXPECT_EQ(calls, 1);
    handle.Release();
}

TEST_F(CatalogTest, WaitForCompletionLoadsNowAndRunsTheCallbacksSubscribedSoFar)
{
    int calls = 0;
    CatalogHandle handle = Catalog::LoadAssetAsync<TextAsset>("Assets/Res/a.txt");
    handle.Completed([&](const CatalogHandle&) { ++calls; });
    // Completes the load inside this call, with no pump. The callback runs here too, and the step
    // further down must not run it a second time.
    handle.WaitForCompletion();
    EXPECT_EQ(calls, 1);
    ASSERT_NE(handle.Result<TextAsset>(), nullptr);
    EXPECT_EQ(handle.Result<TextAsset>()->GetText(), "alpha");
    engine::Engine::Step(0.016f);
    EXPECT_EQ(calls, 1);
    handle.Release();
}

TEST_F(CatalogTest, LoadsOfOneKeyAndTypeShareTheOperationWhileItIsReferenced)
{
    CatalogHandle first = Catalog::LoadAssetAsync<TextAsset>("Assets/Res/a.txt");
    // The key is normalised before the lookup, so the spelling with backslashes finds the
    // operation already started. Each load call adds one reference, hence the count of 2 on one
    // live operation.
    CatalogHandle second = Catalog::LoadAssetAsync<TextAsset>("Assets\\Res\\a.txt");
    EXPECT_TRUE(first == second);
    EXPECT_EQ(first.IdentityHash(), second.IdentityHash());
    EXPECT_EQ(first.ReferenceCount(), 2);
    EXPECT_EQ(Catalog::GetLiveOperationCount(), 1u);

    CatalogHandle other = Catalog::LoadAssetAsync<TextAsset>("Assets/Res/b.txt");
    EXPECT_FALSE(first == other);
    EXPECT_NE(first.IdentityHash(), other.IdentityHash());
    // The same file as another type is another operation.
    CatalogHandle anyType = Catalog::LoadAssetAsync<engine::Object>("Assets/Res/a.txt");
    EXPECT_FALSE(first == anyType);

    first.WaitForCompletion();
    // Watches the object without keeping it alive: it turns false once the object is destroyed,
    // which is how the test sees the moment of destruction.
    engine::Ref<engine::Object> loaded(first.Result());
    ASSERT_TRUE(loaded);
    // Takes the count from 2 to 1, so the operation and its result have to stay for second.
    first.Release();
    EXPECT_TRUE(second.IsValid());
    EXPECT_TRUE(loaded);
    second.Release();
    // The last reference destroys what was loaded at once.
    EXPECT_FALSE(loaded);
    // A handle whose operation has ended is no longer valid, yet it counts as done, so code that
    // polls IsDone does not wait for ever. A default-constructed handle differs and is not done.
    EXPECT_FALSE(second.IsValid());
    EXPECT_TRUE(second.IsDone());
    EXPECT_EQ(second.Result(), nullptr);

    CatalogHandle again = Catalog::LoadAssetAsync<TextAsset>("Assets/Res/a.txt");
    // A load after the last release starts a new operation with a new id, so the old handles
    // cannot come to mean the new load.
    EXPECT_NE(again.OperationId(), first.OperationId());
    EXPECT_EQ(again.ReferenceCount(), 1);
    other.Release();
    anyType.Release();
    again.Release();
    EXPECT_EQ(Catalog::GetLiveOperationCount(), 0u);
}

TEST_F(CatalogTest, AReleasedOperationRunsNoCallbacksAndRefusesFurtherReferences)
{
    int calls = 0;
    CatalogHandle handle = Catalog::LoadAssetAsync<TextAsset>("Assets/Res/a.txt");
    handle.Completed([&](const CatalogHandle&) { ++calls; });
    handle.Release();
    // Begins after the legitimate release, so the two errors expected below belong to the second
    // Release and to the Acquire.
    LogCapture log;
    handle.Release();
    handle.Acquire();
    engine::Engine::Step(0.016f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.Messages(engine::LogType::Error).size(), 2u);
    // Token 0 means that nothing was subscribed.
    EXPECT_EQ(handle.Completed([](const CatalogHandle&) {}), 0u);
}

TEST_F(CatalogTest, ReleasingInsideACompletionStopsTheCallbacksAfterIt)
{
    int calls = 0;
    CatalogHandle handle = Catalog::LoadAssetAsync<TextAsset>("Assets/Res/a.txt");
    handle.Completed([&](const CatalogHandle& h) {
        ++calls;
        CatalogHandle copy = h;
        // This gives back the only reference while the callbacks are being run, so the operation
        // ends in the middle of its own list. The loop has to notice: 11 calls would mean that it
        // went on to the second callback.
        copy.Release();
    });
    handle.Completed([&](const CatalogHandle&) { calls += 10; });
    engine::Engine::Step(0.016f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(handle.IsValid());
}

TEST_F(CatalogTest, GuidLoadsResolveThroughTheManifestAndShareWithKeyLoads)
{
    folder.WriteManifest({{"g-a", "Assets/Res/a.txt"}});
    EXPECT_EQ(Catalog::KeyForGuid("g-a"), "Assets/Res/a.txt");
    EXPECT_EQ(Catalog::KeyForGuid("nope"), std::nullopt);

    CatalogHandle byKey = Catalog::LoadAssetAsync<TextAsset>("Assets/Res/a.txt");
    CatalogHandle byGuid = Catalog::LoadAssetByGuidAsync<TextAsset>("g-a");
    // The GUID is turned into its key before operations are compared, so both loads name one
    // operation holding two references. Each handle therefore has to be released.
    EXPECT_TRUE(byKey == byGuid);

    LogCapture log;
    // An unknown GUID still gives a handle, which completes as failed and has to be released like
    // a successful one.
    CatalogHandle unknown = Catalog::LoadAssetByGuidAsync<TextAsset>("nope");
    unknown.WaitForCompletion();
    EXPECT_EQ(unknown.Status(), CatalogStatus::Failed);
    EXPECT_TRUE(AnyContains(log.Messages(engine::LogType::Error), "nope"));
    byKey.Release();
    byGuid.Release();
    unknown.Release();
}

TEST_F(CatalogTest, AMalformedManifestIsLoggedAndIgnored)
{
    LogCapture log;
    folder.Write("Assets/catalog.json", "{\"g\": 5");
    // The manifest is read when a folder is opened, so a file written by hand needs a new Open
    // before its entries, or its errors, show.
    Catalog::Open(folder.Path().string());
    EXPECT_EQ(Catalog::KeyForGuid("g"), std::nullopt);
    EXPECT_FALSE(log.Messages(engine::LogType::Error).empty());

    // A manifest entry pointing outside the folder is refused like a key.
    folder.Write("Assets/catalog.json", R"({"g": "../outside.txt"})");
    Catalog::Open(folder.Path().string());
    EXPECT_EQ(Catalog::KeyForGuid("g"), std::nullopt);

    // Nested deeper than any stack would take, were the manifest read recursively.
    log.Clear();
    folder.Write("Assets/catalog.json", R"({"g": )" + std::string(200000, '[') + std::string(200000, ']') + "}");
    Catalog::Open(folder.Path().string());
    EXPECT_EQ(Catalog::KeyForGuid("g"), std::nullopt);
    EXPECT_EQ(log.Messages(engine::LogType::Error).size(), 1u);
}

struct FailureCase {
    std::string name;
    std::string key;
    std::string contents; // written under the key unless empty
};

void PrintTo(const FailureCase& value, std::ostream* out) { *out << value.name; }


// Not derived from CatalogTest, so the test body makes its own GameFolder and no text files are
// there beforehand.
class CatalogFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CatalogFailureTest, CompletesAsFailedWithAnErrorNamingTheKey)
{
    GameFolder folder;
    if (!GetParam().contents.empty())
        folder.Write(GetParam().key, GetParam().contents);
    LogCapture log;
    int calls = 0;
    // Texture2D is asked for in each case, so "WrongType" fails although its text file is there.
    CatalogHandle handle = Catalog::LoadAssetAsync<engine::Texture2D>(GetParam().key);
    handle.Completed([&](const CatalogHandle& done) {
        ++calls;
        EXPECT_EQ(done.Status(), CatalogStatus::Failed);
    });
    // Failures keep the same timing as successes: one step completes the load and runs the
    // callback, which learns the outcome from Status.
    engine::Engine::Step(0.016f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(handle.Result(), nullptr);
    EXPECT_FALSE(handle.Error().empty());
    EXPECT_TRUE(AnyContains(log.Messages(engine::LogType::Error), GetParam().key));
    handle.Release();
}

// The last argument supplies the test names, which GoogleTest requires to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Failures, CatalogFailureTest,
                         ::testing::Values(FailureCase{"Missing", "Assets/Res/none.png", ""},
                                           FailureCase{"WrongType", "Assets/Res/t.txt", "text"},
                                           FailureCase{"NotAnImage", "Assets/Res/bad.png", "not a png"},
                                           FailureCase{"UnknownKind", "Assets/Res/a.unknown", "x"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(CatalogTest, LocatorsFindLoadableKeysOfTheType)
{
    folder.WritePng("Assets/Res/i.png", 1, 1, [](int, int) { return engine::Color32(1, 2, 3, 4); });
    const auto& locator = *Catalog::Locators().front();
    // Locate answers by key and type without a load: Object fits the text file as a base type, and
    // a PNG can also be had as a Sprite. A directory such as "Assets/Res" is not an asset.
    EXPECT_TRUE(locator.Locate("Assets/Res/a.txt", engine::AssetType::Of<engine::Object>()));
    EXPECT_TRUE(locator.Locate("Assets/Res/a.txt", engine::AssetType::Of<TextAsset>()));
    EXPECT_FALSE(locator.Locate("Assets/Res/a.txt", engine::AssetType::Of<engine::Texture2D>()));
    EXPECT_TRUE(locator.Locate("Assets/Res/i.png", engine::AssetType::Of<engine::Sprite>()));
    EXPECT_FALSE(locator.Locate("Assets/Res/none.txt", engine::AssetType::Of<engine::Object>()));
    EXPECT_FALSE(locator.Locate("Assets/../x", engine::AssetType::Of<engine::Object>()));
    EXPECT_FALSE(locator.Locate("Assets/Res", engine::AssetType::Of<engine::Object>()));
}

TEST_F(CatalogTest, InitializeCompletesLaterAndFailsForAMissingFolder)
{
    std::shared_ptr<engine::AsyncOperation> init = Catalog::InitializeAsync();
    EXPECT_FALSE(init->IsDone());
    engine::Engine::Step(0.016f);
    EXPECT_TRUE(init->IsDone());
    EXPECT_FALSE(init->IsFailed());

    // Opening a folder that does not exist is not where the failure is reported; the next
    // InitializeAsync carries it, after a step.
    Catalog::Open((folder.Path() / "missing").string());
    LogCapture log;
    std::shared_ptr<engine::AsyncOperation> failed = Catalog::InitializeAsync();
    engine::Engine::Step(0.016f);
    EXPECT_TRUE(failed->IsFailed());
}

// The handle is taken by value so that the suspended routine keeps its own copy. A copy holds no
// reference, so the caller must not release before the routine has resumed, and the journal has to
// outlive it as well.
engine::Routine AwaitLoad(CatalogHandle handle, std::vector<std::string>* journal)
{
    co_await handle;
    journal->push_back(handle.Result<TextAsset>() ? handle.Result<TextAsset>()->GetText() : "null");
}

TEST_F(CatalogTest, ARoutineCanWaitForAnOperation)
{
    std::vector<std::string> journal;
    engine::GameObject* host = engine::GameObject::Create("host");
    auto* runner = host->AddComponent<enginetest::Recorder>(journal, "r");
    CatalogHandle handle = Catalog::LoadAssetAsync<TextAsset>("Assets/Res/a.txt");
    // The Recorder writes to the same journal, so its entries so far are dropped; Filter below
    // picks out the one line that matters for the same reason.
    journal.clear();
    runner->StartCoroutine(AwaitLoad(handle, &journal));
    EXPECT_TRUE(journal.empty());
    engine::Engine::Step(0.016f);
    EXPECT_EQ(enginetest::Filter(journal, "alpha"), std::vector<std::string>{"alpha"});
    handle.Release();
}

TEST_F(CatalogTest, GuidReferencesHoldOneLoadUntilReleased)
{
    folder.WriteManifest({{"g-a", "Assets/Res/a.txt"}});
    engine::CatalogGuidReference reference("g-a");
    EXPECT_TRUE(reference.RuntimeKeyIsValid());
    // A GUID counts as valid only if the manifest knows it, so an unknown one and an empty
    // reference both say no.
    EXPECT_FALSE(engine::CatalogGuidReference("nope").RuntimeKeyIsValid());
    EXPECT_FALSE(engine::CatalogGuidReference().RuntimeKeyIsValid());

    CatalogHandle handle = reference.LoadAssetAsync<TextAsset>();
    handle.WaitForCompletion();
    EXPECT_TRUE(reference.IsValid());
    ASSERT_NE(reference.Asset(), nullptr);
    {
        LogCapture log;
        // A second load on a reference that already holds one gives back the same handle, logs an
        // error and takes no further reference: the count stays at 1.
        CatalogHandle again = reference.LoadAssetAsync<TextAsset>();
        EXPECT_TRUE(again == handle);
        EXPECT_EQ(handle.ReferenceCount(), 1);
        EXPECT_EQ(log.Messages(engine::LogType::Error).size(), 1u);
    }
    // A copy carries the GUID only.
    engine::CatalogGuidReference copy = reference;
    EXPECT_EQ(copy.AssetGUID(), "g-a");
    EXPECT_FALSE(copy.IsValid());

    reference.ReleaseAsset();
    EXPECT_FALSE(reference.IsValid());
    EXPECT_EQ(Catalog::GetLiveOperationCount(), 0u);
    LogCapture log;
    reference.ReleaseAsset();
    // Releasing when nothing is held is only a warning, while a second Release on a plain handle
    // is an error.
    EXPECT_EQ(log.Messages(engine::LogType::Warning).size(), 1u);
}

TEST_F(CatalogTest, ADestroyedGuidReferenceGivesItsLoadBack)
{
    folder.WriteManifest({{"g-a", "Assets/Res/a.txt"}});
    {
        engine::CatalogGuidReference reference("g-a");
        // The returned handle can be dropped because the reference object owns the load and gives
        // it back in its destructor, at the end of this block.
        reference.LoadAssetAsync<TextAsset>();
        EXPECT_EQ(Catalog::GetLiveOperationCount(), 1u);
    }
    EXPECT_EQ(Catalog::GetLiveOperationCount(), 0u);
}

} // namespace

namespace {

TEST(CatalogFolderTest, OpeningAnotherFolderEndsSharingWithTheOldOnesOperations)
{
    GameFolder first;
    first.Write("Assets/a.txt", "first");
    CatalogHandle old = Catalog::LoadAssetAsync<TextAsset>("Assets/a.txt");
    old.WaitForCompletion();
    // Constructing the second folder reopens the catalogue there. The old operation stays alive
    // through its reference and keeps its text, but the same key now has to start a new one.
    GameFolder second;
    second.Write("Assets/a.txt", "second");
    CatalogHandle fresh = Catalog::LoadAssetAsync<TextAsset>("Assets/a.txt");
    fresh.WaitForCompletion();
    EXPECT_FALSE(old == fresh);
    EXPECT_EQ(old.Result<TextAsset>()->GetText(), "first");
    EXPECT_EQ(fresh.Result<TextAsset>()->GetText(), "second");
    old.Release();
    fresh.Release();
}

} // namespace

namespace {

TEST(CatalogReferenceTest, AnAcquiredReferenceKeepsTheResultAfterTheCreatorGivesItsOneBack)
{
    GameFolder folder;
    folder.Write("Assets/a.txt", "alpha");
    CatalogHandle creator = Catalog::LoadAssetAsync<TextAsset>("Assets/a.txt");
    CatalogHandle holder = creator; // a copy takes no reference
    EXPECT_EQ(creator.ReferenceCount(), 1);
    // Only Acquire and Release change the count; copying the handle above left it at 1. After
    // this, each of the two handles owes one Release.
    holder.Acquire();
    EXPECT_EQ(creator.ReferenceCount(), 2);
    creator.WaitForCompletion();
    creator.Release();
    ASSERT_TRUE(holder.IsValid());
    ASSERT_NE(holder.Result<TextAsset>(), nullptr);
    EXPECT_EQ(holder.DebugName(), "TextAsset Assets/a.txt");
    holder.Release();
    EXPECT_EQ(holder.ReferenceCount(), 0);
    EXPECT_EQ(CatalogHandle().DebugName(), "");
    EXPECT_FALSE(CatalogHandle().IsDone());
}

} // namespace
