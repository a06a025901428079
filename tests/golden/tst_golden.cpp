#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

// Runs kinsmith on the cases of cases.txt and compares its output byte for byte with the
// outputs kept in expected/, so that a change meant only to make it faster cannot change what
// it writes; its JSON, of npc and of check, is validated against the installed schemas.
class TestGolden final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameOutput_data();
    void sameOutput();
};

namespace {
const QString root = QStringLiteral(KINSMITH_SOURCE_DIR);
const QString golden = root + QStringLiteral("/tests/golden/");
} // namespace

void TestGolden::sameOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected");

    QFile cases(golden + QStringLiteral("cases.txt"));
    if (!cases.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read cases.txt");
    while (!cases.atEnd()) {
        const QString line = QString::fromUtf8(cases.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        const QString name = words.takeFirst();
        const int status = words.takeFirst().toInt();
        QTest::newRow(qPrintable(name))
            << words << status << golden + QStringLiteral("expected/") + name + u".out";
    }
}

void TestGolden::sameOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, expected);
    QFile file(expected);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(expected));
    const QByteArray wanted = file.readAll();

    QProcess process;
    process.setWorkingDirectory(root);
    process.start(QStringLiteral(KINSMITH_BINARY_DIR "/kinsmith"), arguments);
    QVERIFY(process.waitForFinished(60000));
    const QByteArray output = process.readAllStandardOutput();
    QCOMPARE(process.exitCode(), status);
    // The JSON is what the schema the program installs for it describes.
    if (arguments.contains(QStringLiteral("--json"))) {
        const QString schema = root + QStringLiteral("/share/schema/kinsmith-") +
                               arguments.first() + QStringLiteral(".schema.json");
        QProcess validator;
        // Debian's python3, which has the module, whatever python3 comes first on the path.
        validator.start(QStringLiteral("/usr/bin/python3"),
                        {root + QStringLiteral("/tools/validate-json"), schema});
        validator.write(output);
        validator.closeWriteChannel();
        QVERIFY(validator.waitForFinished(120000));
        QVERIFY2(validator.exitCode() == 0,
                 QByteArray(validator.readAllStandardOutput() + validator.readAllStandardError())
                     .constData());
    }
    if (output != wanted) {
        // The first line that differs says more than two long texts.
        const QList<QByteArray> got = output.split('\n');
        const QList<QByteArray> want = wanted.split('\n');
        qsizetype line = 0;
        while (line < got.size() && line < want.size() && got[line] == want[line])
            ++line;
        QFAIL(qPrintable(QStringLiteral("line %1 differs:\n  got:  %2\n  want: %3")
                             .arg(line + 1)
                             .arg(QString::fromUtf8(got.value(line).left(300)),
                                  QString::fromUtf8(want.value(line).left(300)))));
    }
}

QTEST_APPLESS_MAIN(TestGolden)
#include "tst_golden.moc"
