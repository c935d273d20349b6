// Text assets: a file's contents kept as they were read.
#include "engine/assets/text_asset.h"

namespace engine {

TextAsset::TextAsset(std::string name, std::string contents) : Object(std::move(name)), m_contents(std::move(contents))
{
}

TextAsset::~TextAsset() = default;

std::span<const std::uint8_t> TextAsset::GetBytes() const
{
    return {reinterpret_cast<const std::uint8_t*>(m_contents.data()), m_contents.size()};
}

} // namespace engine
