#include "frozen/SystemFileReader.h"

#include "frozen/LineReading.h"
#include "frozen/LoadError.h"
#include "frozen/VectorCode.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace frozen {

namespace {
enum class Sequence { Complete, Incomplete, Invalid };

// The UTF-8 sequence that begins at bytes[0], of which `available` bytes are at hand; length
// becomes the length its first byte announces.
Sequence checkSequence(const unsigned char* bytes, qsizetype available, int& length)
{
    const unsigned char lead = bytes[0];
    unsigned char low = 0x80, high = 0xBF; // the range of the first continuation byte
    if (lead < 0x80) {
        length = 1;
        return Sequence::Complete;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing past U+10FFFF
    } else {
        return Sequence::Invalid;
    }
    for (int i = 1; i < length; ++i) {
        if (i >= available)
            return Sequence::Incomplete;
        const unsigned char next = bytes[i];
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return Sequence::Invalid;
    }
    return Sequence::Complete;
}

// The first CR or LF in [from, to), or `to` when there is none; ascii is cleared when a byte
// before it lies outside ASCII.
const char* findLineEnd(const char* from, const char* to, bool& ascii)
{
#if KINSMITH_SSE2
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const auto isEnd = [&](__m128i block) {
        return _mm_or_si128(_mm_cmpeq_epi8(block, carriageReturn), _mm_cmpeq_epi8(block, lineFeed));
    };
    // The first line end in the 16 bytes at `at`, or null; `ascii` tells of those before it.
    const auto endIn16 = [&](const char* at) -> const char* {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const unsigned ends = unsigned(_mm_movemask_epi8(isEnd(block)));
        const unsigned upper = unsigned(_mm_movemask_epi8(block));
        const unsigned before = ends ? (1u << __builtin_ctz(ends)) - 1 : 0xFFFFu;
        if (upper & before)
            ascii = false;
        return ends ? at + __builtin_ctz(ends) : nullptr;
    };
    // A short line, as most are, 16 bytes at a time in its first 64 bytes; then long lines,
    // such as the flags of a class of many skills, 64 bytes at a time.
    for (int block = 0; block < 4 && to - from >= 16; ++block, from += 16)
        if (const char* end = endIn16(from))
            return end;
    while (to - from >= 64) {
        const auto* at = reinterpret_cast<const __m128i*>(from);
        const __m128i a = _mm_loadu_si128(at), b = _mm_loadu_si128(at + 1),
                      c = _mm_loadu_si128(at + 2), d = _mm_loadu_si128(at + 3);
        // Only a block with a byte up to CR may hold a line end: one look at the least byte.
        const __m128i least = _mm_min_epu8(_mm_min_epu8(a, b), _mm_min_epu8(c, d));
        if (_mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_max_epu8(least, carriageReturn), carriageReturn))) {
            const __m128i ends =
                _mm_or_si128(_mm_or_si128(isEnd(a), isEnd(b)), _mm_or_si128(isEnd(c), isEnd(d)));
            if (_mm_movemask_epi8(ends))
                break;
        }
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))))
            ascii = false;
        from += 64;
    }
    for (; to - from >= 16; from += 16)
        if (const char* end = endIn16(from))
            return end;
#endif
    for (; from < to; ++from) {
        if (*from == '\r' || *from == '\n')
            return from;
        if (static_cast<unsigned char>(*from) >= 0x80)
            ascii = false;
    }
    return to;
}

// Writes `size` ASCII bytes as as many UTF-16 units at `out`.
void widenAscii(QChar* out, const char* bytes, qsizetype size)
{
    auto* units = reinterpret_cast<char16_t*>(out);
    qsizetype i = 0;
#if KINSMITH_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(units + i), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(units + i + 8), _mm_unpackhi_epi8(block, zero));
    }
    const auto widenEight = [&](qsizetype at) {
        const __m128i block = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(units + at), _mm_unpacklo_epi8(block, zero));
    };
    if (i + 8 <= size) {
        widenEight(i);
        i += 8;
    }
    // The last units of a text of eight or more as its last eight, some of them again.
    if (i < size && size >= 8) {
        widenEight(size - 8);
        return;
    }
#endif
    for (; i < size; ++i)
        units[i] = char16_t(static_cast<unsigned char>(bytes[i]));
}

// Writes `size` ASCII bytes into `line` after its first `length` units; gives the length of the
// line so far. A line read whole into no room of its own gets just the memory it needs; one as
// long as the line before is written over it as it stands.
inline qsizetype appendAscii(QString& line, qsizetype length, const char* bytes, qsizetype size)
{
    if (length == 0 && !hasRoomOfItsOwn(line, size))
        line = QString(size, Qt::Uninitialized);
    else if (line.size() != length + size)
        line.resize(length + size);
    widenAscii(line.data() + length, bytes, size);
    return length + size;
}

void appendWindows1252(QString& text, const char* data, qsizetype size)
{
    // 0x80 to 0x9F; the five codes that Windows-1252 leaves unassigned keep their C1 value.
    static const char16_t upper[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    const qsizetype start = text.size();
    text.resize(start + size);
    QChar* out = text.data() + start;
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        out[i] = (byte >= 0x80 && byte <= 0x9F) ? QChar(upper[byte - 0x80]) : QChar(char16_t(byte));
    }
}

[[noreturn]] void throwReadError()
{
    throw LoadError{FailureKind::FileNotFound, QString::fromLocal8Bit(std::strerror(errno))};
}

FileStamp stampOf(const struct stat& status)
{
    return {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
            qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
            qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
}

bool isRegularFile(const QByteArray& name)
{
    struct stat status;
    return ::stat(name.constData(), &status) == 0 && S_ISREG(status.st_mode);
}
} // namespace

bool Utf8Validator::feed(const char* bytes, qsizetype size)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    qsizetype at = 0;
    int length = 0;
    // A sequence that the last bytes fed left open is completed first.
    while (m_valid && m_pendingSize > 0 && at < size) {
        m_pending[m_pendingSize++] = data[at++];
        switch (checkSequence(m_pending, m_pendingSize, length)) {
        case Sequence::Invalid:
            m_valid = false;
            break;
        case Sequence::Complete:
            m_pendingSize = 0;
            break;
        case Sequence::Incomplete:
            break;
        }
    }
    while (m_valid && at < size) {
        // Runs of ASCII, the bulk of a system file, eight bytes at a time.
        while (size - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, data + at, 8);
            if (word & 0x8080808080808080ull)
                break;
            at += 8;
        }
        if (at >= size)
            break;
        switch (checkSequence(data + at, size - at, length)) {
        case Sequence::Complete:
            at += length;
            break;
        case Sequence::Invalid:
            m_valid = false;
            break;
        case Sequence::Incomplete:
            m_pendingSize = int(size - at);
            std::memcpy(m_pending, data + at, size_t(m_pendingSize));
            at = size;
            break;
        }
    }
    return m_valid;
}

QString fromWindows1252(const char* bytes, qsizetype size)
{
    QString text;
    appendWindows1252(text, bytes, size);
    return text;
}

QString decodeFileName(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    QString name;
    qsizetype run = 0; // the start of the valid bytes not yet decoded
    qsizetype at = 0;
    while (at < bytes.size()) {
        int length = 0;
        if (checkSequence(data + at, bytes.size() - at, length) == Sequence::Complete) {
            at += length;
            continue;
        }
        name += QFile::decodeName(bytes.mid(run, at - run));
        name += QChar(char16_t(0xDC00 + data[at]));
        run = ++at;
    }
    return name + QFile::decodeName(bytes.mid(run));
}

QByteArray encodeFileName(const QString& name)
{
    QByteArray bytes;
    qsizetype run = 0;
    for (qsizetype at = 0; at < name.size(); ++at) {
        const char16_t c = name[at].unicode();
        if (c < 0xDC80 || c > 0xDCFF || (at > 0 && name[at - 1].isHighSurrogate()))
            continue;
        bytes += QFile::encodeName(name.mid(run, at - run));
        bytes += char(c - 0xDC00);
        run = at + 1;
    }
    return bytes + QFile::encodeName(name.mid(run));
}

// 64 KiB: large enough that reading costs few system calls, small enough that a block and
// the lines decoded from it stay in the processor's cache (larger blocks measured slower).
SystemFileReader::SystemFileReader(qsizetype blockSize)
    : m_blockSize(std::max<qsizetype>(blockSize, 3)), // room for a byte-order mark
      m_utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)
{
}

SystemFileReader::~SystemFileReader()
{
    close();
}

bool SystemFileReader::open(const QString& path)
{
    close();
    const QByteArray name = encodeFileName(path);
    // Opening a FIFO would wait for a writer and a device may act on being opened, so anything
    // but a regular file is turned away before it is opened, and again after, in case the
    // path changed in between.
    if (name.isEmpty() || name.contains('\0') || !isRegularFile(name))
        return false;
    m_descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat status;
    if (m_descriptor < 0 || ::fstat(m_descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close();
        return false;
    }
    m_stamp = stampOf(status);
    ::posix_fadvise(m_descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_buffer.resize(size_t(m_blockSize));
    try {
        while (m_end < 3 && fill()) {
        }
        if (m_end >= 3 && std::memcmp(m_buffer.data(), "\xEF\xBB\xBF", 3) == 0) {
            decideEncoding(0);
            if (m_encoding == Encoding::Utf8)
                m_begin = 3;
        }
    } catch (const LoadError&) {
        close();
        return false;
    }
    return true;
}

void SystemFileReader::openBytes(const QByteArray& bytes)
{
    close();
    m_bytes = bytes;
    m_fromBytes = true;
    m_buffer.resize(size_t(m_blockSize));
    fill();
    if (m_end >= 3 && std::memcmp(m_buffer.data(), "\xEF\xBB\xBF", 3) == 0) {
        decideEncoding(0);
        if (m_encoding == Encoding::Utf8)
            m_begin = 3;
    }
}

void SystemFileReader::close()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    m_bytes = {};
    m_fromBytes = false;
    m_buffer = {};
    m_begin = m_end = 0;
    m_bytesRead = 0;
    m_endOfFile = false;
    m_encoding = Encoding::Undecided;
    m_linesRead = 0;
    m_lineStart = 0;
    m_stamp = {};
}

FileStamp SystemFileReader::stampNow() const
{
    struct stat status;
    if (m_descriptor < 0 || ::fstat(m_descriptor, &status) != 0)
        return {};
    return stampOf(status);
}

void SystemFileReader::seekLine(qint64 offset, int lineNumber, bool utf8)
{
    m_encoding = utf8 ? Encoding::Utf8 : Encoding::Windows1252;
    m_linesRead = lineNumber - 1;
    const qint64 buffered = m_bytesRead - m_end; // the file offset of m_buffer[0]
    if (offset >= buffered && offset <= m_bytesRead) {
        m_begin = qsizetype(offset - buffered); // within the block read
        return;
    }
    m_begin = m_end = 0;
    m_bytesRead = offset;
    m_endOfFile = false;
    if (m_descriptor >= 0 && ::lseek(m_descriptor, offset, SEEK_SET) < 0)
        throwReadError();
}

bool SystemFileReader::readsUtf8()
{
    if (m_encoding == Encoding::Undecided && (m_descriptor >= 0 || m_fromBytes))
        decideEncoding(m_begin);
    return m_encoding != Encoding::Windows1252;
}

// Moves the unread bytes to the front and reads on behind them; false at the end of the file.
bool SystemFileReader::fill()
{
    if (m_endOfFile || (m_descriptor < 0 && !m_fromBytes))
        return false;
    std::memmove(m_buffer.data(), m_buffer.data() + m_begin, size_t(m_end - m_begin));
    m_end -= m_begin;
    m_begin = 0;
    if (m_fromBytes) {
        const qint64 count =
            std::min<qint64>(m_bytes.size() - m_bytesRead, qint64(m_buffer.size()) - m_end);
        if (count <= 0) {
            m_endOfFile = true;
            return false;
        }
        std::memcpy(m_buffer.data() + m_end, m_bytes.constData() + m_bytesRead, size_t(count));
        m_end += count;
        m_bytesRead += count;
        return true;
    }
    for (;;) {
        const ssize_t count =
            ::read(m_descriptor, m_buffer.data() + m_end, m_buffer.size() - size_t(m_end));
        if (count > 0) {
            m_end += count;
            m_bytesRead += count;
            return true;
        }
        if (count == 0) {
            m_endOfFile = true;
            return false;
        }
        if (errno != EINTR)
            throwReadError();
    }
}

QString SystemFileReader::readLine()
{
    QString line;
    readLine(line);
    return line;
}

void SystemFileReader::readLine(QString& line)
{
    if (!line.isDetached())
        line = QString();
    qsizetype length = 0; // the units at the start of `line` that this line has filled
    if (!atEnd()) {
        ++m_linesRead;
        m_lineStart = m_bytesRead - (m_end - m_begin);
        if (m_decoderUsed)
            m_utf8.resetState();
        m_decoderUsed = false;
        for (;;) {
            bool ascii = true;
            const char* data = m_buffer.data();
            const qsizetype stop = findLineEnd(data + m_begin, data + m_end, ascii) - data;
            // Most lines are ASCII: written here, without a call.
            length = ascii && stop > m_begin
                         ? appendAscii(line, length, data + m_begin, stop - m_begin)
                         : append(line, length, m_begin, stop, ascii);
            m_begin = stop;
            if (stop == m_end) {
                // The line goes on in the next block, unless the file ends here.
                if (fill())
                    continue;
                break;
            }
            const bool carriageReturn = data[m_begin++] == '\r';
            if (carriageReturn && m_begin == m_end)
                fill(); // to see whether an LF follows
            if (carriageReturn && m_begin < m_end && m_buffer[size_t(m_begin)] == '\n')
                ++m_begin;
            break;
        }
    }
    if (line.size() != length)
        line.resize(length);
}

qsizetype SystemFileReader::append(QString& line, qsizetype length, qsizetype from, qsizetype to,
                                   bool ascii)
{
    const char* bytes = m_buffer.data() + from;
    const qsizetype size = to - from;
    if (size == 0)
        return length;
    if (ascii)
        return appendAscii(line, length, bytes, size);
    line.resize(length);
    if (m_encoding == Encoding::Undecided)
        decideEncoding(from);
    // The decoder keeps a sequence that a block boundary cuts until the next block.
    if (m_encoding == Encoding::Utf8) {
        line += QString(m_utf8.decode(QByteArrayView(bytes, size)));
        m_decoderUsed = true;
    } else {
        appendWindows1252(line, bytes, size);
    }
    return line.size();
}

// Everything before buffer[from] is ASCII, the same in both encodings; whether the file is
// UTF-8 turns on the bytes from there to the end, read once more without keeping them.
void SystemFileReader::decideEncoding(qsizetype from)
{
    Utf8Validator validator;
    bool valid = validator.feed(m_buffer.data() + from, m_end - from);
    if (m_fromBytes) {
        valid = valid &&
                validator.feed(m_bytes.constData() + m_bytesRead, m_bytes.size() - m_bytesRead);
        m_encoding = valid && validator.isValid() ? Encoding::Utf8 : Encoding::Windows1252;
        return;
    }
    std::vector<char> block(valid ? size_t(m_blockSize) : 0);
    qint64 offset = m_bytesRead;
    while (valid) {
        const ssize_t count = ::pread(m_descriptor, block.data(), block.size(), offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throwReadError();
        if (count == 0)
            break;
        offset += count;
        valid = validator.feed(block.data(), count);
    }
    m_encoding = valid && validator.isValid() ? Encoding::Utf8 : Encoding::Windows1252;
}

} // namespace frozen
