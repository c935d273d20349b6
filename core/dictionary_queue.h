// A keyed first-in first-out queue: constant-time add, removal by key, lookup and removal of the oldest.
#pragma once

#include "core/errors.h"

#include <cstddef>
#include <functional>
#include <iterator>
#include <list>
#include <unordered_map>
#include <utility>

namespace Corvane::Common {

template <typename TKey, typename TValue, typename THash = std::hash<TKey>>
class DictionaryQueue {
    using Entries = std::list<std::pair<TKey, TValue>>;

public:
    // Visits the values from the newest entry to the oldest.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TValue;
        using difference_type = std::ptrdiff_t;
        using pointer = const TValue*;
        using reference = const TValue&;

        const_iterator() = default;
        reference operator*() const { return m_node->second; }
        pointer operator->() const { return &m_node->second; }
        const_iterator& operator++()
        {
            ++m_node;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_node;
            return before;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        friend class DictionaryQueue;
        explicit const_iterator(typename Entries::const_iterator node) : m_node(node) {}
        typename Entries::const_iterator m_node;
    };

    DictionaryQueue() = default;
    // The map holds iterators into this queue's own list, so a copy maps its keys anew.
    DictionaryQueue(const DictionaryQueue& other) : m_list(other.m_list)
    {
        m_dictionary.reserve(m_list.size());
        for (auto node = m_list.begin(); node != m_list.end(); ++node)
            m_dictionary.emplace(node->first, node);
    }
    DictionaryQueue(DictionaryQueue&&) noexcept = default;
    DictionaryQueue& operator=(DictionaryQueue other) noexcept
    {
        m_list.swap(other.m_list);
        m_dictionary.swap(other.m_dictionary);
        return *this;
    }
    ~DictionaryQueue() = default;

    // Throws ArgumentException "Key exist" when the key is present; the entry keeps its value and place.
    void Add(const TKey& key, TValue value)
    {
        if (m_dictionary.contains(key))
            throw ArgumentException("Key exist");
        m_list.emplace_front(key, std::move(value));
        try {
            m_dictionary.emplace(key, m_list.begin());
        } catch (...) {
            m_list.pop_front();
            throw;
        }
    }

    void Remove(const TKey& key)
    {
        const auto found = m_dictionary.find(key);
        if (found == m_dictionary.end())
            return;
        m_list.erase(found->second);
        m_dictionary.erase(found);
    }

    // The value of the oldest entry, which is removed; TValue{} when the queue is empty.
    TValue Dequeue()
    {
        if (m_list.empty())
            return TValue{};
        auto oldest = std::prev(m_list.end());
        TValue value = std::move(oldest->second);
        m_dictionary.erase(oldest->first);
        m_list.erase(oldest);
        return value;
    }

    // Leaves the order of the entries unchanged; `value` is TValue{} when the key is absent.
    bool TryGetValue(const TKey& key, TValue& value) const
    {
        const auto found = m_dictionary.find(key);
        if (found == m_dictionary.end()) {
            value = TValue{};
            return false;
        }
        value = found->second->second;
        return true;
    }

    std::size_t Count() const { return m_list.size(); }

    const_iterator begin() const { return const_iterator(m_list.begin()); }
    const_iterator end() const { return const_iterator(m_list.end()); }

private:
    Entries m_list; // newest first
    std::unordered_map<TKey, typename Entries::iterator, THash> m_dictionary;
};

} // namespace Corvane::Common
