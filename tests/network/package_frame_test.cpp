// Cutting package frames from the receive buffer: header weights, whole frames only, the remainder moved to the
// front, a consumer that stops, and headers that can never complete.
#include "network/package_frame.h"

#include "tests/network/network_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Corvane::Network::SocketClient;

namespace {

// A failed ASSERT_LE returns from this helper only, so the calling test would go on with the
// buffer unfilled.
void Fill(ReceiveBuffer& buffer, const std::string& bytes)
{
    const std::span<std::uint8_t> space = buffer.FreeSpace();
    ASSERT_LE(bytes.size(), space.size());
    std::copy(bytes.begin(), bytes.end(), space.begin());
    buffer.Commit(bytes.size());
}

TEST(PackageFrame, TheHeaderIsASumWithItsOwnWeights)
{
    struct Case {
        std::string header;
        std::uint32_t length;
    };
    // The bytes weigh 2^23, 2^15, 2^7 and 1, so 01 C8 at the end gives 128 + 200 = 328. Each
    // string is built with an explicit length because a plain literal would end at its first zero
    // byte. The last case is 255 * 8421505, which is above the signed 32-bit maximum.
    const Case cases[] = {
        {std::string("\0\0\0\0", 4), 0},
        {std::string("\0\0\x01\xC8", 4), 328},
        {std::string("\0\x01\0\0", 4), 32768},
        {std::string("\x01\0\0\0", 4), 8388608},
        {std::string("\0\0\0\xFF", 4), 255},
        {std::string("\0\0\x02\0", 4), 256},
        {std::string("\xFF\xFF\xFF\xFF", 4), 2147483775u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackageLength(reinterpret_cast<const std::uint8_t*>(c.header.data())), c.length);
}

TEST(PackageFrame, WholeFramesAreCutAndTheRestMovesToTheFront)
{
    ReceiveBuffer buffer;
    // Six bytes are the four header bytes and "th"; the second Fill supplies "ird".
    const std::string partial = CorvaneTest::Frame("third").substr(0, 6);
    Fill(buffer, CorvaneTest::Frame("one") + CorvaneTest::Frame("") + partial);
    std::vector<std::string> payloads;

    const auto result = buffer.Cut([&](std::string_view p) {
        // The view does not own its bytes and the buffer is reused, so the payload is copied.
        payloads.emplace_back(p);
        return true;
    });

    EXPECT_EQ(result, ReceiveBuffer::CutResult::Waiting);
    EXPECT_EQ(payloads, (std::vector<std::string>{"one", ""}));
    EXPECT_EQ(buffer.Filled(), partial.size());
    Fill(buffer, CorvaneTest::Frame("third").substr(6));
    buffer.Cut([&](std::string_view p) {
        payloads.emplace_back(p);
        return true;
    });
    EXPECT_EQ(payloads.back(), "third");
    EXPECT_EQ(buffer.Filled(), 0u);
}

TEST(PackageFrame, AConsumerThatStopsKeepsTheFramesAfterIt)
{
    ReceiveBuffer buffer;
    Fill(buffer, CorvaneTest::Frame("a") + CorvaneTest::Frame("b") + CorvaneTest::Frame("c"));
    int calls = 0;

    // The first call makes calls 1, and 1 < 1 is false, so the consumer stops at once. The frame
    // it was given still counts as consumed, which leaves "b" and "c" at 5 bytes each.
    EXPECT_EQ(buffer.Cut([&](std::string_view) { return ++calls < 1; }), ReceiveBuffer::CutResult::Stopped);

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(buffer.Filled(), 10u);
}

TEST(PackageFrame, AFrameThatCannotFitIsOversizedAndNeverHandedOver)
{
    ReceiveBuffer buffer;
    // The second header announces 2 * 32768 = 65536 bytes, 4 more than MAX_PAYLOAD.
    Fill(buffer, CorvaneTest::Frame("ok") + std::string("\0\x02\0\0", 4) + "tail");
    std::vector<std::string> payloads;

    const auto result = buffer.Cut([&](std::string_view p) {
        payloads.emplace_back(p);
        return true;
    });

    EXPECT_EQ(result, ReceiveBuffer::CutResult::Oversized);
    EXPECT_EQ(payloads, std::vector<std::string>{"ok"});
    // The "ok" frame is already cut, so the first length is now that of the oversized header.
    EXPECT_EQ(buffer.FirstLength(), 65536u);
    EXPECT_EQ(ReceiveBuffer::MAX_PAYLOAD, 65532u);
}

} // namespace
