// Lua registration of asynchronous load handles.
#include "asset/asset_async_load_handle.h"
#include "asset/asset_reference.h"

#include "engine_lua/engine_event_lua.h"

#include "lua_interop/interop.h"

namespace Corvane {

// Binds the script names straight to the C++ members, so a script and native code holding the same
// handle see one state. Result is bound as a property although it is a method that counts: reading
// it twice gives two references and raises the entry's count by 2, while the load's own catalogue
// reference is given back by the first read alone.
void RegisterAssetAsyncLoadHandle(interop::State& lua)
{
    using Asset::AssetAsyncLoadHandle;

    // Cancel is the one property with a setter. Complete looks at the flag a single time, so
    // setting it afterwards no longer stops OnComplete.
    interop::Class<AssetAsyncLoadHandle>(lua, "Corvane.Asset.AssetAsyncLoadHandle",
                                         "one asynchronous load; it completes in a later frame, also when it fails")
        .Property("IsDone", &AssetAsyncLoadHandle::IsDone, "handle.IsDone: true once the load has completed or failed")
        .Property("Progress", &AssetAsyncLoadHandle::Progress, "handle.Progress: how far the load is, 0..1")
        .Property("Cancel", &AssetAsyncLoadHandle::Cancel, &AssetAsyncLoadHandle::SetCancel,
                  "handle.Cancel: set before completion, the load completes without OnComplete and counts nothing")
        .Property("Result", &AssetAsyncLoadHandle::Result,
                  "ref = handle.Result: each read a new Corvane.Asset.AssetReference holding one count (Dispose each); "
                  "its getters give nil for a failed load; raises \"Dont request result before load process is "
                  "done.\" before IsDone")
        .Event("OnComplete", &AssetAsyncLoadHandle::OnComplete,
               "handle.OnComplete:Add(fn) / :Remove(fn): fn(handle) runs once when the load completes, in a later "
               "frame, also for a failed load; an error in fn is logged and the next fn runs")
        .MetaMethod("__tostring", &AssetAsyncLoadHandle::ToString,
                    "tostring(handle): \"Load \", the asset type and its key (\"Load TextAsset Assets/Res/a.txt\")");
}

} // namespace Corvane
