#pragma once

#include "data/LoadSystem.h"
#include "data/MemoryControls.h"
#include "support/FixtureFolder.h"

#include <QTest>

// Writes system files into a temporary folder and loads them into one program state.
class LoaderFixture {
public:
    QString write(const QByteArray& lines, const QString& name = QString())
    {
        return folder.write(lines, name);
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

    FixtureFolder folder;
    GameSystem system;
    MemoryControls controls;
};
