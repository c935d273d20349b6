// Lua registration of asynchronous load handles.
#include "asset/asset_async_load_handle.h"
#include "asset/asset_reference.h"

#include "engine_lua/engine_event_lua.h"

#include "lua_interop/interop.h"

namespace Corvane {

void RegisterAssetAsyncLoadHandle(interop::State& lua)
{
    using Asset::AssetAsyncLoadHandle;

    interop::Class<AssetAsyncLoadHandle>(lua, "Corvane.Asset.AssetAsyncLoadHandle", "one asynchronous load")
        .Property("IsDone", &AssetAsyncLoadHandle::IsDone, "handle.IsDone")
        .Property("Progress", &AssetAsyncLoadHandle::Progress, "handle.Progress: 0..1")
        .Property("Cancel", &AssetAsyncLoadHandle::Cancel, &AssetAsyncLoadHandle::SetCancel,
                  "handle.Cancel: set before completion, the load completes unseen")
        .Property("Result", &AssetAsyncLoadHandle::Result,
                  "handle.Result: each read a new reference with its own count (Dispose each); an error before the "
                  "load is done")
        .Event("OnComplete", &AssetAsyncLoadHandle::OnComplete,
               "handle.OnComplete:Add(fn) / :Remove(fn): fn(handle) runs when the load completes, in a later frame")
        .MetaMethod("__tostring", &AssetAsyncLoadHandle::ToString, "tostring(handle)");
}

} // namespace Corvane
