// Calls from Lua into every registered host function, method, property and event, with arguments of every Lua
// type, in the booted host (fuzz/host_calls.lua reads the input). A bad call is a Lua error; only a crash or
// undefined behaviour is a finding.
#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_input.h"

#include "lua_interop/error.h"
#include "lua_interop/state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Quit ends the run; the network client, HTTP requests and remote images reach out of the machine.
bool LeftOut(std::string_view name)
{
    return name == "Engine.Application.Quit" || name.starts_with("Corvane.Network.") ||
           name.find("Remote") != std::string_view::npos;
}

struct Driver {
    interop::Function run;
    std::vector<std::string> names; // entry i + 1 of the driver
};

Driver& TheDriver()
{
    static Driver driver;
    return driver;
}

// The entry a word names. memcmp runs for every name, so that the fuzzer sees the names it is compared with and
// learns them; any other word picks an entry by its bytes.
lua_Integer PickEntry(std::string_view word)
{
    const std::vector<std::string>& names = TheDriver().names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (std::memcmp(word.data(), names[i].data(), std::min(word.size(), names[i].size())) == 0 &&
            word.size() == names[i].size())
            return static_cast<lua_Integer>(i + 1);
    }
    const std::size_t hash = std::hash<std::string_view>{}(word);
    return static_cast<lua_Integer>(hash % names.size() + 1);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// {entry index, argument text} for each line that has a word.
interop::Table SplitCalls(interop::State& lua, std::string_view input)
{
    interop::Table calls = lua.NewTable();
    lua_Integer count = 0;
    while (!input.empty()) {
        auto [line, rest] = CorvaneFuzz::SplitFirstLine(input);
        input = rest;
        while (!line.empty() && IsBlank(line.front()))
            line.remove_prefix(1);
        std::size_t end = 0;
        while (end < line.size() && !IsBlank(line[end]))
            ++end;
        if (end == 0)
            continue;
        interop::Table call = lua.NewTable();
        call.Set(1, PickEntry(line.substr(0, end)));
        call.Set(2, std::string(line.substr(end)));
        calls.Set(++count, call);
    }
    return calls;
}

std::string ReadDriverSource()
{
    std::ifstream file(CORVANE_SOURCE_DIR "/fuzz/host_calls.lua", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    if (!file || text.str().empty()) {
        std::fputs("fuzz: cannot read fuzz/host_calls.lua\n", stderr);
        std::abort();
    }
    return text.str();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    interop::State& lua = CorvaneFuzz::BootedHost();
    interop::Table entries = lua.NewTable();
    for (const interop::Doc& doc : lua.Docs()) {
        if (LeftOut(doc.name))
            continue;
        interop::Table entry = lua.NewTable();
        entry.Set("name", doc.name);
        entry.Set("kind", doc.kind);
        TheDriver().names.push_back(doc.name);
        entries.Set(static_cast<lua_Integer>(TheDriver().names.size()), entry);
    }
    TheDriver().run = lua.Load(ReadDriverSource(), "@fuzz/host_calls.lua").Call<interop::Function>(entries);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        TheDriver().run.Call<void>(SplitCalls(CorvaneFuzz::BootedHost(), CorvaneFuzz::AsText(data, size)));
    } catch (const interop::LuaError& error) {
        // The driver protects every call it makes, so an error here is the driver's own.
        std::fprintf(stderr, "fuzz: the driver failed: %s\n", error.what());
        std::abort();
    }
    CorvaneFuzz::EndInput();
    return 0;
}
