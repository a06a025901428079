/*
 * Compares what a review of a system file reports, its warnings and its failure, with written
 * expectations and with a real load of the same file. Tests build a file, often by editing
 * `minimal`, write it through LoaderFixture and review it against the fixture's system, which
 * holds what an earlier load left. compareOneRead then requires that one combined read gives the
 * same as a separate review and load. Loading into the fixture changes that system, so the tests
 * review first and load the file under test last, while compareOneRead works on copies.
 */
#include "data/SystemFileWarnings.h"
#include "support/LoaderFixture.h"
#include "support/TestFiles.h"

#include <QRegularExpression>
#include <limits>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

// The class keeps no state of its own: a slot that writes files makes its own LoaderFixture, so
// neither rows nor tests see the tables another one loaded.
class TestSystemFileWarnings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void warnings_data();
    void warnings();
    void warningsStopAtFailure();
    void flagMessages_data();
    void flagMessages();
    void longTextShortened_data();
    void longTextShortened();
    void links_data();
    void links();
    void columns_data();
    void columns();
    void readOneAfterAnother();
    void failureColumns_data();
    void failureColumns();
    void agreesWithLoad_data();
    void agreesWithLoad();
    void shippedSystemHasNone();
    void encoding();
};

namespace {
// One race, one skill and one class, so that a row warns about nothing else.
const QByteArray minimal = "//RaceCount\n1\n//End\n//Races\nA;+0,+0,+0,+0,+0,+0,\n//End\n"
                           "//SkillCount\n1\n//End\n//Skills\nClimb;Str\n//End\n"
                           "//ClassCount\n1\n//End\n//Classes\nC;d6;1:2;OOO;2;O\n//End\n"_ba;

const QByteArray endOfFile = "//EOF\n"_ba;

// "code:line" for each warning, in order.
QStringList codesAndLines(const SystemFileReview& review)
{
    QStringList found;
    for (const SystemFileWarning& warning : review.warnings)
        found.append(warning.code + u':' + QString::number(warning.line));
    return found;
}

// The load and the review from one read give what the two reads of their own give: `review` is
// reviewSystemFile's on `before`, and the load is done again here from a copy of `before`.
// A load that keeps no records (`kept` None) gives the same with empty tables.
void compareOneRead(const QString& path, const GameSystem& before, const SystemFileReview& review,
                    RecordsKept kept)
{
    // A copy is loaded because counts and tables left by an earlier load affect the result:
    // `before` must reach both loads as the review saw it.
    const LoadResult load = loadSystemFile(path, GameSystem(before));
    const ReviewedLoad both = loadAndReviewSystemFile(path, GameSystem(before), kept);
    const QList<SystemFileWarning> oneRead = both.review.warnings.toList();
    const QList<SystemFileWarning> reviewed = review.warnings.toList();
    // A failing QCOMPARE returns from this function, so the indexing below runs just when both
    // lists have the same length.
    QCOMPARE(oneRead.size(), reviewed.size());
    for (qsizetype i = 0; i < reviewed.size(); ++i) {
        QCOMPARE(oneRead[i].line, reviewed[i].line);
        QCOMPARE(oneRead[i].code, reviewed[i].code);
        QCOMPARE(oneRead[i].message, reviewed[i].message);
        QCOMPARE(oneRead[i].column, reviewed[i].column);
        QCOMPARE(oneRead[i].length, reviewed[i].length);
    }
    QCOMPARE(both.review.opened, review.opened);
    QCOMPARE(both.review.readsUtf8, review.readsUtf8);
    QCOMPARE(both.review.failure, review.failure);
    QCOMPARE(both.review.failureLine, review.failureLine);
    QCOMPARE(both.review.failureProblem, review.failureProblem);
    QCOMPARE(both.review.failureColumn, review.failureColumn);
    QCOMPARE(both.review.failureLength, review.failureLength);

    // Comparing first whether a failure exists makes it sound to dereference both optionals in the
    // branch.
    QCOMPARE(bool(both.load.failure), bool(load.failure));
    if (load.failure) {
        QCOMPARE(int(both.load.failure->kind), int(load.failure->kind));
        QCOMPARE(both.load.failure->line, load.failure->line);
        QCOMPARE(both.load.failure->description, load.failure->description);
    }
    // The tables are compared after a failure as well: what a broken load leaves behind must also
    // be the same.
    const GameSystem& one = both.load.system;
    QCOMPARE(one.name, load.system.name);
    // Without records the lists keep only their first names, and give their lengths.
    const qsizetype shown =
        kept == RecordsKept::All ? std::numeric_limits<qsizetype>::max() : namesKeptWithoutRecords;
    // first(n) requires that n is not above the length, hence the minimum. Two names with no limit
    // give min(2, the largest qsizetype), which is 2.
    const auto first = [shown](const QStringList& names) {
        return names.first(std::min(names.size(), shown));
    };
    QCOMPARE(one.raceNames, first(load.system.raceNames));
    QCOMPARE(one.classNames, first(load.system.classNames));
    // The lengths are compared with the full lists of the separate load, so they must be right
    // even where the combined load has cut its own lists of names.
    QCOMPARE(both.load.racesListed, load.system.raceNames.size());
    QCOMPARE(both.load.classesListed, load.system.classNames.size());
    QCOMPARE(one.notes, load.system.notes);
    QCOMPARE(one.link, load.system.link);
    QCOMPARE(one.raceCount, load.system.raceCount);
    QCOMPARE(one.skillCount, load.system.skillCount);
    QCOMPARE(one.classCount, load.system.classCount);
    // Without records these three tables stay empty, although the declared counts, notes and link
    // compared above are the same as in a full load.
    if (kept == RecordsKept::None) {
        QVERIFY(one.races.empty());
        QVERIFY(one.skills.empty());
        QVERIFY(one.classes.empty());
    } else {
        // Races and classes are compared here by number, skills by their contents as well.
        QCOMPARE(one.races.size(), load.system.races.size());
        QCOMPARE(one.skills.size(), load.system.skills.size());
        for (size_t i = 0; i < load.system.skills.size(); ++i) {
            QCOMPARE(one.skills[i].name, load.system.skills[i].name);
            QCOMPARE(one.skills[i].keyAbility, load.system.skills[i].keyAbility);
        }
        QCOMPARE(one.classes.size(), load.system.classes.size());
    }
    // Names and traits are compared in both modes, so a load that keeps no records must still keep
    // these entries.
    QCOMPARE(one.names.size(), load.system.names.size());
    for (size_t i = 0; i < load.system.names.size(); ++i) {
        QCOMPARE(one.names[i].race, load.system.names[i].race);
        QCOMPARE(one.names[i].given, load.system.names[i].given);
        QCOMPARE(one.names[i].family, load.system.names[i].family);
    }
    QCOMPARE(one.traits.size(), load.system.traits.size());
    for (size_t i = 0; i < load.system.traits.size(); ++i) {
        QCOMPARE(one.traits[i].label, load.system.traits[i].label);
        QCOMPARE(one.traits[i].options, load.system.traits[i].options);
    }
}

void compareOneRead(const QString& path, const GameSystem& before, const SystemFileReview& review)
{
    compareOneRead(path, before, review, RecordsKept::All);
    // QCOMPARE and QVERIFY return from the function they stand in, not from the test slot. Without
    // this question a failure in the first mode would be followed by a second comparison and a
    // second report.
    if (QTest::currentTestFailed())
        return;
    compareOneRead(path, before, review, RecordsKept::None);
}
} // namespace

// Each row: the file loaded before (empty: a fresh start), the file (a "//EOF" line is added),
// the warnings it gives as "code:line", and a piece of the first warning's message.
void TestSystemFileWarnings::warnings_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("message");

    // An empty `before` makes the test skip the first load, so the file meets a system without
    // tables.
    const QByteArray fresh;
    // Works on a copy, since QByteArray::replace changes its object. It replaces each occurrence
    // and leaves the text as it was when `from` is not found, so `from` has to be long enough to
    // occur once: "1" alone would hit many lines, "//RaceCount\n1" hits one.
    const auto changed = [](const char* from, const char* to) {
        return QByteArray(minimal).replace(from, to);
    };
    // Two races of one name. A row that uses them must also raise the race count to 2, or the
    // second would lie beyond the table.
    const QByteArray secondRace = "A;+0,+0,+0,+0,+0,+0,\nA;+1,+0,+0,+0,+0,+0,\n";

    // An empty message tells the test not to look at a first warning, as there may be none.
    QTest::newRow("clean") << fresh << minimal << QStringList{} << QString();
    // No flags for one skill give no warning, while a flag list that is short but not empty does.
    // The text inside the comment section is skipped silently.
    QTest::newRow("comment section, empty flags")
        << fresh << changed(";2;O\n", ";2;\n") + "//Comment\nanything\n//End\n"
        << QStringList{} << QString();
    // A blank at the edge of a name or a key ability is kept, so that the name without it is
    // not found; it is warned about, and the file loads.
    QTest::newRow("race name with a blank at its end")
        << fresh << changed("\nA;+0", "\nEmberkin ;+0") << QStringList{u"blank-at-edge:5"_s}
        << u"race 'Emberkin ' has a blank at the end of its name, which is kept as part of the "
           "name, so that the name without it is not found; remove the blank"_s;
    QTest::newRow("class name with a tab at its start")
        << fresh << changed("\nC;d6", "\n\tC;d6") << QStringList{u"blank-at-edge:17"_s}
        << u"class '\tC' has a blank at the start of its name"_s;
    QTest::newRow("skill name with blanks at both edges")
        << fresh << changed("\nClimb;", "\n Climb ;") << QStringList{u"blank-at-edge:11"_s}
        << u"skill ' Climb ' has a blank at the start and at the end of its name"_s;
    // A key ability is quoted with its blank and shown in the form the user would see, so the
    // message reveals a character that is hard to notice in the file.
    QTest::newRow("key ability with a blank at its start")
        << fresh << changed(";Str\n", "; Str\n") << QStringList{u"blank-at-edge:11"_s}
        << u"skill 'Climb' has a blank at the start of its key ability ' Str', which is kept and "
           "shown, as in 'Climb ( Str)'; remove the blank"_s;
    QTest::newRow("key ability with a blank at its end")
        << fresh << changed(";Str\n", ";Str \n") << QStringList{u"blank-at-edge:11"_s}
        << u"of its key ability 'Str '"_s;
    QTest::newRow("repeated name with a blank: each warning once")
        << fresh
        << changed("1\n//End\n//Races\nA;+0,+0,+0,+0,+0,+0,\n",
                   "2\n//End\n//Races\nA ;+0,+0,+0,+0,+0,+0,\nA ;+0,+0,+0,+0,+0,+0,\n")
        << QStringList{u"blank-at-edge:5"_s, u"blank-at-edge:6"_s, u"duplicate-name:6"_s}
        << QString();
    QTest::newRow("blanks inside names and a key ability")
        << fresh << changed("\nClimb;Str", "\nRope Climb;Str or Dex") << QStringList{} << QString();
    // The lines under the misspelt header are skipped, so race A there does not count as a first
    // listing and the proper section gives no duplicate warning.
    QTest::newRow("header in other letter case")
        << fresh << "//races\nA;+0,+0,+0,+0,+0,+0,\n//End\n"_ba + minimal
        << QStringList{u"unknown-section:1"_s}
        << u"section 'races' is not known and its lines are skipped; did you mean 'Races'?"_s;
    QTest::newRow("header with a trailing blank")
        << fresh << minimal + "//NotesLink \nhttp://x\n//End\n"
        << QStringList{u"unknown-section:19"_s}
        << u"section 'NotesLink ' is not known and its lines are skipped; did you mean "
           "'NotesLink'? The header has a blank at its end"_s;
    QTest::newRow("header with a blank after its slashes")
        << fresh << minimal + "// Notes\nx\n//End\n"
        << QStringList{u"unknown-section:19"_s}
        << u"did you mean 'Notes'? The header has a blank at its start"_s;
    QTest::newRow("header with blanks at both edges")
        << fresh << minimal + "//\tNotes \nx\n//End\n"
        << QStringList{u"unknown-section:19"_s}
        << u"did you mean 'Notes'? The header has a blank at its start and one at its end"_s;
    QTest::newRow("header with a blank inside")
        << fresh << minimal + "//Notes Link\nx\n//End\n"
        << QStringList{u"unknown-section:19"_s} << u"did you mean 'NotesLink'?"_s;
    QTest::newRow("unknown key") << fresh << minimal + "//Extras\n1\n//End\n"
                                 << QStringList{u"unknown-section:19"_s}
                                 << u"section 'Extras' is not known"_s;
    // A line "//eof" does not end the file. It is taken as a section header, and reading goes on
    // to the real end line.
    QTest::newRow("end-of-file line in other letter case")
        << fresh << minimal + "//eof\nx\n//End\n"
        << QStringList{u"unknown-section:19"_s} << u"'//EOF'"_s;
    QTest::newRow("two end lines")
        << fresh << minimal + "//End\n//Notes\nx\n//End\n"
        << QStringList{u"unknown-section:19"_s, u"missing-end:20"_s} << u"second end line"_s;
    QTest::newRow("text where a header should be")
        << fresh << minimal + "Notes\nx\n//End\n"
        << QStringList{u"unknown-section:19"_s} << u"begins with '//'"_s;
    QTest::newRow("fewer races than declared")
        << fresh << changed("//RaceCount\n1", "//RaceCount\n3")
        << QStringList{u"count-mismatch:2"_s}
        << u"'RaceCount' declares 3 races, but 'Races' lists 1"_s;
    QTest::newRow("fewer skills than declared")
        << fresh << changed("//SkillCount\n1", "//SkillCount\n2")
        << QStringList{u"count-mismatch:8"_s, u"flags-short:17"_s} << u"declares 2 skills"_s;
    QTest::newRow("count without a list")
        << fresh << minimal + "//ClassCount\n2\n//End\n"
        << QStringList{u"count-mismatch:20"_s} << u"'Classes' lists 0"_s;
    // The first replacement adds the second race and the next one raises the count to match, so
    // that the repeated name is the one thing left to warn about.
    QTest::newRow("race name repeats")
        << fresh
        << changed("A;+0,+0,+0,+0,+0,+0,\n", secondRace).replace("//RaceCount\n1", "//RaceCount\n2")
        << QStringList{u"duplicate-name:6"_s} << u"race 'A' is listed already, in line 5"_s;
    QTest::newRow("class name repeats but for letter case")
        << fresh
        << changed("C;d6;1:2;OOO;2;O\n", "C;d6;1:2;OOO;2;O\nc;d8;1:1;OOO;2;O\n")
               .replace("//ClassCount\n1", "//ClassCount\n2")
        << QStringList{u"duplicate-name:18"_s}
        << u"class 'c' differs only in letter case from 'C' in line 17"_s;
    // A and Z are the ends of the ASCII capitals, where a wrong bound in a letter-case comparison
    // would show.
    QTest::newRow("race name repeats but for letter case, A to Z")
        << fresh
        << changed("A;+0,+0,+0,+0,+0,+0,\n", "AZ;+0,+0,+0,+0,+0,+0,\naz;+0,+0,+0,+0,+0,+0,\n")
               .replace("//RaceCount\n1", "//RaceCount\n2")
        << QStringList{u"duplicate-name:6"_s}
        << u"race 'az' differs only in letter case from 'AZ' in line 5"_s;
    QTest::newRow("race name repeats but for letter case after its first letter")
        << fresh
        << changed("A;+0,+0,+0,+0,+0,+0,\n",
                   "elfQueen;+0,+0,+0,+0,+0,+0,\nelfqueen;+0,+0,+0,+0,+0,+0,\n")
               .replace("//RaceCount\n1", "//RaceCount\n2")
        << QStringList{u"duplicate-name:6"_s}
        << u"race 'elfqueen' differs only in letter case from 'elfQueen' in line 5"_s;
    // The names agree in their first 13 characters and differ in the case of the last five, so a
    // comparison that looks just at the beginning cannot tell which message applies.
    QTest::newRow("race name repeats but for letter case in its later units")
        << fresh
        << changed("A;+0,+0,+0,+0,+0,+0,\n", "Order of the EMBER;+0,+0,+0,+0,+0,+0,\n"
                                             "Order of the ember;+0,+0,+0,+0,+0,+0,\n")
               .replace("//RaceCount\n1", "//RaceCount\n2")
        << QStringList{u"duplicate-name:6"_s}
        << u"race 'Order of the ember' differs only in letter case from 'Order of the EMBER'"_s;
    // C3 89 and C3 A9 are É and é: the letter-case rule reaches beyond ASCII.
    QTest::newRow("race name repeats but for letter case outside ASCII")
        << fresh
        << changed("A;+0,+0,+0,+0,+0,+0,\n",
                   "\xc3\x89lan;+0,+0,+0,+0,+0,+0,\n\xc3\xa9LAN;+0,+0,+0,+0,+0,+0,\n")
               .replace("//RaceCount\n1", "//RaceCount\n2")
        << QStringList{u"duplicate-name:6"_s}
        << u"race '\u00E9LAN' differs only in letter case from '\u00C9lan' in line 5"_s;
    // The same pair of letters in names of nine units, so that names of eight units and more are
    // covered with letters outside ASCII too.
    QTest::newRow("race name repeats but for letter case outside ASCII, eight units and more")
        << fresh
        << changed("A;+0,+0,+0,+0,+0,+0,\n",
                   "\xc3\x89landrias;+0,+0,+0,+0,+0,+0,\n\xc3\xa9LANDRIAS;+0,+0,+0,+0,+0,+0,\n")
               .replace("//RaceCount\n1", "//RaceCount\n2")
        << QStringList{u"duplicate-name:6"_s}
        << u"race '\u00E9LANDRIAS' differs only in letter case from '\u00C9landrias' in line 5"_s;
    // U+212A, the Kelvin sign, folds to the ASCII letter k. A name with it can therefore equal a
    // plain ASCII name, and the two must not be kept apart merely because their characters are of
    // different ranges.
    QTest::newRow("race name repeats but for a letter that folds to ASCII")
        << fresh
        << changed("A;+0,+0,+0,+0,+0,+0,\n",
                   "king;+0,+0,+0,+0,+0,+0,\n\xe2\x84\xaaing;+0,+0,+0,+0,+0,+0,\n")
               .replace("//RaceCount\n1", "//RaceCount\n2")
        << QStringList{u"duplicate-name:6"_s}
        << u"race '\u212Aing' differs only in letter case from 'king' in line 5"_s;
    // The order is turned round: the name outside Latin-1 is stored first and the ASCII one is
    // looked up. Both orders must find the match, since either name may be the one in the table.
    QTest::newRow("race name outside Latin-1 first, then in ASCII, eight units and more")
        << fresh
        << changed("A;+0,+0,+0,+0,+0,+0,\n",
                   "\xe2\x84\xaaingsguard;+0,+0,+0,+0,+0,+0,\nkingsguard;+0,+0,+0,+0,+0,+0,\n")
               .replace("//RaceCount\n1", "//RaceCount\n2")
        << QStringList{u"duplicate-name:6"_s}
        << u"race 'kingsguard' differs only in letter case from '\u212Aingsguard' in line 5"_s;
    // The two lines are the same to the letter, so the message must say that the name is listed
    // already and not speak of letter case.
    QTest::newRow("race name outside Latin-1 repeats, eight units and more")
        << fresh
        << changed("A;+0,+0,+0,+0,+0,+0,\n",
                   "Riv\xe2\x80\xba\xe2\x80\x9e Folk;+0,+0,+0,+0,+0,+0,\n"
                   "Riv\xe2\x80\xba\xe2\x80\x9e Folk;+0,+0,+0,+0,+0,+0,\n")
               .replace("//RaceCount\n1", "//RaceCount\n2")
        << QStringList{u"duplicate-name:6"_s}
        << u"race 'Riv\u203A\u201E Folk' is listed already, in line 5"_s;
    QTest::newRow("race name outside Latin-1 first, then in ASCII")
        << fresh
        << changed("A;+0,+0,+0,+0,+0,+0,\n",
                   "\xe2\x84\xaaing;+0,+0,+0,+0,+0,+0,\nking;+0,+0,+0,+0,+0,+0,\n")
               .replace("//RaceCount\n1", "//RaceCount\n2")
        << QStringList{u"duplicate-name:6"_s}
        << u"race 'king' differs only in letter case from '\u212Aing' in line 5"_s;
    // Names of 71 characters that differ just in the last one. The message shortens such long
    // names, so the row asks for the words between them. The joined array is a temporary, but it
    // lives until the end of the full expression, which keeps constData valid during the call.
    QTest::newRow("long race names that differ in letter case")
        << fresh
        << changed("A;+0,+0,+0,+0,+0,+0,\n",
                   QByteArray(QByteArray(70, 'e') + "K;+0,+0,+0,+0,+0,+0,\n" + QByteArray(70, 'e') +
                              "k;+0,+0,+0,+0,+0,+0,\n")
                       .constData())
               .replace("//RaceCount\n1", "//RaceCount\n2")
        << QStringList{u"duplicate-name:6"_s} << u"differs only in letter case from"_s;
    // Enough names that the table's look-ups compare many names of other hashes.
    QByteArray numbered, padded;
    // The first set has names that begin others, such as R1 and R10. The second pads the numbers
    // to four digits, R0000 to R4999, so that length cannot tell the names apart. Neither holds a
    // repeat, and a look-up that stopped at a mere likeness would report one.
    for (int i = 0; i < 5000; ++i) {
        numbered += "R" + QByteArray::number(i) + ";+0,+0,+0,+0,+0,+0,\n";
        padded += "R" + QByteArray::number(i).rightJustified(4, '0') + ";+0,+0,+0,+0,+0,+0,\n";
    }
    QTest::newRow("many race names, some the start of others")
        << fresh
        << changed("A;+0,+0,+0,+0,+0,+0,\n", numbered.constData())
               .replace("//RaceCount\n1", "//RaceCount\n5000")
        << QStringList{} << QString();
    QTest::newRow("many race names of one length")
        << fresh
        << changed("A;+0,+0,+0,+0,+0,+0,\n", padded.constData())
               .replace("//RaceCount\n1", "//RaceCount\n5000")
        << QStringList{} << QString();
    // Each name again in another letter case, in a second section: the table full, the first
    // names all over it, its ends among them, are looked up again.
    QByteArray twice;
    for (int i = 0; i < 10000; ++i)
        twice += "R" + QByteArray::number(i) + ";+0,+0,+0,+0,+0,+0,\n";
    twice += "//End\n//Races\n";
    QStringList repeats{u"repeated-section:10006"_s};
    // The second section does not use up more of the declared 10,000: no failure is expected, just
    // one duplicate warning for each name.
    for (int i = 0; i < 10000; ++i) {
        twice += "r" + QByteArray::number(i) + ";+0,+0,+0,+0,+0,+0,\n";
        repeats.append(u"duplicate-name:"_s + QString::number(10007 + i));
    }
    // Names of every length up to 40 units, again in capitals: the first units and the last
    // of each, and those between, are kept and compared.
    const QByteArray letters = "Abcdefghijklmnopqrstuvwxyz0123456789wxyz";
    QByteArray lengths;
    for (int size = 1; size <= 40; ++size)
        lengths += letters.left(size) + ";+0,+0,+0,+0,+0,+0,\n";
    lengths += "//End\n//Races\n";
    QStringList lengthRepeats{u"repeated-section:46"_s};
    // The name of one letter, "A", is a capital already and repeats exactly; the longer ones
    // repeat in another letter case. Both kinds have the same code, so one list of expectations
    // covers them.
    for (int size = 1; size <= 40; ++size) {
        lengths += letters.left(size).toUpper() + ";+0,+0,+0,+0,+0,+0,\n";
        lengthRepeats.append(u"duplicate-name:"_s + QString::number(46 + size));
    }
    QTest::newRow("race names of every length to 40, each again in capitals")
        << fresh
        << changed("A;+0,+0,+0,+0,+0,+0,\n", lengths.constData())
               .replace("//RaceCount\n1", "//RaceCount\n40")
        << lengthRepeats << u"section 'Races' comes a second time"_s;
    QTest::newRow("many race names, each again in another letter case")
        << fresh
        << changed("A;+0,+0,+0,+0,+0,+0,\n", twice.constData())
               .replace("//RaceCount\n1", "//RaceCount\n10000")
        << repeats << u"section 'Races' comes a second time"_s;
    // The class gets a second flag together with the second skill. With one flag left, flags-short
    // would join the expected warning.
    QTest::newRow("skill name repeats")
        << fresh
        << changed("Climb;Str\n", "Climb;Str\nClimb;Dex\n")
               .replace("//SkillCount\n1", "//SkillCount\n2")
               .replace(";2;O\n", ";2;OO\n")
        << QStringList{u"duplicate-name:12"_s} << u"skill 'Climb' is listed already"_s;
    QTest::newRow("flags shorter than skills")
        << fresh
        << changed("Climb;Str\n", "Climb;Str\nSwim;Str\nLore;Int\n")
               .replace("//SkillCount\n1", "//SkillCount\n3")
        << QStringList{u"flags-short:19"_s}
        << u"its last flag, 'O', stands for the remaining 2 skills too, making them class skills"_s;
    // Three flags for one skill: the first is used, so 3 - 1 = 2 are ignored.
    QTest::newRow("flags longer than skills")
        << fresh << changed(";2;O\n", ";2;O-O\n") << QStringList{u"flags-long:17"_s}
        << u"3 class-skill flags for 1 skill: the last 2 are ignored"_s;
    QTest::newRow("lists rely on the counts loaded before")
        << minimal
        << "//Races\nB;+0,+0,+0,+0,+0,+0,\n//End\n//Classes\nD;d6;1:2;OOO;2;O\n//End\n"_ba
        << QStringList{u"count-carried-over:1"_s, u"count-carried-over:4"_s,
                       u"count-carried-over:4"_s}
        << u"section 'Races' has no 'RaceCount' before it in this file"_s;
    // Without a count line in the file the names table grows as it goes, keeping the first of
    // each name.
    QByteArray manyRaces = "//RaceCount\n301\n//End\n", carriedList = "//Races\n";
    for (int i = 0; i < 300; ++i)
        carriedList += "Race " + QByteArray::number(i) + ";+0,+0,+0,+0,+0,+0,\n";
    carriedList += "RACE 7;+0,+0,+0,+0,+0,+0,\n//End\n";
    QTest::newRow("many names without a count line in the file")
        << manyRaces + carriedList.left(carriedList.indexOf("RACE")) + "//End\n"
        << carriedList
        << QStringList{u"count-carried-over:1"_s, u"duplicate-name:302"_s, u"empty-system:0"_s}
        << u"section 'Races' has no 'RaceCount'"_s;
    // The earlier system has room for 3 races and 1 skill. The expected text says 1, so the
    // message must take the size of the table that the section fills.
    QTest::newRow("a list relies on its own table's size loaded before")
        << changed("//RaceCount\n1", "//RaceCount\n3") << "//Skills\nSwim;Str\n//End\n"_ba
        << QStringList{u"count-carried-over:1"_s, u"empty-system:0"_s}
        << u"fills the table of the system loaded before, of 1 skill"_s;
    QTest::newRow("empty file") << fresh << QByteArray() << QStringList{u"empty-system:0"_s}
                                << u"no races and no classes: Generate rolls the scores but shows "
                                   "no race and no class"_s;
    QTest::newRow("no classes") << fresh << minimal.left(minimal.indexOf("//ClassCount"))
                                << QStringList{u"empty-system:0"_s}
                                << u"lists no classes: Generate rolls the scores but shows no "
                                   "class"_s;
    // Notes run to an end line whatever they contain, so the race inside them is text: no repeated
    // section is reported, although `minimal` has a races section.
    QTest::newRow("notes without end line swallow a header")
        << fresh << minimal + "//Notes\nx\n//Races\nB;+0,+0,+0,+0,+0,+0,\n//End\n"
        << QStringList{u"missing-end:21"_s}
        << u"'//Races' is read as a line of section 'Notes', not as a header"_s;
    // Two slashes with nothing after them are no header, so they may stand in notes without a
    // warning.
    QTest::newRow("a bare header mark inside notes")
        << fresh << minimal + "//Notes\nx\n//\ny\n//End\n"
        << QStringList{} << QString();
    QTest::newRow("notes without end line swallow a comment header")
        << fresh << minimal + "//Notes\nx\n//Comment\nremark\n//End\n"
        << QStringList{u"missing-end:21"_s}
        << u"'//Comment' is read as a line of section 'Notes', not as a header"_s;
    // A skipped section takes in lines in the same way as a known one, so it gets the warning for
    // the missing end line in addition to its own.
    QTest::newRow("skipped section without end line swallows a comment header")
        << fresh << minimal + "//Extras\nx\n//Comment\nremark\n//End\n"
        << QStringList{u"unknown-section:19"_s, u"missing-end:21"_s} << u"'Extras'"_s;
    QTest::newRow("skill points of two digits")
        << fresh
        << changed("Climb;Str\n", "Climb;Str\nSwim;Str\nLore;Int\nRide;Dex\nHide;Dex\n")
               .replace("//SkillCount\n1", "//SkillCount\n5")
               .replace("C;d6;1:2;OOO;2;O\n", "Warden;d10;1:1;OM-;12;O--O-\n")
        << QStringList{u"skill-points-digit:21"_s, u"moderate-save-undefined:21"_s}
        << u"class 'Warden' has '12' for its skill points, but skill points are one digit (0 to "
           "9) followed by ';': the class gets 1 skill point, and its class-skill flags start one "
           "character early, at ';'"_s;
    // Here the shifted flags, ";O", happen to number two for 2 skills, so their count looks right.
    // The slip must be found from the skill points themselves.
    QTest::newRow("skill points of two digits, flags one short")
        << fresh
        << changed("Climb;Str\n", "Climb;Str\nSwim;Str\n")
               .replace("//SkillCount\n1", "//SkillCount\n2")
               .replace(";2;O\n", ";10;O\n")
        << QStringList{u"skill-points-digit:18"_s}
        << u"'10' for its skill points, but skill points are one digit (0 to 9) followed by ';': "
           "the class gets 1 skill point, and its class-skill flags start one character early, "
           "at ';'"_s;
    // The blank takes the separator's place, and the flags again begin at ';'. The quotation
    // includes the blank, which would otherwise go unseen.
    QTest::newRow("blank between skill points and separator")
        << fresh << changed(";2;O\n", ";2 ;O\n") << QStringList{u"skill-points-digit:17"_s}
        << u"'2 ' for its skill points"_s;
    // The character after the digit is passed over without regard to what it is, so a comma gives
    // the same class as a semicolon and no warning.
    QTest::newRow("another separator after the skill points")
        << fresh << changed(";2;O\n", ";2,O\n") << QStringList{} << QString();

    // The Names and Traits sections: a line that does not fit, a list without entries, a second
    // line for a race or a label, names for no race of the file.
    const auto names = [](const char* lines) -> QByteArray {
        // The stated return type turns the sum into a QByteArray at once, even where Qt builds
        // sums as expressions that refer to their parts, one of which, `lines`, belongs to the
        // caller.
        return minimal + "//Names\n" + lines + "//End\n";
    };
    const auto traits = [](const char* lines) -> QByteArray {
        return minimal + "//Traits\n" + lines + "//End\n";
    };
    // Two cases that look odd but fit: a family part that is wholly empty after its ';', and a
    // second ';' in a traits line, which belongs to the option's text. A third ';' in a names line
    // is reported below.
    QTest::newRow("names and traits that fit")
        << fresh << names("A;Ara\\Bel;Sun\n*;Tam;\n") + "//Traits\nQuirk;Hums; badly\n//End\n"
        << QStringList{} << QString();
    // Races may follow the names, so whether a name's race exists can be decided just when the
    // file has been read to its end.
    QTest::newRow("names before the races")
        << fresh << "//Names\nA;Ara\n//End\n"_ba + minimal << QStringList{} << QString();
    QTest::newRow("names line without a semicolon")
        << fresh << names("Names I like\n") << QStringList{u"names-line-skipped:20"_s}
        << u"the names line is skipped: it has no ';' after the race; a names line is the race "
           "(or '*'), ';', the given names and, where the race has them, ';' and the family "
           "names, each list apart by '\\', such as 'Dwarf;Borin\\Dagna;Ironhand\\Stone'"_s;
    QTest::newRow("names line without a race")
        << fresh << names(";Ara\n") << QStringList{u"names-line-skipped:20"_s}
        << u"it names no race before its ';'"_s;
    QTest::newRow("names line with a third semicolon")
        << fresh << names("A;Ara;Sun;Moon\n") << QStringList{u"names-line-skipped:20"_s}
        << u"it has a third ';'"_s;
    QTest::newRow("blank names line")
        << fresh << names("\n") << QStringList{u"names-line-skipped:20"_s} << u"no ';'"_s;
    QTest::newRow("traits line without a semicolon")
        << fresh << traits("Quirk\n") << QStringList{u"traits-line-skipped:20"_s}
        << u"the traits line is skipped: it has no ';' after the label; a traits line is the "
           "label, ';' and the options apart by '\\', such as "
           "'Demeanour;Curt\\Cheerful\\Wary'"_s;
    QTest::newRow("traits line without a label")
        << fresh << traits(";Hums\n") << QStringList{u"traits-line-skipped:20"_s}
        << u"it has no label before its ';'"_s;
    // In the file this is "A;\\;Sun": two separators with nothing around them, so the list has no
    // entries although its text is not empty.
    QTest::newRow("names line without given names")
        << fresh << names("A;\\\\;Sun\n") << QStringList{u"empty-list:20"_s}
        << u"the names line for race 'A' has no given names and is skipped"_s;
    QTest::newRow("names line for every race without given names")
        << fresh << names("*;\n") << QStringList{u"empty-list:20"_s}
        << u"the names line for every other race ('*') has no given names"_s;
    // The family part is a single backslash, a list begun but without entries, and is reported. A
    // part with no text at all is not.
    QTest::newRow("family part without entries")
        << fresh << names("A;Ara;\\\n") << QStringList{u"empty-list:20"_s}
        << u"the names line for race 'A' has no family names after its second ';', so its names "
           "are given names alone"_s;
    QTest::newRow("traits line without options")
        << fresh << traits("Quirk;\\\n") << QStringList{u"empty-list:20"_s}
        << u"trait 'Quirk' has no options and is skipped"_s;
    QTest::newRow("second names line for a race")
        << fresh << names("A;Ara\nA;Bel\n") << QStringList{u"names-repeated:21"_s}
        << u"the names line for race 'A' comes a second time (first in line 20) and is skipped: "
           "the first line for a race wins"_s;
    QTest::newRow("second names line for every race")
        << fresh << names("*;Ara\nA;Cai\n*;Bel\n") << QStringList{u"names-repeated:22"_s}
        << u"('*') comes a second time (first in line 20)"_s;
    QTest::newRow("a line skipped is no race's first")
        << fresh << names("A;\\\nA\nA;Ara\n")
        << QStringList{u"empty-list:20"_s, u"names-line-skipped:21"_s} << QString();
    QTest::newRow("second traits line for a label")
        << fresh << traits("Quirk;Hums\nMotive;Gold\nQuirk;Taps\nquirk;Sings\n")
        << QStringList{u"traits-repeated:22"_s}
        << u"trait 'Quirk' comes a second time (first in line 20) and is skipped: the first line "
           "for a label wins"_s;
    QTest::newRow("names for a race the file does not list")
        << fresh << names("B;Ara\n") << QStringList{u"names-race-unknown:20"_s}
        << u"the names line for race 'B' names no race of the file, so no character gets its "
           "names"_s;
    // Names reach a race just when the spelling is exact, so "a" gets no race; the search without
    // regard to letter case serves the suggestion.
    QTest::newRow("names for a race in another letter case")
        << fresh << names("a;Ara\n") << QStringList{u"names-race-unknown:20"_s}
        << u"no race of the file, so no character gets its names; did you mean 'A'?"_s;
    // Races listed in two letter cases: each is a race, and of the others the last is meant.
    const QByteArray twoCases =
        "//RaceCount\n3\n//End\n//Races\nAb;+0,+0,+0,+0,+0,+0,\nAb;+0,+0,+0,+0,+0,+0,\n"
        "AB;+0,+0,+0,+0,+0,+0,\n//End\n"
        "//SkillCount\n1\n//End\n//Skills\nClimb;Str\n//End\n"
        "//ClassCount\n1\n//End\n//Classes\nC;d6;1:2;OOO;2;O\n//End\n"_ba;
    QTest::newRow("names for a race listed again in another letter case")
        << fresh << twoCases + "//Names\nAB;Ara\nAb;Bel\n//End\n"
        << QStringList{u"duplicate-name:6"_s, u"duplicate-name:7"_s} << QString();
    // The names section comes first and moves the list down by 3 lines, from 6 and 7 to 9 and 10.
    // "ab" fits neither spelling, and of the two the later one, "AB", is suggested.
    QTest::newRow("names for a race of two letter cases, neither")
        << fresh << "//Names\nab;Ara\n//End\n"_ba + twoCases
        << QStringList{u"names-race-unknown:2"_s, u"duplicate-name:9"_s, u"duplicate-name:10"_s}
        << u"did you mean 'AB'?"_s;
    QTest::newRow("names for no race, before the races, among other warnings")
        << fresh << "//Names\nB;Ara\n//End\n"_ba + minimal + "//Traits\nQuirk\n//End\n"
        << QStringList{u"names-race-unknown:2"_s, u"traits-line-skipped:23"_s} << QString();
    // Race A exists in the system loaded before but not in this file, and names are matched with
    // the races of the file.
    QTest::newRow("names for a race of the system loaded before")
        << minimal << "//Names\nA;Ara\n//End\n"_ba
        << QStringList{u"names-race-unknown:2"_s, u"empty-system:0"_s} << QString();
    QTest::newRow("a header read as a names line")
        << fresh << minimal + "//Names\nA;Ara\n//Notes\nx\n//End\n"
        << QStringList{u"missing-end:21"_s, u"names-line-skipped:22"_s}
        << u"'//Notes' is read as a line of section 'Names', not as a header"_s;
    QTest::newRow("a header read as a traits line")
        << fresh << minimal + "//Traits\nQuirk;Hums\n//Comment\nx\n//End\n"
        << QStringList{u"missing-end:21"_s, u"traits-line-skipped:22"_s}
        << u"'//Comment' is read as a line of section 'Traits'"_s;
    QTest::newRow("names header read as a line of the notes")
        << fresh << minimal + "//Notes\nx\n//Names\nA;Ara\n//End\n"
        << QStringList{u"missing-end:21"_s} << u"'//Names' is read as a line of section 'Notes'"_s;
    QTest::newRow("names header in other letter case")
        << fresh << minimal + "//names\nA;Ara\n//End\n"
        << QStringList{u"unknown-section:19"_s} << u"did you mean 'Names'?"_s;
    QTest::newRow("races section twice")
        << fresh << minimal + "//Races\nB;+0,+0,+0,+0,+0,+0,\n//End\n"
        << QStringList{u"repeated-section:19"_s} << u"first in line 4"_s;
}

void TestSystemFileWarnings::warnings()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    QFETCH(QString, message);
    LoaderFixture fixture;
    // load gives a failure or nothing, so the negation demands that the earlier file loads without
    // one.
    if (!before.isEmpty())
        QVERIFY(!fixture.load(before + endOfFile));
    const QString path = fixture.write(QByteArray(file + endOfFile).replace("\n", "\r\n"));
    const SystemFileReview review = reviewSystemFile(path, fixture.system);
    QCOMPARE(codesAndLines(review), expected);
    // Just the first warning's message is examined; the others are covered by code and line.
    if (!message.isEmpty())
        QVERIFY2((*review.warnings.begin()).message.contains(message),
                 qPrintable((*review.warnings.begin()).message));
    // Rows of this test are files that load: a warning must not come with a failure. The fixture's
    // own load comes last because it replaces the system that the review and the comparison start
    // from.
    QVERIFY(!review.failure);
    compareOneRead(path, fixture.system, review);
    QVERIFY(!fixture.loadPath(path));
}

void TestSystemFileWarnings::warningsStopAtFailure()
{
    LoaderFixture fixture;
    const QString path =
        fixture.write("//races\r\n//End\r\n//RaceCount\r\nx\r\n//End\r\n//Extra\r\n"_ba);
    const SystemFileReview review = reviewSystemFile(path, fixture.system);
    QCOMPARE(codesAndLines(review), QStringList{u"unknown-section:1"_s});
    QCOMPARE(review.failureLine, 4);
}

// Each row: the skill count, a class line's name and flags, and its warning's whole message. The
// message is made when asked for, so it is asked for twice: alone and after other text.
void TestSystemFileWarnings::flagMessages_data()
{
    QTest::addColumn<int>("skills");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("message");

    const QString opening = u"class 'C' has "_s;
    QTest::newRow("one flag, the last a class skill")
        << 3 << u"C"_s << u"O"_s
        << opening + u"1 class-skill flag for 3 skills: its last flag, 'O', stands for the "
                     "remaining 2 skills too, making them class skills"_s;
    // The row pairs a flag that marks no class skill with a single remaining skill, so both the
    // ending of the message and the singular "1 remaining skill" wording are covered.
    QTest::newRow("two flags, the last no class skill")
        << 3 << u"C"_s << u"O-"_s
        << opening + u"2 class-skill flags for 3 skills: its last flag, '-', stands for the "
                     "remaining 1 skill too, making none of them a class skill"_s;
    // Only "O" marks a class skill, so a last flag of any other letter makes none of the
    // remaining skills one, as the loader reads it.
    QTest::newRow("two flags, the last another letter")
        << 3 << u"C"_s << u"Ox"_s
        << opening + u"2 class-skill flags for 3 skills: its last flag, 'x', stands for the "
                     "remaining 1 skill too, making none of them a class skill"_s;
    QTest::newRow("one flag, a lower-case o")
        << 2 << u"C"_s << u"o"_s
        << opening + u"1 class-skill flag for 2 skills: its last flag, 'o', stands for the "
                     "remaining 1 skill too, making none of them a class skill"_s;
    // One surplus flag is "the last one", without a number; the next row has 12 flags for 2 skills
    // and so names 12 - 2 = 10.
    QTest::newRow("one flag too many")
        << 1 << u"C"_s << u"OO"_s
        << opening + u"2 class-skill flags for 1 skill: the last one is ignored"_s;
    QTest::newRow("many flags too many")
        << 2 << u"C"_s << u"O-O-O-O-O-O-"_s
        << opening + u"12 class-skill flags for 2 skills: the last 10 are ignored"_s;
    // 61 characters are one more than are shown: the text has 60 and three dots. The next name, of
    // 60, appears whole and without dots.
    QTest::newRow("a long name, cut")
        << 2 << QString(61, u'N') << u"O"_s
        << u"class '"_s + QString(60, u'N') +
               u"...' has 1 class-skill flag for 2 skills: its last flag, 'O', stands for the "
               "remaining 1 skill too, making them class skills"_s;
    QTest::newRow("a name of 60 characters, whole")
        << 2 << QString(60, u'N') << u"-"_s
        << u"class '"_s + QString(60, u'N') +
               u"' has 1 class-skill flag for 2 skills: its last flag, '-', stands for the "
               "remaining 1 skill too, making none of them a class skill"_s;
}

void TestSystemFileWarnings::flagMessages()
{
    QFETCH(int, skills);
    QFETCH(QString, name);
    QFETCH(QString, flags);
    QFETCH(QString, message);
    // The declared and the listed number of skills are both `skills`, and there is one race and
    // one class, so the flags are the one thing to warn about.
    QByteArray file =
        "//RaceCount\n1\n//End\n//Races\nA;+0,+0,+0,+0,+0,+0,\n//End\n//SkillCount\n" +
        QByteArray::number(skills) + "\n//End\n//Skills\n";
    for (int i = 0; i < skills; ++i)
        file += "Skill" + QByteArray::number(i) + ";Str\n";
    file += "//End\n//ClassCount\n1\n//End\n//Classes\n" + name.toUtf8() + ";d6;1:2;OOO;2;" +
            flags.toUtf8() + "\n//End\n";
    LoaderFixture fixture;
    const QString path = fixture.write(file + endOfFile);
    const SystemFileReview review = reviewSystemFile(path, fixture.system);
    QCOMPARE(review.warnings.size(), 1);
    QCOMPARE((*review.warnings.begin()).message, message);
    compareOneRead(path, fixture.system, review);
    // The load makes the remaining skills class skills exactly when the message says so.
    QVERIFY(!fixture.loadPath(path));
    // Read after the load, which fills the fixture's tables.
    const CharacterClass& loaded = *fixture.system.classes.at(0);
    // The other ending, "making none of them a class skill", does not match, so this is false for
    // it and for surplus flags.
    const bool madeClassSkills = message.endsWith(u"making them class skills"_s);
    // Starts at the first skill without a flag of its own: with "O" for 3 skills, skills 1 and 2.
    // With more flags than skills the loop does not run.
    for (qsizetype skill = flags.size(); skill < skills; ++skill)
        QCOMPARE(loaded.isClassSkill(qint16(skill)), madeClassSkills);
}

// A section key, a name or a link in a warning is shown whole up to 60 characters, and cut
// after the 60th when longer.
void TestSystemFileWarnings::longTextShortened_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("whole");

    // The last character differs from the rest, so whether the text was cut before it can be seen.
    QTest::newRow("60 characters") << QString(59, u'k') + u'Z' << true;
    QTest::newRow("61 characters") << QString(60, u'k') + u'Z' << false;
}

void TestSystemFileWarnings::longTextShortened()
{
    QFETCH(QString, key);
    QFETCH(bool, whole);
    LoaderFixture fixture;
    const QString path =
        fixture.write(minimal + "//" + key.toLatin1() + "\n1\n//End\n" + endOfFile);
    const SystemFileReview review = reviewSystemFile(path, fixture.system);
    QCOMPARE(codesAndLines(review), QStringList{u"unknown-section:19"_s});
    const QString message = (*review.warnings.begin()).message;
    // Accepts three dots or the single ellipsis character, so the test does not depend on which
    // one marks a cut.
    const auto marksCut = [](const QString& text) {
        return text.contains(u"..."_s) || text.contains(u'\u2026');
    };
    QVERIFY2(message.contains(key.left(60)), qPrintable(message));
    QVERIFY2(message.contains(key) == whole, qPrintable(message));
    // The key is taken out first, so that the mark is sought in the rest of the message. A cut key
    // is not found whole, nothing is removed, and its mark stays.
    QVERIFY2(marksCut(QString(message).remove(key)) == !whole, qPrintable(message));
}

// Only the last link counts. A relative one must name a file beside the system file; an absolute
// path is not looked for, as it may name a file of the machine where the system is used. A link
// that the window would refuse to open, whatever the machine, is warned about. In a row, "%1" is
// the folder of the system file, which holds rules/sheet.html, run.sh, tools.desktop, app.jar,
// doc.pdf (executable), a folder folder.pdf and a pipe pipe.txt.
void TestSystemFileWarnings::links_data()
{
    QTest::addColumn<QByteArray>("links");
    QTest::addColumn<QString>("code"); // of the one warning; empty: none

    const QString missing = u"link-missing"_s;
    const QString refused = u"link-refused"_s;
    const QString none;
    QTest::newRow("file beside") << "rules/sheet.html"_ba << none;
    QTest::newRow("file beside, with backslashes") << "rules\\sheet.html"_ba << none;
    QTest::newRow("missing file") << "rules/none.html"_ba << missing;
    // The first link names a file that exists, so the warning proves that the last line decides;
    // the next row has the two in the other order.
    QTest::newRow("missing file, later line wins") << "rules/sheet.html\nnone.pdf"_ba << missing;
    QTest::newRow("earlier missing file replaced") << "none.pdf\nrules/sheet.html"_ba << none;
    QTest::newRow("empty") << QByteArray() << missing;
    // The length is given because a constructor without it would stop at the NUL: 16 characters,
    // the NUL and the x make 18.
    QTest::newRow("NUL in the name") << QByteArray("rules/sheet.html\0x", 18) << missing;
    QTest::newRow("web address") << "https://example.org/none.html"_ba << none;
    QTest::newRow("address without scheme") << "www.example.org"_ba << none;
    QTest::newRow("absolute path") << "/no/such/file.pdf"_ba << none;
    QTest::newRow("drive letter") << "C:\\Rules\\none.pdf"_ba << none;
    // The right to execute does not matter for a document; the kind of file is judged by its name.
    QTest::newRow("executable document beside") << "doc.pdf"_ba << none;
    QTest::newRow("file URL of a document") << "file://%1/rules/sheet.html"_ba << none;
    // The address before the a's has 20 characters, so the link is 100,000 long. The last row has
    // 140,000 and is refused, so the limit lies between them.
    QTest::newRow("web address of 100,000 characters")
        << "https://example.org/"_ba + QByteArray(100000 - 20, 'a') << none;

    QTest::newRow("mail address") << "mailto:gm@example.org?attach=/etc/passwd"_ba << refused;
    QTest::newRow("share") << "smb://host/share"_ba << refused;
    QTest::newRow("ftp") << "ftp://example.org/rules.pdf"_ba << refused;
    QTest::newRow("script") << "javascript:alert(1)"_ba << refused;
    QTest::newRow("web address with a blank") << "http://a b/"_ba << refused;
    QTest::newRow("host name beginning with -") << "http://-a.org/"_ba << refused;
    QTest::newRow("host in brackets never closed") << "http://[x"_ba << refused;
    QTest::newRow("port not a number") << "http://a:x/"_ba << refused;
    // Such a letter before a colon is neither a drive nor a scheme, so the text is a relative file
    // name, and no file of that name is there.
    QTest::newRow("letter outside A to Z before a colon") << "\xc3\xa9:x.pdf"_ba << missing;
    QTest::newRow("Greek letter before a colon") << "\xce\xa9:x.pdf"_ba << missing;
    QTest::newRow("shell script beside") << "run.sh"_ba << refused;
    // Refusal comes before the search: a script is refused for what it is, even when it does not
    // exist.
    QTest::newRow("missing shell script") << "none.sh"_ba << refused;
    QTest::newRow("launcher beside") << "tools.desktop"_ba << refused;
    QTest::newRow("Java archive beside") << "app.jar"_ba << refused;
    // The name would pass, so the row shows that what lies on the disk is looked at as well.
    QTest::newRow("folder named like a document") << "folder.pdf"_ba << refused;
    QTest::newRow("pipe named like a document") << "pipe.txt"_ba << refused;
    // No file is looked for here either. Unlike the absolute path of a .pdf above, this name has
    // no ending that marks a document.
    QTest::newRow("absolute path of a program") << "/no/such/program"_ba << refused;
    QTest::newRow("file URL of a script") << "file://%1/run.sh"_ba << refused;
    QTest::newRow("file URL of another computer") << "file://host/share/rules.pdf"_ba << refused;
    QTest::newRow("web address of 140,000 characters")
        << "https://example.org/"_ba + QByteArray(140000 - 20, 'a') << refused;
}

void TestSystemFileWarnings::links()
{
    QFETCH(QByteArray, links);
    QFETCH(QString, code);
    QTest::failOnWarning(QRegularExpression(u".*"_s)); // nothing on standard error
    LoaderFixture fixture;
    const QDir folder(fixture.folder.path());
    QVERIFY(folder.mkpath(u"rules"_s));
    QVERIFY(folder.mkpath(u"folder.pdf"_s));
    QCOMPARE(mkfifo(QFile::encodeName(folder.filePath(u"pipe.txt"_s)).constData(), 0644), 0);
    fixture.write(QByteArray(), u"rules/sheet.html"_s);
    for (const QString& name : {u"run.sh"_s, u"tools.desktop"_s, u"app.jar"_s, u"doc.pdf"_s}) {
        fixture.write("#!/bin/sh\n", name);
        // Adds the rights to execute to those the file has, so it stays readable.
        QVERIFY(QFile::setPermissions(folder.filePath(name),
                                      QFile::permissions(folder.filePath(name)) | QFile::ExeOwner |
                                          QFile::ExeGroup | QFile::ExeOther));
    }
    // Inserts the folder as bytes, in the file system's encoding. Rows without "%1" are unchanged.
    links.replace("%1", QFile::encodeName(folder.path()));
    const QString path = fixture.write(minimal + "//NotesLink\n" + links + "\n//End\n" + endOfFile);
    const SystemFileReview review = reviewSystemFile(path, fixture.system);
    const int lastLink = 20 + int(links.count('\n'));
    QCOMPARE(codesAndLines(review),
             code.isEmpty() ? QStringList{} : QStringList{code + u':' + QString::number(lastLink)});
    if (code == u"link-refused")
        QVERIFY2((*review.warnings.begin()).message.contains(u"will not open"_s),
                 qPrintable((*review.warnings.begin()).message));
    compareOneRead(path, fixture.system, review);
}

// Each row: a file (after `minimal`), the warning's code and the text it is about in its line,
// as the column from 0 and the length, -1 for the rest of the line.
void TestSystemFileWarnings::columns_data()
{
    // Columns are counted in the line alone. In "C;d6;1:2;OOO;2;O" the hit die begins at 2, the
    // skill points at 13 and the flags at 15.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("length");

    const auto changed = [](const char* from, const char* to) {
        return QByteArray(minimal).replace(from, to);
    };
    // Column 2 leaves out the two slashes.
    QTest::newRow("unknown section: the key") << minimal + "//Extras\n1\n//End\n"
                                              << u"unknown-section"_s << 2 << -1;
    QTest::newRow("duplicate name: the name")
        << changed("1\n//End\n//Races\nA;+0,+0,+0,+0,+0,+0,\n",
                   "2\n//End\n//Races\nA;+0,+0,+0,+0,+0,+0,\nA;+0,+0,+0,+0,+0,+0,\n")
        << u"duplicate-name"_s << 0 << 1;
    QTest::newRow("two-digit skill points: both digits")
        << changed("OOO;2;O", "OOO;12;O") << u"skill-points-digit"_s << 13 << 2;
    QTest::newRow("flags short: all flags")
        << changed("1\n//End\n//Skills\nClimb;Str\n", "2\n//End\n//Skills\nClimb;Str\nLore;Int\n")
        << u"flags-short"_s << 15 << -1;
    // One skill uses the flag at column 15, so the surplus starts at 16.
    QTest::newRow("flags long: the flags past the count")
        << changed("OOO;2;O", "OOO;2;O--") << u"flags-long"_s << 16 << -1;
    QTest::newRow("blank at the edge of a name: the name")
        << changed("\nC;d6", "\nC  ;d6") << u"blank-at-edge"_s << 0 << 3;
    // "Climb" and its ';' take columns 0 to 5, and "Str " with its blank has 4 characters.
    QTest::newRow("blank at the edge of a key ability: the key ability")
        << changed(";Str\n", ";Str \n") << u"blank-at-edge"_s << 6 << 4;
    QTest::newRow("missing end: the whole line") << minimal + "//Notes\n//Races\n//End\n"
                                                 << u"missing-end"_s << 0 << -1;
}

void TestSystemFileWarnings::columns()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, code);
    QFETCH(int, column);
    QFETCH(int, length);
    LoaderFixture fixture;
    const QString path = fixture.write(file + endOfFile);
    const SystemFileReview review = reviewSystemFile(path, fixture.system);
    compareOneRead(path, fixture.system, review);
    // Exactly one warning is required before the first one is examined, so the column belongs to
    // the code the row names.
    QCOMPARE(codesAndLines(review).size(), 1);
    QCOMPARE((*review.warnings.begin()).code, code);
    QCOMPARE((*review.warnings.begin()).column, column);
    QCOMPARE((*review.warnings.begin()).length, length);
}

// Read one after another, flag warnings among others give what each gives read on its own.
void TestSystemFileWarnings::readOneAfterAnother()
{
    LoaderFixture fixture;
    const QString path = fixture.write(
        "//SkillCount\n2\n//End\n//Skills\nClimb;Str\nLore;Int\n//End\n//ClassCount\n3\n//End\n"
        "//Classes\nC;d6;1:2;OOO;2;O\nC;d6;1:2;OOO;2;-\nLong name;d6;1:2;OOO;2;OO-\n//End\n"_ba +
        endOfFile);
    const SystemFileReview review = reviewSystemFile(path, fixture.system);
    // The message is appended after the numbered places are filled. Were it filled in too, a place
    // mark inside it could be taken for one of the format's.
    const auto shown = [](const SystemFileWarning& warning) -> QString {
        return u"%1:%2:%3:%4:"_s.arg(warning.code)
                   .arg(warning.line)
                   .arg(warning.column)
                   .arg(warning.length) +
               warning.message;
    };
    QStringList inTurn;
    for (const SystemFileWarning& warning : review.warnings)
        inTurn.append(shown(warning));
    QStringList each;
    for (const SystemFileWarning& warning : review.warnings.toList())
        each.append(shown(warning));
    // Walking the warnings and taking them as a list must give the same texts, although messages
    // are made when asked for: state left by one must not leak into the next.
    QCOMPARE(inTurn, each);
    // The inner parentheses keep the commas of the list from being read as further arguments of
    // the macro. The file lists no races, hence the last warning.
    QCOMPARE(codesAndLines(review),
             (QStringList{u"flags-short:12"_s, u"duplicate-name:13"_s, u"flags-short:13"_s,
                          u"flags-long:14"_s, u"empty-system:0"_s}));
    QVERIFY(each[2].startsWith(u"flags-short:13:15:-1:class 'C' has 1 class-skill flag"_s));
    // "Long name" is 8 characters longer than "C", so its flags begin at 15 + 8 = 23. Two of them
    // are used, and the surplus starts at 25.
    QVERIFY(each[3].startsWith(u"flags-long:14:25:-1:class 'Long name' has 3"_s));
}

// Each row: a file that fails, and the text of the failing line the failure is about.
void TestSystemFileWarnings::failureColumns_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("length");

    const QByteArray races = "//RaceCount\n1\n//End\n//Races\n";
    const QByteArray classes = "//SkillCount\n1\n//End\n//Skills\nClimb;Str\n//End\n"
                               "//ClassCount\n1\n//End\n//Classes\n";
    // In "A;+0,+x" the second adjustment begins at column 5 and has two characters, sign included.
    QTest::newRow("race adjustment: the field") << races + "A;+0,+x,+0,+0,+0,+0,\n" << 5 << 2;
    QTest::newRow("race adjustment at the line's end") << races + "A;+0,-\n" << 5 << 1;
    // The second adjustment is well formed but no ',' follows it, so the failure covers the line
    // from that adjustment on.
    QTest::newRow("race line ends after an adjustment") << races + "A;+0,+0\n" << 5 << -1;
    QTest::newRow("race name without ';': the line") << races + "Alone\n" << 0 << -1;
    QTest::newRow("hit die without ';': from the hit die") << classes + "C;d6\n" << 2 << -1;
    QTest::newRow("skill points not a digit") << classes + "C;d6;1:2;OOO;x;O\n" << 13 << 1;
    // The digit itself is right, but the line ends where its separator belongs; the failure points
    // at the digit, the last thing there is.
    QTest::newRow("line ends after the skill points") << classes + "C;d6;1:2;OOO;2\n" << 13 << 1;
    QTest::newRow("count not a number: the line") << "//RaceCount\nmany\n"_ba << 0 << -1;
    QTest::newRow("header read as a list line: the line")
        << races + "A;+0,+0,+0,+0,+0,+0,\n//SkillCount\n"
        << 0 << -1;
}

void TestSystemFileWarnings::failureColumns()
{
    QFETCH(QByteArray, file);
    QFETCH(int, column);
    QFETCH(int, length);
    LoaderFixture fixture;
    const QString path = fixture.write(file);
    const SystemFileReview review = reviewSystemFile(path, fixture.system);
    compareOneRead(path, fixture.system, review);
    // Checked before the column and length, which say something just when there is a failure.
    QVERIFY(review.failure);
    QCOMPARE(review.failureColumn, column);
    QCOMPARE(review.failureLength, length);
}

void TestSystemFileWarnings::agreesWithLoad_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("file");

    const QByteArray none;
    // Ends without a line end and without "//EOF", so the row covers a file that stops at once
    // after a section.
    QTest::newRow("end line last") << none << "//System\nX\n//End"_ba;
    QTest::newRow("blank line after end line") << none << "//System\nX\n//End\n\n//EOF\n"_ba;
    QTest::newRow("count not a number") << none << "//RaceCount\nabc\n//End\n//EOF\n"_ba;
    // One more than 32767, the largest number of a signed 16-bit integer; the next row has the
    // smallest, -32768.
    QTest::newRow("count too large") << none << "//RaceCount\n32768\n//End\n//EOF\n"_ba;
    QTest::newRow("count -32768") << none << "//SkillCount\n-32768\n//End\n//EOF\n"_ba;
    QTest::newRow("count zero") << none << "//ClassCount\n0\n//End\n//EOF\n"_ba;
    QTest::newRow("races without a table") << none << "//Races\nA;+0,+0,+0,+0,+0,+0,\n"_ba;
    QTest::newRow("race beyond count")
        << none
        << "//RaceCount\n1\n//End\n//Races\nA;+0,+0,+0,+0,+0,+0,\nB;+0,+0,+0,+0,+0,+0,\n"_ba;
    QTest::newRow("broken race line")
        << none << "//RaceCount\n1\n//End\n//Races\nA;+0,+x,+0,+0,+0,+0,\n"_ba;
    QTest::newRow("skill without semicolon") << none << "//SkillCount\n1\n//End\n//Skills\nX\n"_ba;
    QTest::newRow("skill beyond count")
        << none << "//SkillCount\n1\n//End\n//Skills\nA;Str\nB;Dex\n"_ba;
    QTest::newRow("class before skill count")
        << none << "//ClassCount\n1\n//End\n//Classes\nC;d6;1:2;OOO;2;O\n"_ba;
    // Count 1, and a second class list of two: the repeated section starts the table again, and D
    // is the line that goes past it.
    QTest::newRow("class beyond count")
        << none << minimal + "//Classes\nC;d6;1:2;OOO;2;O\nD;d6;1:2;OOO;2;O\n//End\n" + endOfFile;
    QTest::newRow("broken class line") << none << minimal.left(minimal.indexOf("C;d6")) + "C;d6\n";
    QTest::newRow("whole file") << none << minimal + "//Notes\nx\n//End\n" + endOfFile;
    QTest::newRow("tables of the load before")
        << minimal + endOfFile << "//Races\nB;+0,+0,+0,+0,+0,+0,\n"_ba;
    QTest::newRow("names and traits lines that do not fit, then a broken race line")
        << none
        << "//Names\nx\n;\n//End\n//Traits\n\\\n//End\n//RaceCount\n1\n//End\n//Races\n"
           "A;+0,+x,+0,+0,+0,+0,\n"_ba;
    // The earlier file sets the skill count to 0 after its lists. What that load leaves is the
    // start for a class list without a count of its own, and the review must judge it as the load
    // does.
    QTest::newRow("skill count of a failed load before")
        << minimal + "//SkillCount\n0\n//End\n" + endOfFile << "//Classes\nC;d6;1:2;OOO;2;O\n"_ba;
}

// The review finds the load's failure, kind and line, and the names the lists show, and the
// load and review of one read give what the two reads give.
void TestSystemFileWarnings::agreesWithLoad()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, file);
    LoaderFixture fixture;
    if (!before.isEmpty())
        fixture.load(before);
    // replace changes `file` itself, so the text reviewed from memory below has the same CR LF
    // bytes as the file on disk.
    const QString path = fixture.write(file.replace("\n", "\r\n"));
    const SystemFileReview review = reviewSystemFile(path, fixture.system);
    compareOneRead(path, fixture.system, review);
    // The same bytes reviewed from memory, as an editor holds them.
    const SystemFileReview fromText = reviewSystemText(file, path, fixture.system);
    // Loads into the fixture, so it comes after both reviews, which need the system as it was
    // before.
    const std::optional<LoadFailure> failure = fixture.loadPath(path);
    // Whether there is a failure is compared first; its kind, line and problem have meaning just
    // when both sides have one.
    QCOMPARE(bool(review.failure), bool(failure));
    if (failure) {
        QCOMPARE(int(*review.failure), int(failure->kind));
        QCOMPARE(review.failureLine, failure->line);
        QCOMPARE(review.failureProblem, failure->problem);
    }

    QCOMPARE(fromText.failureLine, review.failureLine);
    QCOMPARE(fromText.failureProblem, review.failureProblem);
    QCOMPARE(codesAndLines(fromText), codesAndLines(review));
}

void TestSystemFileWarnings::shippedSystemHasNone()
{
    // Starts from an empty system, so the file must bring its own counts: relying on earlier ones
    // would give a warning.
    const SystemFileReview review = reviewSystemFile(shippedSystemPath(), GameSystem());
    QCOMPARE(codesAndLines(review), QStringList{});
    QVERIFY(review.readsUtf8);
}

void TestSystemFileWarnings::encoding()
{
    LoaderFixture fixture;
    // E9 followed by CR is not valid UTF-8, so the file is read as Windows-1252. It opens, and
    // readsUtf8 alone tells the two encodings apart.
    const SystemFileReview latin = reviewSystemFile(
        fixture.write("//System\r\nCaf\xe9\r\n//End\r\n//EOF\r\n"_ba, u"latin.stm"_s),
        GameSystem());
    QVERIFY(latin.opened);
    QVERIFY(!latin.readsUtf8);
    compareOneRead(fixture.folder.filePath(u"latin.stm"_s), GameSystem(), latin);
    // A file that is not there is reported through `opened` and a failure of kind FileNotFound,
    // and the combined read must report it in the same way.
    const SystemFileReview missing =
        reviewSystemFile(fixture.folder.filePath(u"none.stm"_s), GameSystem());
    QVERIFY(!missing.opened);
    QCOMPARE(int(*missing.failure), int(FailureKind::FileNotFound));
    compareOneRead(fixture.folder.filePath(u"none.stm"_s), GameSystem(), missing);
}

QTEST_APPLESS_MAIN(TestSystemFileWarnings)
#include "tst_system_file_warnings.moc"
