// The packed Lua archive: any bytes read as entries or fail with std::runtime_error.
#include "fuzz/fuzz_input.h"

#include "lua/lua_archive.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        Corvane::ReadLuaArchive(Corvane::ByteArray(data, data + size));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
