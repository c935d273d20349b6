// XXTEA against a reference transcription and independent vectors, and the save-file text layout.
#include "core/tea_encryptor.h"

#include "core/base64.h"
#include "core/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace LocalStorage;
using namespace std::string_literals;

namespace {

// The published reference routine of the corrected block TEA, kept in its original shape (one function,
// a positive word count enciphers, a negative one deciphers), as an independent check of ours.
#define MX (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z)))
// Checks the cipher in three layers. The raw word routines are compared with a second
// implementation and with fixed vectors, then the key derivation is checked, then the whole path
// from text to base64 and back. The small helpers turn hex, bytes and little-endian words into one
// another, so the tests can rebuild by hand the block that Encrypt should produce or feed Decrypt
// a block of their own. The text format stores no length and no check value, which explains both
// the dropped trailing NULs and the garbled result of a wrong key.
void ReferenceBtea(std::uint32_t* v, long n, const std::uint32_t* k)
{
    std::uint32_t z = v[(n > 0 ? n : -n) - 1], y = v[0], sum = 0, e;
    const std::uint32_t DELTA = 0x9e3779b9;
    long p, q;
    if (n > 1) {
        // Short blocks get more rounds: 2 words give 6 + 26 = 32, 52 words give 7, and 53 or more
        // give 6.
        q = 6 + 52 / n;
        while (q-- > 0) {
            sum += DELTA;
            e = (sum >> 2) & 3;
            // The macro reads p, y, z, sum and e from the surrounding scope, so the order in the
            // body matters: y must hold the right neighbour before the word changes, and z then
            // carries the new value on to the next word.
            for (p = 0; p < n - 1; p++)
                y = v[p + 1], z = v[p] += MX;
            // The block is a ring, so the last word's right neighbour is the first word, already
            // changed in this round. The loop has left p at n - 1, which the macro uses to pick
            // the key word.
            y = v[0];
            z = v[n - 1] += MX;
        }
    } else if (n < -1) {
        n = -n;
        q = 6 + 52 / n;
        // Starts from the sum that enciphering ended with, modulo 2^32, and counts down to 0. For
        // 2 words that is 32 * DELTA = 0xC6EF3720. DELTA is odd, so the sum cannot reach 0 before
        // the last round.
        sum = static_cast<std::uint32_t>(q) * DELTA;
        while (sum != 0) {
            e = (sum >> 2) & 3;
            // Runs from the last word to the first, the reverse of enciphering, so each word is
            // restored with the same neighbours that changed it. The loop ends with p at 0, as the
            // step for v[0] needs.
            for (p = n - 1; p > 0; p--)
                z = v[p - 1], y = v[p] -= MX;
            z = v[n - 1];
            y = v[0] -= MX;
            sum -= DELTA;
        }
    }
}
#undef MX

// Reads two digits at a time, so "4865" gives 0x48 and 0x65. A single digit left at the end is
// ignored, and empty text gives no bytes.
std::vector<std::uint8_t> FromHex(std::string_view hex)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// Packs the lowest byte first and fills the last word with zeros: the bytes 01 02 03 04 05 become
// 0x04030201 and 0x00000005.
std::vector<std::uint32_t> Words(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint32_t> words((bytes.size() + 3) / 4, 0);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        words[i / 4] |= std::uint32_t{bytes[i]} << (8 * (i % 4));
    return words;
}

// Reverses Words except for the length, which is always a multiple of four: five bytes packed and
// unpacked come back as eight, the last three of them zero.
std::vector<std::uint8_t> Bytes(const std::vector<std::uint32_t>& words)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    return bytes;
}

// The resize guarantees the four words read below, cutting longer input and zero-filling shorter
// input. TeaEncryptor fills short keys with spaces instead, so its tests pass all 16 bytes.
XxteaKey KeyFromBytes(std::vector<std::uint8_t> bytes)
{
    bytes.resize(16, 0);
    const std::vector<std::uint32_t> words = Words(bytes);
    return {words[0], words[1], words[2], words[3]};
}

// Bad base64 is recorded as a test failure and yields no bytes, so the caller goes on to its own
// comparison instead of reading an empty optional.
std::vector<std::uint8_t> Unbase64(const std::string& text)
{
    std::optional<std::vector<std::uint8_t>> bytes = Corvane::Base64::Decode(text);
    EXPECT_TRUE(bytes.has_value()) << text;
    return bytes.value_or(std::vector<std::uint8_t>{});
}

std::vector<std::uint32_t> RandomWords(std::size_t count, std::mt19937& random)
{
    std::vector<std::uint32_t> words(count);
    for (std::uint32_t& word : words)
        word = static_cast<std::uint32_t>(random());
    return words;
}

TEST(Xxtea, MatchesTheReferenceRoutineForEveryBlockSize)
{
    // The fixed seed repeats the same data on every run, so a failure can be reproduced.
    std::mt19937 random(20240601);
    // Includes both sides of the steps in the round count: 26 words take 8 rounds and 27 take 7,
    // while 52 take 7 and 53 take 6. The smallest size, 2, is the shortest block the cipher
    // changes.
    const std::vector<std::size_t> sizes{2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 17, 26, 27, 52, 53, 100, 1000, 4096};
    for (std::size_t n : sizes) {
        for (int round = 0; round < 3; ++round) {
            const std::vector<std::uint32_t> plain = round == 0 ? std::vector<std::uint32_t>(n, 0) : RandomWords(n, random);
            // Braces evaluate the four draws from left to right, so the seed gives the same key
            // with every compiler; function arguments would not promise that order.
            const XxteaKey key = round == 0 ? XxteaKey{} : XxteaKey{static_cast<std::uint32_t>(random()),
                                                                      static_cast<std::uint32_t>(random()),
                                                                      static_cast<std::uint32_t>(random()),
                                                                      static_cast<std::uint32_t>(random())};
            std::vector<std::uint32_t> ours = plain;
            std::vector<std::uint32_t> reference = plain;
            XxteaEncipher(ours, key);
            ReferenceBtea(reference.data(), static_cast<long>(n), key.data());
            ASSERT_EQ(ours, reference) << "enciphering " << n << " words";
            // Two routines that both did nothing would agree with each other, so the block must
            // also have changed.
            EXPECT_NE(ours, plain);

            XxteaDecipher(ours, key);
            ReferenceBtea(reference.data(), -static_cast<long>(n), key.data());
            ASSERT_EQ(ours, plain) << "deciphering " << n << " words";
            ASSERT_EQ(reference, plain);
        }
    }
}

// Three hex strings. The cipher is longer than the data by the length word and any zero fill: 4
// data bytes make 2 words, hence 8 cipher bytes or 16 digits.
struct IndependentVector {
    const char* data;
    const char* key; // zero-filled to 16 bytes
    const char* cipher;
};

TEST(Xxtea, MatchesVectorsOfAnIndependentImplementation)
{
    // Made with another XXTEA implementation that appends the data's byte length as one more word
    // before enciphering the little-endian words; the key is zero-filled to 16 bytes.
    const std::vector<IndependentVector> vectors{
        {"00000000", "", "a34af3bb2fc897d3"},
        {"0000000000000000", "", "88b373981a7e8e565baf0c14"},
        {"0102030405060708", "00112233445566778899aabbccddeeff", "9d3b041272b306c636bdfa6b"},
        {"48656c6c6f20576f726c642120e4bda0e5a5bdefbc8ce4b8ade59bbdefbc81", "31323334353637383930",
         "427701d42d2b1d0a19d5e4623cce1db19b518bda4dae9eecaaf5fbe9c157bebac81d72fa"},
        {"0b30557a9fc4e90e33587da2c7ec11365b80a5caef14395e83a8cdf2173c6186abd0f51a3f6489aed3f81d42678cb1d6"
         "fb20456a8fb4d9fe23486d92b7dc01264b7095badf04294e7398bde2072c51769bc0e50a2f54799ec3e80d32577ca1c6"
         "eb10355a7fa4c9ee13385d82a7ccf1163b6085aacff4193e6388add2f71c41668bb0d5fa1f44698eb3d8fd22476c91b6"
         "db00254a6f94b9de03284d7297bce1062b50759abfe4092e53789dc2e70c31567ba0c5ea0f34597ea3c8ed12375c81a6"
         "cbf0153a5f84a9ce",
         "000102030405060708090a0b0c0d0e0f",
         "cfef3aefa1cf6394669c31e12481102b4349ddd4c6716739226dc008613bf9acaebdfef9f361a3c6f3f01f6c5cb172e0"
         "db552e01a5fc4e3d2c3c8a506f46d1f9052f76dddcbba2dd97b52c1a1f596353a64219e54cda0f0dd80ac95f3807e5f2"
         "0e7b95d53805157ef5a801099c9e662a47286d16f9f0dbf3ff8b0996ba0a2bf164c2bd9479f361fca887a3b31a1ac4ab"
         "931e36111bc2b5c3af552d602f186b436acbdcd46e9a80bf68a766a7a0f6e88572c05e1728b9f0f9b879385155653224"
         "ab06e407c9c1f110985fa5ff"},
    };
    for (const IndependentVector& vector : vectors) {
        const std::vector<std::uint8_t> data = FromHex(vector.data);
        std::vector<std::uint32_t> words = Words(data);
        // Added after packing, so the length has a word of its own behind the zero fill. It also
        // lifts one-word data to the two words the cipher needs.
        words.push_back(static_cast<std::uint32_t>(data.size()));
        const XxteaKey key = KeyFromBytes(FromHex(vector.key));
        XxteaEncipher(words, key);
        EXPECT_EQ(Bytes(words), FromHex(vector.cipher)) << vector.data;
        XxteaDecipher(words, key);
        EXPECT_EQ(words.back(), data.size());
    }
}

// Decrypt's handling of a single word, tested further down, depends on this: such a block passes
// through as plain bytes.
TEST(Xxtea, BlocksOfFewerThanTwoWordsStayUnchanged)
{
    std::vector<std::uint32_t> one{0x12345678};
    XxteaEncipher(one, XxteaKey{1, 2, 3, 4});
    EXPECT_EQ(one, std::vector<std::uint32_t>{0x12345678});
    XxteaDecipher(one, XxteaKey{1, 2, 3, 4});
    EXPECT_EQ(one, std::vector<std::uint32_t>{0x12345678});
    std::vector<std::uint32_t> none;
    XxteaEncipher(none, XxteaKey{});
    EXPECT_TRUE(none.empty());
}

struct KeyCase {
    const char* name;
    std::string keyText;
    std::string keyBytes; // the expected 16 key bytes
};

// The text is filled with spaces or cut to 16 characters, and the first 16 bytes of its UTF-8 form
// are the key. Four two-byte characters and 12 spaces make 20 bytes, of which 8 text bytes and 8
// spaces remain. Six three-byte characters make 18 bytes, so the cut leaves one byte of the sixth.
TEST(TeaEncryptor, KeyIsTheFirst16BytesOfTheTextCutOrFilledTo16Characters)
{
    const std::vector<KeyCase> cases{
        {"empty", "", std::string(16, ' ')},
        {"short", "abc", "abc" + std::string(13, ' ')},
        {"exact", "0123456789abcdef", "0123456789abcdef"},
        {"long", "0123456789abcdefXYZ", "0123456789abcdef"},
        {"two-byte characters", "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87", "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87" + std::string(8, ' ')},
        {"cut inside a character", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
         "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2"},
        {"four-byte characters", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x82\xF0\x9F\x98\x83\xF0\x9F\x98\x84",
         "\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x82\xF0\x9F\x98\x83"},
        {"ill-formed bytes read as U+FFFD", "\xFF", "\xEF\xBF\xBD" + std::string(13, ' ')},
        {"NUL is a character", "a\0b"s, "a\0b"s + std::string(13, ' ')},
    };
    for (const KeyCase& c : cases) {
        // KeyFromBytes would quietly cut or zero-fill an expected value of the wrong length, so
        // the table itself is checked first.
        ASSERT_EQ(c.keyBytes.size(), 16u) << c.name;
        const XxteaKey expected = KeyFromBytes({c.keyBytes.begin(), c.keyBytes.end()});
        EXPECT_EQ(TeaEncryptor(c.keyText).KeyWords(), expected) << c.name;
    }
}

TEST(TeaEncryptor, LongerAndShorterKeysActLikeTheirCutOrFilledForm)
{
    const std::string text = "save data";
    // The first key has 15 characters, so filling it adds exactly the one space that the second
    // key spells out. Comparing the outputs works because Encrypt gives the same result for the
    // same key and text.
    EXPECT_EQ(TeaEncryptor("company.product").Encrypt(text), TeaEncryptor("company.product ").Encrypt(text));
    EXPECT_EQ(TeaEncryptor("0123456789abcdefTAIL").Encrypt(text), TeaEncryptor("0123456789abcdef").Encrypt(text));
    EXPECT_NE(TeaEncryptor("0123456789abcde").Encrypt(text), TeaEncryptor("0123456789abcdef").Encrypt(text));
}

struct LayoutCase {
    std::string text;
    std::size_t words;
};

// The minimum of six bytes rounds up to two words, so even empty text makes a block the cipher
// really changes. From there the size grows by whole words: 8 bytes still take 2, 9 bytes take 3.
TEST(TeaEncryptor, EncryptZeroFillsToSixBytesAndWholeWords)
{
    const std::vector<LayoutCase> cases{
        {"", 2}, {"a", 2}, {"abcde", 2}, {"abcdef", 2}, {"abcdefg", 2}, {"abcdefgh", 2},
        {"abcdefghi", 3}, {"\xE2\x82\xAC\xE2\x82\xAC", 2}, {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 3},
        {std::string(4096, 'x'), 1024}, {std::string(4097, 'x'), 1025},
    };
    const TeaEncryptor encryptor("key");
    for (const LayoutCase& c : cases) {
        const std::string encrypted = encryptor.Encrypt(c.text);
        // Base64 turns each started group of three bytes into four characters. Three words are 12
        // bytes, and (12 + 2) / 3 * 4 gives 16; two words are 8 bytes and give 12.
        EXPECT_EQ(encrypted.size(), (c.words * 4 + 2) / 3 * 4) << c.text.size() << " bytes";

        // Rebuilds the expected block independently. Unlike the fixed vectors above, it has no
        // length word, only the text and its zero fill.
        std::vector<std::uint8_t> plain(c.text.begin(), c.text.end());
        plain.resize(std::max<std::size_t>(plain.size(), 6), 0);
        std::vector<std::uint32_t> words = Words(plain);
        ASSERT_EQ(words.size(), c.words);
        XxteaEncipher(words, encryptor.KeyWords());
        EXPECT_EQ(Unbase64(encrypted), Bytes(words)) << c.text.size() << " bytes";
    }
    EXPECT_EQ(encryptor.Encrypt("").size(), 12u);
}

TEST(TeaEncryptor, DecryptGivesBackWhatWasEncrypted)
{
    // The s suffix keeps the embedded NULs, where a plain literal would end at the first one. None
    // of these texts ends in a NUL, as that would not survive the round trip.
    const std::vector<std::string> texts{
        "",
        "a",
        "abcdef",
        "abcdefghi",
        "{\"coins\":120,\"name\":\"\xE5\x90\x8D\xE5\x89\x8D\"}",
        "\xF0\x9F\x98\x80 emoji",
        "inner\0NUL"s,
        "\0leading"s,
        std::string(100000, 'z'),
    };
    const TeaEncryptor encryptor("\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87 key");
    for (const std::string& text : texts)
        EXPECT_EQ(encryptor.Decrypt(encryptor.Encrypt(text)), text) << text.substr(0, 40);
}

// NULs at the end of a text look the same as the zero fill, so both are removed. "abcdefgh" with
// one NUL fills 9 of 12 bytes, and all four zeros go. A NUL before other characters stays.
TEST(TeaEncryptor, DecryptDropsTrailingNuls)
{
    const TeaEncryptor encryptor("key");
    const std::vector<std::pair<std::string, std::string>> cases{
        {"abc\0\0"s, "abc"},
        {"abcdefgh\0"s, "abcdefgh"},
        {"\0\0\0"s, ""},
        {"a\0b\0"s, "a\0b"s},
    };
    for (const auto& [text, loaded] : cases)
        EXPECT_EQ(encryptor.Decrypt(encryptor.Encrypt(text)), loaded);
}

// Callers must keep the two results apart: an empty input is valid and gives empty text, while
// whitespace alone or malformed base64 gives no value at all.
TEST(TeaEncryptor, DecryptOfTheEmptyTextIsEmptyAndOfNoWordsOrBadBase64IsNull)
{
    const TeaEncryptor encryptor("key");
    EXPECT_EQ(encryptor.Decrypt(""), "");
    for (const char* bad : {"not base64!", "AAA", "Zg=a", "\n", "  "})
        EXPECT_EQ(encryptor.Decrypt(bad), std::nullopt) << ::testing::PrintToString(std::string(bad));
}

TEST(TeaEncryptor, DecryptTakesAOneWordBlockAsIsAndFillsAPartialWord)
{
    const TeaEncryptor encryptor("key");
    // Three bytes make the single word 0x00434241, which the cipher leaves alone. Its zero top
    // byte is then dropped as a trailing NUL.
    EXPECT_EQ(encryptor.Decrypt(Corvane::Base64::Encode(std::vector<std::uint8_t>{'A', 'B', 'C'})), "ABC");
    // Nine bytes are read as three words, the last one filled with zero bytes.
    std::vector<std::uint8_t> nine(9, 0x5A);
    std::vector<std::uint32_t> words = Words(nine);
    XxteaDecipher(words, encryptor.KeyWords());
    std::vector<std::uint8_t> plain = Bytes(words);
    // Follows the steps expected of Decrypt: ill-formed sequences are replaced first, and trailing
    // NULs are removed afterwards.
    const std::string expected = Corvane::Text::EncodeUtf8(
        Corvane::Text::DecodeUtf8({reinterpret_cast<const char*>(plain.data()), plain.size()}));
    const std::optional<std::string> decrypted = encryptor.Decrypt(Corvane::Base64::Encode(nine));
    ASSERT_TRUE(decrypted.has_value());
    // If the text were nothing but NULs, the search would return npos, and npos + 1 wraps to 0,
    // giving an empty string.
    EXPECT_EQ(*decrypted, expected.substr(0, expected.find_last_not_of('\0') + 1));
}

TEST(TeaEncryptor, DecryptReplacesIllFormedUtf8)
{
    const TeaEncryptor encryptor("key");
    // Eight bytes fill two words exactly, so no zeros are added. 0xFF can never occur in UTF-8,
    // 0xC3 lacks its second byte, and 0xE2 0x82 is a sequence cut short, which becomes one
    // replacement character, not two.
    const std::vector<std::uint8_t> plain{0xFF, 'a', 'b', 0xC3, 'c', 'd', 0xE2, 0x82};
    std::vector<std::uint32_t> words = Words(plain);
    XxteaEncipher(words, encryptor.KeyWords());
    EXPECT_EQ(encryptor.Decrypt(Corvane::Base64::Encode(Bytes(words))),
              "\xEF\xBF\xBD" "ab\xEF\xBF\xBD" "cd\xEF\xBF\xBD");
}

// A wrong key cannot be recognised from a missing value, since Decrypt still returns text. Callers
// have to judge the content themselves.
TEST(TeaEncryptor, AWrongKeyGarblesButDoesNotFail)
{
    const std::string encrypted = TeaEncryptor("right").Encrypt("the saved text");
    const std::optional<std::string> garbled = TeaEncryptor("wrong").Decrypt(encrypted);
    ASSERT_TRUE(garbled.has_value());
    EXPECT_NE(*garbled, "the saved text");
    // Whatever the bytes, the text is well-formed UTF-8.
    EXPECT_EQ(Corvane::Text::EncodeUtf8(Corvane::Text::DecodeUtf8(*garbled)), *garbled);
}

} // namespace
