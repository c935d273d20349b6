// What every fuzz target shares: the input as text or bytes, and a game folder that lives as long as the process.
#pragma once

#include "tests/support/game_folder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace CorvaneFuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// The text up to the first line break, and the rest after it.
inline std::pair<std::string_view, std::string_view> SplitFirstLine(std::string_view text)
{
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos)
        return {text, {}};
    return {text.substr(0, end), text.substr(end + 1)};
}

// The catalogue and the engine's data folders in temporary folders, made on first use.
CorvaneTest::DataFolders& Folders();

} // namespace CorvaneFuzz
