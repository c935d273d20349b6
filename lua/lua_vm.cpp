// The Lua host service: the one Lua environment of the process, module loading, the Lua program's start-up and
// shut-down calls, and its per-frame tick.
#include "lua/lua_vm.h"

#include "engine_lua/lua_call_failure.h"
#include "lua/lua_native_bridge.h"

#include "asset/asset_service.h"
#include "asset/file_loader.h"
#include "core/errors.h"

#include "engine/application.h"
#include "engine/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unordered_map>

namespace Corvane {

namespace fs = std::filesystem;

namespace {

// What exists once per process. The environment and the class registry are never freed: handles and host objects
// may refer to them until the process ends.
struct Statics {
    interop::State* environment = nullptr;
    LuaUtil::LuaClassCache* classCache = nullptr;
    // Entry name ("base/class.lua") to module bytes, until the module is first handed out.
    std::unordered_map<std::string, ByteArray> unzipLuaFiles = [] {
        std::unordered_map<std::string, ByteArray> files;
        files.reserve(2048);
        return files;
    }();
    engine::Event<> onPreRequestLoaded;
    engine::Event<> onVMCreated;
    engine::Event<> onVMQuiting;
};

Statics& GetStatics()
{
    static Statics statics;
    return statics;
}

interop::State& Environment()
{
    interop::State* state = GetStatics().environment;
    if (state == nullptr)
        throw InvalidOperationException("The Lua environment does not exist yet.");
    return *state;
}

// require with the name as an argument: no name, however it is spelt, becomes source text.
constexpr std::string_view REQUIRE_CHUNK = "return require(...)";
// What an error of that require names as its place: the host, not a file.
constexpr std::string_view REQUIRE_CHUNK_NAME = "=[host]";

template <class T>
T FirstResultAs(const std::vector<interop::Value>& results, std::string_view module, std::string_view kind)
{
    if (results.empty() || !results.front().Is<T>() || results.front().IsNil())
        throw InvalidOperationException(fmt::format("The Lua module {0} must return {1}.", module, kind));
    return results.front().As<T>();
}

ByteArray ReadHotfixFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    ByteArray bytes;
    if (file)
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (!file || file.bad())
        throw std::runtime_error(fmt::format("The hot-fix file {0} cannot be read.", path.string()));
    return bytes;
}

} // namespace

void LuaVM::Initialize()
{
    m_loaded = false;
    ReadPackedModules();
    if (GetStatics().environment == nullptr)
        CreateEnvironment();

    // The registry outlives this object, and Lua may keep the callback as long as it likes: no pointer to us.
    m_newClassCallback = [](interop::Table classMeta, interop::Table parentClassMeta) {
        LuaClassCache()->Register(classMeta, parentClassMeta);
    };
    FirstResultAs<interop::Function>(LoadFileAtPath("base.class"), "base.class", "a function").Call(m_newClassCallback);
    OnVMCreated().Invoke();

    const auto preRequest = FirstResultAs<interop::Table>(LoadFileAtPath("PreRequest"), "PreRequest", "a table");
    m_onInit = preRequest.Get<interop::Function>("init");
    m_onDestroy = preRequest.Get<interop::Function>("shutdown");
    m_onClearCache = preRequest.Get<interop::Function>("clearCache");
    OnPreRequestLoaded().Invoke();

    LoadFileAtPath("base.LuaBindingBase");
    m_loaded = true;

    // The asset service disposes the host after its own teardown, which comes after ours.
    if (Asset::AssetService* assets = Asset::AssetService::Get()) {
        if (const std::shared_ptr<IService> self = weak_from_this().lock())
            assets->AddAfterDestroy(std::shared_ptr<IDisposable>(self, this));
    }
}

void LuaVM::ReadPackedModules()
{
    const std::unique_ptr<std::istream> stream = Asset::FileLoader::LoadFileSync("BuiltInData", true);
    ByteArray archive((std::istreambuf_iterator<char>(*stream)), std::istreambuf_iterator<char>());
    if (stream->bad())
        throw std::runtime_error("The packed Lua archive BuiltInData cannot be read.");
    auto& files = GetStatics().unzipLuaFiles;
    for (LuaArchiveEntry& entry : ReadLuaArchive(archive))
        files.insert_or_assign(std::move(entry.name), std::move(entry.bytes));
}

void LuaVM::CreateEnvironment() const
{
    DescribeLuaErrorsInTheLog();
    auto state = std::make_unique<interop::State>();
    state->AddBuiltin("cjson", &LuaNativeBridge::LoadLuaCJson);
    state->AddBuiltin("chronos", &LuaNativeBridge::LoadChronos);
    LuaNativeBridge::OverrideLogFunction(state->L());
    auto classCache = std::make_unique<LuaUtil::LuaClassCache>();
    state->AddLoader([](std::string& name) { return LoadFile(name, ".lua"); });
    if (m_hostTypes)
        m_hostTypes(*state);
    // Lua holds services by plain pointer: one that leaves the registry reads as destroyed from then on.
    Common::HostServiceManager::ServiceRemoved().Add(
        [lua = state.get()](Common::IService& service) { interop::Forget(*lua, &service); });

    Statics& statics = GetStatics();
    statics.classCache = classCache.release();
    statics.environment = state.release();
}

void LuaVM::RequireLoaded() const
{
    if (!m_loaded)
        throw InvalidOperationException("The Lua program failed to load: it is not started.");
}

bool LuaVM::StartUp()
{
    RequireLoaded();
    if (!m_onInit) {
        engine::Log::Error("The Lua program has no init function: it is not started.");
        return false;
    }
    using ModuleReader = std::function<std::optional<ByteArray>(std::string)>;
    const bool started = CallLuaLogged([this] {
        m_onInit.Call(ModuleReader([](std::string name) { return LoadFile(name, ".lua"); }));
    });
    CallLuaLogged([this] { m_sendHostMessage = Global().GetPath<interop::Function>("_HostMessageService.OnMessage"); });
    CallLuaLogged([this] { m_bindingEnv = Global().Get<interop::Table>("_BindingEnv"); });
    return started;
}

void LuaVM::Update()
{
    Environment().Tick();
}

void LuaVM::Destroy()
{
    // Each call is logged on failure: the rest of the teardown must run whatever the Lua program does.
    CallIfBoundLogged(m_onDestroy);
    CallIfBoundLogged(m_onClearCache);
    OnVMQuiting().Invoke();

    m_loaded = false;
    m_newClassCallback = nullptr;
    m_onInit.Reset();
    m_onDestroy.Reset();
    OnVMCreated().Clear();
    OnVMQuiting().Clear();
    if (interop::State* state = Default())
        state->CollectGarbage();
}

interop::Table LuaVM::Global() const { return Environment().Globals(); }

interop::Table LuaVM::NewTable() const { return Environment().NewTable(); }

int LuaVM::Memory() const { return Environment().MemoryKilobytes(); }

std::vector<interop::Value> LuaVM::LoadFileAtPath(const std::string& name) const
{
    // Compiled once: every object a LuaBinding wakes on comes through here.
    if (!m_require)
        m_require = Environment().Load(REQUIRE_CHUNK, REQUIRE_CHUNK_NAME);
    return m_require.CallMulti(name);
}

std::vector<interop::Value> LuaVM::DoBindingString(std::string_view code, std::string_view chunkName) const
{
    return Environment().DoString(code, chunkName, m_bindingEnv);
}

std::optional<ByteArray> LuaVM::LoadFile(std::string& name, std::string_view extension)
{
    std::ranges::replace(name, '.', '/');
    name += extension;
    // With every dot turned into a slash no ".." segment is left, so the path stays inside the hot-fix folder.
    const fs::path hotfix = LUA_DEBUG_DIRECTORY() + name;
    std::error_code ignored;
    // Only a file counts: a folder of that name is no hot fix.
    if (fs::is_regular_file(hotfix, ignored)) {
        engine::Log::Warning("HOTFIX FILE : " + hotfix.string());
        name += extension;
        return ReadHotfixFile(hotfix);
    }
    auto& files = GetStatics().unzipLuaFiles;
    if (const auto found = files.find(name); found != files.end()) {
        ByteArray bytes = std::move(found->second);
        files.erase(found);
        return bytes;
    }
    engine::Log::Warning(name + " not found in packed lua.");
    return std::nullopt;
}

void LuaVM::OnLuaNewClass(const interop::Table& classMeta, const interop::Table& parentClassMeta)
{
    LuaClassCache()->Register(classMeta, parentClassMeta);
}

LuaUtil::LuaClassCache::LuaClass* LuaVM::GetLuaClass(const interop::Table& classMeta)
{
    LuaUtil::LuaClassCache* cache = LuaClassCache();
    return cache == nullptr ? nullptr : cache->TryGetClass(classMeta);
}

interop::State* LuaVM::Default() { return GetStatics().environment; }

LuaUtil::LuaClassCache* LuaVM::LuaClassCache() { return GetStatics().classCache; }

const std::string& LuaVM::LUA_DEBUG_DIRECTORY()
{
    static const std::string directory = engine::Application::GetPersistentDataPath() + "/Lua/";
    return directory;
}

engine::Event<>& LuaVM::OnPreRequestLoaded() { return GetStatics().onPreRequestLoaded; }

engine::Event<>& LuaVM::OnVMCreated() { return GetStatics().onVMCreated; }

engine::Event<>& LuaVM::OnVMQuiting() { return GetStatics().onVMQuiting; }

} // namespace Corvane
