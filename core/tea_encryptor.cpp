// XXTEA and the byte, word and text layout of local save files.
#include "core/tea_encryptor.h"

#include "core/base64.h"
#include "core/text.h"

#include <vector>

namespace LocalStorage {
namespace {

constexpr std::size_t KEY_CHARACTERS = 16;
constexpr std::size_t MIN_PLAIN_BYTES = 6; // so that every block has the two words XXTEA needs

// Integer division gives short blocks more cycles: 2 words take 6 + 26 = 32, 52 words take 7, and
// 53 or more take 6. Zero words would divide by zero, so both callers return early below two.
std::uint32_t Cycles(std::size_t wordCount) { return static_cast<std::uint32_t>(6 + 52 / wordCount); }

// y is the next word and z the previous one, the block being treated as a ring. With p = 5 and e =
// 2 the key index is (5 & 3) ^ 2 = 3; it stays within 0 to 3 because e does.
std::uint32_t Mix(std::uint32_t sum, std::uint32_t y, std::uint32_t z, std::size_t p, std::uint32_t e,
                  const XxteaKey& key)
{
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
}

// Little-endian words of the bytes; a last partial word is filled with zero bytes.
std::vector<std::uint32_t> ToWords(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint32_t> words((bytes.size() + 3) / 4, 0);
    // Bytes 01 02 03 04 become the word 0x04030201, whatever the byte order of the machine.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        words[i / 4] |= std::uint32_t{bytes[i]} << (8 * (i % 4));
    return words;
}

// Undoes ToWords but keeps its zero fill: 6 bytes come back as 8.
std::vector<std::uint8_t> ToBytes(std::span<const std::uint32_t> words)
{
    std::vector<std::uint8_t> bytes(words.size() * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
    return bytes;
}

} // namespace

void XxteaEncipher(std::span<std::uint32_t> v, const XxteaKey& key)
{
    const std::size_t n = v.size();
    if (n < 2)
        return;
    std::uint32_t sum = 0;
    std::uint32_t z = v[n - 1];
    for (std::uint32_t cycle = Cycles(n); cycle > 0; --cycle) {
        sum += XXTEA_DELTA;
        const std::uint32_t e = (sum >> 2) & 3;
        // Each changed word becomes z for the next one, so the words must be visited in ascending
        // order.
        for (std::size_t p = 0; p + 1 < n; ++p)
            z = v[p] += Mix(sum, v[p + 1], z, p, e, key);
        z = v[n - 1] += Mix(sum, v[0], z, n - 1, e, key);
    }
}

void XxteaDecipher(std::span<std::uint32_t> v, const XxteaKey& key)
{
    const std::size_t n = v.size();
    if (n < 2)
        return;
    std::uint32_t cycles = Cycles(n);
    // Starts from the sum that enciphering ended with; both wrap modulo 2^32.
    std::uint32_t sum = cycles * XXTEA_DELTA;
    std::uint32_t y = v[0];
    for (; cycles > 0; --cycles) {
        const std::uint32_t e = (sum >> 2) & 3;
        // Goes from the last word down, so each Mix sees the same neighbours as when that word was
        // enciphered.
        for (std::size_t p = n - 1; p > 0; --p)
            y = v[p] -= Mix(sum, y, v[p - 1], p, e, key);
        y = v[0] -= Mix(sum, y, v[n - 1], 0, e, key);
        sum -= XXTEA_DELTA;
    }
}

TeaEncryptor::TeaEncryptor(std::string_view cryptoKey)
{
    std::u32string characters = Corvane::Text::DecodeUtf8(cryptoKey);
    // Resizing code points, not bytes, never splits a character. "abc" gains 13 blanks.
    characters.resize(KEY_CHARACTERS, U' ');
    _cryptoKey = Corvane::Text::EncodeUtf8(characters);
}

XxteaKey TeaEncryptor::KeyWords() const
{
    // 16 code points never take fewer than 16 bytes.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(_cryptoKey.data());
    const std::vector<std::uint32_t> words = ToWords({bytes, 16});
    return {words[0], words[1], words[2], words[3]};
}

std::string TeaEncryptor::Encrypt(std::string_view text) const
{
    std::vector<std::uint8_t> plain(text.begin(), text.end());
    // Even the empty text yields two words, hence 8 cipher bytes.
    if (plain.size() < MIN_PLAIN_BYTES)
        plain.resize(MIN_PLAIN_BYTES, 0);
    std::vector<std::uint32_t> words = ToWords(plain);
    XxteaEncipher(words, KeyWords());
    return Corvane::Base64::Encode(ToBytes(words));
}

std::optional<std::string> TeaEncryptor::Decrypt(std::string_view encrypted) const
{
    if (encrypted.empty())
        return std::string();
    const std::optional<std::vector<std::uint8_t>> cipher = Corvane::Base64::Decode(encrypted);
    // Null refers to the Base64 form alone; a different key gives other text instead.
    if (!cipher || cipher->empty())
        return std::nullopt;
    std::vector<std::uint32_t> words = ToWords(*cipher);
    XxteaDecipher(words, KeyWords());
    const std::vector<std::uint8_t> plain = ToBytes(words);
    std::string text = Corvane::Text::EncodeUtf8(
        Corvane::Text::DecodeUtf8({reinterpret_cast<const char*>(plain.data()), plain.size()}));
    // For all-NUL text the search returns npos, and npos + 1 wraps to 0, which erases everything.
    // NULs that ended the original text are lost as well, since its length is not stored.
    text.erase(text.find_last_not_of('\0') + 1);
    return text;
}

} // namespace LocalStorage
