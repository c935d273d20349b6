// Standard Base64 (RFC 4648 alphabet with "+" and "/", "=" padding, no line breaks).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Base64 {

std::string Encode(std::span<const std::uint8_t> bytes);

// Spaces, tabs and line ends anywhere are skipped. Input whose remaining length is not a multiple of 4,
// with a character outside the alphabet, or with padding anywhere but the last one or two places gives
// nullopt.
std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);

} // namespace Corvane::Base64
