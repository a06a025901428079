#pragma once

#include <QByteArray>
#include <QFile>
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
        const QString path =
            folder.filePath(name.isEmpty() ? QStringLiteral("f%1.stm").arg(++files) : name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write a fixture");
        return path;
    }

    QString path() const { return folder.path(); }
    QString filePath(const QString& name) const { return folder.filePath(name); }

private:
    QTemporaryDir folder;
    int files = 0;
};

// The sample system of the tests, and the shipped default system.
inline QString sampleSystemPath()
{
    return QStringLiteral(KINSMITH_FIXTURES "/sample.stm");
}
