#include "data/SystemFileWarnings.h"

#include "data/LineReading.h"
#include "data/NameTable.h"
#include "data/PersonLines.h"
#include "data/SystemFileParser.h"
#include "data/SystemLink.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>

// The review is a consumer of the parser that the loader reads with, so it sees the lines,
// sections, counts and slots as the load does and stops where the load fails. It keeps what it
// needs for its warnings; nothing here changes what a load does.

namespace {

// Text of the file inside a message: in single quotes, shortened when long.
QString named(QStringView text)
{
    return namedInMessage(text);
}

// When a key is a known one with blanks at its edges, which the header shows no more than its
// end, the sentence that says so; else empty.
QString blankAtEdges(QStringView key, QStringView known)
{
    const QStringView trimmed = key.trimmed();
    if (trimmed.size() == key.size() || trimmed.compare(known, Qt::CaseInsensitive) != 0)
        return {};
    const bool atStart = key.front().isSpace(), atEnd = key.back().isSpace();
    return QStringLiteral(" The header has a blank at its ") +
           (atStart && atEnd ? QStringLiteral("start and one at its end")
            : atStart        ? QStringLiteral("start")
                             : QStringLiteral("end"));
}

// Where a name or a key ability has a blank (a space or a tab), which the load keeps as part
// of it: "start", "end", "start and at the end", or empty when it has none.
QString blankEdge(QStringView text)
{
    if (text.isEmpty())
        return {};
    const bool atStart = isBlank(text.front()), atEnd = isBlank(text.back());
    if (atStart && atEnd && text.size() > 1)
        return QStringLiteral("start and at the end");
    if (atStart)
        return QStringLiteral("start");
    return atEnd ? QStringLiteral("end") : QString();
}

// A key without its blanks and letter case, to find the key that was meant.
QString looseKey(QStringView key)
{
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

// What the review gathers of one table: the count line and the names listed since the file
// began.
struct Listing {
    QString countKey;
    QString listKey;
    QString entry;     // "race"
    QString entries;   // "races"
    int countLine = 0; // this file's last count line of the table
    qsizetype declared = 0;
    qsizetype filled = 0;  // slots filled since that count line
    int firstListLine = 0; // the header of this file's first list section of the table
    struct Named {
        int line = 0;
        QString name;
    };
    NameTable names{};
    qsizetype listed = 0;  // the list's entries since the file began
    QStringList repeats{}; // the entries whose name came before in any letter case, in order
};

// Gathers the warnings and the list names into `result` from what the parser reads; the parser
// keeps the sections, counts and slots, and finds where the load fails.
class Review final : public SystemFileConsumer {
public:
    Review(const QString& path, const SystemFileParser& parser, SystemFileReview& result)
        : m_path(path), m_parser(parser), m_result(result)
    {
    }

    void sectionOpened(const QString& header, Section section, int line) override
    {
        m_key = header.mid(2);
        m_headerLine = line;
        if (section == Section::Unknown && !isCommentKey(m_key))
            warnUnknown(header);
        if (Listing* listing = listingOf(section)) {
            if (listing->firstListLine > 0)
                warn(line, QStringLiteral("repeated-section"),
                     QStringLiteral("section ") + named(m_key) +
                         QStringLiteral(" comes a second time (first in line ") +
                         number(listing->firstListLine) +
                         (listing == &m_skills
                              ? QStringLiteral("): it fills the skills from the first again, in "
                                               "place of the earlier ones")
                              : QStringLiteral("): it fills the table from its first slot again, "
                                               "but its names are added to the list after the "
                                               "earlier ones, so list and table no longer match")));
            else
                listing->firstListLine = line;
        }
    }

    void tableSized(Table table, qint16 slots, int line) override
    {
        Listing& listing = listingOf(table);
        listing.countLine = line;
        listing.declared = slots;
        listing.filled = 0;
        listing.names.reserve(slots);
    }

    // The records are read into scratch ones, which a line that reads fills whole: the review
    // keeps only the names.
    Race& raceRecord(qint16 /*slot*/) override { return m_race; }
    bool readsAbilities() const override { return false; }
    bool readsClassSkills() const override { return false; }
    Skill& skillRecord(qint16 /*slot*/) override { return m_skill; }
    CharacterClass& classRecord(qint16 /*slot*/) override { return m_class; }

    void raceRead(const Race& race, qint16 slot, int line) override
    {
        listed(Table::Races, race.name(), slot, line);
    }

    void skillRead(const Skill& skill, qint16 slot, int line) override
    {
        listed(Table::Skills, skill.name, slot, line);
        if (const QString edge = blankEdge(skill.keyAbility); !edge.isEmpty())
            warn(line, QStringLiteral("blank-at-edge"),
                 QStringLiteral("skill ") + named(skill.name) +
                     QStringLiteral(" has a blank at the ") + edge +
                     QStringLiteral(" of its key ability ") + named(skill.keyAbility) +
                     QStringLiteral(", which is kept and shown, as in ") +
                     named(QString(skill.name + QStringLiteral(" (") + skill.keyAbility + u')')) +
                     QStringLiteral("; remove the blank"),
                 skill.name.size() + 1, skill.keyAbility.size());
    }

    void classRead(const CharacterClass& record, qint16 slot, const ClassLineParts& parts,
                   int line) override
    {
        if (slot == 0 && m_skills.countLine == 0)
            warn(m_headerLine, QStringLiteral("count-carried-over"),
                 QStringLiteral("section 'Classes' has no 'SkillCount' before it in this "
                                "file, so its class-skill flags follow the ") +
                     counted(m_parser.skillCount(), QStringLiteral("skill"),
                             QStringLiteral("skills")) +
                     QStringLiteral(" of the system loaded before"));
        listed(Table::Classes, record.name(), slot, line);
        checkFlags(record, parts, line);
        checkFigures(record, parts, line);
    }

    void systemNameRead(QString& text, int line) override { checkStrayHeader(text, line); }
    void noteRead(QString& text, int line) override { checkStrayHeader(text, line); }
    void linkRead(QString& text, int line) override
    {
        m_link = text;
        m_linkLine = line;
        checkStrayHeader(text, line);
    }
    void lineSkipped(const QString& text, int line) override { checkStrayHeader(text, line); }

    // The lines are read as the loader reads them, so that the review knows which it keeps. A
    // header read as such a line is warned about as one, not as a line that does not fit.
    void namesRead(const QString& text, int line) override
    {
        const bool strayHeader = checkStrayHeader(text, line);
        const PersonLine<NameList> reading = readNamesLine(text);
        if (!strayHeader && !reading.misfit.isEmpty())
            warn(line, QStringLiteral("names-line-skipped"),
                 QStringLiteral("the names line is skipped: ") + reading.misfit);
        else if (!strayHeader && !reading.kept)
            warn(line, QStringLiteral("empty-list"),
                 namesLineOf(fieldBefore(text)) +
                     QStringLiteral(" has no given names and is skipped (an empty entry, as "
                                    "between '\\\\', is no name)"));
        if (!reading.kept)
            return;
        const QString& race = reading.kept->race;
        if (const auto earlier = m_namedRaces.constFind(race); earlier != m_namedRaces.cend()) {
            warn(line, QStringLiteral("names-repeated"),
                 namesLineOf(race) + QStringLiteral(" comes a second time (first in line ") +
                     number(*earlier) +
                     QStringLiteral(") and is skipped: the first line for a race wins"));
            return;
        }
        m_namedRaces.insert(race, line);
        m_namesLines.append({line, race});
        if (!strayHeader && !reading.emptyList.isEmpty())
            warn(line, QStringLiteral("empty-list"),
                 namesLineOf(race) + QStringLiteral(" has no family names after its second ';', "
                                                    "so its names are given names alone"));
    }

    void traitsRead(const QString& text, int line) override
    {
        const bool strayHeader = checkStrayHeader(text, line);
        const PersonLine<TraitTable> reading = readTraitsLine(text);
        if (!strayHeader && !reading.misfit.isEmpty())
            warn(line, QStringLiteral("traits-line-skipped"),
                 QStringLiteral("the traits line is skipped: ") + reading.misfit);
        else if (!strayHeader && !reading.kept)
            warn(line, QStringLiteral("empty-list"),
                 QStringLiteral("trait ") + named(fieldBefore(text)) +
                     QStringLiteral(" has no options and is skipped (an empty entry, as between "
                                    "'\\\\', is no option)"));
        if (!reading.kept)
            return;
        const QString& label = reading.kept->label;
        if (const auto earlier = m_labels.constFind(label); earlier != m_labels.cend())
            warn(line, QStringLiteral("traits-repeated"),
                 QStringLiteral("trait ") + named(label) +
                     QStringLiteral(" comes a second time (first in line ") + number(*earlier) +
                     QStringLiteral(") and is skipped: the first line for a label wins"));
        else
            m_labels.insert(label, line);
    }

    void savesRead(const QString& text, int line) override
    {
        const bool strayHeader = checkStrayHeader(text, line);
        const SavesLine reading = readSavesLine(text);
        if (!strayHeader && !reading.misfit.isEmpty())
            warn(line, QStringLiteral("saves-line-skipped"),
                 QStringLiteral("the saves line is skipped: ") + reading.misfit);
        if (!reading.grade)
            return;
        int& first = m_savesLines[size_t(*reading.grade)];
        if (first > 0)
            warn(line, QStringLiteral("saves-repeated"),
                 QStringLiteral("the ") + saveGradeName(*reading.grade) +
                     QStringLiteral(" bases come a second time (first in line ") + number(first) +
                     QStringLiteral(") and are skipped: the first line for a grade wins"));
        else
            first = line;
    }

    // Once the read has ended, at the file's end or at a failure.

    // What the load shows once the whole file has been read.
    void endOfFile() override
    {
        for (const Listing* listing : {&m_races, &m_skills, &m_classes})
            if (listing->countLine > 0 && listing->filled < listing->declared)
                warn(listing->countLine, QStringLiteral("count-mismatch"),
                     named(listing->countKey) + QStringLiteral(" declares ") +
                         counted(listing->declared, listing->entry, listing->entries) +
                         QStringLiteral(", but ") + named(listing->listKey) +
                         QStringLiteral(" lists ") + number(listing->filled));
        checkLink();
        checkNamedRaces();
        if (m_savesLines[size_t(SaveGrade::Moderate)] == 0)
            for (const Listing::Named& moderate : std::as_const(m_moderateClasses))
                warn(moderate.line, QStringLiteral("moderate-save-undefined"),
                     QStringLiteral("class ") + named(moderate.name) +
                         QStringLiteral(" has a moderate save, but no 'Saves' line gives the "
                                        "moderate bases: above level 1 it shows 'moderate' "
                                        "instead of a number; add a 'Moderate' line of 20 bases "
                                        "to a '//Saves' section"));
        const bool noRaces = m_races.listed == 0;
        const bool noClasses = m_classes.listed == 0;
        if (noRaces || noClasses)
            warn(0, QStringLiteral("empty-system"),
                 noRaces && noClasses
                     ? QStringLiteral("the system lists no races and no classes: Generate rolls "
                                      "the scores but shows no race and no class")
                 : noRaces ? QStringLiteral("the system lists no races: Generate rolls the scores "
                                            "but shows no race")
                           : QStringLiteral("the system lists no classes: Generate rolls the "
                                            "scores but shows no class"));
    }

private:
    void warn(int line, const QString& code, const QString& message, qsizetype column = 0,
              qsizetype length = -1)
    {
        m_result.warnings.append({line, code, int(column), int(length), message});
    }

    void warnUnknown(const QString& header)
    {
        QString hint;
        const QString loose = looseKey(m_key);
        for (const QString& known : sectionKeys())
            if (looseKey(known) == loose)
                hint = QStringLiteral("; did you mean ") + named(known) + u'?' +
                       blankAtEdges(m_key, known);
        if (hint.isEmpty() && loose == u"eof")
            hint = QStringLiteral("; did you mean the end-of-file line '//EOF'?");
        else if (hint.isEmpty() && !header.startsWith(QStringLiteral("//")))
            hint = QStringLiteral("; a header line begins with '//' and names a section, and the "
                                  "line after an end line must be one");
        else if (hint.isEmpty() && isEndLine(header))
            hint = QStringLiteral("; the line after an end line is read as a header, so a second "
                                  "end line opens a section");
        warn(m_headerLine, QStringLiteral("unknown-section"),
             QStringLiteral("section ") + named(m_key) +
                 QStringLiteral(" is not known and its lines are skipped") + hint,
             2);
    }

    Listing& listingOf(Table table)
    {
        switch (table) {
        case Table::Races:
            break;
        case Table::Skills:
            return m_skills;
        case Table::Classes:
            return m_classes;
        }
        return m_races;
    }

    Listing* listingOf(Section section)
    {
        switch (section) {
        case Section::Races:
            return &m_races;
        case Section::Skills:
            return &m_skills;
        case Section::Classes:
            return &m_classes;
        default:
            return nullptr;
        }
    }

    // A list line that has filled its slot. The warnings are written out of its way, as nearly
    // every line gets none (0.993 x `kinsmith check` on 98,301 names, 1,000 pairs each way).
    void listed(Table table, const QString& name, qint16 slot, int line)
    {
        Listing& listing = listingOf(table);
        if (slot == 0 && listing.countLine == 0) [[unlikely]]
            warnCarriedOver(table, listing);
        if (const QString edge = blankEdge(name); !edge.isEmpty()) [[unlikely]]
            warn(line, QStringLiteral("blank-at-edge"),
                 listing.entry + u' ' + named(name) + QStringLiteral(" has a blank at the ") +
                     edge +
                     QStringLiteral(" of its name, which is kept as part of the name, so that "
                                    "the name without it is not found; remove the blank"),
                 0, name.size());
        // One look-up: a name listed already keeps the line where it came first.
        const NameTable::First first = listing.names.insert(name, line);
        if (first.line != line) [[unlikely]]
            warnDuplicate(listing, name, first, line);
        ++listing.listed;
        listing.filled = std::max(listing.filled, qsizetype(slot) + 1);
    }

    [[gnu::noinline]] void warnCarriedOver(Table table, const Listing& listing)
    {
        warn(m_headerLine, QStringLiteral("count-carried-over"),
             QStringLiteral("section ") + named(listing.listKey) + QStringLiteral(" has no ") +
                 named(listing.countKey) +
                 QStringLiteral(" before it in this file, so it fills the table of the "
                                "system loaded before, of ") +
                 counted(m_parser.slots(table), listing.entry, listing.entries));
    }

    [[gnu::noinline]] void warnDuplicate(Listing& listing, const QString& name,
                                         const NameTable::First& first, int line)
    {
        listing.repeats.append(name);
        warn(line, QStringLiteral("duplicate-name"),
             listing.entry + u' ' + named(name) +
                 (first.name == name ? QStringLiteral(" is listed already, in line ")
                                     : QStringLiteral(" differs only in letter case from ") +
                                           named(first.name) + QStringLiteral(" in line ")) +
                 number(first.line),
             0, name.size());
    }

    // The flags as the parse found them. Skill points of two digits, or a character between the
    // digit and its ";": the parse passes over that place as the separator, so the flags are
    // read from one character early.
    void checkFlags(const CharacterClass& record, const ClassLineParts& parts, int line)
    {
        const QChar after = parts.skillPoints[1];
        if (after != u';' && ((after >= u'0' && after <= u'9') || parts.flags.startsWith(u';'))) {
            warn(line, QStringLiteral("skill-points-digit"),
                 QStringLiteral("class ") + named(record.name()) + QStringLiteral(" has ") +
                     named(parts.skillPoints) +
                     QStringLiteral(" for its skill points, but skill points are one digit "
                                    "(0 to 9) followed by ';': the class gets ") +
                     counted(record.skillPoints(), QStringLiteral("skill point"),
                             QStringLiteral("skill points")) +
                     QStringLiteral(", and its class-skill flags start one character early, at ") +
                     named(parts.flags.left(1)),
                 parts.skillPointsColumn, parts.skillPoints.size());
            return;
        }
        const qsizetype count = parts.flags.size();
        const qint16 skillCount = m_parser.skillCount();
        if (count == 0 || count == skillCount)
            return;
        // Too few: from the first flag; too many: from the first past the skills.
        m_result.warnings.appendFlags(
            line, parts.flagsColumn + (count < skillCount ? 0 : skillCount), record.name(), count,
            skillCount, parts.flags.back().unicode());
    }

    // A hit die that is not a die gives no hit points; a moderate save has a number above level
    // 1 only where a Saves line gives the moderate bases, which the end of the file tells.
    void checkFigures(const CharacterClass& record, const ClassLineParts& parts, int line)
    {
        if (record.hitDieFaces() == 0) {
            const qsizetype column = parts.text.indexOf(u';') + 1;
            warn(line, QStringLiteral("hit-die-unreadable"),
                 QStringLiteral("class ") + named(record.name()) + QStringLiteral(" has hit die ") +
                     named(record.hitDie()) +
                     QStringLiteral(", which is not a die such as 'd8', 'D8' or '1d8' (2 to 1000 "
                                    "faces): its characters get no hit points"),
                 column, record.hitDie().size());
        }
        for (const SaveGrade grade : {record.fortitude(), record.reflex(), record.will()})
            if (grade == SaveGrade::Moderate) {
                m_moderateClasses.append({line, record.name()});
                break;
            }
    }

    // A header that a section without its end line reads as one of its own lines.
    bool checkStrayHeader(const QString& text, int line)
    {
        if (!looksLikeHeader(text))
            return false;
        warn(line, QStringLiteral("missing-end"),
             named(text) + QStringLiteral(" is read as a line of section ") + named(m_key) +
                 QStringLiteral(", not as a header: that section has no end line before it"));
        return true;
    }

    // The race or label of a line that fits: the text before its first ";".
    static QString fieldBefore(const QString& text) { return text.left(text.indexOf(u';')); }

    static QString namesLineOf(const QString& race)
    {
        return race == u"*" ? QStringLiteral("the names line for every other race ('*')")
                            : QStringLiteral("the names line for race ") + named(race);
    }

    // Names are matched to the races once the whole file is read, as the sections may come in
    // any order. A race is listed when the first of its letters, whatever their case, is it, or
    // a later one is; else the last of them is likely the one meant.
    void checkNamedRaces()
    {
        for (const auto& [line, race] : std::as_const(m_namesLines)) {
            if (race == u"*")
                continue;
            QString meant;
            if (const std::optional<NameTable::First> first = m_races.names.find(race)) {
                if (first->name == race)
                    continue;
                meant = first->name.toString();
                bool listed = false;
                for (const QString& again : std::as_const(m_races.repeats)) {
                    if (again == race) {
                        listed = true;
                        break;
                    }
                    if (sameFolded(again, race))
                        meant = again;
                }
                if (listed)
                    continue;
            }
            warn(line, QStringLiteral("names-race-unknown"),
                 namesLineOf(race) +
                     QStringLiteral(" names no race of the file, so no character gets its "
                                    "names") +
                     (meant.isEmpty() ? QString()
                                      : QStringLiteral("; did you mean ") + named(meant) + u'?'));
        }
    }

    // A link that the window would refuse, judged as the window judges it. A missing file is
    // warned about only by a relative path: an absolute one may be there where the system is
    // used.
    void checkLink()
    {
        if (!m_link)
            return;
        if (m_link->isEmpty()) {
            warn(m_linkLine, QStringLiteral("link-missing"),
                 QStringLiteral("the link is empty and opens nothing"));
            return;
        }
        const LinkTarget target = linkTarget(*m_link, QFileInfo(m_path).absolutePath());
        if (target.refusal == LinkRefusal::Missing) {
            if (target.relative)
                warn(m_linkLine, QStringLiteral("link-missing"),
                     QStringLiteral("the link's file ") + named(*m_link) +
                         QStringLiteral(" does not exist beside the system file"));
        } else if (target.refused()) {
            warn(m_linkLine, QStringLiteral("link-refused"),
                 QStringLiteral("the link ") + named(*m_link) + QStringLiteral(" will not open: ") +
                     target.reason);
        }
    }

    const QString m_path;
    const SystemFileParser& m_parser;
    SystemFileReview& m_result;

    QString m_key; // of the section open
    int m_headerLine = 0;

    Listing m_races{QStringLiteral("RaceCount"), QStringLiteral("Races"), QStringLiteral("race"),
                    QStringLiteral("races")};
    Listing m_skills{QStringLiteral("SkillCount"), QStringLiteral("Skills"),
                     QStringLiteral("skill"), QStringLiteral("skills")};
    Listing m_classes{QStringLiteral("ClassCount"), QStringLiteral("Classes"),
                      QStringLiteral("class"), QStringLiteral("classes")};
    std::optional<QString> m_link;
    int m_linkLine = 0;
    // The kept lines of the Names and Traits sections: the line of each race and label.
    QHash<QString, int> m_namedRaces;
    QList<Listing::Named> m_namesLines; // in file order
    QHash<QString, int> m_labels;
    // The line of the first Saves line kept for each grade, 0 for none; the classes with a
    // moderate save, in file order.
    std::array<int, 3> m_savesLines{};
    QList<Listing::Named> m_moderateClasses;

    Race m_race;
    Skill m_skill;
    CharacterClass m_class;
};
} // namespace

namespace {
// What the review knows once the read has ended: where it failed, the encoding, the warnings
// in line order.
void finishReview(SystemFileParser& parser, const ReadFailure* failure, SystemFileReview& result)
{
    if (failure) {
        result.failure = failure->kind;
        result.failureLine = failure->line;
        result.failureProblem = failure->detail;
        result.failureColumn = failure->column;
        result.failureLength = failure->length;
    }
    try {
        result.readsUtf8 = parser.readsUtf8();
    } catch (const LoadError&) {
        // A read error has ended the review already; the encoding stays as it was.
    }
    result.warnings.sortByLine();
}

// The review as a follower of the load.
class ReviewAlong final : public LoadFollower {
public:
    ReviewAlong(const QString& path, SystemFileReview& result) : m_path(path), m_result(result) {}

    SystemFileConsumer& follow(const SystemFileParser& parser) override
    {
        m_result.opened = true;
        return m_review.emplace(m_path, parser, m_result);
    }

    void readEnded(SystemFileParser& parser, const ReadFailure* failure) override
    {
        finishReview(parser, failure, m_result);
    }

private:
    const QString& m_path;
    SystemFileReview& m_result;
    std::optional<Review> m_review;
};

// The review of a file or of bytes the parser has opened.
void reviewOpened(SystemFileParser& parser, const QString& path, SystemFileReview& result,
                  SystemFileConsumer* observer)
{
    result.opened = true;
    Review review(path, parser, result);
    std::optional<ForwardingConsumer> both;
    if (observer)
        both.emplace(*observer, review);
    SystemFileConsumer& consumer = both ? static_cast<SystemFileConsumer&>(*both) : review;
    const std::optional<ReadFailure> failure = parser.read(consumer);
    finishReview(parser, failure ? &*failure : nullptr, result);
    parser.close();
}
} // namespace

SystemFileReview reviewSystemFile(const QString& path, const GameSystem& before)
{
    SystemFileReview result;
    SystemFileParser parser(before);
    if (!parser.open(path)) {
        result.failure = FailureKind::FileNotFound;
        return result;
    }
    reviewOpened(parser, path, result, nullptr);
    return result;
}

SystemFileReview reviewSystemText(const QByteArray& bytes, const QString& path,
                                  const GameSystem& before, SystemFileConsumer* observer)
{
    SystemFileReview result;
    SystemFileParser parser(before);
    parser.openBytes(bytes);
    reviewOpened(parser, path, result, observer);
    return result;
}

ReviewedLoad loadAndReviewSystemFile(const QString& path, GameSystem before, RecordsKept kept)
{
    SystemFileReview review;
    ReviewAlong along(path, review);
    LoadResult load = loadSystemFile(path, std::move(before), along, kept);
    if (!review.opened)
        review.failure = FailureKind::FileNotFound;
    return {std::move(load), std::move(review)};
}
