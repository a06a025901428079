#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtGlobal>

// What one run of the kinsmith tool wrote, and its exit status.
struct KinsmithRun {
    int status;
    QByteArray out;
    QByteArray err;
};

inline KinsmithRun runKinsmith(const QStringList& arguments,
                               const QString& program = QStringLiteral(KINSMITH_BINARY_DIR
                                                                       "/kinsmith"))
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        qFatal("kinsmith did not finish");
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// One JSON object per line.
inline QList<QJsonObject> jsonLines(const QByteArray& out)
{
    QList<QJsonObject> objects;
    for (const QByteArray& line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        objects.append(QJsonDocument::fromJson(line, &error).object());
        if (error.error != QJsonParseError::NoError)
            qFatal("not JSON: %s", line.constData());
    }
    return objects;
}
