/*
 * Writes small files to a temporary folder and checks how SystemFileReader cuts them into lines
 * and decodes them. A reader is opened on a path, then readLine() is called for as long as atEnd()
 * is false. The expected lines show the choice of encoding: UTF-8 if the whole file is valid,
 * otherwise Windows-1252. Further tests cover paths that must not open and a file that must stay
 * as it was.
 */
#include "SystemFileReader.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestReader final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitsAndDecodes_data();
    void splitsAndDecodes();
    void missingFileDoesNotOpen();
    void leavesFileUnchanged();

private:
    QString write(const QByteArray& bytes);
    QTemporaryDir folder;
    // Counts the fixtures, so each gets a name of its own (f1.stm, f2.stm) and no row reads
    // another row's file.
    int files = 0;
};

QString TestReader::write(const QByteArray& bytes)
{
    const QString path = folder.filePath(QStringLiteral("f%1.stm").arg(++files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write a fixture");
    // The bytes may still sit in QFile's buffer here; they reach the disk when the local file
    // object is destroyed on return, before the caller opens the path.
    file.write(bytes);
    return path;
}

void TestReader::splitsAndDecodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << QByteArray() << QStringList{};
    QTest::newRow("CR LF, CR and LF")
        << QByteArray("a\r\nb\rc\nd") << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    // A final line end closes its line and starts no further one: three line ends give three
    // lines.
    QTest::newRow("blank lines and final line end")
        << QByteArray("a\r\n\r\n \r\n") << QStringList{u"a"_s, QString(), u" "_s};
    QTest::newRow("LF CR is two line ends")
        << QByteArray("a\n\rb") << QStringList{u"a"_s, QString(), u"b"_s};
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF\xC3\xA9lf\r\n\xC2\xB7")
                                                << QStringList{u"\u00E9lf"_s, u"\u00B7"_s};
    // The byte 0x81 has no character in Windows-1252 and comes out as U+0081, so no byte is lost.
    QTest::newRow("Windows-1252 when not UTF-8")
        << QByteArray("Caf\xE9\r\n\x80 \x93q\x94 \x81")
        << QStringList{u"Caf\u00E9"_s, u"\u20AC \u201Cq\u201D \u0081"_s};
    // The last byte makes the file invalid as UTF-8, so the three bytes of the mark become
    // ordinary characters.
    QTest::newRow("byte-order mark kept in Windows-1252")
        << QByteArray("\xEF\xBB\xBF\xE9") << QStringList{u"\u00EF\u00BB\u00BF\u00E9"_s};
    QTest::newRow("overlong form is not UTF-8")
        << QByteArray("\xC0\xAF") << QStringList{u"\u00C0\u00AF"_s};
    QTest::newRow("truncated sequence is not UTF-8")
        << QByteArray("a\xE2\x82") << QStringList{u"a\u00E2\u201A"_s};
    QTest::newRow("four-byte UTF-8")
        << QByteArray("\xF0\x9F\x8E\xB2") << QStringList{u"\U0001F3B2"_s};
}

void TestReader::splitsAndDecodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    SystemFileReader reader;
    QVERIFY(reader.open(write(bytes)));
    QStringList read;
    while (!reader.atEnd())
        read.append(reader.readLine());
    QCOMPARE(read, lines);
    // The line number counts the lines handed out, so after the last one it equals their total.
    QCOMPARE(reader.lineNumber(), lines.size());
}

void TestReader::missingFileDoesNotOpen()
{
    SystemFileReader reader;
    QVERIFY(!reader.open(folder.filePath(QStringLiteral("missing.stm"))));
    // A directory exists and yet must be refused.
    QVERIFY(!reader.open(folder.path()));
}

void TestReader::leavesFileUnchanged()
{
    const QByteArray bytes("//System\r\nX\r\n//EOF\r\n");
    const QString path = write(bytes);
    const QDateTime modified = QFileInfo(path).lastModified();
    QFile::setPermissions(path, QFileDevice::ReadOwner); // reading needs no right to write
    {
        SystemFileReader reader;
        QVERIFY(reader.open(path));
        while (!reader.atEnd())
            reader.readLine();
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    // Equal bytes alone would not reveal a rewrite with the same content; the time of the last
    // change does.
    QCOMPARE(QFileInfo(path).lastModified(), modified);
}

QTEST_APPLESS_MAIN(TestReader)
#include "tst_reader.moc"
