/*
 * Checks how a semicolon-separated class line becomes a CharacterClass record, and how the hit die
 * and attack texts in it are interpreted. Data slots supply lines and expected fields, and the
 * matching tests pass each line with a skill count to parseLine and compare what the accessors
 * return. Other tests parse several lines into one record, or into several records with one
 * RecentTexts, and compare constData() pointers to see whether text memory was reused or shared.
 * The test class holds no state of its own, so each test builds its own records and can run alone.
 */
#include "data/CharacterClass.h"
#include "data/LoadError.h"

#include <QTest>
#include <vector>

using namespace Qt::StringLiterals;

// Qt Test finds the tests through the meta-object, so a test has to be a private slot. A slot with
// the suffix _data fills the table for the slot of the same name, which then runs once per row;
// renaming one of the pair without the other breaks the link.
class TestCharacterClass final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsLine_data();
    void readsLine();
    void readsFlags_data();
    void readsFlags();
    void rejectsBrokenLine_data();
    void rejectsBrokenLine();
    void secondLineReplacesFirst();
    void shortTextsWrittenInPlace();
    void recordsSideBySideShareShortTexts();
    void failureKeepsEarlierFields();
    void emptyRecordHasNoClassSkills();
    void movedOverAnotherKeepsItsFlags();
    void readsDieFaces_data();
    void readsDieFaces();
    void namesAttackProgression_data();
    void namesAttackProgression();
    void recordHoldsKindAndFaces();
};

// The column flagsColumn is the zero-based place in the line where the flags begin, so it also
// checks how many characters the earlier fields took up.
void TestCharacterClass::readsLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hitDie");
    QTest::addColumn<QString>("bab");
    QTest::addColumn<QString>("saves"); // good/moderate flags of Fort, Ref, Will as G, M or -
    QTest::addColumn<int>("skillPoints");
    QTest::addColumn<int>("flagsColumn");

    // Counted from 0, the save letters stand at 13 to 15, the digit at 17 and the first flag at
    // 19. O is a good save and M a moderate one, so MOM is expected as MGM.
    QTest::newRow("scout") << QStringLiteral("Scout;d8;3:4;MOM;6;OO-") << QStringLiteral("Scout")
                           << QStringLiteral("d8") << QStringLiteral("3:4") << QStringLiteral("MGM")
                           << 6 << 19;
    // After the attack text the line is read by position: one character is passed over after the
    // save letters and one after the digit, so blanks there give the same record as semicolons.
    QTest::newRow("any separators")
        << QStringLiteral("Scout;d8;3:4;MOM 6 OO-") << QStringLiteral("Scout")
        << QStringLiteral("d8") << QStringLiteral("3:4") << QStringLiteral("MGM") << 6 << 19;
    // The blanks around the attack text are kept, which puts the flags at column 17. That is also
    // the length of the line: it ends where its flags would begin and is still accepted.
    QTest::newRow("lower-case letters are poor")
        << QStringLiteral("X;d6; 1:1 ;omx;0;") << QStringLiteral("X") << QStringLiteral("d6")
        << QStringLiteral(" 1:1 ") << QStringLiteral("---") << 0 << 17;
    QTest::newRow("empty fields") << QStringLiteral(";;;OOO;9;") << QString() << QString()
                                  << QString() << QStringLiteral("GGG") << 9 << 9;
    // One digit is read, so 12 gives 1 skill point. The 2 at column 18 is passed over as if it
    // were the separator, and the flags begin at column 19, on the semicolon itself.
    QTest::newRow("two-digit skill points: the flags one early")
        << QStringLiteral("Scout;d8;3:4;MOM;12;O") << QStringLiteral("Scout")
        << QStringLiteral("d8") << QStringLiteral("3:4") << QStringLiteral("MGM") << 1 << 19;
}

void TestCharacterClass::readsLine()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(QString, hitDie);
    QFETCH(QString, bab);
    QFETCH(QString, saves);
    QFETCH(int, skillPoints);
    QFETCH(int, flagsColumn);

    CharacterClass record;
    record.parseLine(line, 5);
    QCOMPARE(record.name(), name);
    QCOMPARE(record.hitDie(), hitDie);
    QCOMPARE(record.attackProgressionText(), bab);
    // Grades other than Good and Moderate come out as a dash, the sign the table uses for a poor
    // save.
    const auto grade = [](SaveGrade grade) -> char16_t {
        return grade == SaveGrade::Good ? u'G' : grade == SaveGrade::Moderate ? u'M' : u'-';
    };
    QString read;
    read += QChar(grade(record.fortitude()));
    read += QChar(grade(record.reflex()));
    read += QChar(grade(record.will()));
    QCOMPARE(read, saves);
    QCOMPARE(record.skillPoints(), qint16(skillPoints));
    QCOMPARE(record.flagsColumn(), flagsColumn);
}

void TestCharacterClass::readsFlags_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<int>("skillCount");
    QTest::addColumn<QString>("expected"); // 1 class skill, 0 not

    // Skills 0 and 1 take the two O flags and skill 2 the dash; skills 3 and 4 lie past the end of
    // the flags and take the dash again.
    QTest::newRow("last flag repeats") << QStringLiteral("OO-") << 5 << QStringLiteral("11000");
    QTest::newRow("last O repeats") << QStringLiteral("-O") << 4 << QStringLiteral("0111");
    QTest::newRow("extra flags ignored") << QStringLiteral("OOOO") << 2 << QStringLiteral("11");
    // There is no last flag to repeat here, so none of the three skills is a class skill.
    QTest::newRow("empty string") << QString() << 3 << QStringLiteral("000");
    QTest::newRow("lower-case o") << QStringLiteral("oO") << 2 << QStringLiteral("01");
    // Across the 64-flag words the flags are kept in.
    const QString pattern = QStringLiteral("O-O--OO-").repeated(40);
    // Works out the expected bits one skill at a time, holding the index at the last flag: for
    // "-O" and 4 skills it runs 0, 1, 1, 1. The flags must not be empty, as the index would then
    // be -1.
    const auto expanded = [](const QString& flags, int skillCount) {
        QString bits;
        for (int i = 0; i < skillCount; ++i)
            bits += flags[std::min<int>(i, int(flags.size()) - 1)] == u'O' ? u'1' : u'0';
        return bits;
    };
    // A pattern whose sixteen-flag pieces all differ, so that no piece lands in another's place.
    QString irregular;
    // The squares modulo 11 repeat every 11 flags, and 11 shares no factor with 16, so the
    // sixteen-flag pieces start at different points of that cycle: 0, 5, 10, 4, 9 and so on.
    for (int i = 0; i < 130; ++i)
        irregular += (i * i) % 11 < 5 ? u'O' : u'-';
    for (const int length : {64, 128, 130})
        QTest::addRow("%d flags in no period", length)
            << irregular.left(length) << length << expanded(irregular.left(length), length);
    // The lengths lie just below, on and just above the word boundaries. A skill count of length -
    // 1 leaves the last flag unused, length + 1 repeats it once, and 200 repeats it over whole
    // words: with 63 flags it fills skills 62 to 199, in words 0 to 3.
    for (const int length : {63, 64, 65, 128, 130}) {
        for (const QString& last : {QStringLiteral("O"), QStringLiteral("-")}) {
            const QString flags = pattern.left(length - 1) + last;
            for (const int skillCount : {length - 1, length, length + 1, 200}) {
                QTest::addRow("%d flags ending in %s, %d skills", length, qPrintable(last),
                              skillCount)
                    << flags << skillCount << expanded(flags, skillCount);
            }
        }
    }
}

void TestCharacterClass::readsFlags()
{
    QFETCH(QString, flags);
    QFETCH(int, skillCount);
    QFETCH(QString, expected);

    CharacterClass record;
    record.parseLine(QStringLiteral("C;d6;1:2;OOO;2;") + flags, qint16(skillCount));
    QString read;
    for (qint16 i = 0; i < skillCount; ++i)
        read += record.isClassSkill(i) ? u'1' : u'0';
    QCOMPARE(read, expected);
    // The first index past the skills and a negative one must both answer false.
    QVERIFY(!record.isClassSkill(qint16(skillCount)));
    QVERIFY(!record.isClassSkill(-1));

    // A word at a time, with the words past the skill count empty.
    QString byWords;
    // The condition takes in one word more than the skills need: 130 skills fill words 0 to 2, and
    // word 3 is read too. Skill i is bit i % 64 of word i / 64, lowest bit first.
    for (qsizetype word = 0; word * 64 < skillCount + 64; ++word)
        for (int bit = 0; bit < 64; ++bit)
            byWords += (record.classSkillWord(word) >> bit) & 1 ? u'1' : u'0';
    // Padding the expected flags with zeros also checks the unused bits of the last word in use:
    // for 130 skills, bits 2 to 63 of word 2 must be clear.
    QCOMPARE(byWords, expected.leftJustified(byWords.size(), u'0'));
    QCOMPARE(record.classSkillWord(-1), std::uint64_t(0));
}

void TestCharacterClass::rejectsBrokenLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("skillCount");
    QTest::addColumn<int>("kind");

    // The line itself is well formed; the skill count of 0 is what gets refused.
    QTest::newRow("no skills") << QStringLiteral("C;d6;1:2;OOO;2;O") << 0
                               << int(FailureKind::OutOfRange);
    QTest::newRow("no semicolon after name")
        << QStringLiteral("C") << 3 << int(FailureKind::InvalidArgument);
    QTest::newRow("no semicolon after BAB")
        << QStringLiteral("C;d6;1:2") << 3 << int(FailureKind::InvalidArgument);
    QTest::newRow("three letters only")
        << QStringLiteral("C;d6;1:2;OOO") << 3 << int(FailureKind::InvalidArgument);
    // The separator is there but no digit follows, which counts as a wrong type. In the row above
    // the line stops before the separator, and in the row below after the digit; both are invalid
    // arguments.
    QTest::newRow("digit missing")
        << QStringLiteral("C;d6;1:2;OOO;") << 3 << int(FailureKind::TypeMismatch);
    QTest::newRow("ends after digit")
        << QStringLiteral("C;d6;1:2;OOO;2") << 3 << int(FailureKind::InvalidArgument);
    QTest::newRow("letter for skill points")
        << QStringLiteral("C;d6;1:2;OOO;x;OO") << 3 << int(FailureKind::TypeMismatch);
    QTest::newRow("nothing after BAB")
        << QStringLiteral("C;d6;1:2;") << 3 << int(FailureKind::InvalidArgument);
    // The semicolon after this name is the 32768th character, one more than a signed 16-bit number
    // can count.
    QTest::newRow("name of 32767 characters")
        << QString(32767, u'n') + QStringLiteral(";d6;1:2;OOO;2;O") << 3
        << int(FailureKind::Overflow);
}

void TestCharacterClass::rejectsBrokenLine()
{
    QFETCH(QString, line);
    QFETCH(int, skillCount);
    QFETCH(int, kind);
    CharacterClass record;
    try {
        record.parseLine(line, qint16(skillCount));
        // QFAIL reports the failure and leaves the function, so a line that parses cannot pass for
        // a rejected one.
        QFAIL("the line was accepted");
    } catch (const LoadError& error) {
        QCOMPARE(int(error.kind), kind);
    }
}

void TestCharacterClass::secondLineReplacesFirst()
{
    CharacterClass record;
    record.parseLine(QStringLiteral("A;d12;1:1;OOO;4;OOOOO"), 5);
    // With a larger skill count the last O would repeat into skill 2, which the first line had
    // also set; the count of 2 has to win over both.
    record.parseLine(QStringLiteral("B;d4;1:2;---;2;-O"), 2);
    QCOMPARE(record.name(), QStringLiteral("B"));
    QVERIFY(record.fortitude() == SaveGrade::Poor && record.reflex() == SaveGrade::Poor &&
            record.will() == SaveGrade::Poor);
    QVERIFY(!record.isClassSkill(0));
    QVERIFY(record.isClassSkill(1));
    QVERIFY(!record.isClassSkill(2)); // past the second call's skill count
}

// A record that each line of a table is read into in turn writes its hit die into the memory
// it holds once that is large enough.
void TestCharacterClass::shortTextsWrittenInPlace()
{
    CharacterClass inTurn;
    const QString longDie = QStringLiteral("d12 plus the Constitution");
    inTurn.parseLine(QStringLiteral("C;") + longDie + QStringLiteral(";1:1;OOO;4;O"), 1);
    // Just the raw pointer is kept. A QString copy would share the data, and a later write to the
    // record's own string would then have to detach into new memory.
    const QChar* memory = inTurn.hitDie().constData();
    // None of these is longer than the 25 characters of longDie, so each fits the memory. The
    // empty text comes before longDie to show that emptying the field does not give the memory up.
    for (const QString& die : {QStringLiteral("d8"), QStringLiteral("d10"), QStringLiteral("d6"),
                               QString(), longDie, QStringLiteral("d4")}) {
        inTurn.parseLine(QStringLiteral("C;") + die + QStringLiteral(";1:1;OOO;4;O"), 1);
        QCOMPARE(inTurn.hitDie(), die);
        QCOMPARE(inTurn.attackProgressionText(), QStringLiteral("1:1"));
        QVERIFY2(inTurn.hitDie().constData() == memory, qPrintable(die));
    }
}

// Records kept side by side and read with one RecentTexts share their short texts; read with
// one or without, each holds what its line says.
void TestCharacterClass::recordsSideBySideShareShortTexts()
{
    const QStringList lines = {u"A;d8;3:4;OOO;4;O"_s, u"B;d8;1:1;OOO;4;O"_s,
                               u"C;d12 plus the Constitution;3:4;OOO;4;O"_s,
                               u"D;d12 plus the Constitution;3:4;OOO;4;O"_s, u"E;;;OOO;4;O"_s};
    RecentTexts recent;
    std::vector<CharacterClass> shared(size_t(lines.size()));
    std::vector<CharacterClass> alone(size_t(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Both vectors read the same lines, and the RecentTexts passed here is the difference that
        // the pointer comparisons below rely on.
        shared[size_t(i)].parseLine(lines[i], 1, CharacterClass::ClassSkills::Read, &recent);
        alone[size_t(i)].parseLine(lines[i], 1);
        QCOMPARE(shared[size_t(i)].hitDie(), lines[i].section(u';', 1, 1));
        QCOMPARE(alone[size_t(i)].hitDie(), lines[i].section(u';', 1, 1));
        QCOMPARE(shared[size_t(i)].attackProgressionText(), lines[i].section(u';', 2, 2));
        QCOMPARE(alone[size_t(i)].attackProgressionText(), lines[i].section(u';', 2, 2));
    }
    QCOMPARE(shared[1].hitDie().constData(), shared[0].hitDie().constData());
    // Record 1 reads "1:1" between these two, so a text can be shared even when another one was
    // read after it.
    QCOMPARE(shared[2].attackProgressionText().constData(),
             shared[0].attackProgressionText().constData());
    QVERIFY(alone[1].hitDie().constData() != alone[0].hitDie().constData());
    // A text longer than the short ones is each record's own.
    QVERIFY(shared[3].hitDie().constData() != shared[2].hitDie().constData());

    // A record read again from a line of the same texts keeps them.
    const QChar* before = shared[0].hitDie().constData();
    shared[0].parseLine(lines[0], 1, CharacterClass::ClassSkills::Read, &recent);
    QCOMPARE(shared[0].hitDie().constData(), before);

    // One that holds a text of its own, as a record each line is read into in turn, writes the
    // next into that memory.
    CharacterClass inTurn;
    inTurn.parseLine(lines[2], 1, CharacterClass::ClassSkills::Read, &recent);
    before = inTurn.hitDie().constData();
    inTurn.parseLine(lines[0], 1, CharacterClass::ClassSkills::Read, &recent);
    QCOMPARE(inTurn.hitDie(), u"d8"_s);
    // The record's own memory, large enough for "d8", is preferred to sharing the "d8" that recent
    // has already met.
    QCOMPARE(inTurn.hitDie().constData(), before);
}

void TestCharacterClass::failureKeepsEarlierFields()
{
    CharacterClass record;
    record.parseLine(QStringLiteral("A;d12;1:1;OOO;4;OOO"), 3);
    // The line breaks off where the digit should stand. A failed parseLine rolls nothing back: the
    // name and saves are already the new line's, the skill points still the old one's, so the
    // record mixes both.
    QVERIFY_THROWS_EXCEPTION(LoadError, record.parseLine(QStringLiteral("B;d4;1:2;MMM;"), 3));
    QCOMPARE(record.name(), QStringLiteral("B"));
    QCOMPARE(record.will(), SaveGrade::Moderate);
    QCOMPARE(record.skillPoints(), qint16(4));
    QVERIFY(!record.isClassSkill(0)); // the flag table was rebuilt before the line was read
}

void TestCharacterClass::emptyRecordHasNoClassSkills()
{
    const CharacterClass record;
    QVERIFY(!record.isClassSkill(0));
}

// A record of many flags moved over another of many flags, as a character takes the class it
// picks; the sanitizer build finds memory the move loses.
void TestCharacterClass::movedOverAnotherKeepsItsFlags()
{
    CharacterClass first;
    // With 101 flags the table needs a second 64-flag word. The two lines set opposite ends, skill
    // 100 here and skill 0 in the other, so flags left over from the target would show.
    first.parseLine(u"A;d12;1:1;OOO;4;"_s + QString(100, u'-') + u'O', 101);
    CharacterClass second;
    second.parseLine(u"B;d4;1:2;---;2;O"_s + QString(100, u'-'), 101);
    first = std::move(second);
    QCOMPARE(first.name(), u"B"_s);
    QVERIFY(first.isClassSkill(0));
    QVERIFY(!first.isClassSkill(100));
}

// A hit die reads as a die when it is "d", "D" or "1d" and the faces, a whole number from 2 to
// 1000 written in ASCII digits without a leading zero, blanks around it allowed.
void TestCharacterClass::readsDieFaces_data()
{
    QTest::addColumn<QString>("hitDie");
    QTest::addColumn<int>("faces");

    // A 0 in the second column means that the text does not read as a die. The rows d1, d2, d1000
    // and d1001 stand on either side of the two limits, and the row of twenty nines is too large
    // even for a 64-bit integer.
    const QList<std::pair<QString, int>> table = {
        {u"d8"_s, 8},
        {u"D8"_s, 8},
        {u"1d8"_s, 8},
        {u"1D12"_s, 12},
        {u" d8 "_s, 8},
        {u"\td10\t"_s, 10},
        {u"  1d6"_s, 6},
        {u"d2"_s, 2},
        {u"d1000"_s, 1000},
        {u"1d1000"_s, 1000},
        {u"d1"_s, 0},
        {u"d1001"_s, 0},
        {u"d10000"_s, 0},
        {u"d99999999999999999999"_s, 0},
        {u"d0"_s, 0},
        {u"d08"_s, 0}, // a leading zero: not how a die is written
        {u"d010"_s, 0},
        {u"01d8"_s, 0},
        {u"1d08"_s, 0},
        {u"2d8"_s, 0},
        {u"11d8"_s, 0},
        {u"0d8"_s, 0},
        {u"8"_s, 0},
        {u"1"_s, 0},
        {u"1d"_s, 0},
        {QString(), 0},
        {u"   "_s, 0},
        {u"d"_s, 0},
        {u"D"_s, 0},
        {u"d8x"_s, 0},
        {u"xd8"_s, 0},
        {u"d8 + 1"_s, 0},
        {u"d 8"_s, 0},
        {u"1 d8"_s, 0},
        {u"d-8"_s, 0},
        {u"d+8"_s, 0},
        {u"dd8"_s, 0},
        {u"d8.0"_s, 0},
        {u"d\uFF18"_s, 0},      // a full-width eight
        {u"\uFF11d8"_s, 0},     // a full-width one
        {u"\uFF44\u0038"_s, 0}, // a full-width d
        {u"d\u0668"_s, 0},      // an Arabic-Indic eight
        {u"d12;"_s, 0},
    };
    // The quotes make blanks visible in the row names, so "d8" and " d8 " can be told apart in a
    // report.
    for (const auto& [hitDie, faces] : table)
        QTest::addRow("\"%s\"", qPrintable(hitDie)) << hitDie << faces;
}

void TestCharacterClass::readsDieFaces()
{
    QFETCH(QString, hitDie);
    QFETCH(int, faces);
    QCOMPARE(dieFaces(hitDie), faces);
}

// The attack text has to match exactly: "1:1" and "3:4" have their own kinds, and the other texts
// here fall back to half without an error. Unlike a hit die, it may not have blanks around it.
void TestCharacterClass::namesAttackProgression_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");

    const int full = int(AttackProgression::Full);
    const int threeQuarter = int(AttackProgression::ThreeQuarter);
    const int half = int(AttackProgression::Half);
    QTest::newRow("1:1") << u"1:1"_s << full << u"full"_s;
    QTest::newRow("3:4") << u"3:4"_s << threeQuarter << u"three-quarter"_s;
    QTest::newRow("1:2") << u"1:2"_s << half << u"half"_s;
    QTest::newRow("empty") << QString() << half << u"half"_s;
    QTest::newRow("1:1 with a blank after") << u"1:1 "_s << half << u"half"_s;
    QTest::newRow("1:1 with a blank before") << u" 1:1"_s << half << u"half"_s;
    QTest::newRow("3:4 with a blank after") << u"3:4 "_s << half << u"half"_s;
    QTest::newRow("1:1 longer") << u"1:10"_s << half << u"half"_s;
    QTest::newRow("3:4 shorter") << u"3:"_s << half << u"half"_s;
    QTest::newRow("4:3") << u"4:3"_s << half << u"half"_s;
    QTest::newRow("full written out") << u"full"_s << half << u"half"_s;
    QTest::newRow("1/1") << u"1/1"_s << half << u"half"_s;
    QTest::newRow("full-width 1:1") << u"\uFF11:\uFF11"_s << half << u"half"_s;
}

void TestCharacterClass::namesAttackProgression()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, name);
    QCOMPARE(int(attackProgressionOf(text)), kind);
    QCOMPARE(attackProgressionName(attackProgressionOf(text)), name);
}

// The record keeps the file's texts and what they read as, line by line, also when each line is
// read into the same record in turn.
void TestCharacterClass::recordHoldsKindAndFaces()
{
    CharacterClass record;
    QCOMPARE(record.attackProgression(), AttackProgression::Half);
    QCOMPARE(record.hitDieFaces(), 0);
    // The order matters for the reused record: after 12 and 6 faces, "d08" must bring the count
    // back to 0, and "1:1 " must replace the three-quarter kind with half.
    const QList<std::tuple<QString, QString, int, AttackProgression>> lines = {
        {u"A; 1D12 ;1:1;OOO;4;O"_s, u" 1D12 "_s, 12, AttackProgression::Full},
        {u"B;d6;3:4;OOO;4;O"_s, u"d6"_s, 6, AttackProgression::ThreeQuarter},
        {u"C;d08;1:1 ;OOO;4;O"_s, u"d08"_s, 0, AttackProgression::Half},
        {u"D;d1000;;OOO;4;O"_s, u"d1000"_s, 1000, AttackProgression::Half},
    };
    for (const auto& [line, hitDie, faces, progression] : lines) {
        CharacterClass fresh;
        // Each line goes into the reused record and into a new one, so a value left over from the
        // line before would show in the first but not in the second.
        for (CharacterClass* read : {&record, &fresh}) {
            read->parseLine(line, 1);
            QCOMPARE(read->hitDie(), hitDie);
            QCOMPARE(read->hitDieFaces(), faces);
            QCOMPARE(read->attackProgression(), progression);
            QCOMPARE(read->attackProgressionText(), line.section(u';', 2, 2));
        }
    }
}

// Makes a main function without an application object, which these tests do not need. The moc
// include after it supplies the meta-object code, needed because the Q_OBJECT class is defined in
// a source file.
QTEST_APPLESS_MAIN(TestCharacterClass)
#include "tst_character_class.moc"
