// Configuration tables in their typed JSON form: any text parses or fails with a FormatException.
#include "fuzz/fuzz_input.h"

#include "core/errors.h"
#include "lua/config_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const Corvane::LuaUtil::ConfigTable table = Corvane::LuaUtil::ParseConfigTable(CorvaneFuzz::AsText(data, size));
        Corvane::LuaUtil::ConfigTableToJson(table);
    } catch (const Corvane::FormatException&) {
    }
    return 0;
}
