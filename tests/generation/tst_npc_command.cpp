#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

class TestNpcCommand final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exitStatus_data();
    void exitStatus();
    void seedRepeatsBatch();
    void jsonKeysAndPicks();
    void statBlock();

private:
    struct Run {
        int status;
        QByteArray out;
        QByteArray err;
    };
    static Run run(const QStringList& arguments);
    static const QString defaultSystem;
};

const QString TestNpcCommand::defaultSystem = QStringLiteral(KINSMITH_BINARY_DIR "/default.stm");

TestNpcCommand::Run TestNpcCommand::run(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(KINSMITH_BINARY_DIR "/kinsmith"),
                  QStringList{u"npc"_s} + arguments);
    if (!process.waitForFinished(120000))
        qFatal("kinsmith did not finish");
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

void TestNpcCommand::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");

    QTest::newRow("no file") << QStringList{u"--json"_s} << 2;
    QTest::newRow("two files") << QStringList{defaultSystem, defaultSystem} << 2;
    QTest::newRow("unknown method") << QStringList{u"--method"_s, u"best"_s, defaultSystem} << 2;
    QTest::newRow("bad count") << QStringList{u"--count"_s, u"many"_s, defaultSystem} << 2;
    QTest::newRow("seed without value") << QStringList{defaultSystem, u"--seed"_s} << 2;
    QTest::newRow("unknown race") << QStringList{u"--race"_s, u"Dragon"_s, defaultSystem} << 2;
    QTest::newRow("missing file") << QStringList{u"/nonexistent.stm"_s} << 1;
    QTest::newRow("good") << QStringList{u"--method"_s, u"high-power"_s, u"--elite"_s,
                                         defaultSystem}
                          << 0;
}

void TestNpcCommand::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    const Run result = run(arguments);
    QCOMPARE(result.status, status);
    if (status == 2)
        QVERIFY(!result.err.isEmpty());
    if (status == 1)
        QVERIFY(result.err.contains("Please open a valid system file."));
}

void TestNpcCommand::seedRepeatsBatch()
{
    const QStringList arguments{u"--json"_s, u"--count"_s, u"1000"_s, defaultSystem};
    const Run first = run(arguments + QStringList{u"--seed"_s, u"7"_s});
    const Run again = run(arguments + QStringList{u"--seed"_s, u"7"_s});
    const Run other = run(arguments + QStringList{u"--seed"_s, u"8"_s});
    const Run unseeded = run(arguments);
    QCOMPARE(first.status, 0);
    QCOMPARE(first.out.count('\n'), 1000);
    QCOMPARE(first.out, again.out);
    QVERIFY(first.out != other.out);
    QVERIFY(first.out != unseeded.out);
}

void TestNpcCommand::jsonKeysAndPicks()
{
    const Run result = run({u"--json"_s, u"--seed"_s, u"1"_s, u"--count"_s, u"3"_s, u"--race"_s,
                            u"Dwarf"_s, u"--class"_s, u"Fighter"_s, defaultSystem});
    QCOMPARE(result.status, 0);
    const QList<QByteArray> lines = result.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    for (const QByteArray& line : lines) {
        const QJsonObject npc = QJsonDocument::fromJson(line).object();
        QStringList keys{u"scoreText"_s,  u"baseScores"_s,    u"scores"_s,
                         u"modifiers"_s,  u"race"_s,          u"racialAbilities"_s,
                         u"class"_s,      u"hitDie"_s,        u"baseAttack"_s,
                         u"goodSaves"_s,  u"moderateSaves"_s, u"skillPoints"_s,
                         u"classSkills"_s};
        keys.sort();
        QCOMPARE(npc.keys(), keys);
        QCOMPARE(npc[u"race"_s].toString(), u"Dwarf"_s);
        QCOMPARE(npc[u"class"_s].toString(), u"Fighter"_s);
        QCOMPARE(npc[u"hitDie"_s].toString(), u"d10"_s);
        QCOMPARE(npc[u"scoreText"_s].toString().size(), 18);
        const QJsonArray base = npc[u"baseScores"_s].toArray();
        const QJsonArray shown = npc[u"scores"_s].toArray();
        QCOMPARE(shown[2].toInt(), base[2].toInt() + 2); // Constitution +2
        QCOMPARE(shown[5].toInt(), base[5].toInt() - 2); // Charisma -2
        QCOMPARE(npc[u"goodSaves"_s].toString(), u"Fortitude"_s);
        QVERIFY(npc[u"baseAttack"_s].toString().endsWith(u"20\t+20/+15/+10/+5"_s));
    }
}

void TestNpcCommand::statBlock()
{
    const Run result = run({u"--seed"_s, u"2"_s, u"--class"_s, u"Wizard"_s, defaultSystem});
    QCOMPARE(result.status, 0);
    const QString out = QString::fromUtf8(result.out);
    QVERIFY2(out.contains(u" Wizard\n  Str "_s), result.out.constData());
    QVERIFY(out.contains(u"Hit die: d4\n"_s));
    QVERIFY(out.contains(u"20: +10/+5\n"_s));
    QVERIFY(out.contains(u"Skill points per level: 2 + Int modifier\n"_s));
    QVERIFY(out.contains(u"Spellcraft (Int)"_s));
    QVERIFY(!out.contains(u'\r'));
}

QTEST_APPLESS_MAIN(TestNpcCommand)
#include "tst_npc_command.moc"
