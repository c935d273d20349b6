// The Lua binding's hot paths against their baselines in the same run: a click reaching a Lua method through the
// event component, the class cache and the binding layer, beside a plain protected call of the same Lua function from
// C++; and 1,000 objects instantiated from a template whose LuaBinding writes three binding-data fields, beside the
// same template without Lua (both reported per object).
#include "lua_binding/event_component_types.h"
#include "lua_binding/lua_binding.h"
#include "lua_binding/lua_binding_event_base.h"
#include "lua_binding/lua_binding_simple_events.h"

#include "asset/asset_reference.h"
#include "asset/asset_service.h"
#include "core/host_service_manager.h"
#include "core/start_up/host_types.h"
#include "core/stat_service.h"
#include "lua/lua_archive.h"
#include "lua/lua_vm.h"

#include "engine/application.h"
#include "engine/catalog/catalog.h"
#include "engine/engine.h"
#include "engine/game_object.h"

#include "bench/support/run_with_world.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Corvane::Asset::AssetReference;
using Corvane::Asset::AssetService;
using Corvane::Common::HostServiceManager;

constexpr int OBJECTS = 1000;

constexpr const char* PANEL = R"({"name": "Panel", "id": 1, "components": [
    {"type": "LuaBinding", "fields": {"luaFile": "bench.Clicker"}}],
    "children": [{"name": "Buy", "components": [{"type": "LuaBindingClickEvent", "fields": {"clickEvent": [
        {"function": {"binding": {"ref": 1}, "luaMethodName": "onBuy"}, "param": {"type": 3, "str": "sword"}}]}}]}]})";

constexpr const char* ITEM_WITH_LUA = R"({"name": "Item", "components": [
    {"type": "LuaBinding", "fields": {"luaFile": "bench.Item", "luaData": [
        {"kind": "LuaBindingIntegerData", "fieldName": "level", "fieldType": "int", "data": 3},
        {"kind": "LuaBindingStringData", "fieldName": "title", "data": "sword"},
        {"kind": "LuaBindingNumberData", "fieldName": "weight", "data": 1.5}]}}]})";

constexpr const char* ITEM_WITHOUT_LUA = R"({"name": "Item", "components": []})";

void WriteFile(const fs::path& path, const std::string& contents)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

// One game folder, registry and Lua host for the whole run: the sample's Lua program with the bench's classes.
class World {
public:
    World() : m_root(fs::temp_directory_path() / ("corvane-bench-" + std::to_string(std::random_device{}())))
    {
        const fs::path source = CORVANE_SOURCE_DIR;
        const fs::path program = m_root / "lua-src";
        fs::create_directories(program);
        fs::copy(source / "sample" / "lua-src", program, fs::copy_options::recursive);
        fs::copy(source / "bench" / "lua_binding" / "lua", program, fs::copy_options::recursive);
        Corvane::PackLuaFolder(program, m_root / "BuiltInData");
        WriteFile(m_root / "Assets/Res/Panel.template", PANEL);
        WriteFile(m_root / "Assets/Res/ItemWithLua.template", ITEM_WITH_LUA);
        WriteFile(m_root / "Assets/Res/ItemWithoutLua.template", ITEM_WITHOUT_LUA);
        fs::create_directories(m_root / "persistent");
        engine::Application::SetPersistentDataPath((m_root / "persistent").string());
        engine::Application::SetStreamingAssetsPath(m_root.string());
        engine::Catalog::Open(m_root.string());
        Corvane::RegisterLuaBindingComponentTypes();
        Corvane::LuaBindingEvent::LuaBindingEventBase::OnLoad();
        HostServiceManager::Initialize();
        HostServiceManager::Register(std::make_shared<Corvane::Common::StatService>());
        HostServiceManager::Register(std::make_shared<AssetService>());
        HostServiceManager::Register(std::make_shared<Corvane::LuaVM>(&Corvane::RegisterHostTypes));
    }
    // Inside main: the engine's own state must still be there for the teardown.
    ~World()
    {
        engine::Engine::Shutdown(); // raises Quitting, which tears the registry down
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

private:
    fs::path m_root;
};

std::unique_ptr<World> g_world;

// The panel after its first frame: the click component holds its configured method, the binding its instance.
struct Panel {
    Panel() : reference(AssetService::Get()->LoadGameObject("Panel.template"))
    {
        engine::GameObject* panel = reference->Instantiate(nullptr, false);
        click = panel->GetTransform()->Find("Buy")->GetGameObject()->GetComponent<Corvane::LuaBindingEvent::LuaBindingClickEvent>();
        binding = panel->GetComponent<Corvane::LuaBinding>();
        engine::Engine::Step(1.0f / 60.0f);
    }

    std::shared_ptr<AssetReference> reference;
    Corvane::LuaBindingEvent::LuaBindingClickEvent* click = nullptr;
    Corvane::LuaBinding* binding = nullptr;
};

// Each click must have reached the method, or the figure would measure a shortcut.
void CheckEveryClickArrived(benchmark::State& state, const Panel& panel, std::int64_t before)
{
    const auto clicks = panel.binding->LuaInstance().Get<std::int64_t>("clicks");
    if (clicks - before != static_cast<std::int64_t>(state.iterations()))
        state.SkipWithError("a click did not reach the Lua method");
}

void BM_ClickThroughTheEventComponent(benchmark::State& state)
{
    Panel panel;
    panel.click->OnClick();
    for (auto _ : state)
        panel.click->OnClick();
    CheckEveryClickArrived(state, panel, 1);
}
BENCHMARK(BM_ClickThroughTheEventComponent);

int Traceback(lua_State* L)
{
    luaL_traceback(L, L, lua_tostring(L, 1), 1);
    return 1;
}

// onBuy(instance, nil, "sword") in one protected call with a traceback handler. Not inlined, so an instruction
// profile can count it by itself as it counts LuaBindingClickEvent::OnClick.
[[gnu::noinline]] bool PlainCall(lua_State* L, int method, int instance)
{
    lua_pushcfunction(L, &Traceback);
    lua_rawgeti(L, LUA_REGISTRYINDEX, method);
    lua_rawgeti(L, LUA_REGISTRYINDEX, instance);
    lua_pushnil(L);
    lua_pushliteral(L, "sword");
    const bool called = lua_pcall(L, 3, 0, -5) == LUA_OK;
    lua_settop(L, 0);
    return called;
}

// Baseline: the same method called the plain way, its function and instance held in registry references.
void BM_PlainProtectedCallOfTheMethod(benchmark::State& state)
{
    Panel panel;
    panel.binding->LuaInstance().Set("clicks", 0);
    lua_State* L = Corvane::LuaVM::Default()->L();
    panel.binding->LuaInstance().Push(L);
    lua_getfield(L, -1, "onBuy");
    const int method = luaL_ref(L, LUA_REGISTRYINDEX);
    const int instance = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        if (!PlainCall(L, method, instance))
            state.SkipWithError("the plain call failed");
    }
    luaL_unref(L, LUA_REGISTRYINDEX, method);
    luaL_unref(L, LUA_REGISTRYINDEX, instance);
    CheckEveryClickArrived(state, panel, 0);
}
BENCHMARK(BM_PlainProtectedCallOfTheMethod);

// OBJECTS instances per iteration; their destruction is outside the timing.
void InstantiateObjects(benchmark::State& state, const char* key)
{
    auto reference = AssetService::Get()->LoadGameObject(key);
    std::vector<engine::GameObject*> made;
    made.reserve(OBJECTS);
    for (auto _ : state) {
        for (int i = 0; i < OBJECTS; ++i)
            made.push_back(reference->Instantiate(nullptr, false));
        state.PauseTiming();
        for (engine::GameObject* object : made)
            engine::Object::Destroy(object);
        made.clear();
        engine::Engine::Step(1.0f / 60.0f);
        state.ResumeTiming();
    }
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * OBJECTS,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    reference->Dispose();
}

void BM_Instantiate1000WithLuaBinding(benchmark::State& state) { InstantiateObjects(state, "ItemWithLua.template"); }
BENCHMARK(BM_Instantiate1000WithLuaBinding)->Unit(benchmark::kMillisecond);

void BM_Instantiate1000WithoutLua(benchmark::State& state) { InstantiateObjects(state, "ItemWithoutLua.template"); }
BENCHMARK(BM_Instantiate1000WithoutLua)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return bench::RunWithWorld(argc, argv, g_world); }
