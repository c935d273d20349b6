// The remote command protocol's messages: a kind byte, a signed 16-bit little-endian length and UTF-8 text; and
// the text that a request hands to the Lua program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Corvane::DebugUtil::RemoteCmd {

inline constexpr std::uint8_t HELLO = 0x01;
inline constexpr std::uint8_t REPLY = 0x02;
// The most bytes a length field can announce.
inline constexpr std::size_t MAX_TEXT_BYTES = 32767;

// The longest start of `text` of at most `maxBytes` bytes that ends between two UTF-8 characters.
std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes);

// The kind byte, the length and the text; a text longer than MAX_TEXT_BYTES throws std::length_error.
std::string Message(std::uint8_t kind, std::string_view text);

// The length that opens a request, from its two bytes in the order received; below 1 means no body follows.
int RequestLength(std::uint8_t first, std::uint8_t second);

// The text form of the member "body" of the JSON object `request`: a string's own value, any other value as compact
// JSON with its members in the order sent. Throws std::runtime_error when `request` is not JSON or is not an
// object with that member.
std::string RequestBody(std::string_view request);

} // namespace Corvane::DebugUtil::RemoteCmd
