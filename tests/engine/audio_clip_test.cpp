// Audio clips from bytes: encodings recognised by their first bytes, WAV headers read, and malformed headers refused
// without reading past the data.
#include "engine/assets/audio_clip.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

namespace {

// Builds small audio files in memory and checks what AudioClip::Decode makes of them. U32 and U16
// write integers lowest byte first, as WAV needs; Format and Riff assemble them into chunks and a
// whole file, and the local Decode passes the bytes on under a fixed clip name. A good file gives
// a clip, and a refused one gives null together with an error text.
std::string U32(std::uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
std::string U16(std::uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }

// A PCM format chunk: channels, rate, block align.
std::string Format(std::uint16_t channels, std::uint32_t rate, std::uint16_t align)
{
    // The chunk length 16 is the sum of the fields after it: 2 + 2 + 4 + 4 + 2 + 2. The byte rate
    // is rate * align, for example 44100 * 4 = 176400.
    return "fmt " + U32(16) + U16(1) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(16);
}

// The RIFF size counts everything after itself, so the 4 bytes of "WAVE" are added to the chunks.
std::string Riff(const std::string& chunks) { return "RIFF" + U32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks; }

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::shared_ptr<AudioClip> Decode(const std::string& bytes, AudioType type, std::string& error)
{
    return AudioClip::Decode("clip", Bytes(bytes), type, error);
}

TEST(AudioClipDecode, AWavHeaderGivesTheLayout)
{
    // An odd-sized chunk before the format is skipped with its pad byte.
    const std::string wav = Riff("LIST" + U32(3) + "abc" + std::string(1, '\0') + Format(2, 44100, 4) + "data" +
                                 U32(44100 * 4) + std::string(44100 * 4, '\0'));
    std::string error;

    const auto clip = Decode(wav, AudioType::WAV, error);

    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->GetAudioType(), AudioType::WAV);
    EXPECT_EQ(clip->GetChannels(), 2);
    EXPECT_EQ(clip->GetFrequency(), 44100);
    // Samples are counted per channel: 176400 data bytes / 4 bytes per block = 44100, which at
    // 44100 Hz lasts 1 second.
    EXPECT_EQ(clip->GetSamples(), 44100);
    EXPECT_FLOAT_EQ(clip->GetLength(), 1.0f);
    // The clip keeps the complete file, headers included, and not just the sample data.
    EXPECT_EQ(clip->GetData().size(), wav.size());
}

TEST(AudioClipDecode, MalformedOrMismatchedBytesAreRefused)
{
    struct Case {
        const char* what;
        std::string bytes;
        AudioType type;
    };
    // UNKNOWN leaves the encoding to be found from the bytes, while a named type must agree with
    // them; the last case is a WAV refused because MPEG was asked for. The WAV cases each break
    // one rule of the header, such as a chunk claiming 1000 bytes where 2 follow.
    const Case cases[] = {
        {"empty", "", AudioType::UNKNOWN},
        {"no known encoding", "hello there", AudioType::UNKNOWN},
        {"not RIFF", "OggS....", AudioType::WAV},
        {"chunk past the end", Riff("fmt " + U32(1000) + "xx"), AudioType::WAV},
        {"short format", Riff("fmt " + U32(4) + "abcd" + "data" + U32(0)), AudioType::WAV},
        {"data before format", Riff("data" + U32(2) + "ab"), AudioType::WAV},
        {"no data chunk", Riff(Format(1, 8000, 2)), AudioType::WAV},
        {"zero block align", Riff(Format(1, 8000, 0) + "data" + U32(2) + "ab"), AudioType::WAV},
        {"truncated header", "RIFF\x10", AudioType::WAV},
        {"wav as mpeg", Riff(Format(1, 8000, 2) + "data" + U32(0)), AudioType::MPEG},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Decode(c.bytes, c.type, error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(AudioClipDecode, OtherEncodingsAreRecognisedByTheirFirstBytes)
{
    struct Case {
        std::string bytes;
        AudioType type;
    };
    // The first literal becomes a std::string that stops at its first zero byte, so just the four
    // letters "OggS" reach the decoder, and they are enough.
    const Case cases[] = {{"OggS\0\0", AudioType::OGGVORBIS}, {"ID3\x03", AudioType::MPEG}, {"\xFF\xFB\x90", AudioType::MPEG}};
    for (const Case& c : cases) {
        std::string error;
        const auto clip = Decode(c.bytes, AudioType::UNKNOWN, error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->GetAudioType(), c.type);
        // These clips are recognised but get no playing time, so their length is 0.
        EXPECT_EQ(clip->GetLength(), 0.0f);
    }
}

} // namespace
