/*
 * Tests the history of characters at two levels. First a bare CharacterHistory is driven by a
 * small script of steps, with numbered entries standing in for characters. Then a GeneratorForm on
 * controls in memory runs whole commands, and the tests check what it records and what stepping
 * back and forth brings back. Dice and picks come from a FeedRandom filled beforehand, so its
 * values have to be queued in the order the form draws them: 18 dice for a roll, then the race,
 * then the class. The form tests read one sample system written to a temporary folder before the
 * first test.
 */
#include "data/MemoryControls.h"
#include "generation/CharacterHistory.h"
#include "generation/CharacterReport.h"
#include "generation/GeneratorForm.h"
#include "support/FeedRandom.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The history of characters on its own, and as the generator records and restores them.
class TestCharacterHistory final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void stepsAsABrowsersHistory_data();
    void stepsAsABrowsersHistory();
    void commandsThatRecord_data();
    void commandsThatRecord();
    void steppingRestoresWithoutRolling();
    void rerolledCharacterComesBackWithItsRace();

private:
    QTemporaryDir folder;
    // Path of the system written by initTestCase; it lies in folder and goes away with it.
    QString sampleFile;
};

namespace {
// The entry numbered id: its number is its score text.
CharacterHistory::Entry entry(int id)
{
    CharacterHistory::Entry numbered;
    // Entries with the same number are equal and those with different numbers are not, which is
    // what the steps recording one twice rely on. Numbers start at 1, since idOf uses 0 for no
    // entry.
    numbered.scoreText = QString::number(id);
    return numbered;
}

// The draws of one Average roll whose dice all show face.
QList<double> rollOf(int face)
{
    // Six scores of three dice each take 18 draws; face 4 makes each score 12.
    return QList<double>(18, FeedRandom::face(face));
}

// A draw that selects entry index of a list.
double drawFor(int index)
{
    // The form scales a draw by 100000 and rounds it to the nearest whole number, so the quarter
    // keeps the value clear of a tie: index 1 gives 1.25 and so 1. The index has to be below the
    // length of the list.
    return (index + 0.25) / 100000.0;
}

int idOf(const std::optional<CharacterHistory::Entry>& stepped)
{
    return stepped ? stepped->scoreText.toInt() : 0;
}

// The two races and the two classes differ in what they give, so that changing either pick also
// changes the character. Strong adds 2 to the first score, and only Soldier has Climb as a class
// skill.
const QByteArray sample = "//RaceCount\r\n2\r\n//End\r\n//Races\r\n"
                          "Plain;+0,+0,+0,+0,+0,+0,\r\n"
                          "Strong;+2,-2,+0,+0,+0,+1,Big\r\n//End\r\n"
                          "//SkillCount\r\n1\r\n//End\r\n//Skills\r\nClimb;Str\r\n//End\r\n"
                          "//ClassCount\r\n2\r\n//End\r\n//Classes\r\n"
                          "Soldier;d10;1:1;OMM;2;O\r\nScholar;d4;1:2;MMO;4;-\r\n//End\r\n//EOF\r\n";

// The generator on controls in memory, with the sample system loaded and Average selected.
struct Generator {
    Generator(const QString& systemFile, RandomSource& random) : form(controls, random)
    {
        form.setSystemFile(systemFile);
        form.loadSystem();
        // Method 0 is Average, which takes the 18 draws that rollOf supplies.
        controls.selectMethod(0);
    }
    // The whole character as JSON, so that one comparison covers scores, race and class together.
    QByteArray shown() const { return characterJson(form.character()); }

    // Members are built in the order declared, so controls has to stand before form, whose
    // constructor is given a reference to it.
    MemoryControls controls;
    GeneratorForm form;
};
} // namespace

void TestCharacterHistory::initTestCase()
{
    // initTestCase runs once before the other tests. The file is closed when it goes out of scope
    // here, so its contents are on disk before a form loads it.
    sampleFile = folder.filePath(u"sample.stm"_s);
    QFile file(sampleFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(sample);
}

void TestCharacterHistory::stepsAsABrowsersHistory_data()
{
    // A number records that entry, "<" steps back, ">" forth, "clear" empties the history.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<int>>("stepped"); // what each step gave, 0 for none
    QTest::addColumn<QList<int>>("kept");
    // The number of the current entry, not its position.
    QTest::addColumn<int>("current");
    // A step past either end gives 0 and leaves the position alone: after the third "<" the
    // current entry is still 1, so the next ">" gives 2.
    QTest::newRow("back and forth, stopping at both ends")
        << u"1 2 3 < < < > > >"_s << QList<int>{2, 1, 0, 2, 3, 0} << QList<int>{1, 2, 3} << 3;
    // Two steps back lead to 1; recording 4 there drops 2 and 3, so ">" finds nothing.
    QTest::newRow("recording after stepping back drops the later ones")
        << u"1 2 3 < < 4 >"_s << QList<int>{2, 1, 0} << QList<int>{1, 4} << 4;
    QTest::newRow("the current one is not recorded twice")
        << u"1 1 2 2 <"_s << QList<int>{1} << QList<int>{1, 2} << 1;
    // Here 1 is already current and is not added again, yet 2 is dropped all the same and ">"
    // gives 0.
    QTest::newRow("the current one again after stepping back only drops the later ones")
        << u"1 2 < 1 >"_s << QList<int>{1, 0} << QList<int>{1} << 1;
    // Only the current entry is compared, so 1 may follow 2 although it is already in the list.
    QTest::newRow("an earlier one again is recorded")
        << u"1 2 1"_s << QList<int>{} << QList<int>{1, 2, 1} << 1;
    QTest::newRow("cleared") << u"1 2 clear < > 3"_s << QList<int>{0, 0} << QList<int>{3} << 3;
    QStringList hundredAndOne;
    QList<int> lastHundred;
    // Recording 101 entries pushes out the oldest, leaving 2 to 101.
    for (int id = 1; id <= 101; ++id) {
        hundredAndOne.append(QString::number(id));
        if (id > 1)
            lastHundred.append(id);
    }
    QTest::newRow("the last hundred kept")
        << hundredAndOne.join(u' ') << QList<int>{} << lastHundred << 101;
}

void TestCharacterHistory::stepsAsABrowsersHistory()
{
    QFETCH(QString, steps);
    QFETCH(QList<int>, stepped);
    QFETCH(QList<int>, kept);
    QFETCH(int, current);

    CharacterHistory history;
    QList<int> results;
    for (const QString& step : steps.split(u' ')) {
        if (step == u"<")
            results.append(idOf(history.stepBack()));
        else if (step == u">")
            results.append(idOf(history.stepForward()));
        else if (step == u"clear")
            history.clear();
        else
            history.record(entry(step.toInt()));
    }
    QCOMPARE(results, stepped);
    QList<int> keptIds;
    for (const CharacterHistory::Entry& each : history.entries())
        keptIds.append(idOf(each));
    QCOMPARE(keptIds, kept);
    // value gives an empty entry, and so the number 0, when the position lies outside the list.
    QCOMPARE(idOf(history.entries().value(history.current())), current);
    QCOMPARE(history.canStepBack(), history.current() > 0);
    QCOMPARE(history.canStepForward(), history.current() + 1 < history.entries().size());
}

void TestCharacterHistory::commandsThatRecord_data()
{
    // "generate", "reroll", "race N" and "class N" (picked by hand), "load", "cancel" (a
    // Change whose chooser is cancelled), "<" and ">".
    QTest::addColumn<QString>("commands");
    QTest::addColumn<int>("recorded");
    // Here the position in the history, counted from 0, with -1 for an empty one.
    QTest::addColumn<int>("current");
    QTest::newRow("each Generate") << u"generate generate generate"_s << 3 << 2;
    // Each of the four commands changes the character and adds an entry.
    QTest::newRow("race, class and Reroll after Generate")
        << u"generate race 1 class 1 reroll"_s << 4 << 3;
    QTest::newRow("the same pick again once") << u"generate race 1 race 1"_s << 2 << 1;
    QTest::newRow("no pick before the first Generate") << u"race 1 class 1 generate"_s << 1 << 0;
    QTest::newRow("stepping records nothing") << u"generate generate < > <"_s << 2 << 0;
    QTest::newRow("Generate after stepping back drops the later ones")
        << u"generate generate generate < < generate"_s << 2 << 1;
    // Two steps back restore the first character with class 0, so picking class 1 is a real
    // change: it drops two entries and adds one.
    QTest::newRow("a pick after stepping back drops the later ones")
        << u"generate race 1 class 1 < < class 1"_s << 2 << 1;
    QTest::newRow("a load clears it") << u"generate generate load"_s << 0 << -1;
    QTest::newRow("no pick after a load before Generate")
        << u"generate load race 1 reroll"_s << 0 << -1;
    QTest::newRow("a cancelled Change keeps it") << u"generate generate cancel"_s << 2 << 1;
}

void TestCharacterHistory::commandsThatRecord()
{
    QFETCH(QString, commands);
    QFETCH(int, recorded);
    QFETCH(int, current);

    // Each roll shows the next face on every die; Generate draws the first race and class.
    const QStringList words = commands.split(u' ');
    // The draws are queued before the form exists. Picks by hand, steps and loads take none, so
    // only generate and reroll add values here.
    FeedRandom random;
    int face = 0;
    for (const QString& command : words) {
        // A new face for each roll keeps a Generate from matching the current entry, which would
        // not be recorded twice. A row can hold at most six rolls this way.
        if (command == u"generate" || command == u"reroll")
            random.values += rollOf(++face);
        if (command == u"generate")
            random.values += {drawFor(0), drawFor(0)};
    }
    Generator generator(sampleFile, random);
    MemoryControls& controls = generator.controls;
    GeneratorForm& form = generator.form;
    // "race" and "class" also take the word after them, hence the ++at and the index loop. No
    // chooser answer is queued, so changeSystem in "cancel" ends as cancelled.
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
    QCOMPARE(form.hasCharacter(), recorded > 0);
}

void TestCharacterHistory::steppingRestoresWithoutRolling()
{
    // Three characters with scores of 6, 12 and 18. The third draws race 1, so picking race 0 by
    // hand afterwards makes a fourth.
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
    generator.controls.setSelectedIndex(ListControl::cmbRace, 0); // a fourth, picked by hand
    characters.append(generator.shown());
    // A set drops duplicates, so a size of 4 proves that all the characters differ; otherwise the
    // comparisons below could pass on the wrong one.
    QCOMPARE(QSet<QByteArray>(characters.begin(), characters.end()).size(), 4);
    const qsizetype draws = random.draws;

    for (int i = 2; i >= 0; --i) {
        QVERIFY(form.showPreviousCharacter());
        QCOMPARE(generator.shown(), characters[i]);
    }
    QVERIFY(!form.showPreviousCharacter());
    QCOMPARE(generator.shown(), characters[0]);
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(form.showNextCharacter());
        QCOMPARE(generator.shown(), characters[i]);
    }
    QVERIFY(!form.showNextCharacter());
    // The count was taken after the last roll, so an equal count means that stepping restored
    // stored scores and drew nothing.
    QCOMPARE(random.draws, draws);
}

void TestCharacterHistory::rerolledCharacterComesBackWithItsRace()
{
    FeedRandom random(rollOf(3) + QList<double>{drawFor(0), drawFor(0)} + rollOf(5));
    Generator generator(sampleFile, random);
    MemoryControls& controls = generator.controls;
    GeneratorForm& form = generator.form;
    form.generate();
    controls.setSelectedIndex(ListControl::cmbRace, 1); // Strong: Str +2
    form.rerollScores();
    // The reroll gives base scores of 15, which do not include the race.
    const AbilityScores rerolled = form.baseScores();
    const QString scoreText = form.scoreText();
    QVERIFY(form.showPreviousCharacter());
    QVERIFY(form.showNextCharacter());
    QCOMPARE(form.baseScores(), rerolled);
    QCOMPARE(form.scoreText(), scoreText);
    QCOMPARE(controls.selectedIndex(ListControl::cmbRace), 1);
    // Coming back applies the race to the stored base scores: 15 + 2 = 17.
    QCOMPARE(controls.statText(0), QString::number(rerolled.score(0) + 2));
    QCOMPARE(controls.text(TextControl::txtRaceAbilities), u"\u00B7 Big"_s);
}

QTEST_APPLESS_MAIN(TestCharacterHistory)
#include "tst_characterhistory.moc"
