/*
 * Looks for the file in two places in turn; when neither has it, the path beside the program is
 * returned all the same.
 */
#include "data/DefaultSystem.h"

#include <QDir>
#include <QFileInfo>

QString defaultSystemFile(const QString& programDirectory)
{
    const QString beside = programDirectory + QStringLiteral("/default.stm");
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed =
        QDir::cleanPath(programDirectory + QStringLiteral("/../share/simple-kinsmith/default.stm"));
    return QFileInfo::exists(installed) ? installed : beside;
}
