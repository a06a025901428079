#include "data/SystemLink.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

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

// The authority of a web address as the link writes it: after "//", up to the path, the query
// or the fragment; null when no "//" follows the scheme.
QStringView writtenAuthority(QStringView link)
{
    const qsizetype colon = link.indexOf(u':');
    if (link.mid(colon + 1, 2) != u"//")
        return {};
    QStringView authority = link.mid(colon + 3);
    for (const QChar end : {u'/', u'?', u'#'})
        if (const qsizetype at = authority.indexOf(end); at >= 0)
            authority = authority.left(at);
    return authority;
}

// The part of an authority after the user name: as Qt reads it, the first "@" ends the name.
QStringView afterUserName(QStringView authority)
{
    const qsizetype at = authority.indexOf(u'@');
    return at >= 0 ? authority.mid(at + 1) : authority;
}

// The host of an authority without its user name, as written: up to the port's ":", or a
// bracketed address up to its "]".
QStringView writtenHost(QStringView hostAndPort)
{
    if (hostAndPort.startsWith(u'[')) {
        const qsizetype close = hostAndPort.indexOf(u']');
        return close < 0 ? hostAndPort : hostAndPort.left(close + 1);
    }
    const qsizetype colon = hostAndPort.indexOf(u':');
    return colon < 0 ? hostAndPort : hostAndPort.left(colon);
}

// A part of a host name between dots may neither begin nor end with "-". Judged as written:
// Qt refuses such a part in ASCII, but turns one with a letter outside ASCII into its
// punycode form first ("-\u00fc" into "xn----eha"), where the "-" is inside.
bool hasHyphenAtEdge(QStringView host)
{
    for (const QStringView label : host.split(u'.'))
        if (label.startsWith(u'-') || label.endsWith(u'-'))
            return true;
    return false;
}

QString hyphenAtEdge(QStringView host)
{
    return QStringLiteral("its host ") + named(host.toString()) +
           QStringLiteral(" has a part that begins or ends with '-'");
}

// What is wrong with a web address that does not parse, as the end of a sentence.
QString webAddressProblem(const QString& link)
{
    const qsizetype colon = link.indexOf(u':');
    const QStringView written = writtenAuthority(link);
    if (written.isNull())
        return QStringLiteral("it names no host; write \"//\" and the host after ") +
               named(link.left(colon + 1));
    const QStringView authority = afterUserName(written);
    if (authority.contains(u'@'))
        return QStringLiteral("it holds '@' twice before its host: one '@' ends the user name, "
                              "and an '@' within the name is written '%40'");
    if (authority.isEmpty())
        return QStringLiteral("it names no host after ") + named(link.left(colon + 3));
    const QStringView host = writtenHost(authority);
    QStringView port;
    if (host.startsWith(u'[')) {
        if (!host.endsWith(u']'))
            return QStringLiteral("its host ") + named(authority.toString()) +
                   QStringLiteral(" opens '[' and never closes it with ']'");
        const QStringView after = authority.mid(host.size());
        if (!after.isEmpty() && after[0] != u':')
            return QStringLiteral("after its host ") + named(host.toString()) +
                   QStringLiteral(" comes ") + named(after.toString()) +
                   QStringLiteral(", where only ':' and a port may follow ']'");
        port = after.mid(1);
    } else if (host.size() < authority.size()) {
        port = authority.mid(host.size() + 1);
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
    for (const QStringView label : host.split(u'.'))
        if (label.size() > 63)
            return QStringLiteral("a part of its host between dots is longer than 63 characters");
    if (hasHyphenAtEdge(host))
        return hyphenAtEdge(host);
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
    if (const QStringView written = writtenHost(afterUserName(writtenAuthority(link)));
        hasHyphenAtEdge(written))
        return refused(LinkRefusal::Malformed,
                       QStringLiteral("it is not a valid web address: ") + hyphenAtEdge(written));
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

namespace {
LinkTarget linkTargetOfAnyLength(const QString& link, const QString& systemFolder)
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

} // namespace

LinkTarget linkTarget(const QString& link, const QString& systemFolder)
{
    LinkTarget target = linkTargetOfAnyLength(link, systemFolder);
    if (!target.url.isEmpty() && target.url.toEncoded().size() > longestOpenedLink) {
        const bool relative = target.relative;
        static_assert(longestOpenedLink == 100000, "the reason names the length");
        target = refused(LinkRefusal::TooLong,
                         QStringLiteral("it is longer than 100,000 characters as it opens, more "
                                        "than the desktop can be handed"));
        target.relative = relative;
    }
    return target;
}

QString openedAddress(const QString& link, const LinkTarget& target)
{
    const QUrl& url = target.url;
    if (url.isEmpty() || !url.scheme().startsWith(QStringLiteral("http")))
        return link;
    QString address = url.scheme() + QStringLiteral("://");
    if (const QString userInfo = url.userInfo(QUrl::FullyEncoded); !userInfo.isEmpty())
        address += userInfo + u'@';
    const QString host = url.host(QUrl::FullyEncoded);
    address += host.contains(u':') ? u'[' + host + u']' : host;
    if (url.port() >= 0)
        address += u':' + QString::number(url.port());
    return address + url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority);
}
