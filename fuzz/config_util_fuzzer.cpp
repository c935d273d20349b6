// Configuration tables from Lua in both forms, as the game reads them: any table file gives its Lua tables or nil
// with a logged error.
#include "fuzz/fuzz_host.h"
#include "fuzz/fuzz_input.h"

namespace {

constexpr const char* READ_BOTH_FORMS = R"(
local ConfigUtil = Corvane.LuaUtil.ConfigUtil
local strings = ConfigUtil.LoadConfigFile("Fuzz")
if strings then
    assert(type(strings.keys) == "table" and type(strings.types) == "table" and type(strings.rows) == "table")
end
local rows = ConfigUtil.LoadConfigToJson("Fuzz")
assert(rows == nil or type(rows) == "table")
)";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CorvaneFuzz::BootedHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CorvaneFuzz::Folders().shipped.Write("Assets/Res/Xlsx/Fuzz.tsv", CorvaneFuzz::AsText(data, size));
    // A failed assertion is a wrong result, not bad input: it escapes as a LuaError and stops the fuzzer.
    CorvaneFuzz::BootedHost().DoString(READ_BOTH_FORMS, "config_util_fuzzer");
    CorvaneFuzz::EndInput();
    return 0;
}
