// The cipher of local save files: XXTEA over the whole text as one block, carried as Base64 text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace LocalStorage {

using XxteaKey = std::array<std::uint32_t, 4>;

inline constexpr std::uint32_t XXTEA_DELTA = 0x9E3779B9;

// XXTEA (corrected block TEA) in place over all words as one block, 6 + 52 / n cycles.
// A block of fewer than two words is left unchanged, as the reference algorithm does.
void XxteaEncipher(std::span<std::uint32_t> words, const XxteaKey& key);
void XxteaDecipher(std::span<std::uint32_t> words, const XxteaKey& key);

class TeaEncryptor {
public:
    // The key text is cut to, or filled with blanks up to, 16 characters (code points); the cipher key
    // is the first 16 bytes of that text's UTF-8 form.
    explicit TeaEncryptor(std::string_view cryptoKey);

    // The UTF-8 bytes of `text`, zero-filled to at least 6 bytes and to whole little-endian words,
    // enciphered and Base64-encoded.
    std::string Encrypt(std::string_view text) const;

    // The empty text for the empty text; otherwise the deciphered bytes as UTF-8 (ill-formed sequences
    // become U+FFFD) without trailing NULs, or nullopt when the text is not Base64 or holds no word.
    std::optional<std::string> Decrypt(std::string_view encrypted) const;

    // The words of the cipher key.
    XxteaKey KeyWords() const;

private:
    std::string _cryptoKey; // the 16-character key text, UTF-8
};

} // namespace LocalStorage
