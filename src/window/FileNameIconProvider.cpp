/*
 * Describes a listed entry by its name and kind alone; both overrides test for the root first,
 * because a root is also a folder.
 */
#include "window/FileNameIconProvider.h"

namespace {
// The part after the last dot, unless that dot starts or ends the name.
QString extensionOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // With ".profile" the dot is at 0 and the type is "File"; "a.tar.gz" gives "gz", shown as "GZ
    // File".
    if (dot <= 0 || dot == fileName.size() - 1)
        return QString();
    return fileName.mid(dot + 1);
}
} // namespace

QIcon FileNameIconProvider::icon(const QFileInfo& info) const
{
    if (info.isRoot())
        return icon(Drive);
    return icon(info.isDir() ? Folder : File);
}

QString FileNameIconProvider::type(const QFileInfo& info) const
{
    if (info.isRoot())
        return QStringLiteral("Drive");
    if (info.isDir())
        return QStringLiteral("Folder");
    const QString extension = extensionOf(info.fileName());
    if (extension.isEmpty())
        return QStringLiteral("File");
    return extension.toUpper() + QStringLiteral(" File");
}
