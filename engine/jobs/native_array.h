// Native containers for job data: flat arrays of plain structures and lists of fixed room, allocated once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

// How long a native allocation is meant to live; persistent ones last until disposed. Kept for the callers' intent:
// every kind allocates the same way here.
enum class Allocator { Temp, TempJob, Persistent };

namespace detail {

// Native memory starts on a cache line: lists that different workers fill never share one, and block copies
// between native containers meet the same alignment on both sides.
inline constexpr std::size_t NATIVE_ALIGNMENT = 64;

struct NativeFree {
    void operator()(void* block) const { ::operator delete(block, std::align_val_t(NATIVE_ALIGNMENT)); }
};

template <typename T>
using NativeBlock = std::unique_ptr<T[], NativeFree>;

// Room for `count` elements, not initialised (the element types are trivially copyable).
template <typename T>
NativeBlock<T> AllocateNative(std::size_t count)
{
    void* block = ::operator new(std::max<std::size_t>(count, 1) * sizeof(T), std::align_val_t(NATIVE_ALIGNMENT));
    return NativeBlock<T>(static_cast<T*>(block));
}

[[noreturn]] void ThrowNativeIndex(std::size_t index, std::size_t length);
[[noreturn]] void ThrowNativeDisposed();
[[noreturn]] void ThrowNativeFull(std::size_t capacity);
} // namespace detail

// A fixed-length array of plain structures. Elements are read and written in place; an index outside the array
// throws std::out_of_range, and so does any access after Dispose. Move-only: one owner disposes it.
template <typename T>
class NativeArray {
    static_assert(std::is_trivially_copyable_v<T>, "native containers hold plain structures");

public:
    NativeArray() = default;
    NativeArray(std::span<const T> source, Allocator) : m_data(detail::AllocateNative<T>(source.size())), m_length(source.size())
    {
        if (!source.empty())
            std::memcpy(static_cast<void*>(m_data.get()), source.data(), source.size_bytes());
    }
    NativeArray(NativeArray&&) noexcept = default;
    NativeArray& operator=(NativeArray&&) noexcept = default;

    bool IsCreated() const { return m_data != nullptr; }
    std::size_t Length() const { return m_length; }

    T& operator[](std::size_t index) { return m_data[Checked(index)]; }
    const T& operator[](std::size_t index) const { return m_data[Checked(index)]; }
    std::span<T> AsSpan() { return Live() ? std::span<T>(m_data.get(), m_length) : std::span<T>(); }
    std::span<const T> AsSpan() const
    {
        return Live() ? std::span<const T>(m_data.get(), m_length) : std::span<const T>();
    }

    // Frees the memory; a second call does nothing.
    void Dispose()
    {
        m_data.reset();
        m_length = 0;
    }

private:
    bool Live() const { return m_data != nullptr; }
    std::size_t Checked(std::size_t index) const
    {
        if (!Live())
            detail::ThrowNativeDisposed();
        if (index >= m_length)
            detail::ThrowNativeIndex(index, m_length);
        return index;
    }

    detail::NativeBlock<T> m_data;
    std::size_t m_length = 0;
};

// A list with a fixed room, made once: adding never reallocates, so a job that fills one never allocates. Adding to
// a full list throws std::out_of_range. Clear keeps the room. Move-only.
template <typename T>
class NativeList {
    static_assert(std::is_trivially_copyable_v<T>, "native containers hold plain structures");

public:
    NativeList() = default;
    NativeList(std::size_t capacity, Allocator)
        : m_items(detail::AllocateNative<T>(capacity)), m_capacity(capacity), m_created(true)
    {
    }
    NativeList(NativeList&&) noexcept = default;
    NativeList& operator=(NativeList&&) noexcept = default;

    bool IsCreated() const { return m_created; }
    std::size_t Length() const { return m_length; }
    std::size_t Capacity() const { return m_capacity; }

    void AddNoResize(const T& item)
    {
        if (m_length == m_capacity)
            m_created ? detail::ThrowNativeFull(m_capacity) : detail::ThrowNativeDisposed();
        m_items[m_length++] = item;
    }
    // Appends all of them with one copy, or throws std::out_of_range without adding any when they do not fit.
    void AddRangeNoResize(std::span<const T> items)
    {
        if (items.size() > m_capacity - m_length)
            m_created ? detail::ThrowNativeFull(m_capacity) : detail::ThrowNativeDisposed();
        // A byte copy: the elements are trivially copyable, and element-wise assignment of some value types (GLM's)
        // would not be reduced to one.
        if (!items.empty())
            std::memcpy(static_cast<void*>(m_items.get() + m_length), items.data(), items.size_bytes());
        m_length += items.size();
    }
    void Clear() { m_length = 0; }

    const T& operator[](std::size_t index) const
    {
        if (index >= m_length)
            detail::ThrowNativeIndex(index, m_length);
        return m_items[index];
    }
    std::span<const T> AsSpan() const { return std::span<const T>(m_items.get(), m_length); }

    void Dispose()
    {
        m_items.reset();
        m_length = 0;
        m_capacity = 0;
        m_created = false;
    }

private:
    detail::NativeBlock<T> m_items;
    std::size_t m_length = 0;
    std::size_t m_capacity = 0;
    bool m_created = false;
};

} // namespace engine
