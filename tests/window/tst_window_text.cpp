/*
 * Feeds small inputs to the window's text functions and its label and compares the results with
 * fixed expectations. Qt Test calls the slot whose name ends in _data first, then runs its partner
 * once per row added there, so column names and types must agree between the two. Markup is judged
 * by what a rich-text document makes of it, not as a string, so it may be written differently as
 * long as it looks the same. The path test works on real files in a temporary folder.
 */
#include "support/TestFiles.h"
#include "window/AccessKeyLabel.h"
#include "window/ProgramInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;

// The texts the window builds: label captions with access keys, the title, and the place of
// the default system file.
class TestWindowText final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captionIsShownWithItsAccessKeys_data();
    void captionIsShownWithItsAccessKeys();
    void titleCarriesTheVersion_data();
    void titleCarriesTheVersion();
    void defaultSystemIsFoundBesideOrInstalled_data();
    void defaultSystemIsFoundBesideOrInstalled();
    void labelShowsHeadOfLongCaption_data();
    void labelShowsHeadOfLongCaption();
};

namespace {
struct Shown {
    QString text;
    QString underlined;
};

// What the label's rich text shows: its plain text and the underlined characters.
Shown render(const QString& markup)
{
    QTextDocument document;
    document.setHtml(markup);
    Shown shown{document.toPlainText(), QString()};
    // Qt splits a block into fragments where the character format changes, so an underlined letter
    // arrives apart from its plain neighbours. Underlined pieces are joined in document order with
    // no separator: "&one &two" gives "ot".
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().charFormat().fontUnderline())
                shown.underlined += fragment.fragment().text();
    return shown;
}
} // namespace

void TestWindowText::captionIsShownWithItsAccessKeys_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("underlined");

    QTest::newRow("plain text") << "System Used:"
                                << "System Used:"
                                << "";
    QTest::newRow("& underlines the next character") << "R&D"
                                                     << "RD"
                                                     << "D";
    QTest::newRow("&& shows one &") << "Salt && Steel"
                                    << "Salt & Steel"
                                    << "";
    // Read from the left, the first two & make the one that is shown, and the third underlines b.
    QTest::newRow("&&& shows & and underlines") << "a&&&b"
                                                << "a&b"
                                                << "b";
    QTest::newRow("a lone & at the end is hidden") << "End&"
                                                   << "End"
                                                   << "";
    QTest::newRow("every single & underlines") << "&one &two"
                                               << "one two"
                                               << "ot";
    QTest::newRow("markup is shown literally") << "<b>x</b> <br>"
                                               << "<b>x</b> <br>"
                                               << "";
    // Both & are access-key marks here too: they vanish and underline a and l. The rest, "amp;
    // lt;", must come out as typed instead of turning into & and <.
    QTest::newRow("an entity is not decoded") << "&amp; &lt;"
                                              << "amp; lt;"
                                              << "al";
    QTest::newRow("blanks are kept") << "  two  blanks "
                                     << "  two  blanks "
                                     << "";
    QTest::newRow("CR LF, CR and LF break the line") << "one\r\ntwo\rthree\nfour"
                                                     << "one\ntwo\nthree\nfour"
                                                     << "";
    // The & finds no character on its line to underline, and the CR LF after it must still count
    // as one line break.
    QTest::newRow("& before a line end is hidden") << "a&\r\nb"
                                                   << "a\nb"
                                                   << "";
    // This character is a surrogate pair, two QChars in UTF-16. Underlining just one QChar after
    // the & would cut it in half.
    QTest::newRow("a character beyond the BMP stays whole")
        << QString::fromUtf8("&\xF0\x9F\x8E\xB2 dice") << QString::fromUtf8("\xF0\x9F\x8E\xB2 dice")
        << QString::fromUtf8("\xF0\x9F\x8E\xB2");
}

void TestWindowText::captionIsShownWithItsAccessKeys()
{
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    QFETCH(QString, underlined);

    const Shown result = render(accessKeyMarkup(caption));
    QCOMPARE(result.text, shown);
    QCOMPARE(result.underlined, underlined);
}

void TestWindowText::titleCarriesTheVersion_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("title");

    QTest::newRow("1.1.0") << 1 << 1 << 0 << "Simple Kinsmith v1.10";
    QTest::newRow("1.0.1") << 1 << 0 << 1 << "Simple Kinsmith v1.01";
    // The only dot stands between major and minor, and the revision follows the minor directly: 2,
    // 12, 3 gives 2.123, as 1, 0, 1 gives 1.01.
    QTest::newRow("2.12.3") << 2 << 12 << 3 << "Simple Kinsmith v2.123";
}

void TestWindowText::titleCarriesTheVersion()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, revision);
    QFETCH(QString, title);

    QCOMPARE(versionedTitle(major, minor, revision), title);
}

void TestWindowText::defaultSystemIsFoundBesideOrInstalled_data()
{
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("expected"); // relative to the prefix

    QTest::newRow("beside the program") << true << false << "bin/default.stm";
    QTest::newRow("beside the program wins") << true << true << "bin/default.stm";
    QTest::newRow("installed") << false << true << "share/simple-kinsmith/default.stm";
    QTest::newRow("neither: the one beside, to report") << false << false << "bin/default.stm";
}

void TestWindowText::defaultSystemIsFoundBesideOrInstalled()
{
    QFETCH(bool, beside);
    QFETCH(bool, installed);
    QFETCH(QString, expected);

    // A new folder for each row keeps the files of one row from deciding the next. Both subfolders
    // exist in every row, so the result depends on the files alone.
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    const QDir root(prefix.path());
    QVERIFY(root.mkpath(QStringLiteral("bin")));
    QVERIFY(root.mkpath(QStringLiteral("share/simple-kinsmith")));
    for (const auto& [wanted, path] :
         {std::pair{beside, QStringLiteral("bin/default.stm")},
          {installed, QStringLiteral("share/simple-kinsmith/default.stm")}}) {
        if (wanted)
            writeFile(root.filePath(path), QByteArray());
    }

    // The function is given the program's own folder, bin, and has to find the share folder from
    // there. In the last row the expected path names a file that does not exist.
    QCOMPARE(defaultSystemPath(root.filePath(QStringLiteral("bin"))), root.filePath(expected));
}

void TestWindowText::labelShowsHeadOfLongCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");

    QString manyLines;
    for (int i = 0; i < 100000; ++i)
        manyLines += QStringLiteral("note %1\r\n").arg(i);
    QString head;
    for (int i = 0; i < 64; ++i)
        head += QStringLiteral("note %1").arg(i) + (i < 63 ? QStringLiteral("\n") : QString());
    QTest::newRow("many lines") << manyLines << head;
    QTest::newRow("one long line") << QString(500000, u'x') << QString(1024, u'x');
    // A short caption is not cut, but CR LF and a lone CR become LF, and the line end at the very
    // end stays.
    QTest::newRow("line ends") << QStringLiteral("a\r\nb\rc\r\n") << QStringLiteral("a\nb\nc\n");
    QTest::newRow("markup stays plain")
        << QStringLiteral("<b>bold</b>") << QStringLiteral("<b>bold</b>");
}

// A label holds only what it can show of a caption from a system file, so that thousands of
// note lines are not laid out on every paint; the caption itself is kept whole.
void TestWindowText::labelShowsHeadOfLongCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    AccessKeyLabel label;
    label.setCaption(caption);
    QCOMPARE(label.caption(), caption);
    // QLabel's default format would guess that <b>bold</b> is rich text, while text() would still
    // return it unchanged, so the format needs a check of its own.
    QCOMPARE(label.textFormat(), Qt::PlainText);
    QCOMPARE(label.text(), shown);
}

QTEST_MAIN(TestWindowText)
#include "tst_window_text.moc"
