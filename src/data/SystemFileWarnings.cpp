#include "data/SystemFileWarnings.h"

#include "data/LineReading.h"
#include "data/PersonLines.h"
#include "data/SystemFileParser.h"
#include "data/SystemLink.h"
#include "data/VectorCode.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/mman.h>
#include <type_traits>
#include <unistd.h>

// The review is a consumer of the parser that the loader reads with, so it sees the lines,
// sections, counts and slots as the load does and stops where the load fails. It keeps what it
// needs for its warnings; nothing here changes what a load does.

namespace {
// A section that authors use for remarks: skipped like any unknown one, but without a warning.
const QString commentKey = QStringLiteral("Comment");
const QString flagsShort = QStringLiteral("flags-short");
const QString flagsLong = QStringLiteral("flags-long");

// The most units of a text of the file that a message shows; a longer one is cut there.
constexpr qsizetype longestNamed = 60;

// Text of the file inside a message: in single quotes, shortened when long.
QString named(QStringView text)
{
    if (text.size() > longestNamed)
        return u'\'' + text.left(longestNamed).toString() + QStringLiteral("...'");
    return u'\'' + text.toString() + u'\'';
}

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

// A key without its blanks and letter case, to find the key that was meant.
QString looseKey(QStringView key)
{
    QString loose;
    for (const QChar c : key)
        if (!c.isSpace())
            loose += c;
    return loose.toCaseFolded();
}

QString number(qsizetype n)
{
    return QString::number(n);
}

// A message written unit by unit into room made ready for it, as named() and counted() write
// theirs: a report writes a warning for each of 32,767 classes without a text of its own. The
// units are UTF-16 (char16_t) or UTF-8 (char), whose texts of the file go through the
// caller's writer.
template <typename Unit> class UnitWriter {
public:
    using TextWriter = char* (*)(char* out, QStringView text);
    explicit UnitWriter(Unit* at, TextWriter writeText = nullptr) : m_at(at), m_writeText(writeText)
    {
    }

    template <qsizetype size> UnitWriter& operator<<(const char (&literal)[size])
    {
        m_at = std::copy_n(literal, size - 1, m_at); // ASCII: the same in both
        return *this;
    }
    UnitWriter& operator<<(QStringView text)
    {
        if constexpr (std::is_same_v<Unit, char>)
            m_at = m_writeText(m_at, text);
        else
            m_at = std::copy_n(text.utf16(), text.size(), m_at);
        return *this;
    }
    UnitWriter& number(qsizetype n)
    {
        char digits[24] = {};
        m_at = std::copy(digits, std::to_chars(digits, digits + sizeof digits, n).ptr, m_at);
        return *this;
    }
    UnitWriter& named(QStringView text)
    {
        if (text.size() > longestNamed)
            return *this << "'" << text.left(longestNamed) << "...'";
        return *this << "'" << text << "'";
    }
    template <qsizetype oneSize, qsizetype manySize>
    UnitWriter& counted(qsizetype n, const char (&one)[oneSize], const char (&many)[manySize])
    {
        number(n) << " ";
        return n == 1 ? *this << one : *this << many;
    }
    Unit* at() const { return m_at; }

private:
    Unit* m_at;
    TextWriter m_writeText;
};

// "1 race", "3 races".
QString counted(qsizetype n, const QString& one, const QString& many)
{
    return number(n) + u' ' + (n == 1 ? one : many);
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

char16_t lowerAscii(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
}

// Whether two names are the same but for their letter case. Two ASCII units that differ in a
// prefix of ASCII units differ in the folded names too, so most names are told apart at their
// first differing unit without a folded copy.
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

constexpr qsizetype shortName = 64; // the longest name hashed as bytes and kept as them

// The units as bytes at `bytes` when every one is below `limit` (0x80 or 0x100); false, with
// `bytes` changed, for any other text.
bool narrowed(const char16_t* units, qsizetype size, unsigned char* bytes, char16_t limit)
{
    qsizetype i = 0;
#if KINSMITH_SSE2
    if (size >= 8) {
        const __m128i outside = _mm_set1_epi16(qint16(~(limit - 1)));
        const auto narrowEight = [&](qsizetype at) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + at),
                             _mm_packus_epi16(block, block));
            const __m128i inside =
                _mm_cmpeq_epi16(_mm_and_si128(block, outside), _mm_setzero_si128());
            return _mm_movemask_epi8(inside) == 0xFFFF;
        };
        for (; i + 8 <= size; i += 8)
            if (!narrowEight(i))
                return false;
        // The last units as the last eight, some of them again.
        return i == size || narrowEight(size - 8);
    }
#endif
    char16_t any = 0;
    for (; i < size; ++i) {
        any |= units[i];
        bytes[i] = static_cast<unsigned char>(units[i]);
    }
    return any < limit;
}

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
// again; false, with `bytes` changed, for any other text.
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
            // Most names: the first eight units and the last eight, some of them again.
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

} // namespace

namespace {
// Offers the system the whole pages within `bytes` from `begin` to map at once, ahead of their
// writing. A page first written is mapped alone, with a trap into the system that costs some
// microseconds on a virtual machine; pages mapped together cost some two thirds as much. Where
// the system cannot, they are mapped as written. Gives how many of the bytes the pages offered
// cover: up to the end of the last whole page, or all of them if none is whole.
size_t mapAhead(void* begin, size_t bytes)
{
    static const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<uintptr_t>(begin);
    const auto first = (from + page - 1) & ~(page - 1);
    const auto end = (from + bytes) & ~(page - 1);
    if (end <= first)
        return bytes;
#ifdef MADV_POPULATE_WRITE
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#endif
    return end - from;
}

// As many bytes as mapAhead is offered at a time: 16 pages.
constexpr size_t mappedAhead = 64 * 1024;

// The first of each name listed in any letter case, with the line where it came. A file may
// list 32,767 names a table: a look-up reads a byte of the name's hash in a small table of
// such bytes and the name itself only where they match. A short name of Latin-1 units, as
// nearly every name is, is kept as its line, its length and a byte a unit, one after another
// in one block; any other name as a text of its own.
class FirstNames {
public:
    struct First {
        QStringView name; // valid until the next call
        int line = 0;
    };

    // Room for `names` more.
    void reserve(qsizetype names)
    {
        const qsizetype total = m_names + names;
        grow(m_used + size_t(names) * (header + 12) + header + shortName + 8);
        if (full(total))
            rehash(total);
    }

    // The first name listed that equals `name` but for its letter case; `name` at `line` when
    // there is none, which it becomes.
    First insert(QStringView name, int line)
    {
        if (full(m_names + 1))
            rehash(2 * m_names);
        // A short ASCII name is written as bytes where the block goes on, and stays if new.
        if (m_used + header + shortName + 8 > m_capacity)
            grow(std::max<size_t>(4096, m_capacity * 2));
        unsigned char* const bytes = m_block.get() + m_used + header;
        if (m_used + header + shortName + 8 > m_mapped) // 32,767 short names: half a megabyte
            m_mapped +=
                mapAhead(m_block.get() + m_mapped, std::min(m_capacity - m_mapped, mappedAhead));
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

    // The first name listed that equals `name` but for its letter case, if there is one.
    std::optional<First> find(QStringView name)
    {
        if (m_size == 0)
            return std::nullopt;
        First first;
        if (m_tags[slotOf(name, foldedHash(name), first)] == 0)
            return std::nullopt;
        return first;
    }

private:
    static constexpr size_t header = sizeof(int) + 1; // a short name's line and length
    static constexpr quint32 other = 0x80000000u;     // a slot's bit for a name kept as it is

    // Eight bits of the hash other than those that place it, never 0 (an empty slot).
    static quint8 tagOf(quint64 hash) { return quint8(hash >> 56) | 1; }

    // The slot a hash places its name in first, of `size`: its low 32 bits scaled.
    static size_t homeOf(quint64 hash, size_t size)
    {
        return size_t((hash & 0xFFFFFFFFu) * size >> 32);
    }

    // Whether the table would be too full for `names`: up to seven eighths of the slots are
    // used, which a look-up sixteen slots at a time passes through quickly.
    bool full(qsizetype names) const { return qsizetype(m_size) * 7 < names * 8; }

    // The slot of the first name that equals `name` but for its letter case, that name set in
    // `first`; or the empty slot where `name` would go. The slots from the hash's on are looked
    // at sixteen at a time: those before the first empty one whose tag is the name's.
    size_t slotOf(QStringView name, quint64 hash, First& first)
    {
        const quint8 tag = tagOf(hash);
        const auto wrapped = [this](size_t slot) { return slot >= m_size ? slot - m_size : slot; };
        size_t at = homeOf(hash, m_size);
#if KINSMITH_SSE2
        const __m128i tags = _mm_set1_epi8(char(tag));
        for (;; at = wrapped(at + 16)) {
            const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&m_tags[at]));
            const auto empty =
                unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(group, _mm_setzero_si128())));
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

    // A slot's tag, in `tags` of `size` slots and the first sixteen again after them (so that
    // sixteen from any slot on can be read at once).
    static void setTag(quint8* tags, size_t size, size_t slot, quint8 tag)
    {
        tags[slot] = tag;
        if (slot < 16)
            tags[size + slot] = tag;
    }

    // Keeps the short name whose bytes are written where the block goes on; gives its offset.
    quint32 keep(int line, qsizetype size)
    {
        unsigned char* const at = m_block.get() + m_used;
        std::memcpy(at, &line, sizeof line);
        at[sizeof line] = static_cast<unsigned char>(size);
        const size_t start = m_used;
        m_used += header + size_t(size);
        return quint32(start);
    }

    // Keeps the name; gives its place: its offset in the block, or its index among the others
    // with the bit `other`.
    quint32 add(QStringView name, int line)
    {
        const qsizetype size = name.size();
        // insert() made room for the bytes where the block goes on.
        if (size <= shortName && m_used < other - 1024 &&
            narrowed(reinterpret_cast<const char16_t*>(name.utf16()), size,
                     m_block.get() + m_used + header, 0x100))
            return keep(line, size);
        m_others.push_back({name.toString(), line});
        return other | quint32(m_others.size() - 1);
    }

    First nameAt(quint32 place)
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

    void grow(size_t capacity)
    {
        if (capacity <= m_capacity)
            return;
        std::unique_ptr<unsigned char[]> block(new unsigned char[capacity]);
        if (m_used > 0)
            std::memcpy(block.get(), m_block.get(), m_used);
        m_block = std::move(block);
        m_capacity = capacity;
        m_mapped = m_used; // written by the copy
    }

    // Room for `names`.
    void rehash(qsizetype names)
    {
        const size_t size = size_t(std::max<qsizetype>(64, names + names / 7 + 16));
        // The tags are set to 0, the places only where a tag is set.
        std::unique_ptr<quint8[]> tags(new quint8[size + 16]);
        mapAhead(tags.get(), size + 16);
        std::memset(tags.get(), 0, size + 16);
        std::unique_ptr<quint32[]> places(new quint32[size]);
        mapAhead(places.get(), size * sizeof(quint32));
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

    struct Other {
        QString name;
        int line = 0;
    };
    std::unique_ptr<quint8[]> m_tags;   // of each slot, 0 for an empty one (see setTag)
    std::unique_ptr<quint32[]> m_slots; // the place of each slot's name (see add)
    size_t m_size = 0;                  // the slots
    qsizetype m_names = 0;
    // Room for the short names, made ahead and left unwritten (so that its pages are mapped only
    // as names come to fill them), of which the first m_used bytes hold names.
    std::unique_ptr<unsigned char[]> m_block;
    size_t m_capacity = 0;
    size_t m_used = 0;
    size_t m_mapped = 0; // the bytes of the block up to which mapAhead has been asked
    std::vector<Other> m_others;
    char16_t m_decoded[shortName] = {}; // the units of the short name last looked at
};

// What the review gathers of one table: the count line and the names listed since the file
// began.
struct Listing {
    QString countKey;
    QString listKey;
    QString entry;     // "race"
    QString entries;   // "races"
    int countLine = 0; // this file's last count line of the table
    qsizetype declared = 0;
    qsizetype filled = 0;  // slots filled since that count line
    int firstListLine = 0; // the header of this file's first list section of the table
    struct Named {
        int line = 0;
        QString name;
    };
    FirstNames names{};
    qsizetype listed = 0;  // the list's entries since the file began
    QStringList repeats{}; // the entries whose name came before in any letter case, in order
};

// Gathers the warnings and the list names into `result` from what the parser reads; the parser
// keeps the sections, counts and slots, and finds where the load fails.
class Review final : public SystemFileConsumer {
public:
    Review(const QString& path, const SystemFileParser& parser, SystemFileReview& result)
        : m_path(path), m_parser(parser), m_result(result)
    {
    }

    void sectionOpened(const QString& header, Section section, int line) override
    {
        m_key = header.mid(2);
        m_headerLine = line;
        if (section == Section::Unknown && m_key != commentKey)
            warnUnknown(header);
        if (Listing* listing = listingOf(section)) {
            if (listing->firstListLine > 0)
                warn(line, QStringLiteral("repeated-section"),
                     QStringLiteral("section ") + named(m_key) +
                         QStringLiteral(" comes a second time (first in line ") +
                         number(listing->firstListLine) +
                         (listing == &m_skills
                              ? QStringLiteral("): it fills the skills from the first again, in "
                                               "place of the earlier ones")
                              : QStringLiteral("): it fills the table from its first slot again, "
                                               "but its names are added to the list after the "
                                               "earlier ones, so list and table no longer match")));
            else
                listing->firstListLine = line;
        }
    }

    void tableSized(Table table, qint16 slots, int line) override
    {
        Listing& listing = listingOf(table);
        listing.countLine = line;
        listing.declared = slots;
        listing.filled = 0;
        listing.names.reserve(slots);
    }

    // The records are read into scratch ones, which a line that reads fills whole: the review
    // keeps only the names.
    Race& raceRecord(qint16 /*slot*/) override { return m_race; }
    bool readsAbilities() const override { return false; }
    bool readsClassSkills() const override { return false; }
    Skill& skillRecord(qint16 /*slot*/) override { return m_skill; }
    CharacterClass& classRecord(qint16 /*slot*/) override { return m_class; }

    void raceRead(const Race& race, qint16 slot, int line) override
    {
        listed(Table::Races, race.name(), slot, line);
    }

    void skillRead(const Skill& skill, qint16 slot, int line) override
    {
        listed(Table::Skills, skill.name, slot, line);
    }

    void classRead(const CharacterClass& record, qint16 slot, const QString& text,
                   int line) override
    {
        if (slot == 0 && m_skills.countLine == 0)
            warn(m_headerLine, QStringLiteral("count-carried-over"),
                 QStringLiteral("section 'Classes' has no 'SkillCount' before it in this "
                                "file, so its class-skill flags follow the ") +
                     counted(m_parser.skillCount(), QStringLiteral("skill"),
                             QStringLiteral("skills")) +
                     QStringLiteral(" of the system loaded before"));
        listed(Table::Classes, record.name(), slot, line);
        checkFlags(text, record.name(), record.flagsColumn(), line);
    }

    void systemNameRead(QString& text, int line) override { checkStrayHeader(text, line); }
    void noteRead(QString& text, int line) override { checkStrayHeader(text, line); }
    void linkRead(QString& text, int line) override
    {
        m_link = text;
        m_linkLine = line;
        checkStrayHeader(text, line);
    }
    void lineSkipped(const QString& text, int line) override { checkStrayHeader(text, line); }

    // The lines are read as the loader reads them, so that the review knows which it keeps. A
    // header read as such a line is warned about as one, not as a line that does not fit.
    void namesRead(const QString& text, int line) override
    {
        const bool strayHeader = checkStrayHeader(text, line);
        const PersonLine<NameList> reading = readNamesLine(text);
        if (!strayHeader && !reading.misfit.isEmpty())
            warn(line, QStringLiteral("names-line-skipped"),
                 QStringLiteral("the names line is skipped: ") + reading.misfit);
        else if (!strayHeader && !reading.kept)
            warn(line, QStringLiteral("empty-list"),
                 namesLineOf(fieldBefore(text)) +
                     QStringLiteral(" has no given names and is skipped (an empty entry, as "
                                    "between '\\\\', is no name)"));
        if (!reading.kept)
            return;
        const QString& race = reading.kept->race;
        if (const auto earlier = m_namedRaces.constFind(race); earlier != m_namedRaces.cend()) {
            warn(line, QStringLiteral("names-repeated"),
                 namesLineOf(race) + QStringLiteral(" comes a second time (first in line ") +
                     number(*earlier) +
                     QStringLiteral(") and is skipped: the first line for a race wins"));
            return;
        }
        m_namedRaces.insert(race, line);
        m_namesLines.append({line, race});
        if (!strayHeader && !reading.emptyList.isEmpty())
            warn(line, QStringLiteral("empty-list"),
                 namesLineOf(race) + QStringLiteral(" has no family names after its second ';', "
                                                    "so its names are given names alone"));
    }

    void traitsRead(const QString& text, int line) override
    {
        const bool strayHeader = checkStrayHeader(text, line);
        const PersonLine<TraitTable> reading = readTraitsLine(text);
        if (!strayHeader && !reading.misfit.isEmpty())
            warn(line, QStringLiteral("traits-line-skipped"),
                 QStringLiteral("the traits line is skipped: ") + reading.misfit);
        else if (!strayHeader && !reading.kept)
            warn(line, QStringLiteral("empty-list"),
                 QStringLiteral("trait ") + named(fieldBefore(text)) +
                     QStringLiteral(" has no options and is skipped (an empty entry, as between "
                                    "'\\\\', is no option)"));
        if (!reading.kept)
            return;
        const QString& label = reading.kept->label;
        if (const auto earlier = m_labels.constFind(label); earlier != m_labels.cend())
            warn(line, QStringLiteral("traits-repeated"),
                 QStringLiteral("trait ") + named(label) +
                     QStringLiteral(" comes a second time (first in line ") + number(*earlier) +
                     QStringLiteral(") and is skipped: the first line for a label wins"));
        else
            m_labels.insert(label, line);
    }

    // Once the read has ended, at the file's end or at a failure.

    // What the load shows once the whole file has been read.
    void endOfFile() override
    {
        for (const Listing* listing : {&m_races, &m_skills, &m_classes})
            if (listing->countLine > 0 && listing->filled < listing->declared)
                warn(listing->countLine, QStringLiteral("count-mismatch"),
                     named(listing->countKey) + QStringLiteral(" declares ") +
                         counted(listing->declared, listing->entry, listing->entries) +
                         QStringLiteral(", but ") + named(listing->listKey) +
                         QStringLiteral(" lists ") + number(listing->filled));
        checkLink();
        checkNamedRaces();
        const bool noRaces = m_races.listed == 0;
        const bool noClasses = m_classes.listed == 0;
        if (noRaces || noClasses)
            warn(0, QStringLiteral("empty-system"),
                 noRaces && noClasses
                     ? QStringLiteral("the system lists no races and no classes: Generate rolls "
                                      "the scores but shows no race and no class")
                 : noRaces ? QStringLiteral("the system lists no races: Generate rolls the scores "
                                            "but shows no race")
                           : QStringLiteral("the system lists no classes: Generate rolls the "
                                            "scores but shows no class"));
    }

private:
    void warn(int line, const QString& code, const QString& message, qsizetype column = 0,
              qsizetype length = -1)
    {
        m_result.warnings.append(
            SystemFileWarning::written(line, code, message, int(column), int(length)));
    }

    void warnUnknown(const QString& header)
    {
        QString hint;
        const QString loose = looseKey(m_key);
        for (const QString& known : sectionKeys())
            if (looseKey(known) == loose)
                hint = QStringLiteral("; did you mean ") + named(known) + u'?';
        if (hint.isEmpty() && loose == u"eof")
            hint = QStringLiteral("; did you mean the end-of-file line '//EOF'?");
        else if (hint.isEmpty() && !header.startsWith(QStringLiteral("//")))
            hint = QStringLiteral("; a header line begins with '//' and names a section, and the "
                                  "line after an end line must be one");
        else if (hint.isEmpty() && isEndLine(header))
            hint = QStringLiteral("; the line after an end line is read as a header, so a second "
                                  "end line opens a section");
        warn(m_headerLine, QStringLiteral("unknown-section"),
             QStringLiteral("section ") + named(m_key) +
                 QStringLiteral(" is not known and its lines are skipped") + hint,
             2);
    }

    Listing& listingOf(Table table)
    {
        switch (table) {
        case Table::Races:
            break;
        case Table::Skills:
            return m_skills;
        case Table::Classes:
            return m_classes;
        }
        return m_races;
    }

    Listing* listingOf(Section section)
    {
        switch (section) {
        case Section::Races:
            return &m_races;
        case Section::Skills:
            return &m_skills;
        case Section::Classes:
            return &m_classes;
        default:
            return nullptr;
        }
    }

    // A list line that has filled its slot.
    void listed(Table table, const QString& name, qint16 slot, int line)
    {
        Listing& listing = listingOf(table);
        if (slot == 0 && listing.countLine == 0)
            warn(m_headerLine, QStringLiteral("count-carried-over"),
                 QStringLiteral("section ") + named(listing.listKey) + QStringLiteral(" has no ") +
                     named(listing.countKey) +
                     QStringLiteral(" before it in this file, so it fills the table of the "
                                    "system loaded before, of ") +
                     counted(m_parser.slots(table), listing.entry, listing.entries));
        // One look-up: a name listed already keeps the line where it came first.
        const FirstNames::First first = listing.names.insert(name, line);
        if (first.line != line) {
            listing.repeats.append(name);
            warn(line, QStringLiteral("duplicate-name"),
                 listing.entry + u' ' + named(name) +
                     (first.name == name ? QStringLiteral(" is listed already, in line ")
                                         : QStringLiteral(" differs only in letter case from ") +
                                               named(first.name) + QStringLiteral(" in line ")) +
                     number(first.line),
                 0, name.size());
        }
        ++listing.listed;
        listing.filled = std::max(listing.filled, qsizetype(slot) + 1);
    }

    // The flags begin at flagsColumn, after the third ";", the three save letters, the digit and
    // two separators.
    void checkFlags(const QString& text, const QString& name, int flagsColumn, int line)
    {
        const qsizetype third = flagsColumn - 7;
        const QStringView flags = QStringView(text).mid(third + 7);
        // Skill points of two digits, or a character between the digit and its ";": the second
        // separator is skipped by its place, so the flags are read from one character early.
        const QChar after = text[third + 6];
        if (after != u';' && ((after >= u'0' && after <= u'9') || flags.startsWith(u';'))) {
            warn(line, QStringLiteral("skill-points-digit"),
                 QStringLiteral("class ") + named(name) + QStringLiteral(" has ") +
                     named(QStringView(text).mid(third + 5, 2)) +
                     QStringLiteral(" for its skill points, but skill points are one digit "
                                    "(0 to 9) followed by ';': the class gets ") +
                     counted(text[third + 5].unicode() - u'0', QStringLiteral("skill point"),
                             QStringLiteral("skill points")) +
                     QStringLiteral(", and its class-skill flags start one character early, at ") +
                     named(flags.left(1)),
                 third + 5, 2);
            return;
        }
        const qsizetype count = flags.size();
        const qint16 skillCount = m_parser.skillCount();
        if (count == 0 || count == skillCount)
            return;
        m_result.warnings.appendFlags(line,
                                      int(count < skillCount ? third + 7 : third + 7 + skillCount),
                                      name, count, skillCount, flags.back().unicode());
    }

    // A header that a section without its end line reads as one of its own lines.
    // "//Comment" too: the guide gives it for remarks, so it is meant as a header.
    bool checkStrayHeader(const QString& text, int line)
    {
        if (!text.startsWith(QStringLiteral("//")))
            return false;
        const QStringView key = QStringView(text).mid(2);
        const Section section = sectionOf(key);
        if ((section == Section::Unknown || section == Section::None) && key != commentKey)
            return false;
        warn(line, QStringLiteral("missing-end"),
             named(text) + QStringLiteral(" is read as a line of section ") + named(m_key) +
                 QStringLiteral(", not as a header: that section has no end line before it"));
        return true;
    }

    // The race or label of a line that fits: the text before its first ";".
    static QString fieldBefore(const QString& text) { return text.left(text.indexOf(u';')); }

    static QString namesLineOf(const QString& race)
    {
        return race == u"*" ? QStringLiteral("the names line for every other race ('*')")
                            : QStringLiteral("the names line for race ") + named(race);
    }

    // Names are matched to the races once the whole file is read, as the sections may come in
    // any order. A race is listed when the first of its letters, whatever their case, is it, or
    // a later one is; else the last of them is likely the one meant.
    void checkNamedRaces()
    {
        for (const auto& [line, race] : std::as_const(m_namesLines)) {
            if (race == u"*")
                continue;
            QString meant;
            if (const std::optional<FirstNames::First> first = m_races.names.find(race)) {
                if (first->name == race)
                    continue;
                meant = first->name.toString();
                bool listed = false;
                for (const QString& again : std::as_const(m_races.repeats)) {
                    if (again == race) {
                        listed = true;
                        break;
                    }
                    if (sameFolded(again, race))
                        meant = again;
                }
                if (listed)
                    continue;
            }
            warn(line, QStringLiteral("names-race-unknown"),
                 namesLineOf(race) +
                     QStringLiteral(" names no race of the file, so no character gets its "
                                    "names") +
                     (meant.isEmpty() ? QString()
                                      : QStringLiteral("; did you mean ") + named(meant) + u'?'));
        }
    }

    // A link that the window would refuse, judged as the window judges it. A missing file is
    // warned about only by a relative path: an absolute one may be there where the system is
    // used.
    void checkLink()
    {
        if (!m_link)
            return;
        if (m_link->isEmpty()) {
            warn(m_linkLine, QStringLiteral("link-missing"),
                 QStringLiteral("the link is empty and opens nothing"));
            return;
        }
        const LinkTarget target = linkTarget(*m_link, QFileInfo(m_path).absolutePath());
        if (target.refusal == LinkRefusal::Missing) {
            if (target.relative)
                warn(m_linkLine, QStringLiteral("link-missing"),
                     QStringLiteral("the link's file ") + named(*m_link) +
                         QStringLiteral(" does not exist beside the system file"));
        } else if (target.refused()) {
            warn(m_linkLine, QStringLiteral("link-refused"),
                 QStringLiteral("the link ") + named(*m_link) + QStringLiteral(" will not open: ") +
                     target.reason);
        }
    }

    const QString m_path;
    const SystemFileParser& m_parser;
    SystemFileReview& m_result;

    QString m_key; // of the section open
    int m_headerLine = 0;

    Listing m_races{QStringLiteral("RaceCount"), QStringLiteral("Races"), QStringLiteral("race"),
                    QStringLiteral("races")};
    Listing m_skills{QStringLiteral("SkillCount"), QStringLiteral("Skills"),
                     QStringLiteral("skill"), QStringLiteral("skills")};
    Listing m_classes{QStringLiteral("ClassCount"), QStringLiteral("Classes"),
                      QStringLiteral("class"), QStringLiteral("classes")};
    std::optional<QString> m_link;
    int m_linkLine = 0;
    // The kept lines of the Names and Traits sections: the line of each race and label.
    QHash<QString, int> m_namedRaces;
    QList<Listing::Named> m_namesLines; // in file order
    QHash<QString, int> m_labels;

    Race m_race;
    Skill m_skill;
    CharacterClass m_class;
};
} // namespace

namespace {
// What the review knows once the read has ended: where it failed, the encoding, the warnings
// in line order.
void finishReview(SystemFileParser& parser, const ReadFailure* failure, SystemFileReview& result)
{
    if (failure) {
        result.failure = failure->kind;
        result.failureLine = failure->line;
        result.failureProblem = failure->detail;
        result.failureColumn = failure->column;
        result.failureLength = failure->length;
    }
    try {
        result.readsUtf8 = parser.readsUtf8();
    } catch (const LoadError&) {
        // A read error has ended the review already; the encoding stays as it was.
    }
    result.warnings.sortByLine();
}

// The review as a follower of the load.
class ReviewAlong final : public LoadFollower {
public:
    ReviewAlong(const QString& path, SystemFileReview& result) : m_path(path), m_result(result) {}

    SystemFileConsumer& follow(const SystemFileParser& parser) override
    {
        m_result.opened = true;
        return m_review.emplace(m_path, parser, m_result);
    }

    void readEnded(SystemFileParser& parser, const ReadFailure* failure) override
    {
        finishReview(parser, failure, m_result);
    }

private:
    const QString& m_path;
    SystemFileReview& m_result;
    std::optional<Review> m_review;
};

// The review of a file or of bytes the parser has opened.
void reviewOpened(SystemFileParser& parser, const QString& path, SystemFileReview& result,
                  SystemFileConsumer* observer)
{
    result.opened = true;
    Review review(path, parser, result);
    std::optional<ForwardingConsumer> both;
    if (observer)
        both.emplace(*observer, review);
    SystemFileConsumer& consumer = both ? static_cast<SystemFileConsumer&>(*both) : review;
    const std::optional<ReadFailure> failure = parser.read(consumer);
    finishReview(parser, failure ? &*failure : nullptr, result);
    parser.close();
}
} // namespace

SystemFileReview reviewSystemFile(const QString& path, const GameSystem& before)
{
    SystemFileReview result;
    SystemFileParser parser(before);
    if (!parser.open(path)) {
        result.failure = FailureKind::FileNotFound;
        return result;
    }
    reviewOpened(parser, path, result, nullptr);
    return result;
}

SystemFileReview reviewSystemText(const QByteArray& bytes, const QString& path,
                                  const GameSystem& before, SystemFileConsumer* observer)
{
    SystemFileReview result;
    SystemFileParser parser(before);
    parser.openBytes(bytes);
    reviewOpened(parser, path, result, observer);
    return result;
}

SystemFileWarning SystemFileWarning::written(int line, const QString& code, const QString& message,
                                             int column, int length)
{
    SystemFileWarning warning;
    warning.line = line;
    warning.code = code;
    warning.column = column;
    warning.length = length;
    warning.m_text = message;
    return warning;
}

namespace {
// A flag warning's parts: its column, its last flag and its class's name's length (twice it,
// plus one for a name of UTF-16 units), each in seven bits a byte, the low ones first and the
// high bit set in each but the last; then the name, a byte a unit, or its UTF-16 units.
constexpr qsizetype longestParts = 5 + 3 + 3; // before the name

char* writeCount(char* at, quint32 n)
{
    for (; n >= 0x80; n >>= 7)
        *at++ = char(n | 0x80);
    *at++ = char(n);
    return at;
}

quint32 readCount(const char*& at)
{
    quint32 n = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        n |= quint32(byte & 0x7F) << shift;
        if (byte < 0x80)
            return n;
    }
}

struct FlagParts {
    int column = 0;
    char16_t lastFlag = 0;
    qsizetype nameSize = 0;
    bool wide = false;
    const char* name = nullptr;

    const char* end() const { return name + (wide ? 2 * nameSize : nameSize); }
};

FlagParts readFlagParts(const char* at)
{
    FlagParts parts;
    parts.column = int(readCount(at));
    parts.lastFlag = char16_t(readCount(at));
    const quint32 size = readCount(at);
    parts.nameSize = size >> 1;
    parts.wide = (size & 1) != 0;
    parts.name = at;
    return parts;
}

// The line the list is ordered by: those of the whole file (line 0) come last.
int orderLine(int line)
{
    return line > 0 ? line : INT_MAX;
}
} // namespace

SystemFileWarnings::Place SystemFileWarnings::placeOf(qsizetype entry) const
{
    if (entry >= m_entries.size())
        return {entry, 0, 0};
    return {entry, 0, m_entries[entry].parts};
}

void SystemFileWarnings::advance(Place& place) const
{
    const Entry& entry = m_entries[place.entry];
    if (place.inRun + 1 < entry.count) {
        ++place.inRun;
        place.parts = readFlagParts(m_parts.constData() + place.parts).end() - m_parts.constData();
        return;
    }
    place = placeOf(place.entry + 1);
}

SystemFileWarning SystemFileWarnings::operator[](qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < m_size);
    Place place;
    for (; index >= m_entries[place.entry].count; ++place.entry)
        index -= m_entries[place.entry].count;
    place = placeOf(place.entry);
    for (; index > 0; --index)
        advance(place);
    SystemFileWarning warning;
    fill(warning, place);
    return warning;
}

void SystemFileWarnings::fill(SystemFileWarning& warning, const Place& place) const
{
    const Entry& entry = m_entries[place.entry];
    if (entry.flags < 0) {
        warning = m_whole[entry.parts];
        return;
    }
    const FlagParts parts = readFlagParts(m_parts.constData() + place.parts);
    warning.line = entry.line + int(place.inRun);
    const QString& code = entry.flags < entry.skills ? flagsShort : flagsLong;
    if (!warning.code.isSharedWith(code)) // the same code for the next as a rule
        warning.code = code;
    warning.column = parts.column;
    warning.length = -1;
    // Written into the text the warning has, which the next warning mostly fills again.
    warning.m_text.resize(parts.nameSize);
    auto* const name = reinterpret_cast<char16_t*>(warning.m_text.data());
    if (parts.wide)
        std::memcpy(name, parts.name, size_t(2 * parts.nameSize));
    else
        std::copy_n(reinterpret_cast<const unsigned char*>(parts.name), parts.nameSize, name);
    warning.m_flags = entry.flags;
    warning.m_skills = entry.skills;
    warning.m_lastFlag = parts.lastFlag;
}

void SystemFileWarnings::append(const SystemFileWarning& warning)
{
    m_entries.append({warning.line, 1, -1, m_whole.size(), 0});
    m_whole.append(warning);
    ++m_size;
}

void SystemFileWarnings::appendFlags(int line, int column, QStringView className, qsizetype flags,
                                     qint16 skills, char16_t lastFlag)
{
    Q_ASSERT(className.size() <= 0xFFFF && line > 0 && column >= 0 && flags >= 0);
    const auto* const units = reinterpret_cast<const char16_t*>(className.utf16());
    const qsizetype size = className.size();
    // Written in place, into room for the longest: a byte a unit, or the name's UTF-16 units
    // when one is above 0xFF. The room grows by doubling, and only the bytes written are used.
    const qsizetype start = m_partsUsed;
    if (const qsizetype most = start + longestParts + 2 * size; most > m_parts.size())
        m_parts.resize(std::max(most, 2 * m_parts.size()));
    if (start + longestParts + 2 * size > m_partsMapped) // 32,767 flag warnings: half a megabyte
        m_partsMapped += mapAhead(m_parts.data() + m_partsMapped,
                                  std::min(size_t(m_parts.size() - m_partsMapped), mappedAhead));
    char* const header = m_parts.data() + start;
    char* end = writeCount(header, quint32(column));
    end = writeCount(end, lastFlag);
    char* const count = end;
    end = writeCount(end, quint32(size) << 1); // as long with the bit for UTF-16 units
    if (narrowed(units, size, reinterpret_cast<unsigned char*>(end), 0x100)) {
        end += size;
    } else {
        *count |= 1;
        std::memcpy(end, units, size_t(2 * size));
        end += 2 * size;
    }
    m_partsUsed = end - m_parts.constData();
    ++m_size;
    if (!m_entries.isEmpty()) {
        Entry& last = m_entries.last();
        if (last.flags == flags && last.skills == skills && last.count < INT_MAX &&
            qint64(last.line) + last.count == line) {
            ++last.count;
            return;
        }
    }
    m_entries.append({line, 1, flags, start, skills});
}

// Whether the warnings are in line order: each entry's last line at most the next one's first,
// or, with `runsApart`, a run's last line before the next one's first (a run sorted as a whole
// is in order only when no other warning falls within its lines).
bool SystemFileWarnings::inLineOrder(bool runsApart) const
{
    for (qsizetype i = 1; i < m_entries.size(); ++i) {
        const Entry& before = m_entries[i - 1];
        const int last = orderLine(before.line + (before.count - 1));
        const int next = orderLine(m_entries[i].line);
        if (last > next || (runsApart && before.count > 1 && last == next))
            return false;
    }
    return true;
}

void SystemFileWarnings::sortByLine()
{
    // Most files give their warnings in line order already.
    if (inLineOrder(false))
        return;
    const auto before = [](const Entry& a, const Entry& b) {
        return orderLine(a.line) < orderLine(b.line);
    };
    const QList<Entry> appended = m_entries;
    std::stable_sort(m_entries.begin(), m_entries.end(), before);
    if (inLineOrder(true))
        return;
    // A warning falls within a run's lines: the runs are taken apart.
    m_entries.clear();
    for (const Entry& entry : appended) {
        qsizetype parts = entry.parts;
        for (int i = 0; i < entry.count; ++i) {
            m_entries.append({entry.line + i, 1, entry.flags, parts, entry.skills});
            if (entry.flags >= 0)
                parts = readFlagParts(m_parts.constData() + parts).end() - m_parts.constData();
        }
    }
    std::stable_sort(m_entries.begin(), m_entries.end(), before);
}

QStringView SystemFileWarning::className() const
{
    return m_text;
}

QString SystemFileWarning::message() const
{
    if (m_flags < 0)
        return m_text;
    QString text;
    appendMessage(text);
    return text;
}

// The flag warning's text after the class's name.
template <typename Unit>
Unit* writeFlagsMessageEnd(UnitWriter<Unit> write, qsizetype flags, qint16 skills,
                           char16_t lastFlag)
{
    write << " has ";
    write.counted(flags, "class-skill flag", "class-skill flags") << " for ";
    write.counted(skills, "skill", "skills") << ": ";
    const qsizetype rest = std::abs(skills - flags);
    if (flags < skills) {
        write << "its last flag, ";
        write.named(QStringView(&lastFlag, 1)) << ", stands for the remaining ";
        write.counted(rest, "skill", "skills");
        if (lastFlag == u'O')
            write << " too, making them class skills";
        else
            write << " too, making none of them a class skill";
    } else {
        write << "the last ";
        if (rest == 1)
            write << "one is ignored";
        else
            write.number(rest) << " are ignored";
    }
    return write.at();
}

// The flag warning's text, which a file may give for each of its 32,767 classes.
template <typename Unit>
Unit* writeFlagsMessage(UnitWriter<Unit> write, QStringView className, qsizetype flags,
                        qint16 skills, char16_t lastFlag)
{
    write << "class ";
    write.named(className);
    return writeFlagsMessageEnd(write, flags, skills, lastFlag);
}

void SystemFileWarning::appendMessage(QString& out) const
{
    if (m_flags < 0) {
        out.append(m_text);
        return;
    }
    // Written straight into room made for the longest: with a name cut at 60 characters and a
    // count of flags of 19 digits, 228 units.
    constexpr qsizetype longest = 256;
    const qsizetype start = out.size();
    out.resize(start + longest);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* const end = writeFlagsMessage(UnitWriter<char16_t>(begin + start), className(),
                                            m_flags, m_skills, m_lastFlag);
    out.resize(end - begin);
}

namespace {
// The flag warning's text after the class's name in UTF-8 at `out`, kept from the last few
// flag warnings written: a file's flag warnings mostly have the same counts, and one of a few
// last flags.
char* writeFlagsMessageEndUtf8(char* out, char* (*writeText)(char* out, QStringView text),
                               qsizetype flags, qint16 skills, char16_t lastFlag)
{
    struct End {
        qsizetype flags = -1;
        qint16 skills = 0;
        char16_t lastFlag = 0;
        char* (*writeText)(char*, QStringView) = nullptr;
        qsizetype size = 0;
        char text[3 * 256];
    };
    thread_local std::array<End, 4> kept;
    thread_local size_t next = 0;
    for (const End& end : kept)
        if (end.flags == flags && end.skills == skills && end.lastFlag == lastFlag &&
            end.writeText == writeText)
            return std::copy_n(end.text, end.size, out);
    End& end = kept[next];
    next = (next + 1) % kept.size();
    end.size =
        writeFlagsMessageEnd(UnitWriter<char>(end.text, writeText), flags, skills, lastFlag) -
        end.text;
    end.flags = flags;
    end.skills = skills;
    end.lastFlag = lastFlag;
    end.writeText = writeText;
    return std::copy_n(end.text, end.size, out);
}

// A flag warning's text in UTF-8 at `out`.
char* writeFlagsMessageUtf8(char* out, char* (*writeText)(char* out, QStringView text),
                            QStringView className, qsizetype flags, qint16 skills,
                            char16_t lastFlag)
{
    UnitWriter<char> write(out, writeText);
    write << "class ";
    write.named(className);
    return writeFlagsMessageEndUtf8(write.at(), writeText, flags, skills, lastFlag);
}
} // namespace

char* SystemFileWarning::writeMessageUtf8(char* out,
                                          char* (*writeText)(char* out, QStringView text)) const
{
    if (m_flags < 0)
        return writeText(out, m_text);
    return writeFlagsMessageUtf8(out, writeText, className(), m_flags, m_skills, m_lastFlag);
}

int SystemFileWarnings::lineAt(const Place& place) const
{
    const Entry& entry = m_entries[place.entry];
    return entry.flags < 0 ? m_whole[entry.parts].line : entry.line + int(place.inRun);
}

qsizetype SystemFileWarnings::utf8SizeAt(const Place& place) const
{
    const Entry& entry = m_entries[place.entry];
    return entry.flags < 0 ? m_whole[entry.parts].utf8Size() : SystemFileWarning::longestFlagsUtf8;
}

char* SystemFileWarnings::writeMessageUtf8(const Place& place, char* out,
                                           char* (*writeText)(char* out, QStringView text),
                                           char* (*writeLatin1)(char* out,
                                                                QLatin1StringView text)) const
{
    const Entry& entry = m_entries[place.entry];
    if (entry.flags < 0)
        return m_whole[entry.parts].writeMessageUtf8(out, writeText);
    const FlagParts parts = readFlagParts(m_parts.constData() + place.parts);
    if (writeLatin1 && !parts.wide && parts.nameSize <= longestNamed) {
        // "class '", the name's bytes and "'", as writeFlagsMessageUtf8 writes them.
        constexpr char head[] = "class '";
        out = std::copy_n(head, std::size(head) - 1, out);
        out = writeLatin1(out, QLatin1StringView(parts.name, parts.nameSize));
        *out++ = '\'';
        return writeFlagsMessageEndUtf8(out, writeText, entry.flags, entry.skills, parts.lastFlag);
    }
    // The name's first units: as many as the message shows, and one more to tell that the
    // name is longer.
    constexpr qsizetype shown = longestNamed + 1;
    char16_t name[shown];
    const qsizetype size = std::min(parts.nameSize, shown);
    if (parts.wide)
        std::memcpy(name, parts.name, size_t(2 * size));
    else
        std::copy_n(reinterpret_cast<const unsigned char*>(parts.name), size, name);
    return writeFlagsMessageUtf8(out, writeText, QStringView(name, size), entry.flags, entry.skills,
                                 parts.lastFlag);
}

ReviewedLoad loadAndReviewSystemFile(const QString& path, GameSystem before, RecordsKept kept)
{
    SystemFileReview review;
    ReviewAlong along(path, review);
    LoadResult load = loadSystemFile(path, std::move(before), along, kept);
    if (!review.opened)
        review.failure = FailureKind::FileNotFound;
    return {std::move(load), std::move(review)};
}
