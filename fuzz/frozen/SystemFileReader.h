#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <vector>

namespace frozen {

// What tells a file from another, or from itself once written to: its device and inode, its
// size and the times of its last change, in nanoseconds.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modified = 0;
    qint64 changed = 0;
    bool operator==(const FileStamp&) const = default;
};

// Reads a system file line by line without changing it, in blocks, so that only the line being
// read is held in memory. A line ends at CR LF, a lone CR or a lone LF; the last line needs no
// line end. The text is UTF-8 when the whole file is valid UTF-8 (a byte-order mark at its very
// start is dropped; anywhere else U+FEFF is text) and Windows-1252 otherwise. Which of the two
// is settled at the first byte outside ASCII, by reading on from there to the end once; a file
// that is ASCII throughout is read only once.
class SystemFileReader {
public:
    // Reads blockSize bytes at a time (tests make it small to cut lines at every byte).
    explicit SystemFileReader(qsizetype blockSize = 64 * 1024);
    ~SystemFileReader();
    SystemFileReader(const SystemFileReader&) = delete;
    SystemFileReader& operator=(const SystemFileReader&) = delete;

    // False, without reading anything, when the path names no regular file (a directory, a
    // FIFO, a device, a socket) or the file cannot be opened or read.
    bool open(const QString& path);
    // Reads `bytes` as a file's content, without copying them: the text an editor holds.
    void openBytes(const QByteArray& bytes);
    void close();
    // Whether no line is left. It may read on; a read error throws LoadError.
    bool atEnd() { return m_begin >= m_end && !fill(); }
    // The next line, or an empty one at the end of the file. A read error throws LoadError.
    QString readLine();
    // The same into `line`, whose memory is used again when no one else holds it.
    void readLine(QString& line);
    int lineNumber() const { return m_linesRead; }
    // Where the line last read begins: the offset of its first byte in the file.
    qint64 lineStart() const { return m_lineStart; }
    // Reads on from `offset`, where a line begins that an earlier read of the same file
    // found as line `lineNumber`, in the encoding that read settled (see readsUtf8).
    void seekLine(qint64 offset, int lineNumber, bool utf8);
    // Whether the open file is read as UTF-8 rather than Windows-1252; settles the question
    // first when no byte outside ASCII has been read yet. A read error throws LoadError.
    bool readsUtf8();
    // Whether a byte outside ASCII has settled the encoding; until then every line read is
    // the same in both.
    bool encodingSettled() const { return m_encoding != Encoding::Undecided; }
    // The open file's stamp as it was opened (a default one for bytes), and as it is now.
    const FileStamp& stamp() const { return m_stamp; }
    FileStamp stampNow() const;

private:
    enum class Encoding { Undecided, Utf8, Windows1252 };

    bool fill();
    // Writes the bytes [from, to) into `line` after its first `length` units; gives the length
    // of the line so far.
    qsizetype append(QString& line, qsizetype length, qsizetype from, qsizetype to, bool ascii);
    void decideEncoding(qsizetype from);

    qsizetype m_blockSize;
    int m_descriptor = -1;
    QByteArray m_bytes; // read instead of a file after openBytes
    bool m_fromBytes = false;
    std::vector<char> m_buffer;
    qsizetype m_begin = 0; // the unread bytes are m_buffer[m_begin, m_end)
    qsizetype m_end = 0;
    qint64 m_bytesRead = 0; // the file offset of m_buffer[m_end]
    bool m_endOfFile = false;
    Encoding m_encoding = Encoding::Undecided;
    QStringDecoder m_utf8;
    bool m_decoderUsed = false; // since the start of the line
    int m_linesRead = 0;
    qint64 m_lineStart = 0;
    FileStamp m_stamp;
};

// A streaming check of UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
class Utf8Validator {
public:
    // False as soon as the bytes fed so far cannot begin valid UTF-8.
    bool feed(const char* bytes, qsizetype size);
    // Whether everything fed is valid UTF-8 as a whole, with no sequence left open.
    bool isValid() const { return m_valid && m_pendingSize == 0; }

private:
    unsigned char m_pending[4] = {};
    int m_pendingSize = 0;
    bool m_valid = true;
};

QString fromWindows1252(const char* bytes, qsizetype size);

// A file name's bytes as text and back, without loss: valid UTF-8 is decoded as QFile does,
// and every other byte becomes a lone surrogate U+DC80 to U+DCFF that encodeFileName turns
// back into the byte, so a name that is not valid in the locale's encoding still opens.
QString decodeFileName(const QByteArray& bytes);
QByteArray encodeFileName(const QString& name);

} // namespace frozen
