#include "data/NameTable.h"

#include "data/LineReading.h"
#include "data/VectorCode.h"

#include <algorithm>
#include <cstring>

namespace {
// A name without its letter case. Names are mostly ASCII, whose case folding is a lower-case
// letter for an upper-case one, done here without the full Unicode tables.
QString folded(const QString& name)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(name.constData());
    const qsizetype size = name.size();
    qsizetype first = 0; // the first upper-case letter
    for (; first < size; ++first) {
        if (units[first] >= 0x80)
            return name.toCaseFolded();
        if (units[first] >= u'A' && units[first] <= u'Z')
            break;
    }
    if (first == size)
        return name;
    QString result(size, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(result.data());
    std::copy_n(units, first, out);
    for (qsizetype i = first; i < size; ++i) {
        const char16_t c = units[i];
        if (c >= 0x80)
            return name.toCaseFolded();
        out[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    }
    return result;
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

char16_t lowerAscii(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
}

// The bits of a hash mixed, so that its low bits place names well.
quint64 mixed(quint64 hash)
{
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdu;
    hash ^= hash >> 33;
    return hash;
}

// A hash of units with every ASCII capital as its small letter, four units at a time (the last
// one to three units as a word of four with zeros after them): in a word of four ASCII units,
// adding 0x3F to a unit sets its bit 7 from 'A' up, adding 0x25 from '[' up. Words that hold
// other units are mixed in as they are changed, the same for the same units. `any` gets every
// bit set in a unit.
quint64 hashLowered(const char16_t* units, qsizetype size, char16_t& any)
{
    constexpr quint64 ones = 0x0001000100010001u;
    quint64 hash = 0xcbf29ce484222325u;
    quint64 anyWord = 0;
    const auto mix = [&](quint64 word) {
        anyWord |= word;
        const quint64 capitals = (word + 0x3F * ones) & ~(word + 0x25 * ones) & (0x80 * ones);
        hash = (hash ^ (word | capitals >> 2)) * 0x100000001b3u;
        hash ^= hash >> 29;
    };
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        quint64 word;
        std::memcpy(&word, units + i, sizeof word);
        mix(word);
    }
    if (i < size) {
        quint64 word = units[i];
        if (i + 1 < size)
            word |= quint64(units[i + 1]) << 16;
        if (i + 2 < size)
            word |= quint64(units[i + 2]) << 32;
        mix(word);
    }
    any = char16_t(anyWord | anyWord >> 16 | anyWord >> 32 | anyWord >> 48);
    return mixed(hash);
}

constexpr qsizetype shortName = NameTable::shortName;

// A word of eight bytes of ASCII with every capital as its small letter: adding 0x3F to a byte
// sets its bit 7 from 'A' up, adding 0x25 from '[' up.
inline quint64 lowered(quint64 word)
{
    constexpr quint64 ones = 0x0101010101010101u;
    const quint64 capitals = (word + 0x3F * ones) & ~(word + 0x25 * ones) & (0x80 * ones);
    return word | capitals >> 2;
}

// One word of eight bytes of ASCII mixed into a hash, lowered.
inline quint64 mixLowered(quint64 hash, quint64 word)
{
    hash = (hash ^ lowered(word)) * 0x100000001b3u;
    return hash ^ hash >> 29;
}

// The hash of a name of eight to sixteen ASCII bytes, from its first eight and its last eight
// (the same eight for a name of eight): two products made side by side, then mixed.
inline quint64 loweredPairHash(quint64 first, quint64 last)
{
    return mixed(lowered(first) * 0x9e3779b97f4a7c15u + lowered(last) * 0xc2b2ae3d27d4eb4fu);
}

// The hash of a name's ASCII bytes, eight at a time: the even words and the odd ones in two
// hashes, so that the two are made side by side.
constexpr quint64 evenSeed = 0xcbf29ce484222325u;
constexpr quint64 oddSeed = 0x84222325cbf29ce4u;

inline quint64 loweredHash(quint64 even, quint64 odd)
{
    return mixed(even ^ odd * 0x9e3779b97f4a7c15u);
}

// The units of an ASCII text of at most shortName units as bytes at `bytes` (which has room for
// eight more), and the hash of their words, made from the units without reading the bytes
// again; false, with `bytes` changed, for any other text. The vector path and the portable one
// may give a name different hashes, but each gives the same name the same hash always.
[[gnu::always_inline]] inline bool narrowedAscii(QStringView text, unsigned char* bytes,
                                                 quint64& hash)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    if (size > shortName)
        return false;
    quint64 even = evenSeed;
    quint64 odd = oddSeed;
#if KINSMITH_SSE2
    if (size >= 8) {
        const __m128i outside = _mm_set1_epi16(qint16(0xFF80));
        __m128i beyond = _mm_setzero_si128(); // the bits of any unit outside ASCII
        const auto load = [&](qsizetype at) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
            beyond = _mm_or_si128(beyond, _mm_and_si128(block, outside));
            return block;
        };
        const auto low = [](__m128i packed) { return quint64(_mm_cvtsi128_si64(packed)); };
        if (size <= 16) {
            // Most names: the first eight units and the last eight, some of them again (0.987 x
            // `kinsmith check` on 98,301 names of 9 to 16 units, 1,000 pairs).
            const __m128i first = load(0);
            const __m128i last = load(size - 8);
            const __m128i packed = _mm_packus_epi16(first, last);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes), packed);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + size - 8),
                             _mm_unpackhi_epi64(packed, packed));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())) != 0xFFFF)
                return false;
            hash = loweredPairHash(low(packed), low(_mm_unpackhi_epi64(packed, packed)));
            return true;
        }
        qsizetype i = 0;
        for (; i + 16 <= size; i += 16) {
            const __m128i packed = _mm_packus_epi16(load(i), load(i + 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i), packed);
            even = mixLowered(even, low(packed));
            odd = mixLowered(odd, low(_mm_unpackhi_epi64(packed, packed)));
        }
        bool atOdd = false;
        if (i + 8 <= size) {
            const __m128i block = load(i);
            const __m128i packed = _mm_packus_epi16(block, block);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + i), packed);
            even = mixLowered(even, low(packed));
            atOdd = true;
            i += 8;
        }
        if (i < size) {
            // The last units as the last eight, some of them again: one word more.
            const __m128i block = load(size - 8);
            const __m128i packed = _mm_packus_epi16(block, block);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + size - 8), packed);
            if (atOdd)
                odd = mixLowered(odd, low(packed));
            else
                even = mixLowered(even, low(packed));
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128())) != 0xFFFF)
            return false;
        hash = loweredHash(even, odd);
        return true;
    }
#endif
    quint64 word = 0;
    char16_t any = 0;
    for (qsizetype i = 0; i < size; ++i) {
        any |= units[i];
        bytes[i] = static_cast<unsigned char>(units[i]);
        word |= quint64(bytes[i]) << (8 * (i % 8));
        if (i % 8 == 7) {
            (i % 16 == 7 ? even : odd) = mixLowered(i % 16 == 7 ? even : odd, word);
            word = 0;
        }
    }
    if (size % 8 != 0)
        (size % 16 < 8 ? even : odd) = mixLowered(size % 16 < 8 ? even : odd, word);
    hash = loweredHash(even, odd);
    return any < 0x80;
}

// A hash of the name as folded() gives it: of its bytes when that is short and ASCII, made
// without a copy for a name of ASCII units.
quint64 foldedHash(QStringView name)
{
    unsigned char bytes[shortName + 8];
    quint64 hash = 0;
    if (narrowedAscii(name, bytes, hash))
        return hash;
    char16_t any = 0;
    hash = hashLowered(reinterpret_cast<const char16_t*>(name.utf16()), name.size(), any);
    if (any < 0x80)
        return hash;
    const QString copy = folded(name.toString());
    if (narrowedAscii(copy, bytes, hash))
        return hash;
    return hashLowered(reinterpret_cast<const char16_t*>(copy.utf16()), copy.size(), any);
}

// Eight bits of the hash other than those that place it, never 0 (an empty slot).
quint8 tagOf(quint64 hash)
{
    return quint8(hash >> 56) | 1;
}

// The slot a hash places its name in first, of `size`: its low 32 bits scaled.
size_t homeOf(quint64 hash, size_t size)
{
    return size_t((hash & 0xFFFFFFFFu) * size >> 32);
}

// A slot's tag, in `tags` of `size` slots and the first sixteen again after them (so that
// sixteen from any slot on can be read at once).
void setTag(quint8* tags, size_t size, size_t slot, quint8 tag)
{
    tags[slot] = tag;
    if (slot < 16)
        tags[size + slot] = tag;
}
} // namespace

// Two ASCII units that differ in a prefix of ASCII units differ in the folded names too, so
// most names are told apart at their first differing unit without a folded copy.
bool sameFolded(QStringView one, QStringView other)
{
    const qsizetype common = std::min(one.size(), other.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = one[i].unicode();
        const char16_t y = other[i].unicode();
        if ((x | y) >= 0x80)
            return folded(one.toString()) == folded(other.toString());
        if (lowerAscii(x) != lowerAscii(y))
            return false;
    }
    if (one.size() == other.size())
        return true;
    if (!isAscii(one.mid(common)) || !isAscii(other.mid(common)))
        return folded(one.toString()) == folded(other.toString());
    return false;
}

void NameTable::reserve(qsizetype names)
{
    const qsizetype total = m_names + names;
    grow(m_used + size_t(names) * (header + 12) + header + shortName + 8);
    if (full(total))
        rehash(total);
}

NameTable::First NameTable::insert(QStringView name, int line)
{
    if (full(m_names + 1))
        rehash(2 * m_names);
    // A short ASCII name is written as bytes where the block goes on, and stays if new.
    if (m_used + header + shortName + 8 > m_capacity)
        grow(std::max<size_t>(4096, m_capacity * 2));
    unsigned char* const bytes = m_block.get() + m_used + header;
    quint64 hash = 0;
    const bool ascii = m_used < other - 1024 && narrowedAscii(name, bytes, hash);
    if (!ascii)
        hash = foldedHash(name);
    First first;
    const size_t at = slotOf(name, hash, first);
    if (m_tags[at] != 0)
        return first;
    setTag(m_tags.get(), m_size, at, tagOf(hash));
    m_slots[at] = ascii ? keep(line, name.size()) : add(name, line);
    ++m_names;
    return {name, line};
}

std::optional<NameTable::First> NameTable::find(QStringView name)
{
    if (m_size == 0)
        return std::nullopt;
    First first;
    if (m_tags[slotOf(name, foldedHash(name), first)] == 0)
        return std::nullopt;
    return first;
}

// Whether the table would be too full for `names`: up to seven eighths of the slots are used,
// which a look-up sixteen slots at a time passes through quickly.
bool NameTable::full(qsizetype names) const
{
    return qsizetype(m_size) * 7 < names * 8;
}

// The slot of the first name that equals `name` but for its letter case, that name set in
// `first`; or the empty slot where `name` would go. The slots from the hash's on are looked at
// sixteen at a time: those before the first empty one whose tag is the name's. Made part of
// insert() and find(), whose calls it is most of (with the library built without semantic
// interposition, 0.988 x `kinsmith check` on 98,301 names, 1,000 pairs).
[[gnu::always_inline]] inline size_t NameTable::slotOf(QStringView name, quint64 hash, First& first)
{
    const quint8 tag = tagOf(hash);
    const auto wrapped = [this](size_t slot) { return slot >= m_size ? slot - m_size : slot; };
    size_t at = homeOf(hash, m_size);
#if KINSMITH_SSE2
    const __m128i tags = _mm_set1_epi8(char(tag));
    for (;; at = wrapped(at + 16)) {
        const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&m_tags[at]));
        const auto empty = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(group, _mm_setzero_si128())));
        const unsigned before = empty ? (empty & (0u - empty)) - 1 : 0xFFFFu;
        for (auto same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(group, tags))) & before;
             same != 0; same &= same - 1) {
            const size_t slot = wrapped(at + size_t(__builtin_ctz(same)));
            first = nameAt(m_slots[slot]);
            if (sameFolded(first.name, name))
                return slot;
        }
        if (empty)
            return wrapped(at + size_t(__builtin_ctz(empty)));
    }
#else
    for (; m_tags[at] != 0; at = wrapped(at + 1)) {
        if (m_tags[at] == tag) {
            first = nameAt(m_slots[at]);
            if (sameFolded(first.name, name))
                break;
        }
    }
    return at;
#endif
}

// Keeps the short name whose bytes are written where the block goes on; gives its offset.
quint32 NameTable::keep(int line, qsizetype size)
{
    unsigned char* const at = m_block.get() + m_used;
    std::memcpy(at, &line, sizeof line);
    at[sizeof line] = static_cast<unsigned char>(size);
    const size_t start = m_used;
    m_used += header + size_t(size);
    return quint32(start);
}

// Keeps the name; gives its place: its offset in the block, or its index among the others with
// the bit `other`.
quint32 NameTable::add(QStringView name, int line)
{
    const qsizetype size = name.size();
    // insert() made room for the bytes where the block goes on.
    if (size <= shortName && m_used < other - 1024 &&
        narrowToBytes(name, m_block.get() + m_used + header, 0x100))
        return keep(line, size);
    m_others.push_back({name.toString(), line});
    return other | quint32(m_others.size() - 1);
}

NameTable::First NameTable::nameAt(quint32 place)
{
    if (place & other) {
        const Other& kept = m_others[place & ~other];
        return {kept.name, kept.line};
    }
    const unsigned char* at = m_block.get() + place;
    int line = 0;
    std::memcpy(&line, at, sizeof line);
    const qsizetype size = at[sizeof line];
    std::copy_n(at + header, size, m_decoded);
    return {QStringView(m_decoded, size), line};
}

void NameTable::grow(size_t capacity)
{
    if (capacity <= m_capacity)
        return;
    std::unique_ptr<unsigned char[]> block(new unsigned char[capacity]);
    if (m_used > 0)
        std::memcpy(block.get(), m_block.get(), m_used);
    m_block = std::move(block);
    m_capacity = capacity;
}

// Room for `names`.
void NameTable::rehash(qsizetype names)
{
    const size_t size = size_t(std::max<qsizetype>(64, names + names / 7 + 16));
    // The tags are set to 0, the places only where a tag is set.
    std::unique_ptr<quint8[]> tags(new quint8[size + 16]);
    std::memset(tags.get(), 0, size + 16);
    std::unique_ptr<quint32[]> places(new quint32[size]);
    for (size_t i = 0; i < m_size; ++i) {
        if (m_tags[i] == 0)
            continue;
        const quint64 hash = foldedHash(nameAt(m_slots[i]).name);
        size_t at = homeOf(hash, size);
        while (tags[at] != 0)
            at = at + 1 == size ? 0 : at + 1;
        setTag(tags.get(), size, at, tagOf(hash));
        places[at] = m_slots[i];
    }
    m_tags = std::move(tags);
    m_slots = std::move(places);
    m_size = size;
}
