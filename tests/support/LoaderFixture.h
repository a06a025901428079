#pragma once

#include "data/LoadSystem.h"
#include "support/FixtureFolder.h"

#include <QTest>

// Writes system files into a temporary folder and loads them one after another, each on top of
// the system the load before left.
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
        LoadResult result = loadSystemFile(path, std::move(system));
        system = std::move(result.system);
        return result.failure;
    }

    FixtureFolder folder;
    GameSystem system;
};
