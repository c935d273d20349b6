// TextAsset: the contents of a text or data file (.txt, .tsv, .json, .xml, .csv, .bytes) as text and as bytes.
#pragma once

#include "engine/object.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class TextAsset final : public Object {
public:
    TextAsset(std::string name, std::string contents);
    ~TextAsset() override;

    // The file's bytes unchanged (a byte-order mark included), read as text.
    const std::string& GetText() const { return m_contents; }
    std::span<const std::uint8_t> GetBytes() const;
    std::size_t GetDataSize() const { return m_contents.size(); }

private:
    std::string m_contents;
};

} // namespace engine
