// Audio clips: the encoded bytes of a sound file, recognised by their first bytes; WAV headers read for the layout.
#include "engine/assets/audio_clip.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <span>

namespace engine {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Filled in two steps by ReadWav: the format chunk gives the channels and rate, and samples stays
// 0 until the data chunk's size is known.
struct WavLayout {
    int channels = 0;
    int frequency = 0;
    std::int64_t samples = 0;
};

// Little-endian whatever the host's byte order: 44 AC 00 00 reads as 0xAC44, 44100. There is no
// bounds check, so the caller must have made sure that four bytes exist at that offset.
std::uint32_t ReadU32(Bytes bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint16_t ReadU16(Bytes bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

bool StartsWith(Bytes bytes, std::string_view magic, std::size_t at = 0)
{
    // The size test comes first, so a buffer shorter than the magic is simply no match and memcmp
    // stays within the bytes.
    return bytes.size() >= at + magic.size() && std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

// RIFF chunks after the 12-byte "RIFF....WAVE" header; every size is checked against the bytes, never trusted.
std::optional<WavLayout> ReadWav(Bytes bytes, std::string& error)
{
    if (!StartsWith(bytes, "RIFF") || !StartsWith(bytes, "WAVE", 8)) {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    std::optional<WavLayout> layout;
    std::uint16_t blockAlign = 0;
    std::size_t at = 12;
    // The header check guarantees 12 bytes and the break below keeps the offset within the data,
    // so this unsigned subtraction cannot wrap. Eight bytes are a chunk's id and size.
    while (bytes.size() - at >= 8) {
        const std::uint32_t size = ReadU32(bytes, at + 4);
        const std::size_t body = at + 8;
        // Compared with what is left rather than by adding size to body, a sum that could overflow
        // where size_t has 32 bits.
        if (size > bytes.size() - body) {
            error = "a WAV chunk runs past the end of the data";
            return std::nullopt;
        }
        if (StartsWith(bytes, "fmt ", at)) {
            // The reads below reach 14 bytes into the body, which this minimum covers.
            if (size < 16) {
                error = "the WAV format chunk is too short";
                return std::nullopt;
            }
            layout = WavLayout{ReadU16(bytes, body + 2), static_cast<int>(ReadU32(bytes, body + 4)), 0};
            blockAlign = ReadU16(bytes, body + 12);
        } else if (StartsWith(bytes, "data", at)) {
            if (!layout || layout->channels == 0 || blockAlign == 0) {
                error = "the WAV data chunk comes without a usable format chunk";
                return std::nullopt;
            }
            // A block holds one sample for every channel, so this counts samples per channel:
            // 176400 bytes in blocks of 4 are 44100. A partial last block is dropped, and chunks
            // after the data are not read.
            layout->samples = size / blockAlign;
            return layout;
        }
        // Chunks are padded to an even size.
        const std::size_t next = body + size + (size & 1u);
        if (next > bytes.size())
            break;
        at = next;
    }
    error = "the WAV file has no data chunk";
    return std::nullopt;
}

bool IsOgg(Bytes bytes) { return StartsWith(bytes, "OggS"); }

// An ID3 tag, or an MPEG audio frame's sync bits.
bool IsMpeg(Bytes bytes)
{
    // The mask keeps the top three bits of the second byte, so FF FB passes and FF 1B does not.
    return StartsWith(bytes, "ID3") || (bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0);
}

AudioType Recognise(Bytes bytes)
{
    if (StartsWith(bytes, "RIFF"))
        return AudioType::WAV;
    if (IsOgg(bytes))
        return AudioType::OGGVORBIS;
    if (IsMpeg(bytes))
        return AudioType::MPEG;
    return AudioType::UNKNOWN;
}

} // namespace

AudioClip::AudioClip(std::string name, std::vector<std::uint8_t> data) : Object(std::move(name)), m_data(std::move(data))
{
}

AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::Decode(std::string name, std::vector<std::uint8_t> data, AudioType type,
                                             std::string& error)
{
    const Bytes bytes(data);
    // A type the caller names is still tested against the bytes below.
    const AudioType found = type == AudioType::UNKNOWN ? Recognise(bytes) : type;
    std::optional<WavLayout> wav;
    bool valid = false;
    switch (found) {
    case AudioType::WAV:
        wav = ReadWav(bytes, error);
        valid = wav.has_value();
        break;
    case AudioType::OGGVORBIS:
        valid = IsOgg(bytes);
        break;
    case AudioType::MPEG:
        valid = IsMpeg(bytes);
        break;
    case AudioType::UNKNOWN:
        break;
    }
    if (!valid) {
        // ReadWav has already given a more exact reason, which must not be overwritten.
        if (error.empty())
            error = found == AudioType::UNKNOWN ? "the audio data is of no known encoding"
                                                : "the audio data is not of the encoding asked for";
        return nullptr;
    }
    // The span over data is not used after this move; the layout holds plain numbers.
    auto clip = std::make_shared<AudioClip>(std::move(name), std::move(data));
    clip->m_type = found;
    if (wav) {
        clip->m_channels = wav->channels;
        clip->m_frequency = wav->frequency;
        clip->m_samples = wav->samples;
    }
    return clip;
}

float AudioClip::GetLength() const
{
    // Divided as double because a float cannot hold every large sample count exactly. 66150
    // samples at 44100 give 1.5 seconds.
    return m_frequency > 0 ? static_cast<float>(static_cast<double>(m_samples) / m_frequency) : 0.0f;
}

} // namespace engine
