#include "SystemFileReader.h"

#include <QFileInfo>
#include <cstdint>
#include <cstring>

bool isValidUtf8(const char* data, qsizetype size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    qsizetype at = 0;
    while (at < size) {
        // Runs of ASCII, the bulk of a system file, eight bytes at a time.
        while (size - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at, 8);
            if (word & 0x8080808080808080ull)
                break;
            at += 8;
        }
        if (at >= size)
            break;
        const unsigned char lead = bytes[at];
        if (lead < 0x80) {
            ++at;
            continue;
        }
        int following;
        unsigned char low = 0x80, high = 0xBF; // the range of the first continuation byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            following = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            following = 2;
            if (lead == 0xE0)
                low = 0xA0; // no overlong forms
            if (lead == 0xED)
                high = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            following = 3;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F; // nothing past U+10FFFF
        } else {
            return false;
        }
        if (size - at <= following)
            return false;
        for (int i = 1; i <= following; ++i) {
            const unsigned char next = bytes[at + i];
            if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
                return false;
        }
        at += following + 1;
    }
    return true;
}

QString fromWindows1252(const char* data, qsizetype size)
{
    // 0x80 to 0x9F; the five codes that Windows-1252 leaves unassigned keep their C1 value.
    static const char16_t upper[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        out[i] = (byte >= 0x80 && byte <= 0x9F) ? QChar(upper[byte - 0x80]) : QChar(char16_t(byte));
    }
    return text;
}

bool SystemFileReader::open(const QString& path)
{
    close();
    file.setFileName(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return false;
    const qint64 fileSize = file.size();
    uchar* mapped = fileSize > 0 ? file.map(0, fileSize) : nullptr;
    if (mapped) {
        bytes = reinterpret_cast<const char*>(mapped);
        size = fileSize;
    } else {
        contents = file.readAll(); // not a plain file, or one that cannot be mapped
        if (file.error() != QFileDevice::NoError) {
            close();
            return false;
        }
        bytes = contents.constData();
        size = contents.size();
    }
    utf8 = isValidUtf8(bytes, size);
    if (utf8 && size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0)
        position = 3;
    return true;
}

void SystemFileReader::close()
{
    file.close(); // also unmaps
    contents.clear();
    bytes = nullptr;
    size = position = 0;
    nextLineFeed = -1;
    linesRead = 0;
}

QString SystemFileReader::readLine()
{
    const qsizetype start = position;
    // The line ends at the first LF or at a CR before it. The next LF is kept from one line
    // to the next, so that a file of lone CRs is not scanned to its end again for every line.
    if (nextLineFeed < start) {
        const auto* found =
            static_cast<const char*>(std::memchr(bytes + start, '\n', size_t(size - start)));
        nextLineFeed = found ? found - bytes : size;
    }
    qsizetype end = nextLineFeed;
    if (const auto* carriageReturn =
            static_cast<const char*>(std::memchr(bytes + start, '\r', size_t(end - start))))
        end = carriageReturn - bytes;
    position = end;
    if (position < size) {
        if (bytes[position] == '\r' && position + 1 < size && bytes[position + 1] == '\n')
            ++position;
        ++position;
    }
    if (start < size)
        ++linesRead;
    const char* line = bytes + start;
    return utf8 ? QString::fromUtf8(line, end - start) : fromWindows1252(line, end - start);
}
