#pragma once

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

// The parts that a function made for the last 16 keys it was given, so that a batch that asks
// for a handful of keys over and over makes each part once.
//
// Contract: parts(key, make) gives make(key), made now or kept from an earlier call for a key
// equal to `key` by operator==; `make` is a function of the key alone (it reads nothing else),
// so a kept part is what make(key) would give now. A key that equals none of those kept is made
// anew and takes the place of the oldest. A part longer than 64 KiB (Part::size()), which only a
// hostile file gives, is kept only while it is the last one made, so that memory stays bounded.
// A given part stays valid until the next call.
template <typename Key, typename Part> class KeptParts {
public:
    template <typename Make> const Part& operator()(const Key& key, Make make)
    {
        for (size_t i = 0; i < m_filled; ++i)
            if (m_kept[i].first == key)
                return m_kept[i].second;
        if (m_last && m_last->first == key)
            return m_last->second;
        Part part = make(key);
        constexpr qsizetype longestKept = 64 * 1024;
        if (part.size() > longestKept) {
            m_last.reset(); // gone before the next is kept
            return m_last.emplace(key, std::move(part)).second;
        }
        auto& slot = m_kept[m_next];
        m_next = (m_next + 1) % m_kept.size();
        m_filled = std::max(m_filled, m_next == 0 ? m_kept.size() : m_next);
        slot = {key, std::move(part)};
        return slot.second;
    }

private:
    std::array<std::pair<Key, Part>, 16> m_kept;
    size_t m_next = 0;
    size_t m_filled = 0;
    std::optional<std::pair<Key, Part>> m_last;
};
