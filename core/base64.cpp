// Base64 encoding and strict decoding.
#include "core/base64.h"

#include <array>

namespace Corvane::Base64 {
namespace {

// Converts between bytes and Base64 text, working in groups of three bytes to four characters.
// Encode takes 6-bit slices of a 24-bit group and looks them up in the alphabet; Decode runs
// characters through a table built from that same alphabet at compile time and gathers the slices
// back into a group. The negative markers share the table with the values 0 to 63, so one lookup
// both classifies and translates a character.
constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t PADDING = -2;
constexpr std::int8_t SKIPPED = -3;
constexpr std::int8_t INVALID = -1;

constexpr std::array<std::int8_t, 256> MakeDecodeTable()
{
    std::array<std::int8_t, 256> table{};
    // Everything starts as invalid; without this the zero-initialised entries would read as the
    // letter A.
    table.fill(INVALID);
    for (std::size_t i = 0; i < ALPHABET.size(); ++i)
        table[static_cast<unsigned char>(ALPHABET[i])] = static_cast<std::int8_t>(i);
    table['='] = PADDING;
    for (unsigned char c : {' ', '\t', '\r', '\n'})
        table[c] = SKIPPED;
    return table;
}

constexpr std::array<std::int8_t, 256> DECODE_TABLE = MakeDecodeTable();

} // namespace

std::string Encode(std::span<const std::uint8_t> bytes)
{
    std::string text;
    // Exact final length, rounding up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8
    // characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        text += ALPHABET[(group >> 18) & 0x3F];
        text += ALPHABET[(group >> 12) & 0x3F];
        text += ALPHABET[(group >> 6) & 0x3F];
        text += ALPHABET[group & 0x3F];
    }
    const std::size_t rest = bytes.size() - i;
    // One or two bytes are left over, padded with zero bits on the right. Bytes 4D 61 form the
    // group 4D6100, whose slices 19, 22 and 4 give "TWE=".
    if (rest > 0) {
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (rest == 2)
            group |= std::uint32_t{bytes[i + 1]} << 8;
        text += ALPHABET[(group >> 18) & 0x3F];
        text += ALPHABET[(group >> 12) & 0x3F];
        text += rest == 2 ? ALPHABET[(group >> 6) & 0x3F] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> Decode(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    std::size_t filled = 0;  // characters of the current group of four
    std::size_t padding = 0; // "=" in the current group; only more "=" may follow in it
    bool ended = false;      // a padded group was complete: nothing but skipped characters may follow
    for (char c : text) {
        // The cast matters where char is signed: a byte of 0x80 or above would otherwise be a
        // negative index.
        const std::int8_t value = DECODE_TABLE[static_cast<unsigned char>(c)];
        if (value == SKIPPED)
            continue;
        if (value == INVALID || ended)
            return std::nullopt;
        if (value == PADDING) {
            // "=" may only fill the third and fourth places of the last group.
            if (filled < 2)
                return std::nullopt;
            ++padding;
        } else if (padding > 0) {
            return std::nullopt;
        } else {
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        // Padding counts as a place in the group, which is why it reaches this point too.
        if (++filled < 4)
            continue;
        const std::size_t dataChars = 4 - padding;
        // Padding added no bits, so the group is shifted up to its full 24 bits. "TWE=" gathers
        // 13584 hex, becomes 4D6100 and yields the two bytes 4D 61.
        group <<= 6 * padding;
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (dataChars >= 3)
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        if (dataChars == 4)
            bytes.push_back(static_cast<std::uint8_t>(group));
        // The padding count needs no reset, because after a padded group any further character
        // that is not skipped is refused.
        ended = padding > 0;
        group = 0;
        filled = 0;
    }
    // The text stopped inside a group, as "TWE" does without its "=".
    if (filled != 0)
        return std::nullopt;
    return bytes;
}

} // namespace Corvane::Base64
