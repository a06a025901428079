#include "data/WarningList.h"

#include "data/LineReading.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {
const QString flagsShort = QStringLiteral("flags-short");
const QString flagsLong = QStringLiteral("flags-long");

// The most units of a flag warning's message: with a name cut at 60 characters and a count of
// flags of 19 digits, 228 units.
constexpr qsizetype longestFlagsMessage = 256;

// A message written unit by unit into room made ready for it: a report writes a warning for
// each of 32,767 classes without a text of its own. The units are UTF-16 (char16_t) or UTF-8
// (char), whose texts of the file go through the caller's writer.
template <typename Unit> class UnitWriter {
public:
    explicit UnitWriter(Unit* at, Utf8TextWriter writeText = nullptr,
                        Latin1Utf8Writer writeLatin1 = nullptr)
        : m_at(at), m_writeText(writeText), m_writeLatin1(writeLatin1)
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
    // Latin-1 bytes, in UTF-8 through the Latin-1 writer.
    UnitWriter& operator<<(QLatin1StringView text) requires std::is_same_v<Unit, char>
    {
        m_at = m_writeLatin1(m_at, text);
        return *this;
    }
    UnitWriter& number(qsizetype n)
    {
        char digits[24] = {};
        m_at = std::copy(digits, std::to_chars(digits, digits + sizeof digits, n).ptr, m_at);
        return *this;
    }
    // Text of the file inside a message: in single quotes, shortened when long.
    template <typename Text> UnitWriter& named(Text text)
    {
        if (text.size() > longestNamedText)
            return *this << "'" << text.left(longestNamedText) << "...'";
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
    Utf8TextWriter m_writeText;
    Latin1Utf8Writer m_writeLatin1;
};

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

    // The name's first `most` units at `units`; gives how many.
    qsizetype copyName(char16_t* units, qsizetype most) const
    {
        const qsizetype size = std::min(nameSize, most);
        if (wide)
            std::memcpy(units, name, size_t(2 * size));
        else
            std::copy_n(reinterpret_cast<const unsigned char*>(name), size, units);
        return size;
    }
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

QString withLineNumber(int line, const QString& text)
{
    return line > 0 ? QStringLiteral("line %1: ").arg(line) + text : text;
}

QString namedInMessage(QStringView text)
{
    QString named(std::min(text.size(), longestNamedText) + 5, Qt::Uninitialized);
    auto* const begin = reinterpret_cast<char16_t*>(named.data());
    named.resize(UnitWriter<char16_t>(begin).named(text).at() - begin);
    return named;
}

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

SystemFileWarning SystemFileWarnings::warningAt(const Place& place) const
{
    const Entry& entry = m_entries[place.entry];
    if (entry.flags < 0)
        return m_whole[entry.parts];
    const FlagParts parts = readFlagParts(m_parts.constData() + place.parts);
    SystemFileWarning warning;
    warning.line = entry.line + int(place.inRun);
    warning.code = entry.flags < entry.skills ? flagsShort : flagsLong;
    warning.column = parts.column;
    warning.length = -1;
    // The name's first units: as many as the message shows, and one more to tell that the name
    // is longer.
    char16_t name[longestNamedText + 1];
    const qsizetype nameSize = parts.copyName(name, longestNamedText + 1);
    warning.message.resize(longestFlagsMessage);
    auto* const begin = reinterpret_cast<char16_t*>(warning.message.data());
    UnitWriter<char16_t> write(begin);
    write << "class ";
    write.named(QStringView(name, nameSize));
    char16_t* const end = writeFlagsMessageEnd(write, entry.flags, entry.skills, parts.lastFlag);
    warning.message.resize(end - begin);
    return warning;
}

int SystemFileWarnings::lineAt(const Place& place) const
{
    const Entry& entry = m_entries[place.entry];
    return entry.flags < 0 ? m_whole[entry.parts].line : entry.line + int(place.inRun);
}

QList<SystemFileWarning> SystemFileWarnings::toList() const
{
    QList<SystemFileWarning> all;
    all.reserve(m_size);
    for (const SystemFileWarning& warning : *this)
        all.append(warning);
    return all;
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
    const qsizetype size = className.size();
    // Written in place, into room for the longest: a byte a unit, or the name's UTF-16 units
    // when one is above 0xFF. The room grows by doubling, and only the bytes written are used.
    const qsizetype start = m_partsUsed;
    if (const qsizetype most = start + longestParts + 2 * size; most > m_parts.size())
        m_parts.resize(std::max(most, 2 * m_parts.size()));
    char* const header = m_parts.data() + start;
    char* end = writeCount(header, quint32(column));
    end = writeCount(end, lastFlag);
    char* const count = end;
    end = writeCount(end, quint32(size) << 1); // as long with the bit for UTF-16 units
    if (narrowToBytes(className, reinterpret_cast<unsigned char*>(end), 0x100)) {
        end += size;
    } else {
        *count |= 1;
        std::memcpy(end, className.utf16(), size_t(2 * size));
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

qsizetype SystemFileWarnings::Utf8Writer::mostBytes(const const_iterator& warning)
{
    const SystemFileWarnings& list = *warning.m_list;
    const Entry& entry = list.m_entries[warning.m_place.entry];
    return entry.flags < 0 ? 3 * list.m_whole[entry.parts].message.size() : 3 * longestFlagsMessage;
}

char* SystemFileWarnings::Utf8Writer::write(const const_iterator& warning, char* out)
{
    const SystemFileWarnings& list = *warning.m_list;
    const Entry& entry = list.m_entries[warning.m_place.entry];
    if (entry.flags < 0)
        return m_writeText(out, list.m_whole[entry.parts].message);
    const FlagParts parts = readFlagParts(list.m_parts.constData() + warning.m_place.parts);
    UnitWriter<char> write(out, m_writeText, m_writeLatin1);
    write << "class ";
    // The name's first units: as many as the message shows, and one more to tell that the name
    // is longer; a name kept as Latin-1 bytes straight from them when the Latin-1 writer is given.
    constexpr qsizetype shown = longestNamedText + 1;
    if (m_writeLatin1 && !parts.wide) {
        write.named(QLatin1StringView(parts.name, std::min(parts.nameSize, shown)));
    } else {
        char16_t name[shown];
        write.named(QStringView(name, parts.copyName(name, shown)));
    }
    out = write.at();
    return writeFlagsEnd(out, entry.flags, entry.skills, parts.lastFlag);
}

char* SystemFileWarnings::Utf8Writer::writeFlagsEnd(char* out, qsizetype flags, qint16 skills,
                                                    char16_t lastFlag)
{
    for (const End& end : m_ends)
        if (end.flags == flags && end.skills == skills && end.lastFlag == lastFlag)
            return std::copy_n(end.text, end.size, out);
    End& end = m_ends[m_next];
    m_next = (m_next + 1) % m_ends.size();
    end.size =
        writeFlagsMessageEnd(UnitWriter<char>(end.text, m_writeText), flags, skills, lastFlag) -
        end.text;
    end.flags = flags;
    end.skills = skills;
    end.lastFlag = lastFlag;
    return std::copy_n(end.text, end.size, out);
}
