// Base64 against the RFC 4648 examples, every byte value, and the inputs decoding must refuse.
#include "core/base64.h"

#include <gtest/gtest.h>

using namespace Corvane;

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, MatchesTheStandardExamplesBothWays)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\xFB\xFF\xBF", 3), "+/+/"},
        {std::string(6, '\0'), "AAAAAAAA"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64::Encode(Bytes(plain)), encoded);
        EXPECT_EQ(Base64::Decode(encoded), Bytes(plain)) << encoded;
    }
}

TEST(Base64, RoundTripsEveryByteValueAtEveryLengthModuloThree)
{
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    for (std::size_t drop = 0; drop < 3; ++drop) {
        const std::vector<std::uint8_t> bytes(all.begin(), all.end() - static_cast<std::ptrdiff_t>(drop));
        const std::string encoded = Base64::Encode(bytes);
        EXPECT_EQ(encoded.size(), (bytes.size() + 2) / 3 * 4);
        EXPECT_EQ(Base64::Decode(encoded), bytes);
    }
}

TEST(Base64, DecodeSkipsSpacesAndLineEnds)
{
    EXPECT_EQ(Base64::Decode(" Zm9v\r\nYmFy\n"), Bytes("foobar"));
    EXPECT_EQ(Base64::Decode("Zm8=\n"), Bytes("fo"));
    EXPECT_EQ(Base64::Decode("Zg= =\t"), Bytes("f"));
    EXPECT_EQ(Base64::Decode(" \n"), Bytes(""));
}

TEST(Base64, DecodeRefusesMalformedInput)
{
    const std::vector<std::string> cases{
        "Zg",        // length not a multiple of four
        "Zm9vY",
        "Zg=",
        "Zm9v!A==",  // character outside the alphabet
        "Zm9v-_==",  // URL-safe alphabet is not the standard one
        "Z===",      // padding before the third place
        "====",
        "=Zg=",
        "Zg=a",      // data after padding
        "Zg==Zg==",  // a second group after a padded one
        "Zm8=Zm9v",
        "Zm9v\x80",
        std::string("Zg==\0", 5),
    };
    for (const std::string& text : cases) {
        EXPECT_EQ(Base64::Decode(text), std::nullopt) << ::testing::PrintToString(text);
    }
}

} // namespace
