/*
 * Feeds SystemFileReader prepared bytes and files and compares the lines it gives, the files it
 * refuses, its failure on a read error and the coding of file names. The row-driven tests take
 * bytes and expected lines from the slot with the suffix _data. The function `read` defined here
 * takes the place of the C library's in this program and is armed through failingInode and
 * readsLeft, which readErrorMidwayFails sets and must disarm before its checks, because a failing
 * check leaves the slot at once.
 */
#include "data/LoadError.h"
#include "data/LoadSystem.h"
#include "data/SystemFileReader.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// A disk that fails: reads of the file with this inode succeed readsLeft times, then fail with
// EIO. This program's read stands in for the C library's, which it calls otherwise.
namespace {
// 0 means that no disk fails, so reads pass straight through.
ino_t failingInode = 0;
// Counts down at each read of the failing file and goes on below zero, so once reads fail they
// keep failing until it is set again. With 1, the first read finds 1 and passes, the second finds
// 0 and fails.
int readsLeft = 0;
} // namespace

// C linkage gives the function the unmangled name that the dynamic linker looks for, so calls made
// inside shared libraries can arrive here too.
extern "C" ssize_t read(int descriptor, void* buffer, size_t size)
{
    using Read = ssize_t (*)(int, void*, size_t);
    // RTLD_NEXT finds the definition that follows this program's own in the search order; calling
    // read by name here would recurse without end.
    static const auto systemRead = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    struct stat status;
    // The order of the tests matters: an unarmed run is spared the fstat, and readsLeft is
    // decremented last, so that reads of other files do not use it up.
    if (failingInode != 0 && ::fstat(descriptor, &status) == 0 && status.st_ino == failingInode &&
        readsLeft-- <= 0) {
        errno = EIO;
        return -1;
    }
    return systemRead(descriptor, buffer, size);
}

class TestSystemFileReader final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitsAndDecodes_data();
    void splitsAndDecodes();
    void endsAndTextInLastBlock_data();
    void endsAndTextInLastBlock();
    void onlyRegularFilesOpen_data();
    void onlyRegularFilesOpen();
    void readsFileOfUnknownSize();
    void readErrorMidwayFails();
    void fileNamesRoundTrip_data();
    void fileNamesRoundTrip();
    void opensNameOutsideEncoding();
    void leavesFileUnchanged();

private:
    QString write(const QByteArray& bytes);
    QTemporaryDir folder;
    // Raised before use, so the first file is f1.stm.
    int files = 0;
};

// A new name at each call keeps the files of earlier rows and tests from being overwritten in the
// shared folder.
QString TestSystemFileReader::write(const QByteArray& bytes)
{
    return writeFile(folder.filePath(QStringLiteral("f%1.stm").arg(++files)), bytes);
}

void TestSystemFileReader::splitsAndDecodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << QByteArray() << QStringList{};
    QTest::newRow("CR LF, CR and LF")
        << QByteArray("a\r\nb\rc\nd") << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    // A line end closes a line and does not open another: three line ends give three lines here,
    // without an empty fourth.
    QTest::newRow("blank lines and final line end")
        << QByteArray("a\r\n\r\n \r\n") << QStringList{u"a"_s, QString(), u" "_s};
    // CR and LF are one line end just in the order CR LF. Here LF ends "a", and CR then ends an
    // empty line.
    QTest::newRow("LF CR is two line ends")
        << QByteArray("a\n\rb") << QStringList{u"a"_s, QString(), u"b"_s};
    QTest::newRow("final lone CR") << QByteArray("a\r\r") << QStringList{u"a"_s, QString()};
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF\xC3\xA9lf\r\n\xC2\xB7")
                                                << QStringList{u"\u00E9lf"_s, u"\u00B7"_s};
    QTest::newRow("byte-order mark at a line's start is text")
        << QByteArray("a\r\n\xEF\xBB\xBF//End\r\n\xEF\xBB\xBF")
        << QStringList{u"a"_s, u"\uFEFF//End"_s, u"\uFEFF"_s};
    QTest::newRow("only the first of two leading marks is dropped")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QStringList{u"\uFEFFx"_s};
    // 0x80, 0x93 and 0x94 become the euro sign and curly quotes, while 0x81 has no character in
    // Windows-1252 and keeps its value.
    QTest::newRow("Windows-1252 when not UTF-8")
        << QByteArray("Caf\xE9\r\n\x80 \x93q\x94 \x81")
        << QStringList{u"Caf\u00E9"_s, u"\u20AC \u201Cq\u201D \u0081"_s};
    QByteArray upperHalf;
    for (int byte = 0x80; byte <= 0x9F; ++byte)
        upperHalf += char(byte);
    // The five codes that Windows-1252 leaves unassigned keep their C1 value.
    QTest::newRow("Windows-1252 from 0x80 to 0x9F")
        << upperHalf
        << QStringList{u"\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021"
                       "\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F"
                       "\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014"
                       "\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178"_s};
    // The last byte, E9, would begin a sequence of three bytes but nothing follows it. The whole
    // text is therefore Windows-1252, and the three bytes of the mark are three letters.
    QTest::newRow("byte-order mark kept in Windows-1252")
        << QByteArray("\xEF\xBB\xBF\xE9") << QStringList{u"\u00EF\u00BB\u00BF\u00E9"_s};
    // The encoding is chosen for the whole text: the bad byte in the third line turns the first
    // line's C3 A9 into two characters, so a reader must not settle on UTF-8 at the first valid
    // sequence.
    QTest::newRow("valid UTF-8 before a later bad byte is Windows-1252")
        << QByteArray("\xC3\xA9\r\nplain\r\nx\xFF")
        << QStringList{u"\u00C3\u00A9"_s, u"plain"_s, u"x\u00FF"_s};
    // C0 AF would be '/' spelt in two bytes, which UTF-8 forbids because one is enough.
    QTest::newRow("overlong form is not UTF-8")
        << QByteArray("\xC0\xAF") << QStringList{u"\u00C0\u00AF"_s};
    QTest::newRow("overlong three-byte form is not UTF-8")
        << QByteArray("\xE0\x80\x80") << QStringList{u"\u00E0\u20AC\u20AC"_s};
    // These bytes would be U+FFFF, which fits three bytes; four-byte forms begin at U+10000.
    QTest::newRow("overlong four-byte form is not UTF-8")
        << QByteArray("\xF0\x8F\xBF\xBF") << QStringList{u"\u00F0\u008F\u00BF\u00BF"_s};
    // ED A0 80 would be U+D800, half of a surrogate pair, which UTF-8 does not encode.
    QTest::newRow("encoded surrogate is not UTF-8")
        << QByteArray("\xED\xA0\x80") << QStringList{u"\u00ED\u00A0\u20AC"_s};
    QTest::newRow("truncated sequence is not UTF-8")
        << QByteArray("a\xE2\x82") << QStringList{u"a\u00E2\u201A"_s};
    QTest::newRow("four-byte UTF-8") << QByteArray("\xF0\x9F\x8E\xB2\r\n\xE2\x82\xAC")
                                     << QStringList{u"\U0001F3B2"_s, u"\u20AC"_s};
    QTest::newRow("UTF-8 early in a long line")
        << "\xC3\xA9"_ba + QByteArray(100, 'x') + "\r\ny"
        << QStringList{u"\u00E9"_s + QString(100, u'x'), u"y"_s};
    // The lengths run 2, 70, 4, 4, 0, 40, 1, so that a string reused from line to line must grow,
    // shrink, stay and become empty without keeping characters of the line before.
    QTest::newRow("lines longer, shorter, as long and empty")
        << "ab\r\n"_ba + QByteArray(70, 'x') + "\r\nabcd\r\nwxyz\r\n\r\n" + QByteArray(40, 'y') +
               "\r\nq"
        << QStringList{u"ab"_s,   QString(70, u'x'), u"abcd"_s, u"wxyz"_s,
                       QString(), QString(40, u'y'), u"q"_s};
    QByteArray longer;
    QStringList longerLines;
    for (int extra = 0; extra < 130; ++extra) { // a line end at each place of 64 bytes and on
        longer += QByteArray(64 + extra, 'x') + (extra % 2 ? "\n" : "\r\n");
        longerLines.append(QString(64 + extra, u'x'));
    }
    QTest::newRow("line ends at every place after 64 bytes") << longer << longerLines;
    // This row exceeds even the largest block used, 64 KiB, so its line is pieced together at
    // every block size, with the one character outside ASCII at its very end.
    QTest::newRow("long line of many blocks")
        << QByteArray(200000, 'O') + "\xE2\x82\xAC\r\nz"
        << QStringList{QString(200000, u'O') + u"\u20AC"_s, u"z"_s};
}

void TestSystemFileReader::splitsAndDecodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    const QString path = write(bytes);
    // Small blocks cut lines, line ends and UTF-8 sequences at every place.
    // The same bytes held in memory, as an editor's text, read alike.
    for (const bool inMemory : {false, true}) {
        for (const qsizetype blockSize : {3, 4, 5, 7, 64 * 1024}) {
            SystemFileReader reader(blockSize);
            if (inMemory)
                reader.openBytes(bytes);
            else
                QVERIFY(reader.open(path));
            QStringList read;
            while (!reader.atEnd())
                read.append(reader.readLine());
            QCOMPARE(read, lines);
            // The line number equals the count of lines read, and so is 0 after an empty text.
            QCOMPARE(reader.lineNumber(), lines.size());
            // Each line read into the memory of the one before, as the parser reads them.
            SystemFileReader again(blockSize);
            again.openBytes(bytes);
            QString line;
            QStringList reused;
            while (!again.atEnd()) {
                again.readLine(line);
                // Constructing from constData copies the characters. Appending `line` itself would
                // share its data, and the next readLine would then have to move to new memory,
                // leaving the reuse untested.
                reused.append(QString(line.constData(), line.size())); // leaves `line` its own
            }
            QCOMPARE(reused, lines);
        }
    }
}

// A long line's line end, a lone CR or an LF, and a byte outside ASCII are found wherever they
// lie: in the last of the blocks of sixteen that a long line is looked at in, four at a time,
// and in the last, partial block before the end of what is read. Each line length from below
// the reader's block to past twice it.
void TestSystemFileReader::endsAndTextInLastBlock_data()
{
    QTest::addColumn<QByteArray>("tail");   // after the x's
    QTest::addColumn<QStringList>("lines"); // the lines after the first one's x's
    // The first expected entry is what follows the x's on their line, here nothing; the test
    // prepends the x's to it.
    QTest::newRow("lone CR") << "\rz"_ba << QStringList{QString(), u"z"_s};
    QTest::newRow("LF") << "\nz"_ba << QStringList{QString(), u"z"_s};
    QTest::newRow("UTF-8 at the end") << "\xC3\xA9"_ba << QStringList{u"\u00E9"_s};
    QTest::newRow("UTF-8 and a lone CR") << "\xE2\x82\xAC\r"_ba << QStringList{u"\u20AC"_s};
    QTest::newRow("Windows-1252 at the end") << "\xE9"_ba << QStringList{u"\u00E9"_s};
    QTest::newRow("UTF-8 well before the line end") << "\xC3\xA9"_ba + QByteArray(70, 'y') + "\r\n"
                                                    << QStringList{u"\u00E9"_s + QString(70, u'y')};
}

void TestSystemFileReader::endsAndTextInLastBlock()
{
    QFETCH(QByteArray, tail);
    QFETCH(QStringList, lines);
    for (const qsizetype blockSize : {16, 64, 100, 256}) {
        // With blocks of 100 the lengths run from 80 to 220. With blocks of 16 they would start at
        // -4, hence the skip below.
        for (qsizetype length = blockSize - 20; length <= 2 * blockSize + 20; ++length) {
            if (length < 0)
                continue;
            const QByteArray bytes = QByteArray(length, 'x') + tail;
            QStringList expected = lines;
            expected[0].prepend(QString(length, u'x'));
            SystemFileReader reader(blockSize);
            reader.openBytes(bytes);
            QStringList read;
            while (!reader.atEnd())
                read.append(reader.readLine());
            QVERIFY2(read == expected,
                     qPrintable(u"a line of %1 in blocks of %2"_s.arg(length).arg(blockSize)));
        }
    }
}

void TestSystemFileReader::onlyRegularFilesOpen_data()
{
    QTest::addColumn<QString>("path");

    const QByteArray fifo = QFile::encodeName(folder.filePath(u"fifo.stm"_s));
    // Stops the run, because a FIFO that was not made would be refused as a missing file and its
    // row would pass for the wrong reason.
    if (::mkfifo(fifo.constData(), 0600) != 0)
        qFatal("cannot make a FIFO");
    const QByteArray socketPath = QFile::encodeName(folder.filePath(u"socket.stm"_s));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying one byte less than the array holds leaves the last zero of the initialised struct as
    // terminator.
    std::strncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path - 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind is what creates the socket's entry in the folder.
    if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        qFatal("cannot make a socket");

    QTest::newRow("missing") << folder.filePath(u"missing.stm"_s);
    QTest::newRow("empty path") << QString();
    QTest::newRow("directory") << folder.path();
    // Opening a FIFO for reading normally waits for a writer, so a reader that did so would hang
    // here.
    QTest::newRow("FIFO without a writer") << QFile::decodeName(fifo);
    QTest::newRow("endless device") << u"/dev/zero"_s;
    QTest::newRow("socket") << QFile::decodeName(socketPath);
    // The kernel presents this as a regular file, but nothing is mapped at address 0, so its first
    // read fails. Refusing it takes a read during open.
    QTest::newRow("read error at once") << u"/proc/self/mem"_s;
    // The part before the NUL names a file that exists, which a C function stopping at the NUL
    // would open.
    QTest::newRow("NUL inside the name") << write("//EOF") + QChar(0) + u"x"_s;
}

void TestSystemFileReader::onlyRegularFilesOpen()
{
    QFETCH(QString, path);
    SystemFileReader reader;
    QVERIFY(!reader.open(path));
    // A refused file leaves the reader at its end, so a loop over its lines does not start.
    QVERIFY(reader.atEnd());
}

void TestSystemFileReader::readsFileOfUnknownSize()
{
    // The kernel gives its files the size 0; they are read to their end all the same.
    SystemFileReader reader;
    QVERIFY(reader.open(u"/proc/self/status"_s));
    QVERIFY(reader.readLine().startsWith(u"Name:"_s));
    QVERIFY(!reader.atEnd());
}

// A read error after the first block fails the load; what was read is not loaded as if the
// file ended there.
void TestSystemFileReader::readErrorMidwayFails()
{
    QByteArray notes = "//Notes\r\n";
    // Makes about 120,000 bytes, far more than the block of 4096 used below, so that one
    // successful read cannot reach the end.
    for (int i = 0; i < 20000; ++i)
        notes += "note\r\n";
    const QString path = write(notes + "//End\r\n//EOF\r\n");
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
    failingInode = status.st_ino;
    readsLeft = 1;
    SystemFileReader reader(4096);
    // Results are kept in variables and checked after the disk is disarmed; a failing check here
    // would leave it armed for later tests.
    const bool opened = reader.open(path);
    bool failed = false;
    try {
        while (!reader.atEnd())
            reader.readLine();
    } catch (const LoadError& error) {
        failed = error.kind == FailureKind::FileNotFound;
    }
    // The loader opens the file anew, so the count, used up by the loop above, is set again.
    readsLeft = 1;
    const std::optional<LoadFailure> failure = loadSystemFile(path, GameSystem()).failure;
    failingInode = 0;
    QVERIFY(opened);
    QVERIFY(failed);
    QVERIFY(failure);
    QCOMPARE(int(failure->kind), int(FailureKind::FileNotFound));
    QVERIFY(failure->line > 1);
    QVERIFY2(failure->description.startsWith(u"line %1: the file could not be read on from this "
                                             "line: "_s.arg(failure->line)),
             qPrintable(failure->description));
}

void TestSystemFileReader::fileNamesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");

    QTest::newRow("ASCII") << "dir/plain.stm"_ba << u"dir/plain.stm"_s;
    QTest::newRow("UTF-8 as QFile reads it") << "caf\xC3\xA9.stm"_ba << u"caf\u00E9.stm"_s;
    // A byte that does not decode becomes U+DC00 plus its value: FF gives U+DCFF. Valid UTF-8
    // cannot yield such a lone surrogate, so encoding can turn it back into the byte.
    QTest::newRow("byte outside the encoding")
        << "bad\xFFname.stm"_ba << u"bad"_s + QChar(0xDCFF) + u"name.stm"_s;
    QTest::newRow("Latin-1 name") << "caf\xE9"_ba << u"caf"_s + QChar(0xDCE9);
    QTest::newRow("truncated sequence at the end")
        << "a\xE2\x82"_ba << u"a"_s + QChar(0xDCE2) + QChar(0xDC82);
    // Decoded as one character these bytes would be U+DCFF, which encodes to the single byte FF.
    // Taking each byte by itself keeps the way back exact.
    QTest::newRow("encoded surrogate")
        << "\xED\xB3\xBF"_ba << QString(QChar(0xDCED)) + QChar(0xDCB3) + QChar(0xDCBF);
    QTest::newRow("four-byte UTF-8") << "\xF0\x9F\x8E\xB2"_ba << u"\U0001F3B2"_s;
}

void TestSystemFileReader::fileNamesRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QCOMPARE(decodeFileName(bytes), name);
    QCOMPARE(encodeFileName(name), bytes);
}

void TestSystemFileReader::opensNameOutsideEncoding()
{
    // The name is joined as bytes, since FF has no place in a name made by QFile::encodeName.
    const QByteArray path = QFile::encodeName(folder.path()) + "/bad\xFFname.stm";
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(descriptor >= 0);
    QCOMPARE(::write(descriptor, "//EOF", 5), 5);
    ::close(descriptor);
    SystemFileReader reader;
    // Both results are held until the file is unlinked, as a failing check would leave it behind.
    const bool opened = reader.open(decodeFileName(path));
    const QString line = reader.readLine();
    ::unlink(path.constData()); // which the folder's own clean-up could not name
    QVERIFY(opened);
    QCOMPARE(line, u"//EOF"_s);
}

void TestSystemFileReader::leavesFileUnchanged()
{
    const QByteArray bytes("//System\r\nX\r\n//EOF\r\n");
    const QString path = write(bytes);
    // Taken before the permissions change, which does not touch the modification time.
    const QDateTime modified = QFileInfo(path).lastModified();
    QFile::setPermissions(path, QFileDevice::ReadOwner); // reading needs no right to write
    {
        // The inner block destroys the reader before the file is compared, so closing is covered
        // as well.
        SystemFileReader reader;
        QVERIFY(reader.open(path));
        while (!reader.atEnd())
            reader.readLine();
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    QCOMPARE(QFileInfo(path).lastModified(), modified);
}

QTEST_APPLESS_MAIN(TestSystemFileReader)
#include "tst_system_file_reader.moc"
