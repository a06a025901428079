/*
 * Drives CharacterHistory through scripted steps and checks what each step returns, which entries
 * are kept and which is current. A table of short scripts covers recording, stepping, dropping and
 * clearing, using characters told apart only by a number stored in their first base score. A
 * second table puts pairs of characters to isSameCharacter and then to record, because the history
 * must add an entry exactly when the two differ. The last tests look at the contents: the first of
 * two equal characters stays, and a step returns the nested race and class data too.
 */
#include "generation/CharacterHistory.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The history of characters on its own: its browser's rules and what counts as the same
// character.
class TestCharacterHistory final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls the slot ending in _data first and then runs the slot of the same name once
    // for each row, so the two names must stay in step.
    void stepsAsABrowsersHistory_data();
    void stepsAsABrowsersHistory();
    void sameCharacter_data();
    void sameCharacter();
    void theSameAgainKeepsTheFirst();
    void stepsGiveBackTheCharacterRecorded();
};

namespace {
// The character numbered id: its number is its first base score.
Character entry(int id)
{
    // The id must not be 0, as idOf returns 0 when a step gives no character.
    Character numbered;
    numbered.baseScores.setScore(0, qint16(id));
    return numbered;
}

// Takes an optional so that it reads both a step's result and, by implicit conversion, a plain
// Character from the entries.
int idOf(const std::optional<Character>& stepped)
{
    return stepped ? stepped->baseScores.score(0) : 0;
}

// A character of Strength 14 (base 12), race entry 1 and class entry 0.
Character strongSoldier()
{
    Character character;
    for (int i = 0; i < 6; ++i)
        character.baseScores.setScore(i, 12);
    // The shown scores start as a copy of the base ones and only Strength is raised, from 12 to
    // 14, so a test can tell the two sets apart at index 0.
    character.scores = character.baseScores;
    character.scores.setScore(0, 14);
    character.race.index = 1;
    character.race.name = u"Strong"_s;
    character.characterClass.index = 0;
    character.characterClass.name = u"Soldier"_s;
    character.name = u"Ogg Hill"_s;
    character.traits = {{u"Mood"_s, u"grim"_s}, {u"Wants"_s, u"gold"_s}};
    return character;
}
} // namespace

void TestCharacterHistory::stepsAsABrowsersHistory_data()
{
    // A number records that entry, "<" steps back, ">" forth, "clear" empties the history.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<int>>("stepped"); // what each step gave, 0 for none
    QTest::addColumn<QList<int>>("kept");
    QTest::addColumn<int>("current");
    // After 1 2 3 the steps back give 2, 1 and none, and the steps forth 2, 3 and none; a step
    // past an end leaves the position alone.
    QTest::newRow("back and forth, stopping at both ends")
        << u"1 2 3 < < < > > >"_s << QList<int>{2, 1, 0, 2, 3, 0} << QList<int>{1, 2, 3} << 3;
    QTest::newRow("recording after stepping back drops the later ones")
        << u"1 2 3 < < 4 >"_s << QList<int>{2, 1, 0} << QList<int>{1, 4} << 4;
    QTest::newRow("the current one is not recorded twice")
        << u"1 1 2 2 <"_s << QList<int>{1} << QList<int>{1, 2} << 1;
    // Back at 1, recording 1 adds nothing but still drops 2, so the step forth gives none.
    QTest::newRow("the current one again after stepping back only drops the later ones")
        << u"1 2 < 1 >"_s << QList<int>{1, 0} << QList<int>{1} << 1;
    // Only the current entry counts as a repeat: 1 is recorded again because 2 stands between.
    QTest::newRow("an earlier one again is recorded")
        << u"1 2 1"_s << QList<int>{} << QList<int>{1, 2, 1} << 1;
    QTest::newRow("cleared") << u"1 2 clear < > 3"_s << QList<int>{0, 0} << QList<int>{3} << 3;
    QStringList hundredAndOne;
    QList<int> lastHundred;
    for (int id = 1; id <= 101; ++id) {
        hundredAndOne.append(QString::number(id));
        // 101 characters are recorded and the oldest falls out, so id 1 is left out of the
        // expected list.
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
    // Steps are parted by exactly one space; an empty piece would be recorded as the character 0.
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
    for (const Character& each : history.entries())
        keptIds.append(idOf(each));
    QCOMPARE(keptIds, kept);
    // QList::value gives a default Character for an index out of range, which reads as 0, so a
    // wrong position shows as a failed comparison.
    QCOMPARE(idOf(history.entries().value(history.current())), current);
    QCOMPARE(history.canStepBack(), history.current() > 0);
    QCOMPARE(history.canStepForward(), history.current() + 1 < history.entries().size());
}

void TestCharacterHistory::sameCharacter_data()
{
    QTest::addColumn<Character>("other");
    QTest::addColumn<bool>("same");

    const Character character = strongSoldier();
    QTest::newRow("a copy") << character << true;
    Character rerolledDisplay = character;
    rerolledDisplay.scores = character.baseScores; // as Reroll Scores shows it
    QTest::newRow("other shown scores") << rerolledDisplay << true;
    Character otherBase = character;
    otherBase.baseScores.setScore(5, 13);
    QTest::newRow("another base score") << otherBase << false;
    Character otherRace = character;
    // Only the index changes while the name stays "Strong", so the entry's index alone must make
    // the difference.
    otherRace.race.index = 0;
    QTest::newRow("another race entry") << otherRace << false;
    Character noRace = character;
    noRace.race = PickedRace();
    QTest::newRow("no race") << noRace << false;
    Character otherClass = character;
    otherClass.characterClass.index = 1;
    QTest::newRow("another class entry") << otherClass << false;
    Character otherName = character;
    otherName.name = u"Brak Stone"_s;
    QTest::newRow("another name") << otherName << false;
    Character otherTrait = character;
    otherTrait.traits[1].option = u"fame"_s;
    QTest::newRow("another trait option") << otherTrait << false;
    Character fewerTraits = character;
    fewerTraits.traits.removeLast();
    QTest::newRow("a trait fewer") << fewerTraits << false;
    Character otherRoll = character;
    otherRoll.hitPointRolls[18] = 3;
    QTest::newRow("another hit-point roll") << otherRoll << false;
}

void TestCharacterHistory::sameCharacter()
{
    QFETCH(Character, other);
    QFETCH(bool, same);
    // Compared both ways round, as the rule must not depend on which character comes first.
    QCOMPARE(isSameCharacter(strongSoldier(), other), same);
    QCOMPARE(isSameCharacter(other, strongSoldier()), same);

    CharacterHistory history;
    history.record(strongSoldier());
    history.record(other);
    QCOMPARE(history.entries().size(), same ? 1 : 2);
}

// The same character again is not recorded: the one recorded first stays, with its scores.
void TestCharacterHistory::theSameAgainKeepsTheFirst()
{
    CharacterHistory history;
    history.record(strongSoldier());
    Character rerolledDisplay = strongSoldier();
    rerolledDisplay.scores = rerolledDisplay.baseScores;
    history.record(rerolledDisplay);
    QCOMPARE(history.entries().size(), 1);
    // 14 is the first character's shown Strength; 12 would mean that the second one had replaced
    // it.
    QCOMPARE(history.entries().first().scores.score(0), qint16(14));
}

void TestCharacterHistory::stepsGiveBackTheCharacterRecorded()
{
    CharacterHistory history;
    Character first = strongSoldier();
    first.race.record.emplace();
    first.race.record->parseLine(u"Strong;+2,+0,+0,+0,+0,+0,Big"_s);
    first.characterClass.skills = {{u"Climb"_s, u"Str"_s}};
    history.record(first);
    // A second entry is needed, because stepping back from the only one gives nothing.
    history.record(entry(3));
    const std::optional<Character> stepped = history.stepBack();
    // QVERIFY leaves the function on failure, so the lines below read a character that is there.
    QVERIFY(stepped);
    QCOMPARE(stepped->race.name, u"Strong"_s);
    QCOMPARE(stepped->race.record->abilities(), QStringList{u"Big"_s});
    QCOMPARE(stepped->characterClass.name, u"Soldier"_s);
    QCOMPARE(stepped->characterClass.skills.first().name, u"Climb"_s);
    QCOMPARE(stepped->scores.score(0), qint16(14));
}

QTEST_APPLESS_MAIN(TestCharacterHistory)
#include "tst_character_history.moc"
