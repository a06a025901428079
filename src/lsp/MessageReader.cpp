#include "lsp/MessageReader.h"

#include <QList>
#include <algorithm>
#include <cstring>
#include <utility>

namespace {
// A header longer than this is no client's: it is dropped as unreadable.
constexpr qsizetype longestHeader = 64 * 1024;

// What the next header is found by after one that could not be read.
constexpr char lengthField[] = "content-length:";
constexpr qsizetype lengthFieldSize = sizeof(lengthField) - 1;

// Where "Content-Length:", in any letter case, first stands in `bytes` from `from` on, or -1.
qsizetype findLengthField(const QByteArray& bytes, qsizetype from)
{
    const char* const data = bytes.constData();
    for (qsizetype at = from; at + lengthFieldSize <= bytes.size(); ++at)
        if ((data[at] | 0x20) == 'c' && qstrnicmp(data + at, lengthField, lengthFieldSize) == 0)
            return at;
    return -1;
}

// The value of Content-Length in a header (lines that each end in CR LF, the last one's
// included), or -1 when the header has none that reads as a length, names it twice, or has a
// line that ends without its CR.
qint64 contentLength(const QByteArray& header)
{
    qint64 length = -1;
    QList<QByteArray> lines = header.split('\n');
    lines.removeLast(); // what follows the last line end: nothing
    for (const QByteArray& line : std::as_const(lines)) {
        if (!line.endsWith('\r'))
            return -1;
        const QByteArray field = line.chopped(1);
        const qsizetype colon = field.indexOf(':');
        if (colon < 0) {
            if (!field.isEmpty())
                return -1;
            continue;
        }
        if (field.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray value = field.mid(colon + 1).trimmed();
        bool ok = !value.isEmpty() && std::all_of(value.begin(), value.end(),
                                                  [](char c) { return c >= '0' && c <= '9'; });
        const qint64 read = ok ? value.toLongLong(&ok) : -1;
        if (!ok || length >= 0)
            return -1;
        length = read;
    }
    return length;
}
} // namespace

MessageReader::MessageReader(qint64 maxBody) : m_maxBody(maxBody) {}

void MessageReader::feed(const char* bytes, qsizetype size)
{
    while (size > 0) {
        if (m_seeking) {
            // m_header holds the last bytes looked at, fewer than the field has, for a field cut
            // in two.
            const qsizetype kept = m_header.size();
            const qsizetype taken = std::min(size, longestHeader);
            m_header.append(bytes, taken);
            const qsizetype at = findLengthField(m_header, 0);
            if (at < 0) {
                m_header = m_header.right(lengthFieldSize - 1);
                bytes += taken;
                size -= taken;
                continue;
            }
            m_seeking = false;
            if (at < kept) {
                m_header = m_header.mid(at, kept - at);
            } else {
                bytes += at - kept;
                size -= at - kept;
                m_header.clear();
            }
            continue;
        }
        if (m_bodyLeft < 0) {
            // The header ends at the first empty line; only the new bytes need looking at,
            // with three bytes before them for an end cut in two.
            const qsizetype searchFrom = std::max<qsizetype>(0, m_header.size() - 3);
            const qsizetype taken = std::min(size, longestHeader + 4 - m_header.size());
            m_header.append(bytes, taken);
            const qsizetype end = m_header.indexOf("\r\n\r\n", searchFrom);
            if (end < 0) {
                bytes += taken;
                size -= taken;
                if (m_header.size() > longestHeader) {
                    m_frames.push_back({Frame::Kind::BadHeader, {}, 0});
                    seekFrom(1);
                }
                continue;
            }
            const qsizetype rest = m_header.size() - (end + 4);
            m_header.truncate(end + 2);
            bytes += taken - rest;
            size -= taken - rest;
            readHeader();
            continue;
        }
        const qsizetype taken = qsizetype(std::min<qint64>(size, m_bodyLeft));
        if (!m_skipping)
            m_body.append(bytes, taken);
        bytes += taken;
        size -= taken;
        m_bodyLeft -= taken;
        if (m_bodyLeft == 0) {
            m_frames.push_back({m_skipping ? Frame::Kind::TooLarge : Frame::Kind::Body,
                                std::exchange(m_body, {}), m_length});
            m_bodyLeft = -1;
        }
    }
}

// After a header that cannot be read, the next one starts at the next "Content-Length:",
// wherever it stands: a client sends no line end after a body, so the field of the message after
// a bad one is often inside what was taken for the bad header, or right after it.
void MessageReader::seekFrom(qsizetype from)
{
    const qsizetype at = findLengthField(m_header, from);
    if (at < 0) {
        m_header = m_header.right(lengthFieldSize - 1);
        m_seeking = true;
    } else {
        m_header.remove(0, at);
    }
}

void MessageReader::readHeader()
{
    qint64 length = contentLength(m_header);
    while (length < 0) {
        m_frames.push_back({Frame::Kind::BadHeader, {}, 0});
        seekFrom(1);
        if (m_seeking) {
            m_header.clear(); // its end is past: no field goes on from it
            return;
        }
        length = contentLength(m_header);
    }
    m_header.clear();
    m_skipping = length > m_maxBody;
    // Room for the whole body at once, so that it is not copied as it grows; but not more than
    // a large document's message needs before a byte of it has come.
    constexpr qint64 largestReserved = qint64(128) << 20;
    if (!m_skipping)
        m_body.reserve(qsizetype(std::min(length, largestReserved)));
    m_bodyLeft = m_length = length;
    if (length == 0) {
        m_frames.push_back({Frame::Kind::Body, {}, 0});
        m_bodyLeft = -1;
    }
}

MessageReader::Frame MessageReader::takeFrame()
{
    Frame frame = std::move(m_frames.front());
    m_frames.pop_front();
    return frame;
}
