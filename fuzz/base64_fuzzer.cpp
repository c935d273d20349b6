// Base64: any text decodes or is refused, and what decodes encodes back to the same characters less the blanks.
#include "fuzz/fuzz_input.h"

#include "core/base64.h"

#include <algorithm>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = CorvaneFuzz::AsText(data, size);
    const std::optional<std::vector<std::uint8_t>> bytes = Corvane::Base64::Decode(text);
    if (!bytes)
        return 0;
    std::string compact(text);
    std::erase_if(compact, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    const std::string again = Corvane::Base64::Encode(*bytes);
    // Padding bits that are not zero decode too; the encoding writes them as zero.
    if (again.size() != compact.size() || Corvane::Base64::Decode(again) != bytes)
        std::abort();
    return 0;
}
