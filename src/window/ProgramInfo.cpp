#include "ProgramInfo.h"

#include "DefaultSystem.h"

#include <QDir>
#include <QFileInfo>

QString versionedTitle(int major, int minor, int revision)
{
    return QStringLiteral("Simple Kinsmith v") + QString::number(major) + u'.' +
           QString::number(minor) + QString::number(revision);
}

QString defaultSystemPath(const QString& programDirectory)
{
    return defaultSystemFile(programDirectory);
}

QUrl linkUrl(const QString& link, const QString& systemFolder)
{
    if (link.isEmpty())
        return QUrl();
    const QUrl address(link, QUrl::TolerantMode);
    // A one-letter scheme is a drive letter ("C:\Rules\notes.pdf"), not an address.
    if (address.isValid() && address.scheme().size() > 1)
        return address;
    return QUrl::fromLocalFile(QDir::cleanPath(QDir(systemFolder).absoluteFilePath(link)));
}
