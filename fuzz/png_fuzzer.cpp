// Images through the texture decoder: any bytes decode into a texture of the right size or leave it unchanged.
#include "fuzz/fuzz_input.h"

#include "engine/assets/texture.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    engine::Texture2D texture(1, 1);
    const bool decoded = texture.LoadImage(std::span<const std::uint8_t>(data, size));
    const std::size_t pixels = static_cast<std::size_t>(texture.GetWidth()) * static_cast<std::size_t>(texture.GetHeight());
    if (texture.GetPixels32().size() != pixels || (!decoded && pixels != 1))
        std::abort();
    return 0;
}
