#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

// The tests' one way to write and read a whole file, and the paths of the shared fixtures.

// Writes the bytes as they are to the file at path (made, or emptied first) and returns the
// path. A test that cannot write its own file stops there, naming the path.
inline QString writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The bytes of the file at path, or "(missing)" when it cannot be read: for a file that the code
// under test writes, so that a comparison fails and shows why.
inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The bytes of a file that the test builds on (a fixture, the shipped system); the test stops
// there, naming the path, when it cannot be read.
inline QByteArray readInput(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// A file of tests/fixtures.
inline QString fixturePath(const QString& name)
{
    return QStringLiteral(KINSMITH_FIXTURES "/") + name;
}

// The sample system of the tests.
inline QString sampleSystemPath()
{
    return fixturePath(QStringLiteral("sample.stm"));
}

// The bytes of the sample system.
inline QByteArray sampleSystemContent()
{
    return readInput(sampleSystemPath());
}

// The shipped default system, as it is in the source tree.
inline QString shippedSystemPath()
{
    return QStringLiteral(KINSMITH_DEFAULT_SYSTEM);
}
