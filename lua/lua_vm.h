// The Lua host service: the one Lua environment of the process, module loading, the Lua program's start-up and
// shut-down calls, and its per-frame tick.
#pragma once

#include "lua/lua_archive.h"
#include "lua/lua_class_cache.h"

#include "core/host_service_manager.h"
#include "core/i_disposable.h"
#include "core/i_service.h"

#include "lua_interop/handle.h"
#include "lua_interop/interop.h"

#include "engine/event.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane {

// Main thread only. The environment, the class registry, the log redirection and the module loader exist once per
// process, made by the first Initialize; every Initialize reads the archive and loads the three base modules.
class LuaVM : public Common::IService, public Common::IServiceUpdate, public IDisposable {
public:
    // void(classMeta, parentClassMeta): how "base.class" reports each class it declares.
    using SetupLuaNewClassCallback = std::function<void(interop::Table, interop::Table)>;
    // Registers the host classes that the Lua program reaches; the start-up passes all of them.
    using HostTypes = void (*)(interop::State&);

    // `hostTypes` is used when this Initialize creates the environment; null registers none.
    explicit LuaVM(HostTypes hostTypes = nullptr) : m_hostTypes(hostTypes) {}

    int ServiceType() const override { return static_cast<int>(Common::HostServiceManager::ServiceType::LUA_SERVICE); }
    // Reads "BuiltInData", creates the environment on first use, then loads "base.class" (handing it the
    // class-declaration callback), "PreRequest" (keeping its init, shutdown and clearCache) and
    // "base.LuaBindingBase". Throws when the archive or a base module is missing or of the wrong kind.
    void Initialize() override;
    // Whether the last Initialize loaded the three base modules; false again after Destroy.
    bool Loaded() const { return m_loaded; }
    // Throws InvalidOperationException "The Lua program failed to load: it is not started." when not Loaded: the
    // load failure is already logged, and running part of a program would only report what the rest lacks.
    void RequireLoaded() const;
    // Calls the Lua program's init with the module loader, then binds "_HostMessageService.OnMessage" and
    // "_BindingEnv". Returns whether init ran to its end; its Lua error, or a program without init, is logged.
    // RequireLoaded first.
    bool StartUp();
    // The binding layer's tick: frees the references that host-side handles dropped.
    void Update() override;
    // Calls the Lua program's shutdown, then clearCache, each logged when it fails, and drops the program's handles.
    // The environment stays.
    void Destroy() override;
    // Nothing: the asset service disposes the host after its own teardown.
    void Dispose() override {}

    interop::Table Global() const;
    interop::Table NewTable() const;
    // The Lua environment's memory in kilobytes.
    int Memory() const;

    // require(name) in the global environment; element 0 is the module's value. The name travels as an argument
    // of a fixed chunk, never as source text.
    std::vector<interop::Value> LoadFileAtPath(const std::string& name) const;
    // Runs code under chunkName with "_BindingEnv" as its environment; returns its results.
    std::vector<interop::Value> DoBindingString(std::string_view code, std::string_view chunkName) const;

    // The module loader: the hot-fix file (read anew each time, name handed back with the extension doubled), else
    // the packed entry (handed out once), else nothing with a warning. `name` becomes the file name.
    static std::optional<ByteArray> LoadFile(std::string& name, std::string_view extension);

    void OnLuaNewClass(const interop::Table& classMeta, const interop::Table& parentClassMeta);
    static LuaUtil::LuaClassCache::LuaClass* GetLuaClass(const interop::Table& classMeta);

    // "_HostMessageService.OnMessage" as bound by StartUp: void(message, pointer event data); null when absent.
    const interop::Function& SendHostMessage() const { return m_sendHostMessage; }

    const interop::Function& OnInit() const { return m_onInit; }
    const interop::Function& OnDestroy() const { return m_onDestroy; }
    const interop::Function& OnClearCache() const { return m_onClearCache; }

    // The environment; null until the first Initialize. Never replaced or closed.
    static interop::State* Default();
    static LuaUtil::LuaClassCache* LuaClassCache();

    // The hot-fix folder: the persistent data path followed by "/Lua/", fixed at first use.
    static const std::string& LUA_DEBUG_DIRECTORY();

    // Fired by Initialize right after "PreRequest" has loaded, and right after "base.class" was set up.
    static engine::Event<>& OnPreRequestLoaded();
    static engine::Event<>& OnVMCreated();
    // Fired by Destroy.
    static engine::Event<>& OnVMQuiting();

private:
    void CreateEnvironment() const;
    static void ReadPackedModules();

    HostTypes m_hostTypes;
    bool m_loaded = false;
    interop::Function m_onInit;
    interop::Function m_onDestroy;
    interop::Function m_onClearCache;
    SetupLuaNewClassCallback m_newClassCallback;
    interop::Table m_bindingEnv;
    interop::Function m_sendHostMessage;
    mutable interop::Function m_require; // the chunk LoadFileAtPath calls
};

} // namespace Corvane
