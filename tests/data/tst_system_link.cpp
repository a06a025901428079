/*
 * Checks what linkTarget() makes of a link as a system file holds it: the URL to open, or a
 * refusal with its kind, its reason and whether the link was a relative path. A last table checks
 * openedAddress(), which turns the link and that target into the text of the caption.
 * initTestCase() first builds a tree of real files, folders, symbolic links and a pipe in a
 * temporary folder, because the results depend on what lies on the disk as well as on the link's
 * text. Each test function then runs once for each row of the "_data" function beside it, and the
 * rows reach those files by name, so a name changed in the tree must be changed in the rows too.
 */
#include "data/SystemLink.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

// What a system file's link opens: a web address, a document, or nothing.
class TestSystemLink final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this slot before the others, the "_data" ones included, and runs none of them
    // if it fails.
    void initTestCase();
    // Qt Test pairs a test with its rows by name: the slot's own name with "_data" after it.
    // Rename both together.
    void linkOpensAddressOrDocument_data();
    void linkOpensAddressOrDocument();
    void refusalSaysWhy_data();
    void refusalSaysWhy();
    void captionShowsTheAddressAsItOpens_data();
    void captionShowsTheAddressAsItOpens();

private:
    QString write(const QString& name, bool executable = false);

    // The folder that holds the systems folder, whose files the links name.
    QTemporaryDir root;
    // Empty until initTestCase() sets it. The rows build their expected URLs from it, which works
    // because the "_data" functions run later.
    QString systems;
};

// Every file made here gets the same shell script line, the documents too, so no row can pass or
// fail by what a file contains: only its name, mode and kind differ.
QString TestSystemLink::write(const QString& name, bool executable)
{
    // A name is taken from the systems folder, so "../rules.pdf" lands beside that folder, in
    // root. "C:/Rules/notes.pdf" is a relative path on Unix and makes a folder named "C:" within
    // it.
    const QString path = QDir(systems).filePath(name);
    // Makes the missing parent folders, such as "rules/chapter 1". The first call also makes the
    // systems folder itself, which nothing else creates.
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFile(path, "#!/bin/sh\n");
    // Adds the three execute bits to the permissions the file already has, rather than replacing
    // them.
    if (executable)
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup |
                                        QFile::ExeOther);
    return path;
}

void TestSystemLink::initTestCase()
{
    QVERIFY(root.isValid());
    systems = root.filePath(u"systems"_s);
    for (const QString& document :
         {u"rules/notes.html"_s, u"../rules.pdf"_s, u"rules/chapter 1/notes.html"_s,
          u"my rules #2.pdf"_s, u"C:/Rules/notes.pdf"_s, u"Rules.PDF"_s, u"notes.txt"_s,
          u"notes.md"_s, u"map.png"_s, u"sheet.odt"_s, u"sheet.docx"_s, u"book.epub"_s,
          u"notes.exe.pdf"_s})
        write(document);
    // Executable and yet a document by name: the rows expect it to open, so the execute bit alone
    // must not lead to a refusal.
    write(u"doc.pdf"_s, true);
    // These exist and are executable. Rows that name them expect NotDocument, so the refusal comes
    // from the name and not from a missing file.
    for (const QString& program :
         {u"run.sh"_s, u"tool.py"_s, u"tool.pl"_s, u"run.bat"_s, u"tools.desktop"_s, u"app.jar"_s,
          u"App.AppImage"_s, u"program"_s, u"doc.pdf."_s, u"rules.pdf.desktop"_s, u"x.pdf.sh"_s})
        write(program, true);
    // Has to come after the files are written: mkdir() makes one level only and needs the systems
    // folder to exist.
    const QDir folder(systems);
    QVERIFY(folder.mkdir(u"folder.pdf"_s));
    // Qt has no call that makes a pipe, so the POSIX one is used, with the path in the file
    // system's encoding. It returns 0 on success. The name ends in ".txt", which leaves the kind
    // of file as the only ground for refusing it.
    QCOMPARE(mkfifo(QFile::encodeName(folder.filePath(u"doc.txt"_s)).constData(), 0644), 0);
    // The first argument is the text stored in the link. Being relative, it is resolved from the
    // link's own folder, so "current.pdf" leads to the "doc.pdf" beside it.
    QVERIFY(QFile::link(u"doc.pdf"_s, folder.filePath(u"current.pdf"_s)));
    QVERIFY(QFile::link(u"run.sh"_s, folder.filePath(u"script.pdf"_s)));
    // Making a link to a file that does not exist succeeds. No file may ever be added under the
    // name "none.pdf", since the rows for missing files rely on its absence.
    QVERIFY(QFile::link(u"none.pdf"_s, folder.filePath(u"dangling.pdf"_s)));
    QVERIFY(QFile::link(u"folder.pdf"_s, folder.filePath(u"to-folder.pdf"_s)));
}

// In a link, "%1" stands for the folder that holds the systems folder.
void TestSystemLink::linkOpensAddressOrDocument_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QUrl>("opens"); // empty: nothing
    QTest::addColumn<LinkRefusal>("refusal");

    // The expected URL of a file in the tree. cleanPath() folds "..", so "../rules.pdf" gives the
    // path of rules.pdf in root, the same URL that the rows with an absolute path expect.
    const auto file = [this](const QString& name) {
        return QUrl::fromLocalFile(QDir::cleanPath(QDir(systems).filePath(name)));
    };
    const auto url = [](const char* address) { return QUrl(QLatin1String(address)); };
    const LinkRefusal opens = LinkRefusal::None;
    const QString longLabel(63, u'a');
    // Four labels of 63, three dots and ".org" come to 252 + 3 + 4 = 259 characters. Each label is
    // within its own limit, so only the whole length can be at fault.
    const QString longHost = QStringList(4, longLabel).join(u'.') + u".org"_s;

    QTest::newRow("web address with a query")
        << "https://example.org/rules?a=1&b=2" << url("https://example.org/rules?a=1&b=2") << opens;
    QTest::newRow("http") << "http://example.org/" << url("http://example.org/") << opens;
    QTest::newRow("scheme in capitals")
        << "HTTPS://example.org/" << url("https://example.org/") << opens;
    QTest::newRow("www. opens over https")
        << "www.example.org/rules" << url("https://www.example.org/rules") << opens;
    QTest::newRow("www. with a port")
        << "www.example.org:8080/rules" << url("https://www.example.org:8080/rules") << opens;
    QTest::newRow("relative path, from the system file's folder")
        << "rules/notes.html" << file(u"rules/notes.html"_s) << opens;
    QTest::newRow("relative path to the parent folder")
        << "../rules.pdf" << file(u"../rules.pdf"_s) << opens;
    QTest::newRow("backslashes are separators")
        << "rules\\chapter 1\\notes.html" << file(u"rules/chapter 1/notes.html"_s) << opens;
    // The same question of a ":" near the start: "C:" must not be refused as an unknown scheme.
    // The path is then looked up below the systems folder, where the tree has a folder of that
    // name.
    QTest::newRow("drive letter is no scheme")
        << "C:\\Rules\\notes.pdf" << file(u"C:/Rules/notes.pdf"_s) << opens;
    // In a plain path "#" is part of the file's name. In a file URL it starts a fragment, as a row
    // below shows, and has to be written "%23" to belong to the name.
    QTest::newRow("file name with a blank and a #")
        << "my rules #2.pdf" << file(u"my rules #2.pdf"_s) << opens;
    QTest::newRow("absolute path") << "%1/rules.pdf" << file(u"../rules.pdf"_s) << opens;
    QTest::newRow("file URL") << "file://%1/rules.pdf" << file(u"../rules.pdf"_s) << opens;
    QTest::newRow("file URL of localhost")
        << "file://localhost%1/rules.pdf" << file(u"../rules.pdf"_s) << opens;
    QTest::newRow("file URL, percent-encoded")
        << "file://%1/systems/my%20rules%20%232.pdf" << file(u"my rules #2.pdf"_s) << opens;
    QTest::newRow("file URL without its fragment")
        << "file://%1/systems/rules/notes.html#part-2" << file(u"rules/notes.html"_s) << opens;
    QTest::newRow("relative file URL")
        << "file:rules/notes.html" << file(u"rules/notes.html"_s) << opens;
    QTest::newRow("extension in capitals") << "Rules.PDF" << file(u"Rules.PDF"_s) << opens;
    QTest::newRow("document marked executable") << "doc.pdf" << file(u"doc.pdf"_s) << opens;
    QTest::newRow("the last extension counts, not the first")
        << "notes.exe.pdf" << file(u"notes.exe.pdf"_s) << opens;
    for (const char* document :
         {"notes.txt", "notes.md", "map.png", "sheet.odt", "sheet.docx", "book.epub"})
        QTest::addRow("document %s", document)
            << QString::fromLatin1(document) << file(QString::fromLatin1(document)) << opens;
    // The URL expected is that of the link's destination, not of the link, so what opens is the
    // very file that was judged.
    QTest::newRow("symbolic link to a document opens the document")
        << "current.pdf" << file(u"doc.pdf"_s) << opens;
    // Nothing opens, yet this is no refusal: an empty URL alone does not tell the two apart, the
    // refusal does.
    QTest::newRow("empty link opens nothing") << "" << QUrl() << opens;
    // Three labels of 63 characters and one of 61: 253 characters with the dots between.
    const QString longestHost = QStringList(3, longLabel).join(u'.') + u'.' + QString(61, u'b');
    QTest::newRow("host name of 253 characters")
        << u"https://"_s + longestHost + u"/"_s << QUrl(u"https://"_s + longestHost + u"/"_s)
        << opens;

    const LinkRefusal malformed = LinkRefusal::Malformed;
    QTest::newRow("host name label over 63 characters")
        << u"https://"_s + QString(64, u'a') + u".org/"_s << QUrl() << malformed;
    // The added "b" lengthens the last label from 61 to 62, still allowed, and the host from 253
    // to 254.
    QTest::newRow("host name of 254 characters")
        << u"https://"_s + longestHost + u"b/"_s << QUrl() << malformed;
    QTest::newRow("host name over 253 characters")
        << u"https://"_s + longHost + u"/"_s << QUrl() << malformed;
    QTest::newRow("host name with a blank") << "http://a b/" << QUrl() << malformed;
    QTest::newRow("host name beginning with -") << "http://-a.org/" << QUrl() << malformed;
    // A part with a letter outside ASCII is judged as written, not by its punycode form
    // ("xn----eha"), whose "-" is inside.
    QTest::newRow("part with a letter outside ASCII beginning with -")
        << u"http://-\u00fc.de/"_s << QUrl() << malformed;
    QTest::newRow("part with a letter outside ASCII ending with -")
        << u"https://www.\u00fc-.de:8080/"_s << QUrl() << malformed;
    QTest::newRow("www. and a part outside ASCII ending with -")
        << u"www.a.\u00fc-"_s << QUrl() << malformed;
    QTest::newRow("- inside a part with a letter outside ASCII")
        << u"http://a-\u00fc.de/"_s << QUrl(u"http://a-\u00fc.de/"_s) << opens;
    // The rule about "-" applies to the parts of the host. The user name before "@" may begin and
    // end with it.
    QTest::newRow("- in the user name before a host outside ASCII")
        << u"http://-u-@\u00fc.de/"_s << QUrl(u"http://-u-@\u00fc.de/"_s) << opens;
    QTest::newRow("IPv6 address and a port")
        << "http://[::1]:8080/" << url("http://[::1]:8080/") << opens;
    QTest::newRow("text after an IPv6 address") << "http://[::1]x/" << QUrl() << malformed;
    QTest::newRow("two @ before the host") << "http://u@a@b/" << QUrl() << malformed;
    QTest::newRow("https: without a host") << "https:example.org" << QUrl() << malformed;
    QTest::newRow("https:// alone") << "https://" << QUrl() << malformed;
    QTest::newRow("port out of range") << "https://example.org:99999/" << QUrl() << malformed;
    QTest::newRow("www. with a broken host") << "www.exa mple.org" << QUrl() << malformed;

    for (const char* address :
         {"smb://host/share", "ssh://host", "vscode://file/etc/passwd", "javascript:alert(1)",
          "data:text/html,<b>x</b>", "mailto:x@y?attach=/etc/passwd", "x-scheme-handler:foo",
          "ftp://example.org/rules.pdf", "sftp://host/rules.pdf", "FTP://example.org/"})
        QTest::addRow("scheme %s", address)
            << QString::fromLatin1(address) << QUrl() << LinkRefusal::Scheme;
    // In this row and the next two the file would be on another host: named as the URL's host,
    // after two backslashes, or in a path that begins with two slashes.
    QTest::newRow("file URL of another computer")
        << "file://host/share/rules.pdf" << QUrl() << LinkRefusal::OtherComputer;
    QTest::newRow("Windows share")
        << "\\\\host\\share\\rules.pdf" << QUrl() << LinkRefusal::OtherComputer;
    QTest::newRow("file URL of a Windows share")
        << "file:////host/share/rules.pdf" << QUrl() << LinkRefusal::OtherComputer;

    const LinkRefusal notDocument = LinkRefusal::NotDocument;
    for (const char* program : {"run.sh", "tool.py", "tool.pl", "run.bat", "tools.desktop",
                                "app.jar", "App.AppImage", "program"})
        QTest::addRow("program %s", program)
            << QString::fromLatin1(program) << QUrl() << notDocument;
    // After the last dot comes nothing, so the ".pdf" before it does not count, although the file
    // exists.
    QTest::newRow("trailing dot") << "doc.pdf." << QUrl() << notDocument;
    QTest::newRow("last extension counts") << "rules.pdf.desktop" << QUrl() << notDocument;
    QTest::newRow("a document's extension before a script's")
        << "x.pdf.sh" << QUrl() << notDocument;
    // No such file exists, and still the refusal expected is NotDocument rather than Missing: the
    // name is judged before the file is looked for.
    QTest::newRow("missing script, by its name") << "none.sh" << QUrl() << notDocument;
    // The link's own name would pass. The name of the file it leads to, "run.sh", decides.
    QTest::newRow("symbolic link named like a document to a script")
        << "script.pdf" << QUrl() << notDocument;
    QTest::newRow("file URL of a script") << "file://%1/systems/run.sh" << QUrl() << notDocument;
    QTest::newRow("file URL of a script, percent-encoded")
        << "file://%1/systems/run%2Esh" << QUrl() << notDocument;
    // Decoded, the path is "doc.pdf/../run.sh", which folds to "run.sh". The document's name in
    // front must not help it through.
    QTest::newRow("file URL with an encoded slash")
        << "file://%1/systems/doc.pdf%2F..%2Frun.sh" << QUrl() << notDocument;

    const LinkRefusal missing = LinkRefusal::Missing;
    QTest::newRow("missing document") << "rules/none.html" << QUrl() << missing;
    QTest::newRow("dangling symbolic link") << "dangling.pdf" << QUrl() << missing;
    // The literal with _s keeps its full length, with the NUL and the text after it. A plain char
    // string would end at the NUL and name "doc.pdf", which exists and would open.
    QTest::newRow("NUL in the name") << u"doc.pdf\0.pdf"_s << QUrl() << missing;
    QTest::newRow("folder named like a document")
        << "folder.pdf" << QUrl() << LinkRefusal::NotRegularFile;
    QTest::newRow("symbolic link to a folder named like a document")
        << "to-folder.pdf" << QUrl() << LinkRefusal::NotRegularFile;
    QTest::newRow("pipe named like a document")
        << "doc.txt" << QUrl() << LinkRefusal::NotRegularFile;
    // The desktop's opener is handed the address as one argument, which Linux holds to 128 KiB.
    const QString web = u"https://example.org/"_s;
    // Filled up to exactly the limit: web is 20 characters, so the rest is the limit less 20. The
    // limit itself is still allowed, and the next row goes one past it.
    const QString longest = web + QString(longestOpenedLink - web.size(), u'a');
    QTest::newRow("web address of the longest length")
        << longest << QUrl(longest) << LinkRefusal::None;
    QTest::newRow("web address a character longer")
        << longest + u'a' << QUrl() << LinkRefusal::TooLong;
    // Encoded, as it opens: 3 characters for each blank.
    QTest::newRow("web address longer only as it opens")
        << web + QString(longestOpenedLink / 3, u' ') << QUrl() << LinkRefusal::TooLong;
    QTest::newRow("link of 140,000 characters")
        << web + QString(140000, u'a') << QUrl() << LinkRefusal::TooLong;
}

void TestSystemLink::linkOpensAddressOrDocument()
{
    QFETCH(QString, link);
    QFETCH(QUrl, opens);
    QFETCH(LinkRefusal, refusal);

    // A plain replacement, since arg() would also take "%20" and the like in the encoded links for
    // place markers. A new row must not hold an encoded character that begins with "%1", as it
    // would be replaced too.
    const LinkTarget target = linkTarget(link.replace(u"%1"_s, root.path()), systems);
    QCOMPARE(target.url, opens);
    // Compared as numbers, so a mismatch prints both values.
    QCOMPARE(int(target.refusal), int(refusal));
    // Holds for each row: a refusal comes with a reason, and a link that is not refused, the empty
    // one included, has none.
    QCOMPARE(target.refused(), !target.reason.isEmpty());
}

// The reason the check tool gives names what is wrong; a relative path is told apart, since
// its file must lie beside the system file.
void TestSystemLink::refusalSaysWhy_data()
{
    // The reason column holds a piece of the expected text, not the whole, so a row pins down only
    // the words that matter to it.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("relative");

    QTest::newRow("scheme") << "smb://host/share"
                            << "its scheme 'smb' is not http or https" << false;
    QTest::newRow("host with a blank")
        << "http://a b/"
        << "it is not a valid web address: its host 'a b' holds a blank" << false;
    QTest::newRow("host beginning with -")
        << "http://-a.org/"
        << "it is not a valid web address: its host '-a.org' has a part that begins or ends "
           "with '-'"
        << false;
    QTest::newRow("part outside ASCII beginning with -")
        << u"http://-\u00fc.de/"_s
        << u"it is not a valid web address: its host '-\u00fc.de' has a part that begins or "
           "ends with '-'"_s
        << false;
    QTest::newRow("text after the bracket")
        << "http://[::1]x/"
        << "it is not a valid web address: after its host '[::1]' comes 'x', where only ':' and "
           "a port may follow ']'"
        << false;
    QTest::newRow("port after the bracket")
        << "http://[::1]:x/"
        << "it is not a valid web address: its port 'x' is not a number from 0 to 65535" << false;
    QTest::newRow("two @ before the host")
        << "http://u@a@b/"
        << "it is not a valid web address: it holds '@' twice before its host: one '@' ends the "
           "user name, and an '@' within the name is written '%40'"
        << false;
    // The host is quoted without the user name "u@" before it.
    QTest::newRow("user name before a bad host")
        << "http://u@-a.org/"
        << "its host '-a.org' has a part that begins or ends with '-'" << false;
    QTest::newRow("bracket never closed")
        << "http://[x"
        << "it is not a valid web address: its host '[x' opens '[' and never closes it with ']'"
        << false;
    QTest::newRow("port a word")
        << "http://a:x/"
        << "it is not a valid web address: its port 'x' is not a number from 0 "
           "to 65535"
        << false;
    QTest::newRow("port out of range")
        << "https://example.org:99999/"
        << "its port '99999' is not a number from 0 to 65535" << false;
    // Here the "//" is missing as well, so the reason says what to write. The next row has the
    // slashes and gets a shorter reason.
    QTest::newRow("no host") << "https:example.org"
                             << "it names no host; write \"//\" and the host after 'https:'"
                             << false;
    QTest::newRow("nothing after the slashes") << "https://"
                                               << "it names no host after 'https://'" << false;
    QTest::newRow("not an IPv6 address") << "http://[x]/"
                                         << "its host '[x]' is not an IPv6 address" << false;
    QTest::newRow("long part of a host")
        << u"https://"_s + QString(64, u'a') + u".org/"_s
        << "a part of its host between dots is longer than 63 characters" << false;
    QTest::newRow("www. with a blank") << "www.exa mple.org"
                                       << "its host 'www.exa mple.org' holds a blank" << false;
    QTest::newRow("host") << "file://host/share/a.pdf"
                          << "it names a file on the computer 'host'" << false;
    QTest::newRow("program") << "run.sh"
                             << "it names 'run.sh', which is not a document (HTML, PDF," << true;
    // The reason gives the path of the script the link leads to, while the relative flag still
    // describes the link as written.
    QTest::newRow("symbolic link") << "script.pdf"
                                   << "/systems/run.sh', which is not a document" << true;
    QTest::newRow("folder") << "folder.pdf"
                            << "it names a folder" << true;
    QTest::newRow("pipe") << "doc.txt"
                          << "it names a device or a pipe" << true;
    QTest::newRow("missing, relative") << "none.pdf"
                                       << "its file does not exist" << true;
    QTest::newRow("missing, absolute") << "/none.pdf"
                                       << "its file does not exist" << false;
    // Not counted as relative, although on Unix the path is looked up below the systems folder.
    QTest::newRow("missing, drive letter") << "C:\\none.pdf"
                                           << "its file does not exist" << false;
    // Only A to Z in either case make a drive letter. Other letters before a colon, as here and in
    // the next row, leave the link a relative path.
    QTest::newRow("missing, letter outside A to Z before a colon")
        << "\u00e9:none.pdf"
        << "its file does not exist" << true;
    QTest::newRow("missing, Greek letter before a colon") << "\u03a9:none.pdf"
                                                          << "its file does not exist" << true;
    QTest::newRow("missing, lower-case drive letter") << "c:\\none.pdf"
                                                      << "its file does not exist" << false;
    QTest::newRow("missing, relative file URL") << "file:none.pdf"
                                                << "its file does not exist" << true;
    QTest::newRow("too long") << u"https://example.org/"_s + QString(longestOpenedLink, u'a')
                              << "it is longer than 100,000 characters as it opens" << false;
}

// Links are passed on as they stand here: "%1" has no meaning in these rows, unlike in
// linkOpensAddressOrDocument().
void TestSystemLink::refusalSaysWhy()
{
    QFETCH(QString, link);
    QFETCH(QString, reason);
    QFETCH(bool, relative);

    const LinkTarget target = linkTarget(link, systems);
    // On a failure the whole reason is printed, as the row alone shows just the piece that was
    // looked for.
    QVERIFY2(target.reason.contains(reason), qPrintable(target.reason));
    QCOMPARE(target.relative, relative);
}

// The caption shows what opens: the host the desktop gets, and no "\\" that hides it.
void TestSystemLink::captionShowsTheAddressAsItOpens_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("address");

    // What stands before the "@" is the user name, so the host is evil.com. Shown as "%5C", the
    // backslash cannot pass for a slash that ends the host at good.com.
    QTest::newRow("backslash before an @")
        << u"https://good.com\\@evil.com/"_s << u"https://good.com%5C@evil.com/"_s;
    // The first letter of the host is the Cyrillic one that looks like "a". The host is shown in
    // its ASCII form, which gives that away, while the path and the query keep their letters
    // readable.
    QTest::newRow("host outside ASCII") << u"https://\u0430pple.com/M\u00fcller?q=\u00fc"_s
                                        << u"https://xn--pple-43d.com/M\u00fcller?q=\u00fc"_s;
    QTest::newRow("www.") << u"www.example.org/a"_s << u"https://www.example.org/a"_s;
    QTest::newRow("port and IPv6 host") << u"http://u@[::1]:8080/x"_s << u"http://u@[::1]:8080/x"_s;
    QTest::newRow("plain address")
        << u"https://example.org/rules?a=1&b=2#c"_s << u"https://example.org/rules?a=1&b=2#c"_s;
    // A refused link opens nothing, so its caption is the text as written, backslash included. The
    // document in the next row also keeps its written form instead of its file URL.
    QTest::newRow("refused") << u"smb://host\\share"_s << u"smb://host\\share"_s;
    QTest::newRow("document") << u"..\\rules.pdf"_s << u"..\\rules.pdf"_s;
}

void TestSystemLink::captionShowsTheAddressAsItOpens()
{
    QFETCH(QString, link);
    QFETCH(QString, address);
    // Both calls need the same link: the caption falls back on its text where the target gives no
    // web address.
    QCOMPARE(openedAddress(link, linkTarget(link, systems)), address);
}

// Runs the tests without an application object.
QTEST_APPLESS_MAIN(TestSystemLink)
#include "tst_system_link.moc"
