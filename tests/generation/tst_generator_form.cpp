/*
 * Runs the generator's commands on controls in memory and checks what appears in them and what the
 * history keeps. A test queues random values, builds a GeneratorForm over MemoryControls, loads a
 * system from a temporary file and then calls commands or picks list entries; a pick acts on the
 * form at once. The form keeps the base scores apart from the shown ones, which are the base
 * scores with the race added, and many tests turn on that difference. FeedRandom hands out its
 * values in the order queued, so they have to follow the form's draws: dice, then race, then
 * class.
 */
#include "data/LoadSystem.h"
#include "data/MemoryControls.h"
#include "generation/CharacterReport.h"
#include "generation/GeneratorForm.h"
#include "support/FeedRandom.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Three dice of one face per score: the scores 3 * face.
QList<double> rollOf(const QList<int>& faces)
{
    // One face for each score, so a test can choose six different scores: face 4 gives 12 and face
    // 5 gives 15.
    QList<double> values;
    for (int face : faces)
        for (int die = 0; die < 3; ++die)
            values.append(FeedRandom::face(face));
    return values;
}

// The draws of one Average roll whose dice all show face.
QList<double> rollOf(int face)
{
    // 18 draws are six scores of three dice.
    return QList<double>(18, FeedRandom::face(face));
}

// A draw that selects entry index of a list of count entries.
double drawFor(int index)
{
    // Scaled by 100000 the draw is index + 0.25, which rounds to the index itself. That picks the
    // wanted entry as long as the index is below the number of entries.
    return (index + 0.25) / 100000.0;
}

// Its lines already end in CR LF and are written as they are, while those of the other sample are
// converted by load.
const QByteArray historySample =
    "//RaceCount\r\n2\r\n//End\r\n//Races\r\n"
    "Plain;+0,+0,+0,+0,+0,+0,\r\n"
    "Strong;+2,-2,+0,+0,+0,+1,Big\r\n//End\r\n"
    "//SkillCount\r\n1\r\n//End\r\n//Skills\r\nClimb;Str\r\n//End\r\n"
    "//ClassCount\r\n2\r\n//End\r\n//Classes\r\n"
    "Soldier;d10;1:1;OMM;2;O\r\nScholar;d4;1:2;MMO;4;-\r\n//End\r\n//EOF\r\n";

// The form on controls in memory, with the history's sample system loaded and Average selected.
struct Generator {
    Generator(const QString& systemFile, RandomSource& random) : form(controls, random)
    {
        form.setSystemFile(systemFile);
        form.loadSystem();
        // Average has to be the method, as the queued rolls hold 18 draws each.
        controls.selectMethod(0);
    }
    QByteArray shown() const { return characterJson(form.character()); }

    // controls comes before form because members are built in that order and the form's
    // constructor takes a reference to it.
    MemoryControls controls;
    GeneratorForm form;
};
} // namespace

// The window's commands on controls in memory: what each writes to the controls, and what
// the history records and brings back.
class TestGeneratorForm final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void generateAppliesRaceAndClass();
    void drawRoundsToNearestTiesToEven_data();
    void drawRoundsToNearestTiesToEven();
    void rerollLeavesRaceOut();
    void reselectingRaceDoesNotPileUp();
    void oneRaceAppliedEveryTime();
    void raceBeforeAnyRoll();
    void generateWithoutSystem();
    void generateWithShortList();
    void selectionBeyondTable();
    void loadKeepsScoresForNextRace();
    void classShownFromSystemLoadedLast_data();
    void classShownFromSystemLoadedLast();
    void commandsThatRecord_data();
    void commandsThatRecord();
    void steppingRestoresWithoutRolling();
    void rerolledCharacterComesBackWithItsRace();

private:
    void load(GeneratorForm& form, const QByteArray& lines);
    QTemporaryDir folder;
    // Counts the system files written, so that each gets a path of its own in folder.
    int files = 0;
    QString sampleFile; // the history's sample system
};

// Strong has two abilities, and the classes mark different skills: Soldier the first, Climb, and
// Scholar the second, Lore. A wrong pick therefore shows in the texts.
static const QByteArray sample =
    "//RaceCount\n2\n//End\n//Races\n"
    "Plain;+0,+0,+0,+0,+0,+0,\n"
    "Strong;+2,-2,+0,+0,+0,+1,Big\\Loud\n//End\n"
    "//SkillCount\n2\n//End\n//Skills\nClimb;Str\nLore;Int\n//End\n"
    "//ClassCount\n2\n//End\n//Classes\n"
    "Soldier;d10;1:1;OMM;2;O-\nScholar;d4;1:2;MMO;4;-O\n//End\n//EOF\n";

void TestGeneratorForm::initTestCase()
{
    // The local QFile is closed at the end of this function, so the whole sample is written before
    // a test loads it.
    sampleFile = folder.filePath(u"sample.stm"_s);
    QFile file(sampleFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(historySample);
}

void TestGeneratorForm::load(GeneratorForm& form, const QByteArray& lines)
{
    // A copy, because replace below changes the bytes in place. The tests write plain line feeds,
    // and the file gets CR LF.
    QByteArray bytes = lines;
    form.setSystemFile(folder.filePath(u"f%1.stm"_s.arg(++files)));
    QFile file(form.systemFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes.replace("\n", "\r\n"));
    // Closing writes out what is still buffered; the form opens the file by its path and would
    // otherwise miss it.
    file.close();
    // A true result would stand for a failed load.
    QVERIFY(!form.loadSystem());
}

void TestGeneratorForm::generateAppliesRaceAndClass()
{
    MemoryControls controls;
    // The faces make the base scores 12, 15, 9, 18, 6 and 12. The first draw after them picks race
    // 1, Strong, and the second class 0, Soldier.
    FeedRandom random(rollOf({4, 5, 3, 6, 2, 4}) + QList<double>{drawFor(1), drawFor(0)});
    GeneratorForm form(controls, random);
    load(form, sample);
    controls.selectMethod(0);
    form.generate();

    QVERIFY(controls.buttonEnabled(ButtonControl::cmdReroll));
    // The score text shows the base scores, without the race, with 9 and 6 padded to two digits.
    QCOMPARE(form.scoreText(), u"12/15/09/18/06/12/"_s);
    QCOMPARE(controls.selectedIndex(ListControl::cmbRace), 1);
    QCOMPARE(controls.selectedIndex(ListControl::cmbClass), 0);
    // Strong changes three of them: 12 + 2 = 14, 15 - 2 = 13 and 12 + 1 = 13. The modifiers belong
    // to these sums and not to the base scores.
    const QStringList shown{u"14"_s, u"13"_s, u"9"_s, u"18"_s, u"6"_s, u"13"_s};
    const QStringList modifiers{u"+2"_s, u"+1"_s, u"-1"_s, u"+4"_s, u"-2"_s, u"+1"_s};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(controls.statText(i), shown[i]);
        QCOMPARE(controls.modText(i), modifiers[i]);
    }
    QCOMPARE(controls.text(TextControl::txtRaceAbilities), u"\u00B7 Big\r\n\u00B7 Loud"_s);
    QCOMPARE(controls.caption(LabelControl::lblHD), u"d10"_s);
    QCOMPARE(controls.caption(LabelControl::lblSaves), u"Fortitude"_s);
    QCOMPARE(controls.caption(LabelControl::lblMSaves), u"Reflex, Will"_s);
    QCOMPARE(controls.caption(LabelControl::lblSkillPoints), u"2 + Int modifier"_s);
    QCOMPARE(controls.text(TextControl::txtClassSkills), u"Climb (Str)"_s);
    // Soldier has the full progression, so the bonus equals the level.
    QVERIFY(controls.text(TextControl::txtBAB).startsWith(u"1\t+1\r\n2\t+2"_s));
    QCOMPARE(form.baseScores().score(0), qint16(12)); // base scores keep no race
}

void TestGeneratorForm::drawRoundsToNearestTiesToEven_data()
{
    QTest::addColumn<double>("draw"); // exact in binary, so x * 100000 is exact too
    QTest::addColumn<int>("index");   // of two entries

    // The rounded number picks the entry by its remainder, here 391 % 2 = 1. Cutting off the
    // fraction would give 390 and entry 0.
    QTest::newRow("390.625 rounds up to 391") << 1.0 / 256 << 1;
    // Rounding halves up would give 1563 and entry 1.
    QTest::newRow("1562.5 rounds down to the even 1562") << 1.0 / 64 << 0;
    // Cutting off the fraction would give 4687 and entry 1, so the three rows together leave only
    // rounding to nearest with ties to even.
    QTest::newRow("4687.5 rounds up to the even 4688") << 3.0 / 64 << 0;
}

void TestGeneratorForm::drawRoundsToNearestTiesToEven()
{
    QFETCH(double, draw);
    QFETCH(int, index);

    MemoryControls controls;
    // The same draw serves for race and class, as both lists have two entries and have to round
    // alike. It must come after exactly 18 dice.
    FeedRandom random(rollOf({3, 3, 3, 3, 3, 3}) + QList<double>{draw, draw});
    GeneratorForm form(controls, random);
    load(form, sample);
    form.generate();
    QCOMPARE(controls.selectedIndex(ListControl::cmbRace), index);
    QCOMPARE(controls.selectedIndex(ListControl::cmbClass), index);
}

void TestGeneratorForm::rerollLeavesRaceOut()
{
    MemoryControls controls;
    FeedRandom random(rollOf({4, 4, 4, 4, 4, 4}) + QList<double>{drawFor(1), drawFor(1)} +
                      rollOf({5, 5, 5, 5, 5, 5}));
    GeneratorForm form(controls, random);
    load(form, sample);
    form.generate();
    const QString classSkills = controls.text(TextControl::txtClassSkills);
    form.rerollScores();
    // The new base score is shown bare: Strong would make it 17, and the sixth score 16, although
    // the race is still selected.
    QCOMPARE(controls.statText(0), u"15"_s);
    QCOMPARE(controls.statText(5), u"15"_s);
    QCOMPARE(controls.selectedIndex(ListControl::cmbRace), 1);
    QCOMPARE(controls.text(TextControl::txtClassSkills), classSkills);
    // Setting the index it already has still counts as a pick, so the race is added to the new
    // scores: 15 + 2 = 17.
    controls.setSelectedIndex(ListControl::cmbRace, 1); // picking the race again applies it
    QCOMPARE(controls.statText(0), u"17"_s);
}

void TestGeneratorForm::reselectingRaceDoesNotPileUp()
{
    MemoryControls controls;
    FeedRandom random(rollOf({4, 4, 4, 4, 4, 4}) + QList<double>{drawFor(1), drawFor(0)});
    GeneratorForm form(controls, random);
    load(form, sample);
    form.generate();
    // The race goes on top of the base score of 12 at each pick, not on the score shown. Generate
    // has already applied Strong, so adding to the shown 14 would give 16 at the first pick.
    for (int pick : {1, 1, 0, 1}) {
        controls.setSelectedIndex(ListControl::cmbRace, pick);
        QCOMPARE(controls.statText(0), pick == 1 ? u"14"_s : u"12"_s);
        QCOMPARE(controls.statText(1), pick == 1 ? u"10"_s : u"12"_s);
    }
}

void TestGeneratorForm::oneRaceAppliedEveryTime()
{
    MemoryControls controls;
    SystemRandom random(5);
    GeneratorForm form(controls, random);
    // With a single race each draw leads to entry 0. The system has no classes or skills, and it
    // still loads.
    load(form, "//RaceCount\n1\n//End\n//Races\nGiant;+9,+0,+0,+0,+0,+0,\n//End\n//EOF\n");
    for (int i = 0; i < 20; ++i) {
        form.generate();
        QCOMPARE(controls.selectedIndex(ListControl::cmbRace), 0);
        // The rolled values are not known here, so the shown score is compared with the form's own
        // base score; the 9 must be added once, however many characters came before.
        QCOMPARE(controls.statText(0).toInt(), form.baseScores().score(0) + 9);
    }
}

void TestGeneratorForm::raceBeforeAnyRoll()
{
    MemoryControls controls;
    FeedRandom random;
    GeneratorForm form(controls, random);
    load(form, sample);
    controls.setSelectedIndex(ListControl::cmbRace, 1);
    // Before a roll the base scores are 0, so the race's adjustments stand alone: +2 gives 2, and
    // -2 gives -2 with the modifier (-2 - 10) / 2 = -6.
    QCOMPARE(controls.statText(0), u"2"_s);
    QCOMPARE(controls.modText(0), u"-4"_s);
    QCOMPARE(controls.statText(1), u"-2"_s);
    QCOMPARE(controls.modText(1), u"-6"_s);
    QCOMPARE(controls.statText(2), u"0"_s);
    QCOMPARE(controls.modText(2), u"-5"_s);
}

void TestGeneratorForm::generateWithoutSystem()
{
    MemoryControls controls;
    FeedRandom random;
    GeneratorForm form(controls, random);
    form.generate();
    // With empty lists there is nothing to pick, yet the scores are rolled and Reroll becomes
    // available.
    QCOMPARE(controls.selectedIndex(ListControl::cmbRace), -1);
    QCOMPARE(controls.selectedIndex(ListControl::cmbClass), -1);
    // Nothing was queued, and the dice then show 1 each, which makes 3.
    QCOMPARE(controls.statText(0), u"3"_s);
    QVERIFY(controls.buttonEnabled(ButtonControl::cmdReroll));
}

void TestGeneratorForm::generateWithShortList()
{
    MemoryControls controls;
    SystemRandom random(11);
    GeneratorForm form(controls, random);
    // The count announces five races and two lines follow. The draw has to go by the entries in
    // the list, or it would pick rows without a race.
    load(form, "//RaceCount\n5\n//End\n//Races\nA;+0,+0,+0,+0,+0,+0,\nB;+1,+1,+1,+1,+1,+1,\n"
               "//End\n//EOF\n");
    QSet<int> picked;
    for (int i = 0; i < 50; ++i) {
        form.generate();
        picked.insert(controls.selectedIndex(ListControl::cmbRace));
    }
    // The extra brackets keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(picked, (QSet<int>{0, 1}));
}

void TestGeneratorForm::selectionBeyondTable()
{
    // A section read again lists more names than the table has slots, its lines going to the
    // first slots again.
    MemoryControls controls;
    FeedRandom random;
    GeneratorForm form(controls, random);
    // One race slot and two class slots. B overwrites A in the race table, and Ghost, Shade and
    // Beyond each go to class slot 0, so slot 1 stays without a record.
    load(form, "//RaceCount\n1\n//End\n//Races\nA;+1,+0,+0,+0,+0,+0,x\n//End\n"
               "//Races\nB;+2,+0,+0,+0,+0,+0,y\n//End\n//SkillCount\n1\n//End\n"
               "//ClassCount\n2\n//End\n"
               "//Classes\nGhost;d6;1:1;OOO;5;-\n//End\n//Classes\nShade;d8;1:1;OOO;6;-\n//End\n"
               "//Classes\nBeyond;d10;1:1;OOO;7;-\n//End\n//EOF\n");
    QCOMPARE(controls.entryCount(ListControl::cmbRace), 2);
    controls.setSelectedIndex(ListControl::cmbRace, 1);
    // Entry 1 has no slot behind it, so nothing is added to the base score of 0; B's +2 would show
    // as 2.
    QCOMPARE(controls.statText(0), u"0"_s);
    QCOMPARE(controls.text(TextControl::txtRaceAbilities), QString());
    controls.setSelectedIndex(ListControl::cmbRace, 0); // slot 0 holds the record read last
    // The list calls this entry A, but its slot holds B with +2.
    QCOMPARE(controls.statText(0), u"2"_s);
    QCOMPARE(controls.entryCount(ListControl::cmbClass), 3);
    controls.setSelectedIndex(ListControl::cmbClass, 2); // no slot: an empty record's summary
    QCOMPARE(controls.caption(LabelControl::lblSkillPoints), u"0 + Int modifier"_s);
    QCOMPARE(controls.caption(LabelControl::lblHD), QString());
    controls.setSelectedIndex(ListControl::cmbClass, 1); // a slot with no record
    QCOMPARE(controls.caption(LabelControl::lblSkillPoints), u"0 + Int modifier"_s);
    QVERIFY(!form.system().classes[1].has_value()); // a pick reads the system, never fills it
    controls.setSelectedIndex(ListControl::cmbClass, 0);
    QCOMPARE(controls.caption(LabelControl::lblSkillPoints), u"7 + Int modifier"_s);
    // The name comes from the list and the record from the slot, so the two can differ after a
    // section was read more than once.
    QCOMPARE(form.character().characterClass.name, u"Ghost"_s); // the list's entry
    QCOMPARE(form.character().characterClass.record->name(), u"Beyond"_s);
}

void TestGeneratorForm::loadKeepsScoresForNextRace()
{
    MemoryControls controls;
    FeedRandom random(rollOf({4, 4, 4, 4, 4, 4}) + QList<double>{drawFor(0), drawFor(0)});
    GeneratorForm form(controls, random);
    load(form, sample);
    form.generate();
    load(form, sample);
    // The load clears the shown scores, but the base scores of 12 stay in the form.
    QCOMPARE(controls.statText(0), QString());
    // The character on screen has the emptied lists' race and class: none.
    QCOMPARE(form.character().race.index, -1);
    QCOMPARE(form.character().characterClass.index, -1);
    controls.setSelectedIndex(ListControl::cmbRace, 1);
    // The next race goes on top of the kept base score: 12 + 2 = 14.
    QCOMPARE(controls.statText(0), u"14"_s);
}

void TestGeneratorForm::classShownFromSystemLoadedLast_data()
{
    QTest::addColumn<QByteArray>("next");
    QTest::addColumn<bool>("change");

    // There is no skill section, so the skills of the sample loaded before stay, and the two marks
    // OO refer to Climb and Lore.
    const QByteArray monk = "//ClassCount\n1\n//End\n//Classes\n"
                            "Monk;d8;3:4;OOO;4;OO\n"_ba;
    QTest::newRow("next load") << monk + "//End\n//EOF\n" << false;
    QTest::newRow("Change") << monk + "//End\n//EOF\n" << true;
    // The class line is read before the line that fails, and what was read until then remains in
    // the system.
    QTest::newRow("failed load after the class line") << monk + "Broken\n" << false;
}

// A class shown once and shown again after another load shows what that load read.
void TestGeneratorForm::classShownFromSystemLoadedLast()
{
    QFETCH(QByteArray, next);
    QFETCH(bool, change);
    MemoryControls controls;
    FeedRandom random;
    GeneratorForm form(controls, random);
    load(form, sample);
    // The class has to be shown before the second load, so that anything kept for index 0 could
    // come back wrongly afterwards.
    controls.setSelectedIndex(ListControl::cmbClass, 0);
    QCOMPARE(controls.caption(LabelControl::lblHD), u"d10"_s);

    const QString path = folder.filePath(u"next%1.stm"_s.arg(++files));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(next.replace("\n", "\r\n"));
    file.close();
    if (change) {
        // The answer is queued first because changeSystem asks the chooser while it runs.
        controls.queueChooserAnswer(path);
        form.changeSystem();
    } else {
        form.setSystemFile(path);
        // The result is not checked, as one of the rows loads a file that is meant to fail.
        form.loadSystem();
    }
    controls.setSelectedIndex(ListControl::cmbClass, 0);
    // The same index now has to show Monk's d8 and not Soldier's d10.
    QCOMPARE(controls.caption(LabelControl::lblHD), u"d8"_s);
    QCOMPARE(controls.text(TextControl::txtClassSkills), u"Climb (Str)\r\nLore (Int)"_s);
}

void TestGeneratorForm::commandsThatRecord_data()
{
    // "generate", "reroll", "race N" and "class N" (picked by hand), "load", "cancel" (a
    // Change whose chooser is cancelled), "<" and ">".
    QTest::addColumn<QString>("commands");
    // The number of entries; current is the position among them, from 0, or -1 when there are
    // none.
    QTest::addColumn<int>("recorded");
    QTest::addColumn<int>("current");
    QTest::newRow("each Generate") << u"generate generate generate"_s << 3 << 2;
    QTest::newRow("race, class and Reroll after Generate")
        << u"generate race 1 class 1 reroll"_s << 4 << 3;
    QTest::newRow("the same pick again once") << u"generate race 1 race 1"_s << 2 << 1;
    // The two picks leave no entry because no character exists yet, so Generate makes the first.
    QTest::newRow("no pick before the first Generate") << u"race 1 class 1 generate"_s << 1 << 0;
    QTest::newRow("stepping records nothing") << u"generate generate < > <"_s << 2 << 0;
    // Two steps back lead to position 0; the new character replaces the two after it, which leaves
    // 2 entries with the second current.
    QTest::newRow("Generate after stepping back drops the later ones")
        << u"generate generate generate < < generate"_s << 2 << 1;
    QTest::newRow("a pick after stepping back drops the later ones")
        << u"generate race 1 class 1 < < class 1"_s << 2 << 1;
    QTest::newRow("a load clears it") << u"generate generate load"_s << 0 << -1;
    // After a load there is no character again, so neither the pick nor the Reroll is recorded.
    QTest::newRow("no pick after a load before Generate")
        << u"generate load race 1 reroll"_s << 0 << -1;
    QTest::newRow("a cancelled Change keeps it") << u"generate generate cancel"_s << 2 << 1;
}

void TestGeneratorForm::commandsThatRecord()
{
    QFETCH(QString, commands);
    QFETCH(int, recorded);
    QFETCH(int, current);

    // Each roll shows the next face on every die; Generate draws the first race and class.
    const QStringList words = commands.split(u' ');
    FeedRandom random;
    int face = 0;
    // Queues the draws for the whole row in advance. Numbers and other commands are passed over,
    // since they draw nothing.
    for (const QString& command : words) {
        if (command == u"generate" || command == u"reroll")
            random.values += rollOf(++face);
        if (command == u"generate")
            random.values += {drawFor(0), drawFor(0)};
    }
    Generator generator(sampleFile, random);
    MemoryControls& controls = generator.controls;
    GeneratorForm& form = generator.form;
    // at moves one word further for "race" and "class", which are followed by the index to pick.
    for (qsizetype at = 0; at < words.size(); ++at) {
        const QString& command = words[at];
        if (command == u"generate")
            form.generate();
        else if (command == u"reroll")
            form.rerollScores();
        else if (command == u"race")
            controls.setSelectedIndex(ListControl::cmbRace, words[++at].toInt());
        else if (command == u"class")
            controls.setSelectedIndex(ListControl::cmbClass, words[++at].toInt());
        else if (command == u"load")
            form.loadSystem();
        else if (command == u"cancel")
            form.changeSystem();
        else if (command == u"<")
            QVERIFY(form.showPreviousCharacter());
        else if (command == u">")
            QVERIFY(form.showNextCharacter());
    }
    QCOMPARE(form.history().entries().size(), recorded);
    QCOMPARE(form.history().current(), current);
    // Each row that ends with an empty history also ends without a character.
    QCOMPARE(form.hasCharacter(), recorded > 0);
}

void TestGeneratorForm::steppingRestoresWithoutRolling()
{
    // Scores of 6 with race 0 and class 1, of 12 with 0 and 0, and of 18 with 1 and 1.
    FeedRandom random(rollOf(2) + QList<double>{drawFor(0), drawFor(1)} + rollOf(4) +
                      QList<double>{drawFor(0), drawFor(0)} + rollOf(6) +
                      QList<double>{drawFor(1), drawFor(1)});
    Generator generator(sampleFile, random);
    GeneratorForm& form = generator.form;
    QList<QByteArray> characters;
    for (int i = 0; i < 3; ++i) {
        form.generate();
        characters.append(generator.shown());
    }
    // The third character has race 1, so this pick changes it and is recorded as the fourth, which
    // becomes the current one.
    generator.controls.setSelectedIndex(ListControl::cmbRace, 0); // a fourth, picked by hand
    characters.append(generator.shown());
    // All four must differ, or a step that showed the wrong character could go unnoticed.
    QCOMPARE(QSet<QByteArray>(characters.begin(), characters.end()).size(), 4);
    const qsizetype draws = random.draws;

    for (int i = 2; i >= 0; --i) {
        QVERIFY(form.showPreviousCharacter());
        QCOMPARE(generator.shown(), characters[i]);
    }
    // At the first character a further step is refused and leaves the controls as they are.
    QVERIFY(!form.showPreviousCharacter());
    QCOMPARE(generator.shown(), characters[0]);
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(form.showNextCharacter());
        QCOMPARE(generator.shown(), characters[i]);
    }
    QVERIFY(!form.showNextCharacter());
    // No draw was taken since the last roll, so the characters came from the history.
    QCOMPARE(random.draws, draws);
}

void TestGeneratorForm::rerolledCharacterComesBackWithItsRace()
{
    // No race or class draws follow the second roll, because a reroll leaves both picks alone.
    FeedRandom random(rollOf(3) + QList<double>{drawFor(0), drawFor(0)} + rollOf(5));
    Generator generator(sampleFile, random);
    MemoryControls& controls = generator.controls;
    GeneratorForm& form = generator.form;
    form.generate();
    controls.setSelectedIndex(ListControl::cmbRace, 1); // Strong: Str +2
    form.rerollScores();
    // Taken before stepping: base scores of 15 each, while Strong remains selected.
    const AbilityScores rerolled = form.baseScores();
    const QString scoreText = form.scoreText();
    QVERIFY(form.showPreviousCharacter());
    QVERIFY(form.showNextCharacter());
    QCOMPARE(form.baseScores(), rerolled);
    QCOMPARE(form.scoreText(), scoreText);
    QCOMPARE(controls.selectedIndex(ListControl::cmbRace), 1);
    // Stepping back and forth shows the race applied again, 15 + 2 = 17, although the reroll
    // itself had shown the scores without it.
    QCOMPARE(controls.statText(0), QString::number(rerolled.score(0) + 2));
    QCOMPARE(controls.text(TextControl::txtRaceAbilities), u"\u00B7 Big"_s);
}

// The tests run without an application object, since the controls exist only in memory.
QTEST_APPLESS_MAIN(TestGeneratorForm)
#include "tst_generator_form.moc"
