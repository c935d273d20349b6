// Audio clips: the encoded bytes of a sound file.
#include "engine/assets/audio_clip.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<std::uint8_t> data) : Object(std::move(name)), m_data(std::move(data))
{
}

AudioClip::~AudioClip() = default;

} // namespace engine
