/*
 * Checks that MessageReader cuts a byte stream into frames correctly, whatever blocks the bytes
 * arrive in. The data function pairs a stream with the frames it must give, written as short
 * strings. The test feeds that stream in blocks of several sizes to a fresh reader, empties it of
 * frames after each block, and compares the collected strings with the expected list.
 */
#include "lsp/MessageReader.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestMessageReader final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void frames_data();
    void frames();
};

// Each row: the bytes a client sends and the frames they give, "body:" and the body, "bad" for
// an unreadable header, "large:" and the length for a body past the limit of 16 bytes.
void TestMessageReader::frames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("frames");

    QTest::newRow("one message") << "Content-Length: 2\r\n\r\n{}"_ba << QStringList{u"body:{}"_s};
    // The second length asks for 5 bytes and only 4 have come, so that message gives no frame at
    // all.
    QTest::newRow("two messages, the second cut short")
        << "Content-Length: 3\r\n\r\n[1]Content-Length: 5\r\n\r\n{\"a\""_ba
        << QStringList{u"body:[1]"_s};
    QTest::newRow("name in any letter case, other fields, blanks")
        << "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\ncontent-length:  4 \r\n\r\n"
           "\r\n\r\n"_ba
        << QStringList{u"body:\r\n\r\n"_s};
    QTest::newRow("body holding a header's end is read by its length")
        << "Content-Length: 6\r\n\r\nab\r\n\r\nContent-Length: 1\r\n\r\nx"_ba
        << QStringList{u"body:ab\r\n\r\n"_s, u"body:x"_s};
    QTest::newRow("empty body") << "Content-Length: 0\r\n\r\n"_ba << QStringList{u"body:"_s};
    QTest::newRow("no length, then a good message")
        << "Content-Type: x\r\n\r\nContent-Length: 1\r\n\r\n1"_ba
        << QStringList{u"bad"_s, u"body:1"_s};
    QTest::newRow("length not a number")
        << "Content-Length: -1\r\n\r\nContent-Length: 1x\r\n\r\n"_ba
        << QStringList{u"bad"_s, u"bad"_s};
    // Only "bad" comes out: reading resumes at the second field, whose one byte of body never
    // arrives.
    QTest::newRow("length given twice")
        << "Content-Length: 1\r\nContent-Length: 1\r\n\r\n"_ba << QStringList{u"bad"_s};
    QTest::newRow("line without a colon")
        << "Content-Length: 1\r\nhello\r\n\r\nx"_ba << QStringList{u"bad"_s};
    QTest::newRow("length past the limit is read past")
        << "Content-Length: 20\r\n\r\n01234567890123456789Content-Length: 2\r\n\r\nok"_ba
        << QStringList{u"large:20"_s, u"body:ok"_s};
    // A body of exactly 16 bytes still passes. The header announcing 17 gives nothing yet, since
    // none of its body has come: a "large" frame is not reported on the header alone.
    QTest::newRow("length past the limit at the limit's edge")
        << "Content-Length: 16\r\n\r\n0123456789abcdefContent-Length: 17\r\n\r\n"_ba
        << QStringList{u"body:0123456789abcdef"_s};
    QTest::newRow("header too long is dropped, the next one read")
        << QByteArray(70000, 'x') + "\r\n\r\nContent-Length: 1\r\n\r\nz"
        << QStringList{u"bad"_s, u"body:z"_s};
    // After a bad header the reader goes on at the next "Content-Length:" wherever it stands:
    // a client sends no line end after a body, so it follows the bad message's body.
    QTest::newRow("no length, a body, the next message on its line")
        << "Content-Type: x\r\n\r\n{}Content-Length: 1\r\n\r\n1"_ba
        << QStringList{u"bad"_s, u"body:1"_s};
    QTest::newRow("length with a sign, then the next")
        << "Content-Length: +2\r\n\r\n{}content-length: 1\r\n\r\n1"_ba
        << QStringList{u"bad"_s, u"body:1"_s};
    QTest::newRow("negative length, then the next")
        << "Content-Length: -2\r\n\r\n{}Content-Length: 1\r\n\r\n1Content-Length: 1\r\n\r\n2"_ba
        << QStringList{u"bad"_s, u"body:1"_s, u"body:2"_s};
    QTest::newRow("length twice: read again from the second")
        << "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}Content-Length: 1\r\n\r\n1"_ba
        << QStringList{u"bad"_s, u"body:{}"_s, u"body:1"_s};
    // The blank line that ends a header needs its CRs, so the first header runs on to the
    // "\r\n\r\n" after the second length. The second field is then found inside the refused bytes
    // and read as a header of its own.
    QTest::newRow("bare line feeds: the next header is inside it")
        << "Content-Length: 2\n\n{}Content-Length: 1\r\n\r\n1"_ba
        << QStringList{u"bad"_s, u"body:1"_s};
    QTest::newRow("a line without its CR")
        << "Content-Type: x\nContent-Length: 1\r\n\r\n1"_ba << QStringList{u"bad"_s, u"body:1"_s};
    QTest::newRow("header too long, the next one right after it")
        << QByteArray(70000, 'x') + "Content-Length: 1\r\n\r\nz"
        << QStringList{u"bad"_s, u"body:z"_s};
    // 65531 letters and the 5 bytes "Conte" make 65536, so the field name straddles that mark. The
    // reader must keep the partial name when it drops the rest, or "z" would be lost.
    QTest::newRow("header too long, the field cut at the limit")
        << QByteArray(64 * 1024 - 5, 'x') + "Content-Length: 1\r\n\r\nz"
        << QStringList{u"bad"_s, u"body:z"_s};
    // Each "C" could begin the field's name, and the last one stands right before the real field,
    // so a failed partial match must not swallow the true start.
    QTest::newRow("passed over to the end of a long run without a field")
        << "Content-Length: x\r\n\r\n"_ba + QByteArray(200000, 'C') + "Content-Length: 1\r\n\r\nz"
        << QStringList{u"bad"_s, u"body:z"_s};
}

void TestMessageReader::frames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, frames);
    // Whole, and cut into pieces at every place.
    for (const qsizetype piece : {bytes.size(), qsizetype(1), qsizetype(2), qsizetype(5)}) {
        // A new reader for each block size keeps one pass from leaving state to the next.
        MessageReader reader(16);
        QStringList read;
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            // A copy of its own, as a client's bytes come in blocks read one after the other.
            const QByteArray block = bytes.mid(at, piece);
            reader.feed(block.constData(), block.size());
            // One block can complete several frames, so the reader is emptied before it is fed
            // again. With the whole stream in one block, all frames come out here.
            while (reader.hasFrame()) {
                const MessageReader::Frame frame = reader.takeFrame();
                switch (frame.kind) {
                case MessageReader::Frame::Kind::Body:
                    // Latin-1 turns each byte into one character, so no byte of a body is merged
                    // or lost before the comparison.
                    read.append(u"body:"_s + QString::fromLatin1(frame.body));
                    break;
                case MessageReader::Frame::Kind::BadHeader:
                    read.append(u"bad"_s);
                    break;
                case MessageReader::Frame::Kind::TooLarge:
                    read.append(u"large:"_s + QString::number(frame.size));
                    break;
                }
            }
        }
        QCOMPARE(read, frames);
    }
}

QTEST_APPLESS_MAIN(TestMessageReader)
#include "tst_message_reader.moc"
