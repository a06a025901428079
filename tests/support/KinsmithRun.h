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

inline KinsmithRun finishedRun(QProcess& process)
{
    if (!process.waitForFinished(120000))
        qFatal("kinsmith did not finish");
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

inline KinsmithRun runKinsmith(const QStringList& arguments,
                               const QString& program = QStringLiteral(KINSMITH_BINARY_DIR
                                                                       "/kinsmith"))
{
    QProcess process;
    process.start(program, arguments);
    return finishedRun(process);
}

// With standard output going to `outputFile`, such as /dev/full; `out` stays empty. The messages
// of the C library are the untranslated ones, as the tests compare them.
inline KinsmithRun runKinsmithInto(const QString& outputFile, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(outputFile);
    process.start(QStringLiteral(KINSMITH_BINARY_DIR "/kinsmith"), arguments);
    return finishedRun(process);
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
