// FNV-1a over bytes: cheap, stable across runs and platforms, and easy to reproduce in tools.
#include "engine/name_hash.h"

#include <bit>

namespace engine {

std::int32_t NameHash(std::string_view name)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return std::bit_cast<std::int32_t>(hash);
}

} // namespace engine
