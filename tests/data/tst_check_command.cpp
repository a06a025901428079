#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCheckCommand final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exitStatus_data();
    void exitStatus();
    void jsonOfExample();
    void jsonOfFailureCarriesOver();
    void plainReport();
    void defaultSystemLoads();
    void nameOutsideEncodingLoads();

private:
    struct Run {
        int status;
        QByteArray out;
        QByteArray err;
    };
    Run run(const QStringList& arguments);
    QList<QJsonObject> jsonLines(const QByteArray& out);
};

TestCheckCommand::Run TestCheckCommand::run(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(KINSMITH_BINARY_DIR "/kinsmith"), arguments);
    if (!process.waitForFinished(60000))
        qFatal("kinsmith did not finish");
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QList<QJsonObject> TestCheckCommand::jsonLines(const QByteArray& out)
{
    QList<QJsonObject> objects;
    for (const QByteArray& line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError)
            qFatal("not JSON: %s", line.constData());
        objects.append(document.object());
    }
    return objects;
}

void TestCheckCommand::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");

    const QString sample = QStringLiteral(KINSMITH_FIXTURES "/sample.stm");
    QTest::newRow("no command") << QStringList{} << 2;
    QTest::newRow("unknown command") << QStringList{u"frobnicate"_s} << 2;
    QTest::newRow("no files") << QStringList{u"check"_s, u"--json"_s} << 2;
    QTest::newRow("unknown option") << QStringList{u"check"_s, u"--xml"_s, sample} << 2;
    QTest::newRow("good file") << QStringList{u"check"_s, sample} << 0;
    QTest::newRow("missing file") << QStringList{u"check"_s, sample, u"/nonexistent.stm"_s} << 1;
    QTest::newRow("device, not a file") << QStringList{u"check"_s, u"/dev/zero"_s} << 1;
}

void TestCheckCommand::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    const Run result = run(arguments);
    QCOMPARE(result.status, status);
    if (status == 2)
        QVERIFY(result.err.contains("usage: kinsmith"));
}

void TestCheckCommand::jsonOfExample()
{
    const Run result =
        run({u"check"_s, u"--json"_s, QStringLiteral(KINSMITH_FIXTURES "/sample.stm")});
    QCOMPARE(result.status, 0);
    const QList<QJsonObject> objects = jsonLines(result.out);
    QCOMPARE(objects.size(), 1);
    const QJsonObject& o = objects[0];
    const QStringList keys{u"file"_s,      u"ok"_s,         u"error"_s,          u"system"_s,
                           u"notes"_s,     u"link"_s,       u"raceList"_s,       u"classList"_s,
                           u"raceCount"_s, u"skillCount"_s, u"classCount"_s,     u"races"_s,
                           u"skills"_s,    u"classes"_s,    u"generateEnabled"_s};
    QStringList sortedKeys = keys;
    sortedKeys.sort();
    QCOMPARE(o.keys(), sortedKeys);
    QCOMPARE(o[u"ok"_s].toBool(), true);
    QVERIFY(o[u"error"_s].isNull());
    QCOMPARE(o[u"system"_s].toString(), u"Sample Heroic Rules"_s);
    QCOMPARE(
        o[u"notes"_s].toString(),
        u"Roll the scores first, then pick a race and a class.\r\nSkill points are per level.\r\n"_s);
    QCOMPARE(o[u"link"_s][u"caption"_s].toString(),
             u"Visit Link (rules/sample-heroic-...rence.html)"_s);
    QCOMPARE(o[u"link"_s][u"target"_s].toString(), u"rules/sample-heroic-rules-reference.html"_s);
    QCOMPARE(o[u"raceList"_s].toArray(), (QJsonArray{u"Lowlander"_s, u"River Folk"_s}));
    QCOMPARE(o[u"classList"_s].toArray(), (QJsonArray{u"Soldier"_s, u"Scholar"_s}));
    QCOMPARE(o[u"raceCount"_s].toInt(), 2);
    QCOMPARE(o[u"skillCount"_s].toInt(), 3);
    QCOMPARE(o[u"classCount"_s].toInt(), 2);
    const QJsonObject river = o[u"races"_s][1].toObject();
    QCOMPARE(river[u"adjustments"_s].toArray(), (QJsonArray{0, 2, 0, 0, -2, 0}));
    QCOMPARE(river[u"abilities"_s].toString(), u"\u00B7 Swims well\r\n\u00B7 Holds breath long"_s);
    QCOMPARE(o[u"skills"_s][1].toArray(), (QJsonArray{u"Lore"_s, u"Int"_s}));
    const QJsonObject soldier = o[u"classes"_s][0].toObject();
    QCOMPARE(soldier[u"hitDie"_s].toString(), u"d10"_s);
    QCOMPARE(soldier[u"bab"_s].toString(), u"1:1"_s);
    QCOMPARE(soldier[u"fort"_s].toString(), u"good"_s);
    QCOMPARE(soldier[u"ref"_s].toString(), u"moderate"_s);
    QCOMPARE(soldier[u"skillPoints"_s].toInt(), 2);
    QCOMPARE(soldier[u"classSkills"_s].toArray(), (QJsonArray{true, false, true}));
    QCOMPARE(o[u"classes"_s][1][u"will"_s].toString(), u"good"_s);
    QCOMPARE(o[u"generateEnabled"_s].toBool(), true);
}

void TestCheckCommand::jsonOfFailureCarriesOver()
{
    QTemporaryDir folder;
    const QString bad = folder.filePath(u"bad.stm"_s);
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("//Races\r\nNew;+1,+1,+1,+1,+1,+1,\r\nX\r\n");
    file.close();
    const Run result =
        run({u"check"_s, u"--json"_s, QStringLiteral(KINSMITH_FIXTURES "/sample.stm"), bad,
             u"/nonexistent.stm"_s});
    QCOMPARE(result.status, 1);
    const QList<QJsonObject> objects = jsonLines(result.out);
    QCOMPARE(objects.size(), 3);
    const QJsonObject& failed = objects[1];
    QCOMPARE(failed[u"ok"_s].toBool(), false);
    QCOMPARE(failed[u"error"_s][u"kind"_s].toString(), u"invalid-argument"_s);
    QCOMPARE(failed[u"error"_s][u"line"_s].toInt(), 3);
    QVERIFY(failed[u"error"_s][u"message"_s].toString().endsWith(
        u"\r\n\r\nPlease open a valid system file."_s));
    QCOMPARE(failed[u"raceList"_s].toArray(), QJsonArray{u"New"_s});
    QCOMPARE(failed[u"raceCount"_s].toInt(), 2); // the table of the first file
    QCOMPARE(failed[u"races"_s][1][u"name"_s].toString(), u"River Folk"_s);
    QCOMPARE(failed[u"generateEnabled"_s].toBool(), false);
    QVERIFY(failed[u"link"_s].isNull());
    QCOMPARE(objects[2][u"error"_s][u"kind"_s].toString(), u"file-not-found"_s);
    QVERIFY(objects[2][u"error"_s][u"line"_s].isNull());
}

void TestCheckCommand::plainReport()
{
    const Run result =
        run({u"check"_s, QStringLiteral(KINSMITH_FIXTURES "/sample.stm"), u"/nonexistent.stm"_s});
    const QString out = QString::fromUtf8(result.out);
    QVERIFY2(out.contains(u"sample.stm: OK\n"_s), result.out.constData());
    QVERIFY(out.contains(u"Races: 2 declared, 2 listed: Lowlander, River Folk"_s));
    QVERIFY(out.contains(u"/nonexistent.stm: FAILED\n  File not found"_s));
}

void TestCheckCommand::defaultSystemLoads()
{
    const Run result =
        run({u"check"_s, u"--json"_s, QStringLiteral(KINSMITH_BINARY_DIR "/default.stm")});
    QCOMPARE(result.status, 0);
    const QJsonObject o = jsonLines(result.out).value(0);
    QCOMPARE(o[u"raceList"_s].toArray().size(), 7);
    QCOMPARE(o[u"classList"_s].toArray().size(), 11);
    QCOMPARE(o[u"skills"_s].toArray().size(), o[u"skillCount"_s].toInt());
    QVERIFY(o[u"link"_s].isObject());
}

void TestCheckCommand::nameOutsideEncodingLoads()
{
    // The name's bytes reach kinsmith unchanged through the shell, as they would from a
    // terminal; QProcess would send the arguments as UTF-8.
    QTemporaryDir folder;
    QVERIFY(QFile::copy(QStringLiteral(KINSMITH_FIXTURES "/sample.stm"), folder.filePath(u"x"_s)));
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.start(u"/bin/sh"_s, {u"-c"_s,
                                 u"name=$(printf 'bad\\377name.stm'); mv x \"$name\" && "
                                 "\"$0\" check \"$name\"; status=$?; rm \"$name\"; "
                                 "exit $status"_s,
                                 QStringLiteral(KINSMITH_BINARY_DIR "/kinsmith")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(process.readAllStandardOutput().contains("OK\n  System: Sample Heroic Rules"));
}

QTEST_APPLESS_MAIN(TestCheckCommand)
#include "tst_check_command.moc"
