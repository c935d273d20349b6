// The engine's one hash of names (animator parameters and states): FNV-1a, 32 bits, over the UTF-8 bytes.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// Offset basis 2166136261, prime 16777619; the 32-bit result read as a signed int. "" hashes to -2128831035.
std::int32_t NameHash(std::string_view name);

} // namespace engine
