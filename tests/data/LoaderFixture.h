#pragma once

#include "LoadSystem.h"
#include "MemoryControls.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Writes system files into a temporary folder and loads them into one program state.
class LoaderFixture {
public:
    QString write(const QByteArray& lines, const QString& name = QString())
    {
        const QString path =
            folder.filePath(name.isEmpty() ? QStringLiteral("f%1.stm").arg(++files) : name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write a fixture");
        file.write(lines);
        return path;
    }

    // Lines given with LF are written with CR LF.
    std::optional<LoadFailure> load(QByteArray lines)
    {
        return loadPath(write(lines.replace("\n", "\r\n")));
    }

    std::optional<LoadFailure> loadPath(const QString& path)
    {
        system.systemFile = path;
        return loadSystem(system, controls);
    }

    QStringList entries(ListControl list) const { return controls.entries(list); }

    QTemporaryDir folder;
    GameSystem system;
    MemoryControls controls;
    int files = 0;
};
