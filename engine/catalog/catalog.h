// The asset catalogue: a game folder whose relative paths are keys, with a GUID manifest and shared load operations.
#pragma once

#include "engine/documents/asset_type.h"
#include "engine/catalog/catalog_handle.h"
#include "engine/async_operation.h"
#include "engine/scene.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Answers whether a key can be loaded, without loading it.
class ResourceLocator {
public:
    virtual ~ResourceLocator() = default;
    virtual const std::string& LocatorId() const = 0;
    // The key names an existing file of a loadable kind that can be loaded as `type` (AssetType::Of<Object>(): any
    // type). Nothing is loaded; only a .asset document is read, for its "type".
    virtual bool Locate(std::string_view key, const AssetType& type) const = 0;
};

// Keys are paths relative to the folder ("Assets/Res/UI/Main.template"); '\' counts as '/', and empty or "."
// segments are dropped. Absolute keys and keys with a ".." segment are refused. "Assets/catalog.json" maps GUIDs to
// keys: {"<guid>": "<key>", ...}. Loads complete in the pump of a later frame, on the main thread.
class Catalog {
public:
    // Serves `folder` from now on and reads its manifest (a missing manifest means no GUIDs; a malformed one is
    // logged and ignored). Live operations keep what they loaded, but later loads no longer share them.
    static void Open(std::string folder);
    // The folder opened, else the application's shipped-data folder.
    static std::string GetFolder();

    // Reads the manifest again; completes in a later pump, failed when the folder does not exist or the manifest is
    // malformed. Loads do not wait for it.
    static std::shared_ptr<AsyncOperation> InitializeAsync();

    // The folder's locator is the one locator.
    static const std::vector<std::shared_ptr<ResourceLocator>>& Locators();

    // The key the manifest gives the GUID, if any.
    static std::optional<std::string> KeyForGuid(std::string_view guid);
    // The key as loads use it, or nullopt when it is refused.
    static std::optional<std::string> NormaliseKey(std::string_view key);

    // While an operation of the same normalised key and type is referenced, this returns a handle of it and takes
    // a reference on it; otherwise a new operation with one reference, that of the caller. A key that is refused,
    // names no file, holds another type or a malformed document completes as failed with an error logged naming it.
    template <typename T>
    static CatalogHandle LoadAssetAsync(std::string_view key)
    {
        return LoadAssetAsync(key, AssetType::Of<T>());
    }
    static CatalogHandle LoadAssetAsync(std::string_view key, const AssetType& type);
    // By the manifest's GUID; an unknown GUID completes as failed with an error naming it.
    template <typename T>
    static CatalogHandle LoadAssetByGuidAsync(std::string_view guid)
    {
        return LoadAssetByGuidAsync(guid, AssetType::Of<T>());
    }
    static CatalogHandle LoadAssetByGuidAsync(std::string_view guid, const AssetType& type);

    // Builds the scene of a .scene document through SceneManager (Single replaces the loaded scenes, Additive adds
    // it) when it completes; the result is the Scene. Never shared; releasing it does not unload the scene, and the
    // assets the document names stay loaded until the scene is unloaded. `activateOnLoad` and `priority` are
    // accepted and ignored: a scene is always activated as it loads, and loads complete in the order started.
    static CatalogHandle LoadSceneAsync(std::string_view key, LoadSceneMode mode = LoadSceneMode::Single,
                                        bool activateOnLoad = true, int priority = 100);

    // Referenced operations (loading or loaded), for tests and statistics.
    static std::size_t GetLiveOperationCount();
};

} // namespace engine
