#include "ProgramInfo.h"

#include <QDir>
#include <QFileInfo>

QString versionedTitle(int major, int minor, int revision)
{
    return QStringLiteral("Simple Kinsmith v") + QString::number(major) + u'.' +
           QString::number(minor) + QString::number(revision);
}

QString defaultSystemPath(const QString& programDirectory)
{
    const QString beside = programDirectory + QStringLiteral("/default.stm");
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed =
        QDir::cleanPath(programDirectory + QStringLiteral("/../share/simple-kinsmith/default.stm"));
    return QFileInfo::exists(installed) ? installed : beside;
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
