// The errors of native containers, out of line so the templates stay small.
#include "engine/jobs/native_array.h"

#include <fmt/format.h>

namespace engine::detail {

void ThrowNativeIndex(std::size_t index, std::size_t length)
{
    throw std::out_of_range(fmt::format("Index {0} is out of range of a native container of length {1}.", index, length));
}

void ThrowNativeDisposed() { throw std::out_of_range("The native container has been disposed."); }

void ThrowNativeFull(std::size_t capacity)
{
    throw std::out_of_range(fmt::format("The native list is full: its room is {0} elements.", capacity));
}

} // namespace engine::detail
