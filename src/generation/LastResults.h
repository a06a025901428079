#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

// The results of a function for the last few keys it was given, so that a batch of characters,
// which draws from a handful of races and classes, makes each result once. Two keys are the
// same by `Same`.
template <typename Key, typename Result, typename Same = std::equal_to<Key>> class LastResults {
public:
    explicit LastResults(std::function<Result(const Key&)> make) : m_make(std::move(make)) {}

    const Result& operator()(const Key& key)
    {
        for (size_t i = 0; i < m_filled; ++i)
            if (Same()(m_kept[i].first, key))
                return m_kept[i].second;
        auto& slot = m_kept[m_next];
        m_next = (m_next + 1) % m_kept.size();
        m_filled = std::max(m_filled, m_next == 0 ? m_kept.size() : m_next);
        slot = {key, m_make(key)};
        return slot.second;
    }

private:
    std::function<Result(const Key&)> m_make;
    std::array<std::pair<Key, Result>, 16> m_kept;
    size_t m_next = 0;
    size_t m_filled = 0;
};
