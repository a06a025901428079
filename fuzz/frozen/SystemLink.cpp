#include "frozen/SystemLink.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace frozen {

namespace {
// By the last extension of the name, in any letter case, as the desktop first judges a file's
// type: the kinds that a browser or a viewer shows rather than runs. Office files that carry
// macros by their name (".docm", ".xlsm") are left out.
bool isDocumentName(const QString& fileName)
{
    static const QSet<QString> extensions = [] {
        const QStringList list = QStringLiteral("html htm xhtml pdf txt md markdown "
                                                "png jpg jpeg gif webp svg bmp "
                                                "odt ods odp odg doc docx xls xlsx ppt pptx rtf "
                                                "epub")
                                     .split(u' ');
        return QSet<QString>(list.begin(), list.end());
    }();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot >= 0 && extensions.contains(fileName.mid(dot + 1).toLower());
}

QString named(const QString& text)
{
    constexpr qsizetype longest = 60;
    return u'\'' + (text.size() > longest ? text.left(longest) + QStringLiteral("...") : text) +
           u'\'';
}

LinkTarget opened(const QUrl& url)
{
    return {url, LinkRefusal::None, QString(), false};
}

LinkTarget refused(LinkRefusal refusal, const QString& reason)
{
    return {QUrl(), refusal, reason, false};
}

// As the list of extensions above has them, for a message.
QString documentKinds()
{
    return QStringLiteral("HTML, PDF, plain text, Markdown, an image, OpenDocument, Office or "
                          "EPUB");
}

LinkTarget notDocument(const QString& fileName, const QString& opening)
{
    return refused(LinkRefusal::NotDocument, opening + named(fileName) +
                                                 QStringLiteral(", which is not a document (") +
                                                 documentKinds() + u')');
}

// A scheme as URLs begin with one: a letter, then letters, digits, "+", "-" or ".", then ":".
// One letter alone is a drive letter.
QString schemeOf(const QString& link)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    return scheme.match(link).captured(1).toLower();
}

// What is wrong with a web address that does not parse, as the end of a sentence.
QString webAddressProblem(const QString& link)
{
    const qsizetype colon = link.indexOf(u':');
    if (QStringView(link).mid(colon + 1, 2) != u"//")
        return QStringLiteral("it names no host; write \"//\" and the host after ") +
               named(link.left(colon + 1));
    QStringView authority = QStringView(link).mid(colon + 3);
    for (const QChar end : {u'/', u'?', u'#'})
        if (const qsizetype at = authority.indexOf(end); at >= 0)
            authority = authority.left(at);
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.mid(at + 1);
    if (authority.isEmpty())
        return QStringLiteral("it names no host after ") + named(link.left(colon + 3));
    QStringView host = authority;
    QStringView port;
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0)
            return QStringLiteral("its host ") + named(authority.toString()) +
                   QStringLiteral(" opens '[' and never closes it with ']'");
        host = authority.left(close + 1);
        if (authority.size() > close + 1 && authority[close + 1] == u':')
            port = authority.mid(close + 2);
    } else if (const qsizetype at = authority.indexOf(u':'); at >= 0) {
        host = authority.left(at);
        port = authority.mid(at + 1);
    }
    bool numeric = false;
    if (!port.isEmpty() && (port.toUInt(&numeric) > 65535 || !numeric))
        return QStringLiteral("its port ") + named(port.toString()) +
               QStringLiteral(" is not a number from 0 to 65535");
    const QString shownHost = named(host.toString());
    if (host.isEmpty())
        return QStringLiteral("it names no host before its port");
    if (host.startsWith(u'['))
        return QStringLiteral("its host ") + shownHost + QStringLiteral(" is not an IPv6 address");
    if (host.contains(u' '))
        return QStringLiteral("its host ") + shownHost + QStringLiteral(" holds a blank");
    if (host.size() > 253)
        return QStringLiteral("its host is longer than 253 characters");
    for (const QStringView label : host.split(u'.')) {
        if (label.size() > 63)
            return QStringLiteral("a part of its host between dots is longer than 63 characters");
        if (label.startsWith(u'-') || label.endsWith(u'-'))
            return QStringLiteral("its host ") + shownHost +
                   QStringLiteral(" has a part that begins or ends with '-'");
    }
    return QStringLiteral("its host ") + shownHost +
           QStringLiteral(" holds a character that a host name cannot have");
}

LinkTarget webAddress(const QString& link)
{
    const QUrl url(link, QUrl::TolerantMode);
    // A web address names a host, of at most 253 characters as a name service spells it.
    const QString host = url.host(QUrl::FullyEncoded);
    if (!url.isValid() || host.isEmpty() || host.size() > 253)
        return refused(LinkRefusal::Malformed,
                       QStringLiteral("it is not a valid web address: ") + webAddressProblem(link));
    return opened(url);
}

// The file is judged by its name and kind, never read; the desktop is given the path that was
// judged, not the link's own text.
LinkTarget documentAt(const QString& path)
{
    // No file name holds a NUL, and Qt would complain of one on standard error.
    if (path.contains(QChar(0)))
        return refused(LinkRefusal::Missing, QStringLiteral("its file does not exist"));
    const QFileInfo file(path);
    if (!isDocumentName(file.fileName()))
        return notDocument(file.fileName(), QStringLiteral("it names "));
    if (!file.exists())
        return refused(LinkRefusal::Missing, QStringLiteral("its file does not exist"));
    QString document = file.absoluteFilePath();
    if (file.isSymLink()) {
        document = file.canonicalFilePath();
        if (!isDocumentName(QFileInfo(document).fileName()))
            return notDocument(document, QStringLiteral("it leads to "));
    }
    if (file.isDir())
        return refused(LinkRefusal::NotRegularFile, QStringLiteral("it names a folder"));
    if (!file.isFile())
        return refused(LinkRefusal::NotRegularFile,
                       QStringLiteral("it names a device or a pipe, not a regular file"));
    return opened(QUrl::fromLocalFile(document));
}

LinkTarget localFile(const QString& path, const QString& systemFolder)
{
    // A path that begins with two separators names a share of another computer on Windows.
    if (path.startsWith(QStringLiteral("//")))
        return refused(LinkRefusal::OtherComputer,
                       QStringLiteral("it names a file on another computer"));
    LinkTarget target = documentAt(QDir::cleanPath(QDir(systemFolder).absoluteFilePath(path)));
    // Only A to Z names a drive: "é:x" is a relative path.
    const bool driveLetter =
        path.size() >= 2 && path[0].unicode() < 0x80 && path[0].isLetter() && path[1] == u':';
    target.relative = !QDir::isAbsolutePath(path) && !driveLetter;
    return target;
}

// Only the file opens: the address's query and fragment are not passed on.
LinkTarget fileAddress(const QString& link, const QString& systemFolder)
{
    const QUrl url(link, QUrl::TolerantMode);
    if (!url.isValid())
        return refused(LinkRefusal::Malformed, QStringLiteral("it is not a valid file address"));
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0)
        return refused(LinkRefusal::OtherComputer,
                       QStringLiteral("it names a file on the computer ") + named(host));
    return localFile(url.path(QUrl::FullyDecoded), systemFolder);
}
} // namespace

LinkTarget linkTarget(const QString& link, const QString& systemFolder)
{
    if (link.isEmpty())
        return {};
    // Before the scheme: "www.example.org:8080" is a host and a port.
    if (link.startsWith(QStringLiteral("www.")))
        return webAddress(QStringLiteral("https://") + link);
    const QString scheme = schemeOf(link);
    if (scheme.isEmpty())
        return localFile(QString(link).replace(u'\\', u'/'), systemFolder);
    if (scheme == u"http" || scheme == u"https")
        return webAddress(link);
    if (scheme == u"file")
        return fileAddress(link, systemFolder);
    return refused(LinkRefusal::Scheme,
                   QStringLiteral("its scheme ") + named(scheme) +
                       QStringLiteral(" is not http or https, and only web addresses and "
                                      "documents open"));
}

} // namespace frozen
