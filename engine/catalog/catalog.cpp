// The catalogue: the game folder, its GUID manifest, shared operations and the pump that completes them.
#include "engine/catalog/catalog.h"

#include "engine/application.h"
#include "engine/built_in/built_in_types.h"
#include "engine/catalog/asset_kinds.h"
#include "engine/catalog/catalog_operation.h"
#include "engine/documents/document_reader.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/world.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace engine {

using detail::CatalogOperation;

namespace {

// Turns keys and GUIDs into operations that load files from one game folder. A load call does no
// reading itself: it joins a live operation for the same key and type, or makes a new one and
// queues it for the pump that is installed on the engine. LoadInto does the reading for an
// operation, through the loader of its AssetKind or, for scenes, by building the objects and
// passing them to SceneManager. The folder, the manifest, the sharing table and the queues live in
// a single CatalogState that is reached through State(), and Open replaces the folder and manifest
// and empties the sharing table.
constexpr const char* MANIFEST_KEY = "Assets/catalog.json";

using SharingKey = std::pair<std::string, std::type_index>;

// The type is part of the key, so one .png requested as Texture2D and as Sprite gives two
// operations. Equal pairs hash alike; a collision between different pairs costs only time, since
// the map still compares them.
struct SharingKeyHash {
    std::size_t operator()(const SharingKey& key) const noexcept
    {
        return std::hash<std::string>()(key.first) * 31u + key.second.hash_code();
    }
};

struct CatalogState {
    std::optional<std::string> openedFolder;
    // Kept because GetFolder can change its answer; EnsureManifest compares the two to notice a
    // stale table.
    std::string manifestFolder; // the folder the manifest was read from
    bool manifestRead = false;
    std::unordered_map<std::string, std::string> guidToKey;

    // Weak pointers, so the table does not keep an operation alive. An entry may therefore have
    // expired, or hold an operation already released, and LoadAssetAsync checks for both.
    std::unordered_map<SharingKey, std::weak_ptr<CatalogOperation>, SharingKeyHash> shared;
    std::unordered_set<std::int32_t> liveHashes;
    // Raised in NewOperation and lowered in ForgetOperation, so the two must stay paired for each
    // operation.
    std::size_t liveCount = 0;

    // Operations to load or to deliver in the next pump, in the order they were queued.
    std::vector<std::shared_ptr<CatalogOperation>> pumpQueue;
    std::vector<std::function<void()>> pumpTasks;
    bool pumpInstalled = false;
};

CatalogState& State()
{
    // Documents name the engine's own components: they are known before anything is loaded.
    static CatalogState state = [] {
        RegisterBuiltInTypes();
        return CatalogState();
    }();
    return state;
}

void Pump()
{
    CatalogState& state = State();
    // What is queued while the pump runs waits for the next frame.
    std::vector<std::shared_ptr<CatalogOperation>> operations;
    // Swapping leaves the member queue empty, so a callback that starts another load appends to
    // that one and does not disturb the loop below. The local vector also holds a reference to
    // each operation while it runs.
    operations.swap(state.pumpQueue);
    std::vector<std::function<void()>> tasks;
    tasks.swap(state.pumpTasks);
    for (const std::shared_ptr<CatalogOperation>& operation : operations)
        operation->RunFromPump();
    // Tasks come after the operations. A manifest read queued by InitializeAsync thus runs after
    // the loads handled in the same pump.
    for (const std::function<void()>& task : tasks)
        Guarded(task);
}

// Installs the pump once. NewOperation and InitializeAsync call it before they queue anything,
// since queued work would otherwise wait without end.
void EnsurePump()
{
    CatalogState& state = State();
    if (state.pumpInstalled)
        return;
    state.pumpInstalled = true;
    Engine::AddPump(&Pump);
}

// The key has to be relative: joining with an absolute path drops the folder and keeps only the
// right-hand side. NormaliseKey refuses such keys.
std::string PathOf(const std::string& key) { return (std::filesystem::path(Catalog::GetFolder()) / key).string(); }

// Reads the manifest of the current folder; false with an error logged when it is malformed.
bool ReadManifest(bool logMissing)
{
    CatalogState& state = State();
    state.manifestFolder = Catalog::GetFolder();
    // Set before the file is opened, so a missing or malformed manifest is not read and logged
    // again for each GUID lookup. Another attempt comes with Open, InitializeAsync or a change of
    // folder.
    state.manifestRead = true;
    // Cleared up front, so a failure leaves an empty table and not the GUIDs of the folder before.
    state.guidToKey.clear();
    const std::string path = PathOf(MANIFEST_KEY);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (logMissing)
            Log::Error(fmt::format("The catalogue manifest '{0}' cannot be read.", path));
        // A missing manifest counts as an empty one when the caller did not ask for it to be
        // logged, and as a failure when it did.
        return !logMissing;
    }
    const nlohmann::json manifest = nlohmann::json::parse(file, nullptr, false);
    if (!manifest.is_object()) {
        Log::Error(fmt::format("The catalogue manifest '{0}' is not a JSON object of GUIDs to keys; it is ignored.",
                               path));
        return false;
    }
    // Collected aside and moved in at the end: one invalid entry, such as a number or "../a.png"
    // as the key, rejects the whole manifest and not just part of it.
    std::unordered_map<std::string, std::string> entries;
    for (auto it = manifest.begin(); it != manifest.end(); ++it) {
        const std::optional<std::string> key =
            it.value().is_string() ? Catalog::NormaliseKey(it.value().get<std::string>()) : std::nullopt;
        if (it.key().empty() || !key) {
            Log::Error(fmt::format("The catalogue manifest '{0}' has an invalid entry for \"{1}\"; it is ignored.",
                                   path, it.key()));
            return false;
        }
        entries.emplace(it.key(), *key);
    }
    state.guidToKey = std::move(entries);
    return true;
}

void EnsureManifest()
{
    const CatalogState& state = State();
    if (!state.manifestRead || state.manifestFolder != Catalog::GetFolder())
        ReadManifest(false);
}

// The operation is queued but not run, so callers can still set a scene mode or a failure on it
// before the pump gets there. It is not entered in the sharing table here.
std::shared_ptr<CatalogOperation> NewOperation(std::string key, const AssetType& type, bool scene)
{
    EnsurePump();
    auto operation = std::make_shared<CatalogOperation>(std::move(key), type, scene);
    ++State().liveCount;
    detail::ScheduleForPump(operation);
    return operation;
}

class FolderLocator final : public ResourceLocator {
public:
    const std::string& LocatorId() const override
    {
        static const std::string id = "GameFolder";
        return id;
    }

    // Answers without loading the asset, though for an .asset document KindCanProduce may read the
    // file to learn its type.
    bool Locate(std::string_view key, const AssetType& type) const override
    {
        const std::optional<std::string> normalised = Catalog::NormaliseKey(key);
        if (!normalised)
            return false;
        const detail::AssetKind* kind = detail::FindAssetKind(*normalised);
        const std::string path = PathOf(*normalised);
        // The overload with an error code reports trouble as "not a regular file" and does not
        // throw.
        std::error_code error;
        if (!kind || !std::filesystem::is_regular_file(path, error))
            return false;
        return detail::KindCanProduce(*kind, type, path);
    }
};

} // namespace

namespace detail {

void ScheduleForPump(const std::shared_ptr<CatalogOperation>& operation)
{
    State().pumpQueue.push_back(operation);
}

void ForgetOperation(const CatalogOperation& operation)
{
    CatalogState& state = State();
    if (!operation.IsScene()) {
        const auto found = state.shared.find(SharingKey(operation.Key(), operation.Type().Index()));
        // The entry is removed only if it still points to this operation. LoadAssetAsync may have
        // put a newer one under the same key after this one was released, and that one must stay
        // shared.
        if (found != state.shared.end() && found->second.lock().get() == &operation)
            state.shared.erase(found);
    }
    state.liveHashes.erase(operation.IdentityHash());
    --state.liveCount;
}

// Gives a non-zero hash that no live operation has; ForgetOperation makes it available again.
std::int32_t NewIdentityHash(std::uint64_t id)
{
    // The low bits of the id, moved on past any hash still in use.
    CatalogState& state = State();
    // Keeps the low 32 bits: id 4294967301 gives 5, and 6 if 5 is taken, while id 4294967296 gives
    // 0 and moves on to 1.
    auto hash = static_cast<std::int32_t>(static_cast<std::uint32_t>(id));
    while (hash == 0 || state.liveHashes.contains(hash))
        hash = static_cast<std::int32_t>(static_cast<std::uint32_t>(hash) + 1u);
    state.liveHashes.insert(hash);
    return hash;
}

namespace {

Object* LoadChecked(CatalogOperation& operation);

} // namespace

// Puts the asset's key into errors about the document's form, which do not know it themselves.
// Runtime errors from LoadChecked pass through unchanged.
Object* LoadInto(CatalogOperation& operation)
{
    try {
        return LoadChecked(operation);
    } catch (const FieldError& error) {
        throw std::runtime_error(fmt::format("The asset '{0}' is malformed: {1}", operation.Key(), error.what()));
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(fmt::format("The asset '{0}' is malformed: {1}", operation.Key(), error.what()));
    }
}

namespace {

Object* LoadChecked(CatalogOperation& operation)
{
    const std::string& key = operation.Key();
    const AssetKind* kind = FindAssetKind(key);
    if (!kind)
        throw std::runtime_error(fmt::format("The catalogue does not load files like '{0}'.", key));
    const std::string path = PathOf(key);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw std::runtime_error(fmt::format("The catalogue has no asset '{0}'.", key));
    LoadContext context(operation, path);
    if (operation.IsScene()) {
        if (!kind->scene)
            throw std::runtime_error(fmt::format("'{0}' is not a scene.", key));
        // {"name": s, "roots": [<object document>, ...]}
        const nlohmann::json document = context.ReadJson();
        if (!document.is_object())
            throw FieldError("a scene document must be a JSON object");
        std::string name = context.Stem();
        ReadMember(document, "name", name, context);
        // The roots are built before SceneManager is called, so a malformed object throws while
        // the loaded scenes are still untouched.
        std::vector<std::unique_ptr<GameObject>> roots;
        if (const auto it = document.find("roots"); it != document.end()) {
            DocumentReader reader(context);
            roots = reader.ReadRoots(*it);
        }
        bool built = false;
        // The callback captures locals by reference and so has to run before LoadScene returns;
        // `built` records whether it did.
        Scene& scene = SceneManager::LoadScene(std::move(name), [&roots, &built](Scene&) {
            built = true;
            for (std::unique_ptr<GameObject>& root : roots)
                ObjectAccess::Adopt(std::move(root), nullptr);
        }, operation.SceneMode());
        // If the callback did not run, the objects are still held here and are discarded before
        // the error is thrown.
        for (std::unique_ptr<GameObject>& root : roots)
            DiscardDetached(std::move(root));
        if (!built)
            throw std::runtime_error(fmt::format("The scene '{0}' cannot be loaded now.", key));
        return &scene;
    }
    // Checked before loading, so a request for the wrong type fails without the cost of building
    // the asset.
    if (!KindCanProduce(*kind, operation.Type(), path))
        throw std::runtime_error(fmt::format("'{0}' cannot be loaded as {1}.", key, operation.Type().Name()));
    Object* result = kind->load(context);
    // The check above goes by declared types; this one tests the object that was really made.
    if (!operation.Type().Accepts(result))
        throw std::runtime_error(fmt::format("'{0}' holds no {1}.", key, operation.Type().Name()));
    return result;
}

} // namespace

} // namespace detail

void Catalog::Open(std::string folder)
{
    // Operations of the previous folder live on for their holders but are not handed to loads of this one.
    State().shared.clear();
    State().openedFolder = std::move(folder);
    // A missing manifest is accepted silently. A malformed one is logged, but Open does not report
    // it to its caller.
    ReadManifest(false);
}

// Until Open has been called, the folder is the application's streaming assets path, asked for
// anew each time.
std::string Catalog::GetFolder()
{
    const CatalogState& state = State();
    return state.openedFolder ? *state.openedFolder : Application::GetStreamingAssetsPath();
}

std::shared_ptr<AsyncOperation> Catalog::InitializeAsync()
{
    EnsurePump();
    auto operation = std::make_shared<AsyncOperation>();
    // The folder is looked up when the task runs, so a call to Open made in between counts. The
    // captured pointer keeps the operation alive until then.
    State().pumpTasks.push_back([operation] {
        std::error_code error;
        const std::string folder = GetFolder();
        if (!std::filesystem::is_directory(folder, error)) {
            const std::string message = fmt::format("The catalogue folder '{0}' does not exist.", folder);
            Log::Error(message);
            operation->Fail(std::make_exception_ptr(std::runtime_error(message)));
            return;
        }
        // With no manifest there, ReadManifest(false) succeeds and the operation completes. With
        // one that exists but cannot be opened, ReadManifest(true) logs the error and the
        // operation fails.
        const bool exists = std::filesystem::exists(PathOf(MANIFEST_KEY), error);
        if (!ReadManifest(exists)) {
            operation->Fail(std::make_exception_ptr(
                std::runtime_error(fmt::format("The catalogue manifest of '{0}' is malformed.", folder))));
            return;
        }
        operation->Complete();
    });
    return operation;
}

const std::vector<std::shared_ptr<ResourceLocator>>& Catalog::Locators()
{
    static const std::vector<std::shared_ptr<ResourceLocator>> locators{std::make_shared<FolderLocator>()};
    return locators;
}

std::optional<std::string> Catalog::KeyForGuid(std::string_view guid)
{
    EnsureManifest();
    const CatalogState& state = State();
    const auto found = state.guidToKey.find(std::string(guid));
    if (found == state.guidToKey.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> Catalog::NormaliseKey(std::string_view key)
{
    if (key.empty() || key.front() == '/' || key.front() == '\\')
        return std::nullopt;
    // A drive letter ("C:") is absolute as well.
    if (key.size() >= 2 && key[1] == ':')
        return std::nullopt;
    std::string normalised;
    std::size_t start = 0;
    while (start <= key.size()) {
        std::size_t end = key.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = key.size();
        const std::string_view segment = key.substr(start, end - start);
        // Refused wherever it stands, even in "a/../b.png", which would not leave the folder.
        if (segment == "..")
            return std::nullopt;
        if (!segment.empty() && segment != ".") {
            if (!normalised.empty())
                normalised += '/';
            normalised += segment;
        }
        start = end + 1;
    }
    // A key such as "./" has no real segment left.
    if (normalised.empty())
        return std::nullopt;
    return normalised;
}

CatalogHandle Catalog::LoadAssetAsync(std::string_view key, const AssetType& type)
{
    const std::optional<std::string> normalised = NormaliseKey(key);
    if (!normalised) {
        // A refused key still gets a handle; the failure arrives through the pump like any other
        // load error. The operation is not shared.
        auto operation = NewOperation(std::string(key), type, false);
        operation->FailWhenRun(fmt::format("The catalogue refuses the key '{0}': keys are relative paths inside "
                                           "the game folder.",
                                           key));
        return CatalogHandle(operation);
    }
    CatalogState& state = State();
    const SharingKey sharing(*normalised, type.Index());
    if (const auto found = state.shared.find(sharing); found != state.shared.end()) {
        // The lock and the state are both tested, because an operation can be released while
        // something still holds the object.
        if (std::shared_ptr<CatalogOperation> operation = found->second.lock();
            operation && operation->GetState() != CatalogOperation::State::Released) {
            // The new holder is counted before the handle is made for it.
            operation->Acquire();
            return CatalogHandle(operation);
        }
    }
    auto operation = NewOperation(*normalised, type, false);
    // Assignment replaces an expired or released entry left under the same key.
    state.shared[sharing] = operation;
    return CatalogHandle(operation);
}

// A known GUID becomes its key first, so loads by GUID and by key share one operation.
CatalogHandle Catalog::LoadAssetByGuidAsync(std::string_view guid, const AssetType& type)
{
    if (const std::optional<std::string> key = KeyForGuid(guid))
        return LoadAssetAsync(*key, type);
    auto operation = NewOperation("guid:" + std::string(guid), type, false);
    operation->FailWhenRun(fmt::format("The catalogue manifest has no asset with GUID '{0}'.", guid));
    return CatalogHandle(operation);
}

CatalogHandle Catalog::LoadSceneAsync(std::string_view key, LoadSceneMode mode, bool, int)
{
    const std::optional<std::string> normalised = NormaliseKey(key);
    // Scene operations are not entered in the sharing table: each call makes its own, even for the
    // same key.
    auto operation = NewOperation(normalised ? *normalised : std::string(key), AssetType::Of<Scene>(), true);
    operation->SetSceneMode(mode);
    if (!normalised)
        operation->FailWhenRun(fmt::format("The catalogue refuses the scene key '{0}': keys are relative paths "
                                           "inside the game folder.",
                                           key));
    return CatalogHandle(operation);
}

std::size_t Catalog::GetLiveOperationCount() { return State().liveCount; }

} // namespace engine
