// Calls from Lua into every registered host function, method, property and event, with arguments of every Lua
// type, in the booted host (fuzz/host_calls.lua reads the input). A bad call is a Lua error; only a crash or
// undefined behaviour is a finding.
#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_input.h"

#include "lua_interop/error.h"
#include "lua_interop/state.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// They end the run.
const std::set<std::string, std::less<>> LEFT_OUT = {"Engine.Application.Quit"};

interop::Function& Driver()
{
    static interop::Function driver;
    return driver;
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
    lua_Integer count = 0;
    for (const interop::Doc& doc : lua.Docs()) {
        if (LEFT_OUT.contains(doc.name))
            continue;
        interop::Table entry = lua.NewTable();
        entry.Set("name", doc.name);
        entry.Set("kind", doc.kind);
        entries.Set(++count, entry);
    }
    Driver() = lua.Load(ReadDriverSource(), "@fuzz/host_calls.lua").Call<interop::Function>(entries);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        Driver().Call<void>(std::string(CorvaneFuzz::AsText(data, size)));
    } catch (const interop::LuaError& error) {
        // The driver protects every call it makes, so an error here is the driver's own.
        std::fprintf(stderr, "fuzz: the driver failed: %s\n", error.what());
        std::abort();
    }
    CorvaneFuzz::EndInput();
    return 0;
}
