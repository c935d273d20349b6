// Every heap block the program asks the C library for, from any thread and any library (oneTBB included).
#pragma once

#include <cstdint>

namespace scenebench {

std::uint64_t HeapBlocks();

} // namespace scenebench
