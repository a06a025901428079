/*
 * Feeds JSON from the kinsmith program, from generators run inside the test and from a saved file
 * to a Python validator in a process of its own, then compares the exit status and the exact text
 * that comes back. startValidator() hands over a running process, and finished() waits for it,
 * gathers its output and deletes it, so the two are called as a pair. fullSystem() gives the
 * generators names, traits and odd entries to write. For the failing cases changed() alters one
 * path of validObject(), and both objects go through the same validator run.
 */
#include "generation/CharacterFile.h"
#include "generation/CharacterGenerator.h"
#include "generation/CharacterReport.h"
#include "support/FeedRandom.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Every JSON object the program writes validates against the schema it installs, checked by a
// real validator (Debian's python3-jsonschema, through tools/validate-json), and objects that
// break the form fail it.
class TestJsonSchema final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void npcObjectsValidate();
    void generatedObjectsValidate();
    void savedFileValidates();
    // QTest pairs this with brokenObjectsFail() by the name and runs the test once for each row
    // added here.
    void brokenObjectsFail_data();
    void brokenObjectsFail();
};

namespace {
const QString schema = QStringLiteral(KINSMITH_SOURCE_DIR "/share/schema/kinsmith-npc.schema.json");

// Runs the validator on the files (standard input without any, fed `input`); the first
// argument may be "--verdicts".
QProcess* startValidator(const QStringList& arguments, const QByteArray& input = {})
{
    // The caller owns the process and has to pass it to finished(), which deletes it. Returning
    // before the end lets several validators be open together.
    auto* process = new QProcess;
    // value(0) gives an empty string for an empty list, so a call without arguments takes the else
    // branch. With "--verdicts" the order is script, flag, schema, files; the flag has to stand
    // before the schema.
    QStringList all{QStringLiteral(KINSMITH_SOURCE_DIR "/tools/validate-json")};
    if (arguments.value(0) == u"--verdicts")
        all << arguments.first() << schema << arguments.mid(1);
    else
        all << schema << arguments;
    // Debian's python3, which has the module, whatever python3 comes first on the path.
    process->start(u"/usr/bin/python3"_s, all);
    if (!process->waitForStarted())
        qFatal("cannot start /usr/bin/python3");
    process->write(input);
    // Takes effect once the queued input is written, and gives the validator the end of file on
    // its standard input.
    process->closeWriteChannel();
    return process;
}

// The exit status and both output streams in one text, standard output first. A comparison with
// the exact expected text therefore also fails on anything written to standard error.
struct Verdict {
    int status;
    QByteArray out;
};

// Takes ownership of the process. The output is read before the delete, since it is buffered in
// the QProcess. The limit is 300000 ms, five minutes.
Verdict finished(QProcess* process)
{
    if (!process->waitForFinished(300000))
        qFatal("the validator did not finish");
    Verdict verdict{process->exitCode(),
                    process->readAllStandardOutput() + process->readAllStandardError()};
    delete process;
    return verdict;
}

// A system of every kind of entry: races with and without a record and names of their own,
// a class without a record, hostile texts, names and traits.
GameSystem fullSystem()
{
    GameSystem system;
    system.name = u"Full \"Rules\" \x1b[6n"_s;
    system.raceCount = 2;
    system.races.resize(2);
    system.raceAt(0).parseLine(u"Plain;+0,+0,+0,+0,+0,+0,"_s);
    system.raceAt(1).parseLine(u"Strong;+2,-2,+0,+0,+0,+1,Big\\\\Loud\u202E\\"_s);
    // Three names against two records: "Again" here and "Unread" among the classes, both at index
    // 2, have no record behind them.
    system.raceNames = {u"Plain"_s, u"Strong"_s, u"Again"_s};
    system.skillCount = 2;
    system.skills = {{u"Climb"_s, u"Str"_s}, {u"Lore\x07"_s, u"Int"_s}};
    system.classCount = 3;
    system.classes.resize(2);
    system.classAt(0).parseLine(u"Soldier;d10;1:1;OMM;2;O-"_s, 2);
    system.classAt(1).parseLine(u"Scholar;d4;3:4;MMO;9;OO"_s, 2);
    system.classNames = {u"Soldier"_s, u"Scholar"_s, u"Unread"_s};
    // The "*" entry has no second list, so its names are a single word: generatedObjectsValidate()
    // looks for "Bo" as well as for "Brak Stone".
    system.names = {{u"Strong"_s, {u"Brak"_s, u"Dunna"_s}, {u"Stone"_s, u"Hill"_s}},
                    {u"*"_s, {u"Ann"_s, u"Bo"_s}, {}}};
    system.traits = {{u"Mood"_s, {u"calm"_s, u"<b>sour</b>"_s}}, {u"Wants\t"_s, {u"gold"_s}}};
    return system;
}

// Returns count + 1 objects, one to a line: the last one comes from a default-made GameSystem.
QByteArray generatedObjects(int count)
{
    const GameSystem system = fullSystem();
    SystemRandom random(5);
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
    QByteArray lines;
    for (int i = 0; i < count; ++i) {
        // 3 and 2 share no factor, so six objects in a row go through every pairing of i % 3 with
        // Elite on or off: i = 0 gives Method(0) with Elite, i = 3 gives Method(0) without. A
        // count of 3000 has 500 of each.
        const Method method = Method(i % 3);
        lines += characterJson(generator.generate(method, i % 2 == 0)) + '\n';
    }
    // No race or class at all, and a system without names or traits.
    const GameSystem empty;
    CharacterGenerator plain(std::make_shared<const GameSystem>(empty), random);
    lines += characterJson(plain.generate(Method::HighPower, true)) + '\n';
    return lines;
}

// Sets, adds or (with `json` empty) removes the value at a path such as "traits/0/label".
QJsonValue changed(const QJsonValue& value, QStringList path, const QByteArray& json)
{
    // Works by recursion on copies: each level takes one step off its own copy of the path,
    // changes that one element in a copy of the container and returns it, so the value passed in
    // stays as it was. For "traits/0/label" that is the object, the list, then the trait. The path
    // must have at least one step.
    const QString step = path.takeFirst();
    // QJsonDocument reads only a list or an object at the top, so a bare value such as 5 is read
    // as [5] and taken out again. With `json` empty the replacement is not used.
    const QJsonValue replacement =
        json.isEmpty() ? QJsonValue() : QJsonDocument::fromJson("[" + json + "]").array().at(0);
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        // In a list the step is an index, and it must name an element that exists: "baseAttack/19"
        // needs twenty levels.
        const int at = step.toInt();
        if (!path.isEmpty())
            array[at] = changed(array[at], path, json);
        else if (json.isEmpty())
            array.removeAt(at);
        else
            array[at] = replacement;
        return array;
    }
    // A value that is neither list nor object becomes an empty object here, so a misspelt step
    // adds a key instead of stopping the test. Check new paths against the keys really written.
    QJsonObject object = value.toObject();
    if (!path.isEmpty())
        object[step] = changed(object[step], path, json);
    else if (json.isEmpty())
        object.remove(step);
    else
        object[step] = replacement;
    return object;
}

// A valid object with a name, traits, class skills and abilities to break.
QJsonObject validObject()
{
    // Builds its own system and random source, so every call gives the same object.
    // brokenObjectsFail_data() takes its keys from one call and brokenObjectsFail() changes the
    // result of another, which works only while the two agree.
    const GameSystem system = fullSystem();
    FeedRandom random(FeedRandom::roll({3, 4, 5, 6, 5, 4}) +
                      QList<double>{FeedRandom::draw(1, 2), FeedRandom::draw(1, 3)});
    // The name then comes out as the first entry of each list of "Strong", Brak and Stone, which
    // brokenObjectsFail() checks.
    random.afterwards = 0.0;
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
    return QJsonDocument::fromJson(characterJson(generator.generate(Method::Average, false)))
        .object();
}
} // namespace

// kinsmith npc --json: 10,000 objects of the default system and of a system with names and
// traits, and fewer of the others, each run checked at the same time.
void TestJsonSchema::npcObjectsValidate()
{
    const struct {
        QStringList arguments;
        int count;
    } runs[] = {
        {{u"--seed"_s, u"1"_s, QStringLiteral(KINSMITH_DEFAULT_SYSTEM)}, 10000},
        {{u"--seed"_s, u"2"_s, QStringLiteral(KINSMITH_FIXTURES "/names-traits.stm")}, 10000},
        {{u"--method"_s, u"organic"_s, u"--elite"_s,
          QStringLiteral(KINSMITH_FIXTURES "/sample.stm")},
         1000},
        {{u"--race"_s, u"Gnome"_s, u"--class"_s, u"Wizard"_s, u"--method"_s, u"high-power"_s,
          QStringLiteral(KINSMITH_DEFAULT_SYSTEM)},
         1000},
        {{QStringLiteral(KINSMITH_FIXTURES "/controls.stm")}, 100},
        // A save without a number and a hit die that is not a die: null for them.
        {{u"--level"_s, u"20"_s, QStringLiteral(KINSMITH_FIXTURES "/levels.stm")}, 1000},
        {{u"--level"_s, u"7"_s, QStringLiteral(KINSMITH_FIXTURES "/sample.stm")}, 1000},
    };
    // validators[i] belongs to runs[i]; the second loop relies on this order to find the expected
    // count.
    QList<QProcess*> validators;
    for (const auto& run : runs) {
        QProcess npc;
        npc.start(QStringLiteral(KINSMITH_BINARY_DIR "/kinsmith"),
                  QStringList{u"npc"_s, u"--json"_s, u"--count"_s, QString::number(run.count)} +
                      run.arguments);
        if (!npc.waitForFinished(120000) || npc.exitCode() != 0)
            qFatal("kinsmith npc failed: %s", npc.readAllStandardError().constData());
        const QByteArray out = npc.readAllStandardOutput();
        // Counting line feeds counts objects, because each object ends with one and a line feed
        // inside a text is written as an escape.
        QCOMPARE(out.count('\n'), run.count);
        validators.append(startValidator({}, out));
    }
    for (qsizetype i = 0; i < validators.size(); ++i) {
        const Verdict verdict = finished(validators[i]);
        QVERIFY2(verdict.status == 0, verdict.out.constData());
        // The exact count shows that the validator read the whole input, which the exit status
        // alone would not.
        QCOMPARE(verdict.out, QByteArray::number(runs[i].count) + " objects valid\n");
    }
}

// Made in the program from a system that the loader of today cannot give: names, traits,
// entries without records, hostile texts.
void TestJsonSchema::generatedObjectsValidate()
{
    const QByteArray objects = generatedObjects(3000);
    // These checks come before the validator: they prove that the random sample reached the
    // special cases, without which a valid verdict would say little about them.
    QVERIFY(objects.contains("\"name\":\"Brak Stone\""));
    QVERIFY(objects.contains("\"name\":\"Bo\""));
    QVERIFY(objects.contains("\"class\":\"Unread\",") && objects.contains("\"class\":null,"));
    QVERIFY(objects.contains("{\"label\":\"Mood\",\"option\":\"<b>sour</b>\"}"));
    const Verdict verdict = finished(startValidator({}, objects));
    QVERIFY2(verdict.status == 0, verdict.out.constData());
    // 3000 asked for, and one from the empty system.
    QCOMPARE(verdict.out, "3001 objects valid\n"_ba);
}

void TestJsonSchema::savedFileValidates()
{
    const GameSystem system = fullSystem();
    FeedRandom random;
    random.afterwards = 0.7;
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
    // The folder is deleted with this object, so it has to outlive the validator; finished() waits
    // before the test returns.
    QTemporaryDir folder;
    const QString path = folder.filePath(u"npc.json"_s);
    QCOMPARE(saveCharacter(generator.generate(Method::Organic, true), path, CharacterFormat::Json),
             std::nullopt);
    const Verdict verdict = finished(startValidator({path}));
    QVERIFY2(verdict.status == 0, verdict.out.constData());
    QCOMPARE(verdict.out, "1 objects valid\n"_ba);
}

// Each row changes one thing of a valid object: a key missing, a key the form does not have,
// a value of the wrong type or outside the form. The object as it was stays valid.
void TestJsonSchema::brokenObjectsFail_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("json"); // the new value; empty to remove the key

    // One row for each key the program writes, so a new key gets its row by itself and must be
    // required by the schema. keys() returns a list of its own, which outlives the temporary
    // object.
    for (const QString& key : validObject().keys())
        QTest::addRow("without %s", qPrintable(key)) << key << QByteArray();
    QTest::newRow("without a trait's option") << u"traits/0/option"_s << QByteArray();
    QTest::newRow("without a skill's key ability") << u"classSkills/0/keyAbility"_s << QByteArray();

    QTest::newRow("an extra key") << u"experience"_s << "1"_ba;
    QTest::newRow("an extra key of a skill") << u"classSkills/0/rank"_s << "2"_ba;
    QTest::newRow("an extra key of a trait") << u"traits/0/weight"_s << "1"_ba;

    QTest::newRow("another format") << u"format"_s << "\"npc\""_ba;
    // This row and the next two surround the number 2: as text, one below, one above. They have to
    // move when the format version does, or a row would no longer change the object.
    QTest::newRow("the version as text") << u"formatVersion"_s << "\"2\""_ba;
    QTest::newRow("the version before") << u"formatVersion"_s << "1"_ba;
    QTest::newRow("a later version") << u"formatVersion"_s << "3"_ba;
    QTest::newRow("no system name") << u"system"_s << "null"_ba;
    QTest::newRow("an unknown method") << u"method"_s << "\"heroic\""_ba;
    QTest::newRow("Elite as text") << u"elite"_s << "\"true\""_ba;
    QTest::newRow("a name as a number") << u"name"_s << "5"_ba;
    QTest::newRow("an empty name") << u"name"_s << "\"\""_ba;
    QTest::newRow("a race as a number") << u"race"_s << "1"_ba;
    QTest::newRow("a class as a list") << u"class"_s << "[\"Soldier\"]"_ba;
    // Five here and seven in the next row lie on either side of the six abilities.
    QTest::newRow("five scores") << u"scores"_s << "[10,10,10,10,10]"_ba;
    QTest::newRow("seven base scores") << u"baseScores"_s << "[1,2,3,4,5,6,7]"_ba;
    QTest::newRow("a score as text") << u"scores/0"_s << "\"14\""_ba;
    QTest::newRow("a modifier with a sign, as text") << u"modifiers/0"_s << "\"+2\""_ba;
    QTest::newRow("a modifier with a fraction") << u"modifiers/1"_s << "1.5"_ba;
    QTest::newRow("the abilities as one text") << u"racialAbilities"_s << "\"Big\\r\\nLoud\""_ba;
    QTest::newRow("an empty ability") << u"racialAbilities/0"_s << "\"\""_ba;
    QTest::newRow("a hit die as a number") << u"hitDie"_s << "10"_ba;
    QTest::newRow("the attack table as text") << u"baseAttack"_s << "\"1\\t+1\""_ba;
    QTest::newRow("an attack bonus as text") << u"baseAttack/0/0"_s << "\"+1\""_ba;
    QTest::newRow("a level without bonuses") << u"baseAttack/3"_s << "[]"_ba;
    // Index 19 is the twentieth and last level, so removing it leaves a list of 19.
    QTest::newRow("a level missing") << u"baseAttack/19"_s << QByteArray();
    QTest::newRow("the saves as text") << u"goodSaves"_s << "\"Fortitude, Will\""_ba;
    // Replaces an entry in place, so the class in validObject() must have at least one moderate
    // save.
    QTest::newRow("an unknown save") << u"moderateSaves/0"_s << "\"Luck\""_ba;
    QTest::newRow("a save twice") << u"goodSaves"_s << "[\"Will\",\"Will\"]"_ba;
    QTest::newRow("skill points as text") << u"skillPoints"_s << "\"2 + Int modifier\""_ba;
    QTest::newRow("below 0 skill points") << u"skillPoints"_s << "-1"_ba;
    QTest::newRow("a skill as text") << u"classSkills/0"_s << "\"Climb (Str)\""_ba;
    QTest::newRow("a skill's name as null") << u"classSkills/0/name"_s << "null"_ba;
    QTest::newRow("a trait as text") << u"traits/0"_s << "\"Mood: calm\""_ba;
    QTest::newRow("a trait's label as a number") << u"traits/0/label"_s << "3"_ba;
    // 0 and 21 lie just outside the levels 1 to 20.
    QTest::newRow("level 0") << u"level"_s << "0"_ba;
    QTest::newRow("level 21") << u"level"_s << "21"_ba;
    QTest::newRow("no level") << u"level"_s << "null"_ba;
    QTest::newRow("0 hit points") << u"hitPoints"_s << "0"_ba;
    QTest::newRow("hit points as text") << u"hitPoints"_s << "\"17\""_ba;
    QTest::newRow("hit dice with the hit points") << u"hitDice"_s << "\"3d8+3 (17 hp)\""_ba;
    QTest::newRow("hit dice without a die") << u"hitDice"_s << "\"3+3\""_ba;
    QTest::newRow("hit dice with a modifier of 0") << u"hitDice"_s << "\"3d8+0\""_ba;
    QTest::newRow("initiative as text") << u"initiative"_s << "\"+1\""_ba;
    QTest::newRow("no attack at the level") << u"baseAttackAtLevel"_s << "[]"_ba;
    QTest::newRow("five melee attacks") << u"melee"_s << "[9,4,0,-5,-10]"_ba;
    QTest::newRow("a ranged bonus as text") << u"ranged/0"_s << "\"+2\""_ba;
    QTest::newRow("a save as text") << u"fortitude"_s << "\"+4\""_ba;
    QTest::newRow("a save as its grade") << u"will"_s << "\"moderate\""_ba;
    QTest::newRow("a save with a fraction") << u"reflex"_s << "2.5"_ba;
    QTest::newRow("below 4 skill points at the level") << u"skillPointsAtLevel"_s << "3"_ba;
}

void TestJsonSchema::brokenObjectsFail()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, json);
    const QJsonObject valid = validObject();
    // Pins what the rows rely on: the fed draws led to the race with names, and there are traits
    // and class skills for paths with index 0.
    QCOMPARE(valid[u"name"_s].toString(), u"Brak Stone"_s);
    QVERIFY(!valid[u"traits"_s].toArray().isEmpty() &&
            !valid[u"classSkills"_s].toArray().isEmpty());
    const QJsonObject broken = changed(valid, path.split(u'/'), json).toObject();
    // Stops a row whose new value equals the old one, which would test nothing.
    QVERIFY(broken != valid);
    // The compact form keeps each object on one line, and the valid one goes first, matching
    // verdicts[0].
    const QByteArray lines = QJsonDocument(valid).toJson(QJsonDocument::Compact) + '\n' +
                             QJsonDocument(broken).toJson(QJsonDocument::Compact) + '\n';
    const Verdict verdict = finished(startValidator({u"--verdicts"_s}, lines));
    // One invalid object of the two is enough for status 1.
    QCOMPARE(verdict.status, 1);
    const QList<QByteArray> verdicts = verdict.out.trimmed().split('\n');
    QCOMPARE(verdicts.size(), 2);
    QCOMPARE(verdicts[0], "valid"_ba);
    QVERIFY2(verdicts[1].startsWith("invalid: "), verdicts[1].constData());
}

QTEST_GUILESS_MAIN(TestJsonSchema)
#include "tst_json_schema.moc"
