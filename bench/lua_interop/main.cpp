// The binding layer's speed, each case beside the same operation written on the plain Lua C API in the same
// state and run. Cases called from Lua run 1000 calls per iteration in a Lua loop (time / 1000 = one call);
// host-side cases run one operation per iteration. Counters: heap allocations per call, C++ and Lua.
//
// The plain side does the same work as ours: luaL_checkudata plus the weak-handle check on host objects, one
// __index function over methods and properties, a base-class check for inherited methods, a traceback handler
// on protected calls, and on host-side reads the same type check and the metatable test that keeps metamethods
// from raising errors through C++ frames.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "bench/lua_interop/allocation_counter.h"
#include "bench/lua_interop/bench_types.h"
#include "bench/lua_interop/plain_api.h"
#include "lua_interop/interop.h"

template <>
struct interop::Lifetime<bench::Counter> {
    static std::weak_ptr<const void> Token(const bench::Counter& counter) { return counter.alive; }
};

namespace {

using bench::Base;
using bench::Counter;
using bench::Derived;
using bench::Vec3;

constexpr int kCallsPerLoop = 1000;

// One state with both bindings of the same objects: globals OursCounter/PlainCounter, OursDerived/PlainDerived.
struct Fixture {
    Fixture()
    {
        interop::Namespace(lua, "Ours")
            .Function("Add", [](std::int64_t a, std::int64_t b) { return a + b; })
            .Function("Triple", [](std::int64_t n) { return std::make_tuple(n, static_cast<double>(n) * 0.5, n > 0); })
            .Function("MakeVec", [](double x, double y, double z) { return Vec3{x, y, z}; });
        interop::Class<Counter>(lua, "Ours.Counter").Method("Add", &Counter::Add).Property("value", &Counter::value);
        interop::Class<Base>(lua, "Ours.Base").Method("Accumulate", &Base::Accumulate);
        interop::Class<Derived, Base>(lua, "Ours.Derived");
        interop::ValueClass<Vec3>(lua, "Ours.Vec3");
        bench::RegisterPlain(lua.L());

        lua.Set("OursCounter", &counter);
        lua.Set("OursDerived", &derived);
        bench::PushPlainCounter(lua.L(), counter);
        lua_setglobal(lua.L(), "PlainCounter");
        bench::PushPlainDerived(lua.L(), derived);
        lua_setglobal(lua.L(), "PlainDerived");
        bench::CountLuaAllocations(lua.L());
    }

    interop::State lua;
    Counter counter;
    Derived derived;
};

// Counts the allocations made while the benchmark loop ran.
class Allocations {
public:
    explicit Allocations(benchmark::State& state) : m_state(state), m_cpp(bench::CppAllocations()), m_lua(bench::LuaAllocations()) {}

    void Report(double callsPerIteration)
    {
        double calls = static_cast<double>(m_state.iterations()) * callsPerIteration;
        m_state.counters["cpp_allocs"] = static_cast<double>(bench::CppAllocations() - m_cpp) / calls;
        m_state.counters["lua_allocs"] = static_cast<double>(bench::LuaAllocations() - m_lua) / calls;
    }

private:
    benchmark::State& m_state;
    std::uint64_t m_cpp;
    std::uint64_t m_lua;
};

// A Lua loop of kCallsPerLoop operations; {0} in the body is "Ours" or "Plain".
void LuaLoop(benchmark::State& state, const char* side, const char* body)
{
    Fixture fixture;
    interop::Function loop =
        fixture.lua.Load(fmt::format(fmt::runtime("local n = ...\n{1}"), side, fmt::format(fmt::runtime(body), side)), "=loop");
    loop.Call(kCallsPerLoop); // warm: caches filled, userdata made
    Allocations allocations(state);
    for (auto _ : state)
        loop.Call(kCallsPerLoop);
    allocations.Report(kCallsPerLoop);
    state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
}

constexpr const char* kCallFromLua = "local f = {0}.Add for i = 1, n do f(i, 1) end";
constexpr const char* kMemberCall = "local o = {0}Counter for i = 1, n do o:Add(1) end";
constexpr const char* kPropertyRead = "local o, s = {0}Counter, 0 for i = 1, n do s = o.value end";
constexpr const char* kPropertyWrite = "local o = {0}Counter for i = 1, n do o.value = i end";
constexpr const char* kNewUserdata = "local make = {0}.MakeVec for i = 1, n do make(i, 2, 3) end";
constexpr const char* kBaseMethod = "local d = {0}Derived for i = 1, n do d:Accumulate(1) end";
constexpr const char* kSeveralResults = "local f = {0}.Triple for i = 1, n do local a, b, c = f(i) end";


// Host-side cases: one operation per iteration.
template <class Body>
void HostLoop(benchmark::State& state, Fixture& fixture, Body body)
{
    body(0);
    Allocations allocations(state);
    std::int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(body(++i));
    allocations.Report(1);
}

// The same type check as ours: a number with an integer value, never a string.
std::int64_t CheckedInteger(lua_State* L)
{
    int isInteger = 0;
    std::int64_t value = lua_type(L, -1) == LUA_TNUMBER ? lua_tointegerx(L, -1, &isInteger) : 0;
    lua_pop(L, 1);
    return isInteger ? value : -1;
}

// Indexing a table that has a metatable may run Lua code that raises an error: like ours, the plain host code
// takes the fast unprotected access only for tables without one (and would need a protected call otherwise).
bool HasMetatable(lua_State* L, int index)
{
    if (!lua_getmetatable(L, index))
        return false;
    lua_pop(L, 1);
    return true;
}

// The plain protected call: traceback handler, function, arguments, lua_pcall, checked integer result.
std::int64_t PlainCall(lua_State* L, int ref, std::int64_t a, std::int64_t b, int nargs)
{
    int top = lua_gettop(L);
    lua_pushcfunction(L, [](lua_State* L) {
        luaL_traceback(L, L, lua_tostring(L, 1), 1);
        return 1;
    });
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushinteger(L, a);
    if (nargs > 1)
        lua_pushinteger(L, b);
    std::int64_t result = lua_pcall(L, nargs, 1, top + 1) == LUA_OK ? CheckedInteger(L) : -1;
    lua_settop(L, top);
    return result;
}

int RefOf(interop::State& lua, const char* code)
{
    lua.DoString(code).at(0).Push(lua.L());
    return luaL_ref(lua.L(), LUA_REGISTRYINDEX);
}

void CallLua_ours(benchmark::State& state)
{
    Fixture fixture;
    interop::Function add = fixture.lua.DoString("return function(a, b) return a + b end").at(0).As<interop::Function>();
    HostLoop(state, fixture, [&](std::int64_t i) { return add.Call<std::int64_t>(i, 1); });
}

void CallLua_plain(benchmark::State& state)
{
    Fixture fixture;
    int ref = RefOf(fixture.lua, "return function(a, b) return a + b end");
    HostLoop(state, fixture, [&](std::int64_t i) { return PlainCall(fixture.lua.L(), ref, i, 1, 2); });
}

void RoundTrip_ours(benchmark::State& state)
{
    Fixture fixture;
    auto f = fixture.lua.DoString("local add = Ours.Add return function(a) return add(a, 1) end").at(0).As<interop::Function>();
    HostLoop(state, fixture, [&](std::int64_t i) { return f.Call<std::int64_t>(i); });
}

void RoundTrip_plain(benchmark::State& state)
{
    Fixture fixture;
    int ref = RefOf(fixture.lua, "local add = Plain.Add return function(a) return add(a, 1) end");
    HostLoop(state, fixture, [&](std::int64_t i) { return PlainCall(fixture.lua.L(), ref, i, 0, 1); });
}


void GlobalGet_ours(benchmark::State& state)
{
    Fixture fixture;
    fixture.lua.Set("g", 1);
    HostLoop(state, fixture, [&](std::int64_t) { return fixture.lua.Get<std::int64_t>("g"); });
}

void GlobalGet_plain(benchmark::State& state)
{
    Fixture fixture;
    fixture.lua.Set("g", 1);
    lua_State* L = fixture.lua.L();
    HostLoop(state, fixture, [&](std::int64_t) {
        lua_pushglobaltable(L);
        if (HasMetatable(L, -1)) {
            lua_pop(L, 1);
            return std::int64_t{-1};
        }
        lua_getfield(L, -1, "g");
        std::int64_t value = CheckedInteger(L);
        lua_pop(L, 1);
        return value;
    });
}

void GlobalSet_ours(benchmark::State& state)
{
    Fixture fixture;
    HostLoop(state, fixture, [&](std::int64_t i) {
        fixture.lua.Set("g", i);
        return i;
    });
}

void GlobalSet_plain(benchmark::State& state)
{
    Fixture fixture;
    lua_State* L = fixture.lua.L();
    HostLoop(state, fixture, [&](std::int64_t i) {
        lua_pushglobaltable(L);
        if (!HasMetatable(L, -1)) {
            lua_pushinteger(L, i);
            lua_setfield(L, -2, "g");
        }
        lua_pop(L, 1);
        return i;
    });
}

void ChainedGet_ours(benchmark::State& state)
{
    Fixture fixture;
    fixture.lua.Set("a.b.c", 1);
    HostLoop(state, fixture, [&](std::int64_t) { return fixture.lua.Get<std::int64_t>("a.b.c"); });
}

void ChainedGet_plain(benchmark::State& state)
{
    Fixture fixture;
    fixture.lua.Set("a.b.c", 1);
    lua_State* L = fixture.lua.L();
    HostLoop(state, fixture, [&](std::int64_t) {
        int top = lua_gettop(L);
        std::int64_t value = -1;
        lua_pushglobaltable(L);
        if (!HasMetatable(L, -1) && lua_getfield(L, -1, "a") == LUA_TTABLE && !HasMetatable(L, -1) &&
            lua_getfield(L, -1, "b") == LUA_TTABLE && !HasMetatable(L, -1)) {
            lua_getfield(L, -1, "c");
            value = CheckedInteger(L);
        }
        lua_settop(L, top);
        return value;
    });
}

void TableGet_ours(benchmark::State& state)
{
    Fixture fixture;
    interop::Table table = fixture.lua.NewTable();
    table.Set("k", 1);
    HostLoop(state, fixture, [&](std::int64_t) { return table.Get<std::int64_t>("k"); });
}

void TableGet_plain(benchmark::State& state)
{
    Fixture fixture;
    lua_State* L = fixture.lua.L();
    lua_newtable(L);
    lua_pushinteger(L, 1);
    lua_setfield(L, -2, "k");
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    HostLoop(state, fixture, [&](std::int64_t) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        std::int64_t value = -1;
        if (!HasMetatable(L, -1)) {
            lua_getfield(L, -1, "k");
            value = CheckedInteger(L);
        }
        lua_pop(L, 1);
        return value;
    });
}

void TableSet_ours(benchmark::State& state)
{
    Fixture fixture;
    interop::Table table = fixture.lua.NewTable();
    HostLoop(state, fixture, [&](std::int64_t i) {
        table.Set("k", i);
        return i;
    });
}

void TableSet_plain(benchmark::State& state)
{
    Fixture fixture;
    lua_State* L = fixture.lua.L();
    lua_newtable(L);
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    HostLoop(state, fixture, [&](std::int64_t i) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        if (!HasMetatable(L, -1)) {
            lua_pushinteger(L, i);
            lua_setfield(L, -2, "k");
        }
        lua_pop(L, 1);
        return i;
    });
}

struct LuaCase {
    const char* name;
    const char* body;
};

constexpr LuaCase kLuaCases[] = {
    {"CallFromLua", kCallFromLua}, {"MemberCall", kMemberCall},         {"PropertyRead", kPropertyRead},
    {"PropertyWrite", kPropertyWrite}, {"NewUserdata", kNewUserdata}, {"BaseMethod", kBaseMethod},
    {"SeveralResults", kSeveralResults},
};

struct HostCase {
    const char* name;
    void (*ours)(benchmark::State&);
    void (*plain)(benchmark::State&);
};

constexpr HostCase kHostCases[] = {
    {"CallLua", CallLua_ours, CallLua_plain},       {"RoundTrip", RoundTrip_ours, RoundTrip_plain},
    {"GlobalGet", GlobalGet_ours, GlobalGet_plain}, {"GlobalSet", GlobalSet_ours, GlobalSet_plain},
    {"ChainedGet", ChainedGet_ours, ChainedGet_plain}, {"TableGet", TableGet_ours, TableGet_plain},
    {"TableSet", TableSet_ours, TableSet_plain},
};

// Every case, ours beside plain; with a fixed iteration count when one is given.
void RegisterCases(std::optional<benchmark::IterationCount> iterations)
{
    auto fix = [&](benchmark::internal::Benchmark* b) {
        if (iterations)
            b->Iterations(*iterations);
    };
    for (const LuaCase& c : kLuaCases) {
        fix(benchmark::RegisterBenchmark(fmt::format("LuaLoop/{}_ours", c.name).c_str(), LuaLoop, "Ours", c.body));
        fix(benchmark::RegisterBenchmark(fmt::format("LuaLoop/{}_plain", c.name).c_str(), LuaLoop, "Plain", c.body));
    }
    for (const HostCase& c : kHostCases) {
        fix(benchmark::RegisterBenchmark(fmt::format("{}_ours", c.name).c_str(), c.ours));
        fix(benchmark::RegisterBenchmark(fmt::format("{}_plain", c.name).c_str(), c.plain));
    }
}

// Our one flag, --iterations=N, taken out of argv: a fixed count lets callgrind.sh count instructions per operation.
std::optional<benchmark::IterationCount> TakeIterations(int& argc, char** argv)
{
    constexpr std::string_view kFlag = "--iterations=";
    std::optional<benchmark::IterationCount> iterations;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with(kFlag))
            iterations = std::strtoll(argv[i] + kFlag.size(), nullptr, 10);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return iterations;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::optional<benchmark::IterationCount> iterations = TakeIterations(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RegisterCases(iterations);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
