// The package frame of the game-server connection: a four-byte length header (weights 2^23, 2^15, 2^7 and 1, a
// sum, so the last byte may use all 8 bits) and the payload; and the receive buffer that cuts whole frames.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace Corvane::Network::SocketClient {

inline constexpr std::uint32_t PbLenOffsetA = 8388608;
inline constexpr std::uint32_t PbLenOffsetB = 32768;
inline constexpr std::uint32_t PbLenOffsetC = 128;
inline constexpr std::size_t PACKAGE_HEADER_SIZE = 4;

// Unsigned, so every header value (up to 2,147,483,775) is a length and none is negative.
inline std::uint32_t PackageLength(const std::uint8_t* header)
{
    return header[0] * PbLenOffsetA + header[1] * PbLenOffsetB + header[2] * PbLenOffsetC + header[3];
}

class ReceiveBuffer {
public:
    static constexpr std::size_t CAPACITY = 65536;
    // The longest payload a frame may have to fit the buffer.
    static constexpr std::size_t MAX_PAYLOAD = CAPACITY - PACKAGE_HEADER_SIZE;

    enum class CutResult {
        Waiting,   // every whole frame was handed over; the rest waits for more bytes
        Stopped,   // the consumer asked to stop; the frames after the last one handed over stay
        Oversized, // a header announces more than MAX_PAYLOAD: the frame can never complete
    };

    // Where the next read goes; never empty while the last cut did not end Oversized.
    std::span<std::uint8_t> FreeSpace() { return std::span<std::uint8_t>(m_bytes).subspan(m_offset); }
    void Commit(std::size_t count) { m_offset += count; }
    void Reset() { m_offset = 0; }
    std::size_t Filled() const { return m_offset; }
    // The length the first header in the buffer announces (after an Oversized cut: the offending one).
    std::uint32_t FirstLength() const { return m_offset >= PACKAGE_HEADER_SIZE ? PackageLength(m_bytes.data()) : 0; }

    // Hands every whole frame's payload, in order, to consumer(std::string_view) -> bool (false: stop), then moves
    // what remains to the front. The payloads are views into the buffer, valid during the call only.
    template <class Consumer>
    CutResult Cut(Consumer&& consumer)
    {
        std::size_t index = 0;
        CutResult result = CutResult::Waiting;
        while (m_offset - index >= PACKAGE_HEADER_SIZE) {
            const std::uint32_t length = PackageLength(m_bytes.data() + index);
            if (length > MAX_PAYLOAD) {
                result = CutResult::Oversized;
                break;
            }
            if (m_offset - index - PACKAGE_HEADER_SIZE < length)
                break;
            const auto* payload = reinterpret_cast<const char*>(m_bytes.data() + index + PACKAGE_HEADER_SIZE);
            index += PACKAGE_HEADER_SIZE + length;
            if (!consumer(std::string_view(payload, length))) {
                result = CutResult::Stopped;
                break;
            }
        }
        if (index > 0) {
            std::memmove(m_bytes.data(), m_bytes.data() + index, m_offset - index);
            m_offset -= index;
        }
        return result;
    }

private:
    std::array<std::uint8_t, CAPACITY> m_bytes{};
    std::size_t m_offset = 0;
};

} // namespace Corvane::Network::SocketClient
