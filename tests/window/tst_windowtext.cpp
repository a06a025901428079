/*
 * Checks, table by table, what the window shows and opens: captions with access keys, the version
 * title, the default file's path, links and long captions. Each _data slot fills the rows, and its
 * partner fetches the columns by name and compares one call's result with the expected value.
 * Captions are compared after render() has passed their markup through a QTextDocument, so
 * different tags with the same visible result pass. Links are resolved against a fixed folder and
 * need no files on disk, whereas the default file test builds a temporary tree for each row.
 */
#include "window/AccessKeyLabel.h"
#include "window/ProgramInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <optional>

using namespace Qt::StringLiterals;

// The texts the window builds: label captions with access keys, the title, and the places of
// the default system file and of a system file's link.
class TestWindowText final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The pairing goes by name: if a _data slot is renamed without its partner, the test is left
    // without rows and its QFETCH calls find no data.
    void captionIsShownWithItsAccessKeys_data();
    void captionIsShownWithItsAccessKeys();
    void titleCarriesTheVersion_data();
    void titleCarriesTheVersion();
    void defaultSystemIsFoundBesideOrInstalled_data();
    void defaultSystemIsFoundBesideOrInstalled();
    void linkOpensAddressOrFile_data();
    void linkOpensAddressOrFile();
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
    // toPlainText() returns line and paragraph separators as \n and non-breaking spaces as
    // ordinary ones, so the expected texts hold whichever of these the markup uses for breaks and
    // blanks.
    QTextDocument document;
    document.setHtml(markup);
    Shown shown{document.toPlainText(), QString()};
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
    QTest::newRow("an entity is not decoded") << "&amp; &lt;"
                                              << "amp; lt;"
                                              << "al";
    QTest::newRow("blanks are kept") << "  two  blanks "
                                     << "  two  blanks "
                                     << "";
    QTest::newRow("CR LF, CR and LF break the line") << "one\r\ntwo\rthree\nfour"
                                                     << "one\ntwo\nthree\nfour"
                                                     << "";
    // The line break must survive although the mark before it has no character to underline.
    QTest::newRow("& before a line end is hidden") << "a&\r\nb"
                                                   << "a\nb"
                                                   << "";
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

    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    const QDir root(prefix.path());
    // Both folders exist in every row, so the outcome depends on the files alone. The tree is
    // removed when prefix goes out of scope, so prefix has to outlive the comparison at the end.
    QVERIFY(root.mkpath(QStringLiteral("bin")));
    QVERIFY(root.mkpath(QStringLiteral("share/simple-kinsmith")));
    for (const auto& [wanted, path] :
         {std::pair{beside, QStringLiteral("bin/default.stm")},
          {installed, QStringLiteral("share/simple-kinsmith/default.stm")}}) {
        QFile file(root.filePath(path));
        if (wanted)
            QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QCOMPARE(defaultSystemPath(root.filePath(QStringLiteral("bin"))), root.filePath(expected));
}

void TestWindowText::linkOpensAddressOrFile_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<std::optional<QUrl>>("opens"); // nothing: the link cannot be opened

    // fromLocalFile() takes the whole string as a path, so characters such as # stay in the path
    // instead of starting a fragment.
    const auto file = [](const QString& path) {
        return std::optional<QUrl>(QUrl::fromLocalFile(path));
    };
    const auto url = [](const char* address) {
        return std::optional<QUrl>(QUrl(QLatin1String(address)));
    };
    // The test body passes this same folder to linkUrl() as a literal of its own; change both
    // together, along with the parent folder's row, which spells out /home/gm.
    const QString folder = QStringLiteral("/home/gm/systems");
    const QString longLabel(63, u'a');
    // Four labels of 63 characters, three dots and ".org" make 252 + 3 + 4 = 259 characters. Each
    // label is just within its own limit, so only the total of over 253 can make this host fail.
    const QString longHost = QStringList(4, longLabel).join(u'.') + QStringLiteral(".org");

    QTest::newRow("web address with a query")
        << "https://example.org/rules?a=1&b=2" << url("https://example.org/rules?a=1&b=2");
    QTest::newRow("scheme in capitals") << "HTTPS://example.org/" << url("https://example.org/");
    QTest::newRow("mail address") << "mailto:gm@example.org" << url("mailto:gm@example.org");
    QTest::newRow("file URL") << "file:///srv/rules.pdf" << url("file:///srv/rules.pdf");
    QTest::newRow("www. opens over https")
        << "www.example.org/rules" << url("https://www.example.org/rules");
    QTest::newRow("www. with a port")
        << "www.example.org:8080/rules" << url("https://www.example.org:8080/rules");
    QTest::newRow("relative path, from the system file's folder")
        << "rules/notes.html" << file(folder + QStringLiteral("/rules/notes.html"));
    QTest::newRow("relative path to the parent folder")
        << "../rules.pdf" << file(QStringLiteral("/home/gm/rules.pdf"));
    QTest::newRow("backslashes are separators")
        << "rules\\chapter 1\\notes.html"
        << file(folder + QStringLiteral("/rules/chapter 1/notes.html"));
    // "C:" has the form of a one-letter scheme. It must be treated as part of a path instead,
    // which is then appended to the folder like any other relative one, with its backslashes
    // turned into slashes.
    QTest::newRow("drive letter is no scheme")
        << "C:\\Rules\\notes.pdf" << file(folder + QStringLiteral("/C:/Rules/notes.pdf"));
    QTest::newRow("file name with a blank and a #")
        << "my rules #2.pdf" << file(folder + QStringLiteral("/my rules #2.pdf"));
    QTest::newRow("absolute path") << "/srv/rules.pdf" << file(QStringLiteral("/srv/rules.pdf"));
    // The result is an optional that holds an empty QUrl, which does not compare equal to the
    // empty optional expected for broken links below.
    QTest::newRow("empty link opens nothing") << "" << std::optional<QUrl>(QUrl());

    const std::optional<QUrl> none;
    // One character over the limit for a single label, while the whole name stays far below 253.
    QTest::newRow("host name label over 63 characters")
        << u"https://"_s + QString(64, u'a') + u".org/"_s << none;
    QTest::newRow("host name over 253 characters") << u"https://"_s + longHost + u"/"_s << none;
    QTest::newRow("host name with a blank") << "https://exa mple.org/" << none;
    // Without the two slashes, example.org is parsed as a path and the host stays empty. The
    // mailto: row above has no host either but is accepted, so the demand for a host depends on
    // the scheme.
    QTest::newRow("https: without a host") << "https:example.org" << none;
    QTest::newRow("https:// alone") << "https://" << none;
    // A port is a 16-bit number, so 65535 is the highest possible.
    QTest::newRow("port out of range") << "https://example.org:99999/" << none;
    QTest::newRow("www. with a broken host") << "www.exa mple.org" << none;
}

void TestWindowText::linkOpensAddressOrFile()
{
    QFETCH(QString, link);
    QFETCH(std::optional<QUrl>, opens);

    QCOMPARE(linkUrl(link, QStringLiteral("/home/gm/systems")), opens);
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
    // The break after c is kept, while the cut caption in the first row ends without one.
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
    // Under Qt::AutoText the markup row would be recognised as rich text, and its tags would
    // disappear from view.
    QCOMPARE(label.textFormat(), Qt::PlainText);
    QCOMPARE(label.text(), shown);
}

// The macro supplies main(), which creates the application object before any slot runs; widgets
// such as the label cannot be constructed without one. The moc output is included below because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestWindowText)
#include "tst_windowtext.moc"
