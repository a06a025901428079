/*
 * Feeds small files to SystemFileParser and compares, as text, the calls it makes on its consumer.
 * Recorder is that consumer: it notes events with their line numbers and owns the record tables,
 * lending the parser references that are filled before a line is reported as read. Parser and
 * recorder have to start from the same GameSystem, since both take their first table sizes from
 * it. A run goes in the order construct, open, read; read gives back a failure with kind, line and
 * detail, or nothing when it went through.
 */
#include "data/SystemFileParser.h"
#include "support/FixtureFolder.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Classes leaves the switch for the return at the end, so every path returns without a default,
// which would keep a compiler from warning about a Table value added later.
QString tableName(Table table)
{
    switch (table) {
    case Table::Races:
        return u"races"_s;
    case Table::Skills:
        return u"skills"_s;
    case Table::Classes:
        break;
    }
    return u"classes"_s;
}

// Writes down every event as "line:what", and reads the list lines into tables of its own.
class Recorder final : public SystemFileConsumer {
public:
    // Takes over the sizes alone; the records start out fresh. List lines may fill carried-over
    // slots without any count line, so the tables need their full size before reading starts.
    explicit Recorder(const GameSystem& carriedOver)
        : races(carriedOver.races.size()), skills(carriedOver.skills.size()),
          classes(carriedOver.classes.size())
    {
    }

    QStringList events;
    std::vector<Race> races;
    std::vector<Skill> skills;
    std::vector<CharacterClass> classes;

    void sectionOpened(const QString& header, Section section, int line) override
    {
        // The section goes in as a number beside the raw header, so a header taken for the wrong
        // section shows up. opened() builds the same text and has to change along with this.
        add(line, u"open "_s + header + u' ' + QString::number(int(section)));
    }
    // Comes before tableSized for the same line, and alone when the count is refused: a count of 0
    // leaves "count races 0" and no sized event.
    void countRead(Table table, qint16 count, int line) override
    {
        add(line, u"count "_s + tableName(table) + u' ' + QString::number(count));
    }
    void tableSized(Table table, qint16 slots, int line) override
    {
        add(line, u"sized "_s + tableName(table) + u' ' + QString::number(slots));
        // assign puts a fresh record into each slot, so a second count for a table drops what
        // earlier lines had filled in.
        switch (table) {
        case Table::Races:
            races.assign(size_t(slots), {});
            break;
        case Table::Skills:
            skills.assign(size_t(slots), {});
            break;
        case Table::Classes:
            classes.assign(size_t(slots), {});
            break;
        }
    }
    // at() throws for a slot outside the table, and a negative slot becomes a huge size_t and
    // throws too. A parser that asks for a slot it has not had sized therefore ends the test
    // instead of writing out of bounds.
    Race& raceRecord(qint16 slot) override { return races.at(size_t(slot)); }
    Skill& skillRecord(qint16 slot) override { return skills.at(size_t(slot)); }
    CharacterClass& classRecord(qint16 slot) override { return classes.at(size_t(slot)); }
    // The name is taken from the record, not from the line, so the event shows what was stored.
    void raceRead(const Race& race, qint16 slot, int line) override
    {
        add(line, u"race "_s + QString::number(slot) + u' ' + race.name());
    }
    void skillRead(const Skill& skill, qint16 slot, int line) override
    {
        add(line,
            u"skill "_s + QString::number(slot) + u' ' + skill.name + u'/' + skill.keyAbility);
    }
    // Columns count from 0 in the whole line. In C;d6;1:2;OOO;2;O- the skill points part is "2;",
    // semicolon included, at 13, and the flags "O-" start at 15.
    void classRead(const CharacterClass& record, qint16 slot, const ClassLineParts& parts,
                   int line) override
    {
        add(line, u"class "_s + QString::number(slot) + u' ' + record.name() + u' ' + parts.text +
                      u" points "_s + parts.skillPoints + u'@' +
                      QString::number(parts.skillPointsColumn) + u" flags "_s + parts.flags + u'@' +
                      QString::number(parts.flagsColumn));
    }
    void systemNameRead(QString& text, int line) override { add(line, u"name "_s + text); }
    void noteRead(QString& text, int line) override { add(line, u"note "_s + text); }
    void linkRead(QString& text, int line) override { add(line, u"link "_s + text); }
    void namesRead(const QString& text, int line) override { add(line, u"names "_s + text); }
    void traitsRead(const QString& text, int line) override { add(line, u"traits "_s + text); }
    void savesRead(const QString& text, int line) override { add(line, u"saves "_s + text); }
    void lineSkipped(const QString& text, int line) override { add(line, u"skip "_s + text); }
    // Comes without a line number, so the entry is a bare word. It marks a read that went through,
    // with or without an //EOF line; the failing rows do not expect it.
    void endOfFile() override { events.append(u"end"_s); }

private:
    void add(int line, const QString& what) { events.append(QString::number(line) + u':' + what); }
};

// The event of a header that opens a section.
QString opened(int line, const QString& header, Section section)
{
    return QString::number(line) + u":open "_s + header + u' ' + QString::number(int(section));
}
} // namespace

class TestSystemFileParser final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void events_data();
    void events();
    void failedLineLeavesItsRecordPartlyRead();
    void carriedOverTablesTakeLines();

private:
    // Holds the input files; what write() gives back goes straight to the parser's open().
    FixtureFolder folder;
};

// Each row: a file (LF line ends), the events it gives, and the failure's kind and line (a kind
// of -1: none).
void TestSystemFileParser::events_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("line");

    // End lines give no event, nor does the text behind //EOF. Comment is not a known key, so its
    // section opens as Unknown and its line is reported as skipped.
    QTest::newRow("every kind of line")
        << "//System\nRules\n//End\n//RaceCount\n1\n//End\n//Races\nA;+1,+0,+0,+0,+0,-1,\n//End\n"
           "//SkillCount\n2\n//End\n//Skills\nClimb;Str\nLore;Int\n//End\n"
           "//ClassCount\n1\n//End\n//Classes\nC;d6;1:2;OOO;2;O-\n//End\n"
           "//Notes\nN1\n//End\n//NotesLink\nhttp://x\n//End\n//Comment\nremark\n//End\n//EOF\n"
           "after\n"_ba
        << QStringList{opened(1, u"//System"_s, Section::System),
                       u"2:name Rules"_s,
                       opened(4, u"//RaceCount"_s, Section::RaceCount),
                       u"5:count races 1"_s,
                       u"5:sized races 1"_s,
                       opened(7, u"//Races"_s, Section::Races),
                       u"8:race 0 A"_s,
                       opened(10, u"//SkillCount"_s, Section::SkillCount),
                       u"11:count skills 2"_s,
                       u"11:sized skills 2"_s,
                       opened(13, u"//Skills"_s, Section::Skills),
                       u"14:skill 0 Climb/Str"_s,
                       u"15:skill 1 Lore/Int"_s,
                       opened(17, u"//ClassCount"_s, Section::ClassCount),
                       u"18:count classes 1"_s,
                       u"18:sized classes 1"_s,
                       opened(20, u"//Classes"_s, Section::Classes),
                       u"21:class 0 C C;d6;1:2;OOO;2;O- points 2;@13 flags O-@15"_s,
                       opened(23, u"//Notes"_s, Section::Notes),
                       u"24:note N1"_s,
                       opened(26, u"//NotesLink"_s, Section::NotesLink),
                       u"27:link http://x"_s,
                       opened(29, u"//Comment"_s, Section::Unknown),
                       u"30:skip remark"_s,
                       u"end"_s}
        << -1 << 0;
    QTest::newRow("names and traits lines, whatever they hold, and a header inside them")
        << "//Names\nElf;Ara\\Bel;Sun\nno semicolon\n\n//Traits\n//End\n"
           "//Traits\nQuirk;Hums\n;\n//End\n//EOF\n"_ba
        << QStringList{opened(1, u"//Names"_s, Section::Names),
                       u"2:names Elf;Ara\\Bel;Sun"_s,
                       u"3:names no semicolon"_s,
                       u"4:names "_s,
                       u"5:names //Traits"_s,
                       opened(7, u"//Traits"_s, Section::Traits),
                       u"8:traits Quirk;Hums"_s,
                       u"9:traits ;"_s,
                       u"end"_s}
        << -1 << 0;
    // The parser hands these lines on unjudged, so "bad" gives an event and no failure; whether a
    // line fits is for the consumer to decide.
    QTest::newRow("saves lines, whatever they hold")
        << "//Saves\nModerate;1\\2\nbad\n\n//End\n//EOF\n"_ba
        << QStringList{opened(1, u"//Saves"_s, Section::Saves), u"2:saves Moderate;1\\2"_s,
                       u"3:saves bad"_s, u"4:saves "_s, u"end"_s}
        << -1 << 0;
    QTest::newRow("file ends without EOF, inside a section")
        << "//Notes\nA"_ba
        << QStringList{opened(1, u"//Notes"_s, Section::Notes), u"2:note A"_s, u"end"_s} << -1 << 0;
    // The key is what follows the first two characters, whatever those are. The line end after Y
    // does not produce another, empty line.
    QTest::newRow("a header's first two characters are passed over")
        << "xxSystem\nY\n"_ba
        << QStringList{opened(1, u"xxSystem"_s, Section::System), u"2:name Y"_s, u"end"_s} << -1
        << 0;
    // None differs from Unknown here: an unknown section swallows lines up to its end line, while
    // after a bare "//" the very next line is read as a header again.
    QTest::newRow("an empty key opens no section; the next line is a header")
        << "//\n//Notes\nA\n"_ba
        << QStringList{opened(1, u"//"_s, Section::None), opened(2, u"//Notes"_s, Section::Notes),
                       u"3:note A"_s, u"end"_s}
        << -1 << 0;
    QTest::newRow("the line after an end line is a header, a second end line too")
        << "//Notes\nA\n//End\n//End\n//Notes\nB\n//End\n//EOF\n"_ba
        << QStringList{opened(1, u"//Notes"_s, Section::Notes),
                       u"2:note A"_s,
                       opened(4, u"//End"_s, Section::Unknown),
                       u"5:skip //Notes"_s,
                       u"6:skip B"_s,
                       u"end"_s}
        << -1 << 0;
    // Both ends of the line count, and so does case: //NotesEnd and "// End" close a section,
    // while //end, /xEnd and x/End are ordinary notes.
    QTest::newRow("any line from \"//\" to \"End\" is an end line")
        << "//Notes\nA\n//NotesEnd\n//System\nB\n// End\n"
           "//Notes\n//end\n/xEnd\nx/End\n//End\n//EOF\n"_ba
        << QStringList{opened(1, u"//Notes"_s, Section::Notes),
                       u"2:note A"_s,
                       opened(4, u"//System"_s, Section::System),
                       u"5:name B"_s,
                       opened(7, u"//Notes"_s, Section::Notes),
                       u"8:note //end"_s,
                       u"9:note /xEnd"_s,
                       u"10:note x/End"_s,
                       u"end"_s}
        << -1 << 0;
    QTest::newRow("a bare \"//\" inside a section is one of its lines")
        << "//Notes\nA\n//\nB\n//End\n//EOF\n"_ba
        << QStringList{opened(1, u"//Notes"_s, Section::Notes), u"2:note A"_s, u"3:note //"_s,
                       u"4:note B"_s, u"end"_s}
        << -1 << 0;
    QTest::newRow("a header inside a section is one of its lines")
        << "//System\n//Races\n//End\n//EOF\n"_ba
        << QStringList{opened(1, u"//System"_s, Section::System), u"2:name //Races"_s, u"end"_s}
        << -1 << 0;
    // After an end line the parser wants another line, a header or //EOF. A file that stops there
    // fails at its last line, whereas one that stops inside a section ends normally.
    QTest::newRow("end line last")
        << "//Notes\nA\n//End"_ba
        << QStringList{opened(1, u"//Notes"_s, Section::Notes), u"2:note A"_s}
        << int(FailureKind::ReadPastEnd) << 3;
    // A header needs its two leading characters. B has one and fails, while the bare "//" above is
    // just long enough.
    QTest::newRow("short header") << "//Notes\nA\n//End\nB\n"_ba
                                  << QStringList{opened(1, u"//Notes"_s, Section::Notes),
                                                 u"2:note A"_s}
                                  << int(FailureKind::InvalidArgument) << 4;
    // The count event comes before the range check, so a consumer sees the 0 although the read
    // then fails.
    QTest::newRow("count below 1 is read, but sizes nothing")
        << "//RaceCount\n0\n"_ba
        << QStringList{opened(1, u"//RaceCount"_s, Section::RaceCount), u"2:count races 0"_s}
        << int(FailureKind::OutOfRange) << 2;
    // The lowest value a qint16 holds. It is still reported as a count, but the failure is an
    // Overflow and not the OutOfRange that 0 gives.
    QTest::newRow("count -32768") << "//ClassCount\n-32768\n"_ba
                                  << QStringList{u"1:open //ClassCount "_s +
                                                     QString::number(int(Section::ClassCount)),
                                                 u"2:count classes -32768"_s}
                                  << int(FailureKind::Overflow) << 2;
    // Text that is no number fails before there is a count to report, so the section's opening is
    // the last event.
    QTest::newRow("count not a number")
        << "//SkillCount\nx\n"_ba << QStringList{opened(1, u"//SkillCount"_s, Section::SkillCount)}
        << int(FailureKind::TypeMismatch) << 2;
    // The parser starts from an empty GameSystem, so there are no skill slots and the first list
    // line is already one too many.
    QTest::newRow("list line before any count")
        << "//Skills\nClimb;Str\n"_ba << QStringList{opened(1, u"//Skills"_s, Section::Skills)}
        << int(FailureKind::OutOfRange) << 2;
    QTest::newRow("one list line more than the count")
        << "//RaceCount\n1\n//End\n//Races\nA;+0,+0,+0,+0,+0,+0,\nB;+0,+0,+0,+0,+0,+0,\n"_ba
        << QStringList{opened(1, u"//RaceCount"_s, Section::RaceCount), u"2:count races 1"_s,
                       u"2:sized races 1"_s, opened(4, u"//Races"_s, Section::Races),
                       u"5:race 0 A"_s}
        << int(FailureKind::OutOfRange) << 6;
    // Opening the section again sets the slot back to 0, so B replaces A and the second slot stays
    // unfilled, which is no failure.
    QTest::newRow("a section read again fills from its first slot")
        << "//RaceCount\n2\n//End\n//Races\nA;+0,+0,+0,+0,+0,+0,\n//End\n"
           "//Races\nB;+0,+0,+0,+0,+0,+0,\n"_ba
        << QStringList{opened(1, u"//RaceCount"_s, Section::RaceCount),
                       u"2:count races 2"_s,
                       u"2:sized races 2"_s,
                       opened(4, u"//Races"_s, Section::Races),
                       u"5:race 0 A"_s,
                       opened(7, u"//Races"_s, Section::Races),
                       u"8:race 0 B"_s,
                       u"end"_s}
        << -1 << 0;
    // The skill event is missing: a line that fails partway is not reported as read.
    QTest::newRow("skill line without its separator")
        << "//SkillCount\n1\n//End\n//Skills\nClimb\n"_ba
        << QStringList{opened(1, u"//SkillCount"_s, Section::SkillCount), u"2:count skills 1"_s,
                       u"2:sized skills 1"_s, opened(4, u"//Skills"_s, Section::Skills)}
        << int(FailureKind::InvalidArgument) << 5;
}

void TestSystemFileParser::events()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    QFETCH(int, kind);
    QFETCH(int, line);
    // The braces matter: with round ones, parser(GameSystem()) would declare a function instead of
    // an object.
    SystemFileParser parser{GameSystem()};
    QVERIFY(parser.open(folder.write(file)));
    Recorder recorder{GameSystem()};
    const std::optional<ReadFailure> failure = parser.read(recorder);
    // Compared before the failure, so a wrong run shows first how far it got.
    QCOMPARE(recorder.events, expected);
    QCOMPARE(failure ? int(failure->kind) : -1, kind);
    QCOMPARE(failure ? failure->line : 0, line);
}

// The consumer's record holds the fields read before the failure; the read stops there.
void TestSystemFileParser::failedLineLeavesItsRecordPartlyRead()
{
    SystemFileParser parser{GameSystem()};
    // B fails at its third adjustment, +x, after the name and two adjustments have been read into
    // slot 1.
    QVERIFY(parser.open(folder.write("//RaceCount\n2\n//End\n//Races\nA;+0,+0,+0,+0,+0,+0,\n"
                                     "B;+1,+2,+x,+0,+0,+0,\n"_ba)));
    Recorder recorder{GameSystem()};
    const std::optional<ReadFailure> failure = parser.read(recorder);
    QVERIFY(failure);
    QCOMPARE(int(failure->kind), int(FailureKind::TypeMismatch));
    QCOMPARE(failure->line, 6);
    // The detail quotes the offending field, which lets a user find it within the line.
    QVERIFY(failure->detail.contains(u"\"+x\""_s));
    QCOMPARE(recorder.races.at(1).name(), u"B"_s);
    QCOMPARE(recorder.races.at(1).adjustment(1), qint16(2));
    // B's record is partly filled, yet no event announces it, so a consumer that acts on raceRead
    // alone never takes it for a complete race.
    QCOMPARE(recorder.events.last(), u"5:race 0 A"_s);
}

// Tables that carry over take list lines up to their slots, and class lines are read with the
// carried skill count until a SkillCount line replaces it.
void TestSystemFileParser::carriedOverTablesTakeLines()
{
    // skillCount is set to 3 while the skills table stays empty, which shows that the parser keeps
    // the number of skills apart from the number of skill slots.
    GameSystem before;
    before.races.resize(1);
    before.classes.resize(2);
    before.skillCount = 3;
    SystemFileParser parser(before);
    QCOMPARE(parser.slots(Table::Races), 1);
    QCOMPARE(parser.slots(Table::Skills), 0);
    QCOMPARE(parser.skillCount(), qint16(3));
    // X and C fill class slots 0 and 1 under the carried count of 3. After the new count of 1, the
    // second Classes section starts at slot 0 again, so D replaces X and C stays.
    QVERIFY(parser.open(folder.write("//Classes\nX;d6;1:2;OOO;2;O\nC;d6;1:2;OOO;2;-O-\n//End\n"
                                     "//SkillCount\n1\n//End\n//Classes\nD;d8;1:1;OOO;2;O\n//End\n"
                                     "//Races\nA;+0,+0,+0,+0,+0,+0,\nB;+0,+0,+0,+0,+0,+0,\n"_ba)));
    Recorder recorder(before);
    const std::optional<ReadFailure> failure = parser.read(recorder);
    // Read with three skills, the flags -O- make skill 1 a class skill and leave skill 2 out.
    const CharacterClass& threeSkills = recorder.classes.at(1);
    QCOMPARE(threeSkills.name(), u"C"_s);
    QVERIFY(threeSkills.isClassSkill(1));
    QVERIFY(!threeSkills.isClassSkill(2));
    // D was read after the count dropped to 1, so its single flag covers skill 0 alone.
    const CharacterClass& oneSkill = recorder.classes.at(0);
    QCOMPARE(oneSkill.name(), u"D"_s);
    QVERIFY(oneSkill.isClassSkill(0));
    QVERIFY(!oneSkill.isClassSkill(1));
    // The SkillCount line changes both numbers: the count falls from 3 to 1, and the slots rise
    // from 0 to 1.
    QCOMPARE(parser.skillCount(), qint16(1));
    QCOMPARE(parser.slots(Table::Skills), 1);
    QVERIFY(recorder.events.contains(u"12:race 0 A"_s));
    QVERIFY(failure);
    QCOMPARE(failure->line, 13);
    QCOMPARE(failure->detail, u"more race lines than the 1 that RaceCount declares; raise the "
                              "count, or remove this line"_s);
}

QTEST_APPLESS_MAIN(TestSystemFileParser)
#include "tst_system_file_parser.moc"
