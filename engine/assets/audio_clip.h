// AudioClip: the encoded bytes of a sound file (.wav, .ogg, .mp3); nothing is decoded or played.
#pragma once

#include "engine/object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class AudioClip final : public Object {
public:
    AudioClip(std::string name, std::vector<std::uint8_t> data);
    ~AudioClip() override;

    const std::vector<std::uint8_t>& GetData() const { return m_data; }

private:
    std::vector<std::uint8_t> m_data;
};

} // namespace engine
