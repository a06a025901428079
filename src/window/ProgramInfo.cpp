/*
 * Formats the title from the version numbers and leaves finding the default system file to
 * defaultSystemFile.
 */
#include "window/ProgramInfo.h"

#include "data/DefaultSystem.h"

QString versionedTitle(int major, int minor, int revision)
{
    return QStringLiteral("Simple Kinsmith v") + QString::number(major) + u'.' +
           QString::number(minor) + QString::number(revision);
}

QString defaultSystemPath(const QString& programDirectory)
{
    return defaultSystemFile(programDirectory);
}
