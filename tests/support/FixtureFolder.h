#pragma once

#include "support/TestFiles.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder that tests write their system files and other fixtures into; it goes
// with the test object.
class FixtureFolder {
public:
    // Writes the bytes as they are to a file of the folder, named `name` or numbered when no
    // name is given, and returns its path.
    QString write(const QByteArray& bytes, const QString& name = QString())
    {
        return writeFile(
            folder.filePath(name.isEmpty() ? QStringLiteral("f%1.stm").arg(++files) : name), bytes);
    }

    QString path() const { return folder.path(); }
    QString filePath(const QString& name) const { return folder.filePath(name); }

private:
    QTemporaryDir folder;
    int files = 0;
};
