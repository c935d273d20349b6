// game.json: any file reads or fails with std::runtime_error.
#include "fuzz/fuzz_input.h"

#include "core/game_info.h"

#include <stdexcept>

// Writes the input to disk, loads it and derives the save file key; an exception of any other type
// escapes and stops the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CorvaneTest::TempFolder& folder = CorvaneFuzz::Folders().shipped;
    folder.Write("game.json", CorvaneFuzz::AsText(data, size));
    try {
        Corvane::GameInfo::Load(folder.Join("game.json")).SaveFileKey();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
