#include "window/ProgramInfo.h"

#include "data/DefaultSystem.h"

#include <QDir>
#include <QRegularExpression>

QString versionedTitle(int major, int minor, int revision)
{
    return QStringLiteral("Simple Kinsmith v") + QString::number(major) + u'.' +
           QString::number(minor) + QString::number(revision);
}

QString defaultSystemPath(const QString& programDirectory)
{
    return defaultSystemFile(programDirectory);
}

namespace {
// A scheme as URLs begin with one: a letter, then letters, digits, "+", "-" or ".", then ":".
// One letter alone is a drive letter.
bool hasScheme(const QString& link)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(link).hasMatch();
}

std::optional<QUrl> address(const QString& link)
{
    const QUrl url(link, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    // A web address names a host, of at most 253 characters as a name service spells it.
    const bool web = url.scheme() == u"http" || url.scheme() == u"https" || url.scheme() == u"ftp";
    const QString host = url.host(QUrl::FullyEncoded);
    if (web && (host.isEmpty() || host.size() > 253))
        return std::nullopt;
    return url;
}
} // namespace

std::optional<QUrl> linkUrl(const QString& link, const QString& systemFolder)
{
    if (link.isEmpty())
        return QUrl();
    // Before the scheme: "www.example.org:8080" is a host and a port.
    if (link.startsWith(QStringLiteral("www.")))
        return address(QStringLiteral("https://") + link);
    if (hasScheme(link))
        return address(link);
    const QString path = QString(link).replace(u'\\', u'/');
    return QUrl::fromLocalFile(QDir::cleanPath(QDir(systemFolder).absoluteFilePath(path)));
}
