/*
 * Reviews a system file without loading it: it reports the failure that ends the reading, the race
 * and class names found, and warnings sorted by line. A Review object handles one file. Its read
 * loop follows sections line by line, openSection resets the state that handleContent then uses,
 * and finish adds the warnings that need the whole file. The sizes of the system loaded before are
 * the starting point, because a list section without its own count line goes into the table that
 * is already there. Failures travel as LoadError up to run, which records their kind and line.
 */
#include "frozen/SystemFileWarnings.h"

#include "data/CountLine.h"
#include "data/LineReading.h"
#include "data/SystemFileReader.h"
#include "data/SystemLink.h"
#include "frozen/SystemFileFormat.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <climits>
#include <cstdlib>

namespace frozen {

// This pass reads the file a second time with the loader's rules of lines and sections, so that
// it knows which line belongs to which section and where the load stops. The records are parsed
// by their own parsers; nothing here changes what a load does.

namespace {
// A section that authors use for remarks: skipped like any unknown one, but without a warning.
const QString commentKey = QStringLiteral("Comment");

// Text of the file inside a message: in single quotes, shortened when long.
QString named(QStringView text)
{
    // The length is in UTF-16 units: 60 are shown whole, while 61 become the first 60 and three
    // dots.
    constexpr qsizetype longest = 60;
    if (text.size() > longest)
        return u'\'' + text.left(longest).toString() + QStringLiteral("...'");
    return u'\'' + text.toString() + u'\'';
}

// A name without its letter case. Names are mostly ASCII, whose case folding is a lower-case
// letter for an upper-case one, done here without the full Unicode tables.
QString folded(const QString& name)
{
    // The copy shares its text with name until the first upper-case letter makes data() detach it,
    // so a name that is already lower-case costs no allocation.
    QString result = name;
    QChar* characters = nullptr;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // One character outside ASCII gives up the work done so far and folds the untouched
        // original as a whole, so that no result mixes the two ways.
        if (c >= 0x80)
            return name.toCaseFolded();
        if (c >= u'A' && c <= u'Z') {
            if (!characters)
                characters = result.data();
            characters[i] = QChar(char16_t(c + (u'a' - u'A')));
        }
    }
    return result;
}

// A key without its blanks and letter case, to find the key that was meant.
QString looseKey(QStringView key)
{
    // "Race Count" and "racecount" both become "racecount", the same as the known key "RaceCount".
    QString loose;
    for (const QChar c : key)
        if (!c.isSpace())
            loose += c;
    return loose.toCaseFolded();
}

QString number(qsizetype n)
{
    return QString::number(n);
}

// "1 race", "3 races".
QString counted(qsizetype n, const QString& one, const QString& many)
{
    return number(n) + u' ' + (n == 1 ? one : many);
}

// One table that a count line sizes and a list section fills.
struct Table {
    QString countKey;
    QString listKey;
    QString entry;   // "race"
    QString entries; // "races"
    // The size that list lines are checked against: first that of the table loaded before, then
    // the number in this file's latest count line.
    qsizetype slots = 0;
    // Stays 0 until a count line is read, which is how listed and checkFlags' caller know that a
    // size was carried over.
    int countLine = 0; // this file's last count line of the table
    qsizetype declared = 0;
    // The furthest slot reached, not a sum: sections of 3 and then 2 lines under one count line
    // leave 3, since the second starts from the first slot again.
    qsizetype filled = 0;  // slots filled since that count line
    int firstListLine = 0; // the header of this file's first list section of the table
    struct Named {
        int line;
        QString name;
    };
    // Keeps the first holder of each name and is not emptied by a new count line or a repeated
    // section, so duplicates are found across the whole file.
    QHash<QString, Named> names{}; // by the name without letter case
};

// Good for a single run, which moves the result out. The section, key, headerLine and counter
// describe the section being read and change together in openSection.
class Review {
public:
    Review(const QString& path, const GameSystem& before) : path(path)
    {
        races.slots = qsizetype(before.races.size());
        skills.slots = qsizetype(before.skills.size());
        classes.slots = qsizetype(before.classes.size());
        // Taken from the count and not from the size of the skills table, as the two can differ: a
        // count line below 1 sets the loader's count but leaves its table as it was.
        skillCount = before.skillCount;
    }

    SystemFileReview run()
    {
        if (!reader.open(path)) {
            result.failure = FailureKind::FileNotFound;
            return std::move(result);
        }
        result.opened = true;
        // A failure skips finish, so a file that was only partly read gets no warnings about short
        // lists or missing races. The warnings and names gathered up to that point are kept.
        try {
            read();
            finish();
        } catch (const LoadError& error) {
            result.failure = error.kind;
            result.failureLine = reader.lineNumber();
        }
        try {
            result.readsUtf8 = reader.readsUtf8();
        } catch (const LoadError&) {
            // A read error has ended the review already; the encoding stays as it was.
        }
        reader.close();
        std::stable_sort(result.warnings.begin(), result.warnings.end(),
                         [](const SystemFileWarning& a, const SystemFileWarning& b) {
                             return (a.line > 0 ? a.line : INT_MAX) <
                                    (b.line > 0 ? b.line : INT_MAX);
                         });
        // The move has to be written out because result is a member; a plain return would copy it.
        return std::move(result);
    }

private:
    void warn(int line, const char* code, const QString& message)
    {
        result.warnings.append({line, QString::fromLatin1(code), message});
    }

    // The detail stays empty because run takes only the kind from the error and the line from the
    // reader.
    static void fail(FailureKind kind) { throw LoadError{kind, QString()}; }

    // Must stay in step with the loader's own loop, including the order of its tests, or the
    // review would stop at another line or with another kind of failure than the load.
    void read()
    {
        while (!reader.atEnd()) {
            QString line = reader.readLine();
            if (isEndLine(line)) {
                section = Section::None;
                if (reader.atEnd())
                    fail(FailureKind::ReadPastEnd);
                // The line after an end line is handled in the same turn, as "//EOF" or as the
                // next header.
                line = reader.readLine();
            }
            // Tested before the section, so "//EOF" ends the reading inside an open section too.
            if (line == QStringLiteral("//EOF"))
                return;
            if (section == Section::None) {
                if (line.size() < 2)
                    fail(FailureKind::InvalidArgument);
                // A bare "//" gives an empty key and leaves the section at None, so the line after
                // it is read as a header again.
                openSection(line);
                continue;
            }
            handleContent(line);
        }
    }

    void openSection(const QString& line)
    {
        // The first two characters are cut off whatever they are: a header written "Races" without
        // slashes gives the key "ces".
        key = line.mid(2);
        section = sectionOf(key);
        // Each list section begins at slot 0, also when it is repeated.
        counter = 0;
        headerLine = reader.lineNumber();
        // The comparison is exact, so "//comment" in lower case is still warned about.
        if (section == Section::Unknown && key != commentKey)
            warnUnknown(line);
        if (Table* table = listTable()) {
            // The two messages differ because the loader appends race and class names to the
            // window's lists, which a repeated section makes longer, whereas skills go into their
            // table only.
            if (table->firstListLine > 0)
                warn(headerLine, "repeated-section",
                     QStringLiteral("section ") + named(key) +
                         QStringLiteral(" comes a second time (first in line ") +
                         number(table->firstListLine) +
                         (table == &skills
                              ? QStringLiteral("): it fills the skills from the first again, in "
                                               "place of the earlier ones")
                              : QStringLiteral("): it fills the table from its first slot again, "
                                               "but its names are added to the list after the "
                                               "earlier ones, so list and table no longer match")));
            else
                table->firstListLine = headerLine;
        }
    }

    // Adds at most one hint, tried from the most specific: a known key written with other blanks
    // or case, then "//EOF" written differently, then a line without slashes, then a second end
    // line. "//races" gets "did you mean 'Races'?".
    void warnUnknown(const QString& line)
    {
        QString hint;
        const QString loose = looseKey(key);
        for (const QString& known : sectionKeys())
            if (looseKey(known) == loose)
                hint = QStringLiteral("; did you mean ") + named(known) + u'?';
        if (hint.isEmpty() && loose == u"eof")
            hint = QStringLiteral("; did you mean the end-of-file line '//EOF'?");
        else if (hint.isEmpty() && !line.startsWith(QStringLiteral("//")))
            hint = QStringLiteral("; a header line begins with '//' and names a section, and the "
                                  "line after an end line must be one");
        else if (hint.isEmpty() && isEndLine(line))
            hint = QStringLiteral("; the line after an end line is read as a header, so a second "
                                  "end line opens a section");
        warn(headerLine, "unknown-section",
             QStringLiteral("section ") + named(key) +
                 QStringLiteral(" is not known and its lines are skipped") + hint);
    }

    Table* listTable()
    {
        switch (section) {
        case Section::Races:
            return &races;
        case Section::Skills:
            return &skills;
        case Section::Classes:
            return &classes;
        default:
            return nullptr;
        }
    }

    // Each list case repeats the loader's order of checks, so that a line wrong in two ways fails
    // for the same reason here. The records are parsed for their failures and names, then dropped.
    void handleContent(const QString& line)
    {
        const int lineNumber = reader.lineNumber();
        switch (section) {
        case Section::RaceCount:
            readCountLine(line, races);
            break;
        case Section::SkillCount:
            // Class lines are parsed and their flags counted against this number, so a SkillCount
            // section matters to the classes that come after it.
            skillCount = readCountLine(line, skills);
            break;
        case Section::ClassCount:
            readCountLine(line, classes);
            break;
        case Section::Races: {
            checkSlot(races);
            Race race;
            race.parseLine(QString(line));
            listed(races, race.name(), lineNumber);
            result.raceNames.append(race.name());
            break;
        }
        case Section::Skills: {
            // The separator is looked for before the slot is checked, the reverse of races and
            // classes, as in the loader.
            const qsizetype separator = findSeparator(line, 0, QString(), QString());
            checkSlot(skills);
            listed(skills, line.left(separator), lineNumber);
            break;
        }
        case Section::Classes: {
            checkSlot(classes);
            CharacterClass record;
            record.parseLine(line, skillCount);
            // Must come before listed, which raises the counter: at 0 this is the first line of
            // the section, so the warning is given once per section and not for every class.
            if (counter == 0 && skills.countLine == 0)
                warn(headerLine, "count-carried-over",
                     QStringLiteral("section 'Classes' has no 'SkillCount' before it in this "
                                    "file, so its class-skill flags follow the ") +
                         counted(skillCount, QStringLiteral("skill"), QStringLiteral("skills")) +
                         QStringLiteral(" of the system loaded before"));
            listed(classes, record.name(), lineNumber);
            result.classNames.append(record.name());
            checkFlags(line, record.name(), lineNumber);
            break;
        }
        case Section::NotesLink:
            // A later line replaces an earlier one, so only the last link is judged in the end.
            link = line;
            linkLine = lineNumber;
            checkStrayHeader(line);
            break;
        // These sections take any text, so a forgotten end line causes no failure and has to be
        // looked for.
        case Section::System:
        case Section::Notes:
        case Section::Unknown:
            checkStrayHeader(line);
            break;
        case Section::None:
            break;
        }
    }

    // A count line, as the loader reads it; returns the count.
    qint16 readCountLine(const QString& line, Table& table)
    {
        const qint16 n = readCount(line);
        // Tested first because -32768 is also below 1 and would otherwise be reported as
        // OutOfRange instead of Overflow.
        if (n == -32768)
            fail(FailureKind::Overflow);
        if (n < 1)
            fail(FailureKind::OutOfRange);
        table.slots = n;
        table.countLine = reader.lineNumber();
        table.declared = n;
        // A new count line means a new, empty table; finish compares only what was listed after
        // the last one.
        table.filled = 0;
        return n;
    }

    void checkSlot(const Table& table) const
    {
        // With 3 slots the counter passes at 0, 1 and 2, and the fourth line fails. As a count
        // line gives at most 32767, this check also stops the 16-bit counter before it could
        // overflow.
        if (table.slots == 0 || counter >= table.slots)
            fail(FailureKind::OutOfRange);
    }

    // A list line that has filled its slot.
    void listed(Table& table, const QString& name, int lineNumber)
    {
        // Only the first line of a section can warn here, so an empty section says nothing. A
        // count line that comes later in the file does not prevent the warning.
        if (counter == 0 && table.countLine == 0)
            warn(headerLine, "count-carried-over",
                 QStringLiteral("section ") + named(table.listKey) + QStringLiteral(" has no ") +
                     named(table.countKey) +
                     QStringLiteral(" before it in this file, so it fills the table of the "
                                    "system loaded before, of ") +
                     counted(table.slots, table.entry, table.entries));
        const QString loose = folded(name);
        if (const auto earlier = table.names.constFind(loose); earlier != table.names.cend()) {
            warn(lineNumber, "duplicate-name",
                 table.entry + u' ' + named(name) +
                     (earlier->name == name
                          ? QStringLiteral(" is listed already, in line ")
                          : QStringLiteral(" differs only in letter case from ") +
                                named(earlier->name) + QStringLiteral(" in line ")) +
                     number(earlier->line));
        } else {
            table.names.insert(loose, {lineNumber, name});
        }
        ++counter;
        table.filled = std::max(table.filled, qsizetype(counter));
    }

    // Compares the number of flags with the skill count in force. It expects a line that the class
    // parser has already accepted.
    void checkFlags(const QString& line, const QString& name, int lineNumber)
    {
        // The flags follow the third ";", the three save letters, the digit and two separators.
        qsizetype third = -1;
        for (int i = 0; i < 3; ++i)
            third = line.indexOf(u';', third + 1);
        // Seven is one step past the ";", three letters, one digit and two separators: a third ";"
        // at index 20 puts the first flag at 27. A line that ends earlier gives an empty view.
        const QStringView flags = QStringView(line).mid(third + 7);
        const qsizetype count = flags.size();
        // A class without any flags passes without a warning, just like one with a flag for each
        // skill.
        if (count == 0 || count == skillCount)
            return;
        const QString opening =
            QStringLiteral("class ") + named(name) + QStringLiteral(" has ") +
            counted(count, QStringLiteral("class-skill flag"),
                    QStringLiteral("class-skill flags")) +
            QStringLiteral(" for ") +
            counted(skillCount, QStringLiteral("skill"), QStringLiteral("skills")) +
            QStringLiteral(": ");
        // With 8 skills, 5 flags leave 3 skills to the last flag, while 10 flags leave 2 that are
        // ignored.
        const qsizetype rest = std::abs(skillCount - count);
        if (count < skillCount)
            warn(lineNumber, "flags-short",
                 opening + QStringLiteral("its last flag, ") + named(flags.right(1)) +
                     QStringLiteral(", stands for the remaining ") +
                     counted(rest, QStringLiteral("skill"), QStringLiteral("skills")) +
                     (flags.back() == u'O' ? QStringLiteral(" too, making them class skills")
                                           : QStringLiteral(" too, making none of them a class "
                                                            "skill")));
        else
            warn(lineNumber, "flags-long",
                 opening + QStringLiteral("the last ") +
                     (rest == 1 ? QStringLiteral("one is ignored")
                                : number(rest) + QStringLiteral(" are ignored")));
    }

    // A header that a section without its end line reads as one of its own lines.
    void checkStrayHeader(const QString& line)
    {
        // Only the nine known keys count: "//Classes" among the notes is reported, while
        // "//Remark" or a bare "//" passes as ordinary text. The line still belongs to the open
        // section, as in a load.
        if (!line.startsWith(QStringLiteral("//")) ||
            sectionOf(QStringView(line).mid(2)) == Section::Unknown ||
            sectionOf(QStringView(line).mid(2)) == Section::None)
            return;
        warn(reader.lineNumber(), "missing-end",
             named(line) + QStringLiteral(" is read as a line of section ") + named(key) +
                 QStringLiteral(", not as a header: that section has no end line before it"));
    }

    // What the load shows once the whole file has been read.
    void finish()
    {
        // Only too few lines can show up here, since a line too many has already failed in
        // checkSlot. A table whose size was carried over declares nothing in this file and is left
        // out.
        for (const Table* table : {&races, &skills, &classes})
            if (table->countLine > 0 && table->filled < table->declared)
                warn(table->countLine, "count-mismatch",
                     named(table->countKey) + QStringLiteral(" declares ") +
                         counted(table->declared, table->entry, table->entries) +
                         QStringLiteral(", but ") + named(table->listKey) +
                         QStringLiteral(" lists ") + number(table->filled));
        checkLink();
        const bool noRaces = result.raceNames.isEmpty();
        const bool noClasses = result.classNames.isEmpty();
        // Judged by the names this file lists, not by what the earlier tables hold.
        if (noRaces || noClasses)
            warn(0, "empty-system",
                 QStringLiteral("the system lists no ") +
                     (noRaces && noClasses ? QStringLiteral("races and no classes")
                      : noRaces            ? QStringLiteral("races")
                                           : QStringLiteral("classes")) +
                     QStringLiteral(", so Generate cannot draw a character"));
    }

    // A link that the window would refuse, judged as the window judges it. A missing file is
    // warned about only by a relative path: an absolute one may be there where the system is
    // used.
    void checkLink()
    {
        // No link line at all is fine; a link line that is blank is a set but empty value and gets
        // the warning below.
        if (!link)
            return;
        if (link->isEmpty()) {
            warn(linkLine, "link-missing", QStringLiteral("the link is empty and opens nothing"));
            return;
        }
        // The system file's own folder is handed over as the base for a relative link.
        const LinkTarget target = linkTarget(*link, QFileInfo(path).absolutePath());
        // Missing has a branch of its own so that an absolute path to a missing file ends here
        // silently instead of reaching the refusal warning.
        if (target.refusal == LinkRefusal::Missing) {
            if (target.relative)
                warn(linkLine, "link-missing",
                     QStringLiteral("the link's file ") + named(*link) +
                         QStringLiteral(" does not exist beside the system file"));
        } else if (target.refused()) {
            warn(linkLine, "link-refused",
                 QStringLiteral("the link ") + named(*link) + QStringLiteral(" will not open: ") +
                     target.reason);
        }
    }

    const QString path;
    SystemFileReader reader;
    SystemFileReview result;

    Section section = Section::None;
    QString key;
    int headerLine = 0;
    // The slot that the next list line fills; it moves on only in listed, after the line has
    // passed its checks.
    qint16 counter = 0;

    Table races{QStringLiteral("RaceCount"), QStringLiteral("Races"), QStringLiteral("race"),
                QStringLiteral("races")};
    Table skills{QStringLiteral("SkillCount"), QStringLiteral("Skills"), QStringLiteral("skill"),
                 QStringLiteral("skills")};
    Table classes{QStringLiteral("ClassCount"), QStringLiteral("Classes"), QStringLiteral("class"),
                  QStringLiteral("classes")};
    qint16 skillCount = 0;
    std::optional<QString> link;
    int linkLine = 0;
};
} // namespace

// The system passed as before should be in the state it had before this file was loaded;
// afterwards its tables would carry this file's own sizes. It is only read, and only while the
// Review is constructed.
SystemFileReview reviewSystemFile(const QString& path, const GameSystem& before)
{
    return Review(path, before).run();
}

} // namespace frozen
