// AudioClip: the encoded bytes of a sound file (.wav, .ogg, .mp3); nothing is played. WAV headers are read for the
// clip's channels, rate and length; other encodings are only recognised by their first bytes.
#pragma once

#include "engine/object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The encoding of a clip's bytes. UNKNOWN asks Decode to recognise it.
enum class AudioType : std::uint8_t { UNKNOWN = 0, WAV = 1, OGGVORBIS = 2, MPEG = 3 };

class AudioClip final : public Object {
public:
    // Bytes kept as they are, of no known encoding.
    AudioClip(std::string name, std::vector<std::uint8_t> data);
    ~AudioClip() override;

    // A clip of the bytes when they are of that encoding (UNKNOWN: of any known one); otherwise null, with `error`
    // saying why. A WAV file must have a well-formed "fmt " chunk (PCM layout) and a "data" chunk inside the bytes.
    static std::shared_ptr<AudioClip> Decode(std::string name, std::vector<std::uint8_t> data, AudioType type,
                                             std::string& error);

    const std::vector<std::uint8_t>& GetData() const { return m_data; }
    AudioType GetAudioType() const { return m_type; }
    // From the WAV header; 0 for other encodings.
    int GetChannels() const { return m_channels; }
    int GetFrequency() const { return m_frequency; }
    std::int64_t GetSamples() const { return m_samples; }
    // Seconds; 0 when the header gives no rate.
    float GetLength() const;

private:
    std::vector<std::uint8_t> m_data;
    AudioType m_type = AudioType::UNKNOWN;
    int m_channels = 0;
    int m_frequency = 0;
    std::int64_t m_samples = 0;
};

} // namespace engine
