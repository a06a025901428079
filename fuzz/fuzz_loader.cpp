// Feeds arbitrary bytes to the loader as a system file, twice in a row so that the tables of the
// first load carry over into the second, then what follows the input's first "//EOF" line as a
// third file on those tables; then generates characters from what was loaded, with names and
// traits from the system's lists. Each file is loaded and reviewed by the live code and by the
// frozen copy of it in frozen/, which every load, review and load-and-review must match on all
// it gives: the failure (kind, line, problem), the system (name, lists, notes, link, names,
// traits, tables) and the warnings. Both outcomes go through the adapters below into plain
// values first, so that a change of the live API changes only its adapter. The review must find
// the load's own outcome, and the load and review of one read must give what the two reads give.
// The reader's lines are checked against a plain model of the line rules, read in blocks of
// several sizes so that lines, line ends and UTF-8 sequences are cut at every place.

#include "data/LoadSystem.h"
#include "data/SystemFileReader.h"
#include "data/SystemFileWarnings.h"
#include "frozen/LoadSystem.h"
#include "frozen/SystemFileWarnings.h"
#include "generation/CharacterGenerator.h"
#include "generation/CharacterTexts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <unistd.h>

namespace {
// UTF-8 as the Unicode standard defines it (no overlong forms, no surrogates, nothing past
// U+10FFFF), checked by decoding each sequence to its code point.
bool isValidUtf8Model(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int length = lead < 0x80       ? 1
                           : lead >> 5 == 6  ? 2
                           : lead >> 4 == 14 ? 3
                           : lead >> 3 == 30 ? 4
                                             : 0;
        if (length == 0 || i + length > bytes.size())
            return false;
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (next >> 6 != 2)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

QString fixturePath()
{
    static const QString path =
        QDir::tempPath() + QStringLiteral("/kinsmith-fuzz-%1.stm").arg(getpid());
    return path;
}

QString tailPath()
{
    static const QString path =
        QDir::tempPath() + QStringLiteral("/kinsmith-fuzz-%1-tail.stm").arg(getpid());
    return path;
}

bool writeFile(const QString& path, QByteArrayView bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes.data(), bytes.size()) == bytes.size();
}

// What follows the first "//EOF" line, which the loader never reads: loaded after the whole
// input, it is a second file that meets the tables the first one left, so that lists that rely
// on counts loaded before are reached. None when the input has no such line.
std::optional<QByteArrayView> tailAfterEnd(QByteArrayView bytes)
{
    for (qsizetype at = bytes.indexOf("//EOF"); at >= 0; at = bytes.indexOf("//EOF", at + 1)) {
        const qsizetype end = at + 5;
        const bool lineStart = at == 0 || bytes[at - 1] == '\r' || bytes[at - 1] == '\n';
        if (!lineStart || end >= bytes.size() || (bytes[end] != '\r' && bytes[end] != '\n'))
            continue;
        const qsizetype next =
            bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? end + 2
                                                                                   : end + 1;
        return bytes.sliced(next);
    }
    return std::nullopt;
}

// What a load or a review gives, as plain values that the live and the frozen code are each
// turned into (liveX and frozenX below), and that every check compares.
namespace plain {
struct Failure {
    QString kind; // as the check tool names it, such as "type-mismatch"
    int line = 0;
    QString problem;
    // The text of the line it is about, where the outcome gives it: the review's failure does,
    // the loader's leaves them at 0 and -1.
    int column = 0;
    int length = -1;
    bool operator==(const Failure&) const = default;
};

struct Warning {
    int line = 0;
    QString code;
    int column = 0;
    int length = -1;
    QString message;
    bool operator==(const Warning&) const = default;
};

struct Review {
    QList<Warning> warnings;
    bool opened = false;
    bool readsUtf8 = true;
    std::optional<Failure> failure;
};

struct Race {
    QString name;
    std::array<qint16, 6> adjustments{};
    QStringList abilities; // each ability's text, without the "· " it is shown with
    bool operator==(const Race&) const = default;
};

struct CharacterClass {
    QString name;
    QString hitDie;
    QString attackProgression; // the field's text
    QString fortitude;         // a save's grade as the check tool names it, such as "good"
    QString reflex;
    QString will;
    qint16 skillPoints = 0;
    // Whether each skill is a class skill, 64 a word, from skill 0 to past the skill count.
    std::vector<std::uint64_t> classSkills;
    bool operator==(const CharacterClass&) const = default;
};

struct Skill {
    QString name;
    QString keyAbility;
    bool operator==(const Skill&) const = default;
};

struct NameList {
    QString race;
    QStringList given;
    QStringList family;
    bool operator==(const NameList&) const = default;
};

struct TraitTable {
    QString label;
    QStringList options;
    bool operator==(const TraitTable&) const = default;
};

struct System {
    QString name;
    QStringList raceNames;
    QStringList classNames;
    QString notes;
    std::optional<QString> link;
    std::optional<QString> linkCaption;
    std::vector<NameList> names;
    std::vector<TraitTable> traits;
    std::vector<qsizetype> namesOfRaces; // for each race entry, its names line; -1 for none
    qint16 raceCount = 0;
    qint16 skillCount = 0;
    qint16 classCount = 0;
    std::vector<std::optional<Race>> races;
    std::vector<Skill> skills;
    std::vector<std::optional<CharacterClass>> classes;
};

struct ClassLine {
    qint64 offset = -1;
    int number = 0;
    qint16 skillCount = 0;
    bool operator==(const ClassLine&) const = default;
};

struct Load {
    System system;
    std::optional<Failure> failure;
    qsizetype racesListed = 0;
    qsizetype classesListed = 0;
    std::vector<ClassLine> classLines;      // of a load that leaves the class skills unread
    std::array<qint64, 5> classLinesFile{}; // the file's device, inode, size and times
    bool classLinesUtf8 = true;
};

struct ReviewedLoad {
    Load load;
    Review review;
};
} // namespace plain

// The ability texts of a race's display form: "· " and each ability, joined by CR LF.
QStringList abilitiesOfDisplayForm(const QString& shown)
{
    if (shown.isEmpty())
        return {};
    QStringList abilities = shown.split(QStringLiteral("\r\n"));
    for (QString& ability : abilities)
        if (ability.startsWith(QStringLiteral("\u00B7 ")))
            ability.remove(0, 2);
    return abilities;
}

// The class-skill words from 0 to past the skill count, so that a record read with another
// skill count shows.
template <class Record> std::vector<std::uint64_t> classSkillWords(const Record& record, int skills)
{
    std::vector<std::uint64_t> words;
    const qsizetype last = (std::max(skills, 0) + 64) / 64;
    for (qsizetype word = 0; word <= last; ++word)
        words.push_back(record.classSkillWord(word));
    return words;
}

// ---- The live loader and review as plain values. Only these change with the live API.

// The loader gives the problem and its line; the description is "line N: " and the problem.
void checkLiveFailureTexts(const LoadFailure& failure)
{
    const QString description =
        failure.line > 0 ? QStringLiteral("line %1: ").arg(failure.line) + failure.problem
                         : failure.problem;
    if (failure.problem.isEmpty() || failure.description != description) {
        std::fprintf(stderr, "the live failure's texts are not of their form\n");
        std::abort();
    }
}

std::optional<plain::Failure> liveFailure(const std::optional<LoadFailure>& failure)
{
    if (!failure)
        return std::nullopt;
    checkLiveFailureTexts(*failure);
    return plain::Failure{failureKindName(failure->kind), failure->line, failure->problem};
}

plain::Review liveReview(const SystemFileReview& review)
{
    plain::Review result;
    for (const SystemFileWarning& warning : review.warnings)
        result.warnings.append(
            {warning.line, warning.code, warning.column, warning.length, warning.message});
    result.opened = review.opened;
    result.readsUtf8 = review.readsUtf8;
    if (review.failure)
        result.failure =
            plain::Failure{failureKindName(*review.failure), review.failureLine,
                           review.failureProblem, review.failureColumn, review.failureLength};
    return result;
}

plain::System liveSystem(const GameSystem& system)
{
    plain::System result;
    result.name = system.name;
    result.raceNames = system.raceNames;
    result.classNames = system.classNames;
    result.notes = system.notes;
    result.link = system.link;
    result.raceCount = system.raceCount;
    result.skillCount = system.skillCount;
    result.classCount = system.classCount;
    if (system.link)
        result.linkCaption = linkCaption(*system.link);
    for (const NameList& names : system.names)
        result.names.push_back({names.race, names.given, names.family});
    for (const TraitTable& table : system.traits)
        result.traits.push_back({table.label, table.options});
    for (const NameList* names : system.namesOfRaces())
        result.namesOfRaces.push_back(names ? names - system.names.data() : -1);
    for (const std::optional<Race>& race : system.races) {
        result.races.emplace_back();
        if (race)
            result.races.back() =
                plain::Race{race->name(),
                            {race->adjustment(0), race->adjustment(1), race->adjustment(2),
                             race->adjustment(3), race->adjustment(4), race->adjustment(5)},
                            race->abilities()};
    }
    for (const Skill& skill : system.skills)
        result.skills.push_back({skill.name, skill.keyAbility});
    for (const std::optional<CharacterClass>& record : system.classes) {
        result.classes.emplace_back();
        if (record)
            result.classes.back() =
                plain::CharacterClass{record->name(),
                                      record->hitDie(),
                                      record->attackProgressionText(),
                                      saveGradeName(record->fortitude()),
                                      saveGradeName(record->reflex()),
                                      saveGradeName(record->will()),
                                      record->skillPoints(),
                                      classSkillWords(*record, system.skillCount)};
    }
    return result;
}

plain::Load liveLoad(const LoadResult& load)
{
    plain::Load result;
    result.system = liveSystem(load.system);
    result.failure = liveFailure(load.failure);
    result.racesListed = load.racesListed;
    result.classesListed = load.classesListed;
    for (const ClassLines::Line& line : load.classLines.ofSlots)
        result.classLines.push_back({line.offset, line.number, line.skillCount});
    const FileStamp& file = load.classLines.file;
    result.classLinesFile = {qint64(file.device), qint64(file.inode), file.size, file.modified,
                             file.changed};
    result.classLinesUtf8 = load.classLines.utf8;
    return result;
}

plain::ReviewedLoad liveReviewedLoad(const ReviewedLoad& both)
{
    return {liveLoad(both.load), liveReview(both.review)};
}

// ---- The frozen loader and review as plain values.

std::optional<plain::Failure> frozenFailure(const std::optional<frozen::LoadFailure>& failure)
{
    if (!failure)
        return std::nullopt;
    return plain::Failure{frozen::failureKindName(failure->kind), failure->line, failure->problem};
}

plain::Review frozenReview(const frozen::SystemFileReview& review)
{
    plain::Review result;
    for (const frozen::SystemFileWarning& warning : review.warnings)
        result.warnings.append(
            {warning.line, warning.code, warning.column, warning.length, warning.message()});
    result.opened = review.opened;
    result.readsUtf8 = review.readsUtf8;
    if (review.failure)
        result.failure =
            plain::Failure{frozen::failureKindName(*review.failure), review.failureLine,
                           review.failureProblem, review.failureColumn, review.failureLength};
    return result;
}

plain::System frozenSystem(const frozen::GameSystem& system)
{
    plain::System result;
    result.name = system.name;
    result.raceNames = system.raceNames;
    result.classNames = system.classNames;
    result.notes = system.notes;
    result.link = system.link;
    result.raceCount = system.raceCount;
    result.skillCount = system.skillCount;
    result.classCount = system.classCount;
    if (system.link)
        result.linkCaption = frozen::linkCaption(*system.link);
    for (const frozen::NameList& names : system.names)
        result.names.push_back({names.race, names.given, names.family});
    for (const frozen::TraitTable& table : system.traits)
        result.traits.push_back({table.label, table.options});
    for (const frozen::NameList* names : system.namesOfRaces())
        result.namesOfRaces.push_back(names ? names - system.names.data() : -1);
    for (const std::optional<frozen::Race>& race : system.races) {
        result.races.emplace_back();
        if (race)
            result.races.back() =
                plain::Race{race->name(),
                            {race->adjustment(0), race->adjustment(1), race->adjustment(2),
                             race->adjustment(3), race->adjustment(4), race->adjustment(5)},
                            abilitiesOfDisplayForm(race->abilities())};
    }
    for (const frozen::Skill& skill : system.skills)
        result.skills.push_back({skill.name, skill.keyAbility});
    for (const std::optional<frozen::CharacterClass>& record : system.classes) {
        result.classes.emplace_back();
        if (record)
            result.classes.back() =
                plain::CharacterClass{record->name(),
                                      record->hitDie(),
                                      record->attackProgression(),
                                      frozen::saveGradeName(record->fortitude()),
                                      frozen::saveGradeName(record->reflex()),
                                      frozen::saveGradeName(record->will()),
                                      record->skillPoints(),
                                      classSkillWords(*record, system.skillCount)};
    }
    return result;
}

plain::Load frozenLoad(const frozen::LoadResult& load)
{
    plain::Load result;
    result.system = frozenSystem(load.system);
    result.failure = frozenFailure(load.failure);
    result.racesListed = load.racesListed;
    result.classesListed = load.classesListed;
    for (const frozen::ClassLines::Line& line : load.classLines.ofSlots)
        result.classLines.push_back({line.offset, line.number, line.skillCount});
    const frozen::FileStamp& file = load.classLines.file;
    result.classLinesFile = {qint64(file.device), qint64(file.inode), file.size, file.modified,
                             file.changed};
    result.classLinesUtf8 = load.classLines.utf8;
    return result;
}

plain::ReviewedLoad frozenReviewedLoad(const frozen::ReviewedLoad& both)
{
    return {frozenLoad(both.load), frozenReview(both.review)};
}

// ---- The checks, on plain values alone.

// Where two outcomes first differ, or null when they do not.
const char* differenceOf(const plain::Failure* a, const plain::Failure* b)
{
    if (bool(a) != bool(b))
        return "whether it fails";
    if (!a)
        return nullptr;
    if (a->kind != b->kind)
        return "the kind of failure";
    if (a->line != b->line)
        return "the failing line";
    if (a->problem != b->problem)
        return "the failure's problem";
    if (a->column != b->column || a->length != b->length)
        return "the text the failure is about";
    return nullptr;
}

const char* differenceOf(const plain::Review& a, const plain::Review& b)
{
    if (a.warnings.size() != b.warnings.size())
        return "the number of warnings";
    for (qsizetype i = 0; i < a.warnings.size(); ++i) {
        const plain::Warning& x = a.warnings[i];
        const plain::Warning& y = b.warnings[i];
        if (x.line != y.line)
            return "a warning's line";
        if (x.code != y.code)
            return "a warning's code";
        if (x.column != y.column || x.length != y.length)
            return "the text a warning is about";
        if (x.message != y.message)
            return "a warning's message";
    }
    if (a.opened != b.opened)
        return "whether the review opened the file";
    if (a.readsUtf8 != b.readsUtf8)
        return "the review's encoding";
    return differenceOf(a.failure ? &*a.failure : nullptr, b.failure ? &*b.failure : nullptr);
}

const char* differenceOf(const plain::System& a, const plain::System& b)
{
    if (a.name != b.name)
        return "the system's name";
    if (a.raceNames != b.raceNames)
        return "the race list";
    if (a.classNames != b.classNames)
        return "the class list";
    if (a.notes != b.notes)
        return "the notes";
    if (a.link != b.link || a.linkCaption != b.linkCaption)
        return "the link";
    if (a.names != b.names)
        return "the names";
    if (a.traits != b.traits)
        return "the traits";
    if (a.namesOfRaces != b.namesOfRaces)
        return "the names of the races";
    if (a.raceCount != b.raceCount || a.skillCount != b.skillCount || a.classCount != b.classCount)
        return "the counts";
    if (a.races.size() != b.races.size())
        return "the race table's size";
    for (size_t i = 0; i < a.races.size(); ++i) {
        if (bool(a.races[i]) != bool(b.races[i]))
            return "whether a race slot holds a record";
        if (!a.races[i])
            continue;
        if (a.races[i]->name != b.races[i]->name)
            return "a race's name";
        if (a.races[i]->adjustments != b.races[i]->adjustments)
            return "a race's adjustments";
        if (a.races[i]->abilities != b.races[i]->abilities)
            return "a race's abilities";
    }
    if (a.skills != b.skills)
        return "the skill table";
    if (a.classes.size() != b.classes.size())
        return "the class table's size";
    for (size_t i = 0; i < a.classes.size(); ++i) {
        if (bool(a.classes[i]) != bool(b.classes[i]))
            return "whether a class slot holds a record";
        if (!a.classes[i])
            continue;
        const plain::CharacterClass& x = *a.classes[i];
        const plain::CharacterClass& y = *b.classes[i];
        if (x.name != y.name)
            return "a class's name";
        if (x.hitDie != y.hitDie)
            return "a class's hit die";
        if (x.attackProgression != y.attackProgression)
            return "a class's attack progression";
        if (x.fortitude != y.fortitude || x.reflex != y.reflex || x.will != y.will)
            return "a class's saves";
        if (x.skillPoints != y.skillPoints)
            return "a class's skill points";
        if (x.classSkills != y.classSkills)
            return "a class's class skills";
    }
    return nullptr;
}

const char* differenceOf(const plain::Load& a, const plain::Load& b)
{
    if (const char* difference =
            differenceOf(a.failure ? &*a.failure : nullptr, b.failure ? &*b.failure : nullptr))
        return difference;
    if (const char* difference = differenceOf(a.system, b.system))
        return difference;
    if (a.racesListed != b.racesListed || a.classesListed != b.classesListed)
        return "the lists' lengths";
    if (a.classLines != b.classLines || a.classLinesFile != b.classLinesFile ||
        a.classLinesUtf8 != b.classLinesUtf8)
        return "where the class lines are";
    return nullptr;
}

const char* differenceOf(const plain::ReviewedLoad& a, const plain::ReviewedLoad& b)
{
    if (const char* difference = differenceOf(a.load, b.load))
        return difference;
    return differenceOf(a.review, b.review);
}

// ---- What the live code changed on purpose since the copy was frozen, undone in a live outcome
// where it is all that differs, so that everything else is still held to the frozen outcome.

// The lines of the file being checked, as the model reads them.
QStringList checkedLines;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// A failing line that is blank or a header that a blank at its edge makes none now says so.
void undoChanges(plain::Failure& live, const plain::Failure& frozen)
{
    if (live.kind != frozen.kind || live.line != frozen.line || live.problem == frozen.problem)
        return;
    const QString line = checkedLines.value(live.line - 1);
    // "//Saves" is a header now, so a section without its "//End" before it is the cause.
    if (line.trimmed() == QStringLiteral("//Saves") &&
        live.problem.startsWith(QStringLiteral("\"//Saves\" is read as a line of the section"))) {
        live.problem = frozen.problem;
        live.column = frozen.column;
        live.length = frozen.length;
        return;
    }
    qsizetype first = 0, end = line.size();
    while (first < end && isBlank(line[first]))
        ++first;
    while (end > first && isBlank(line[end - 1]))
        --end;
    static const QRegularExpression blankLine(QStringLiteral(
        "^the line (is blank|holds nothing but blanks), but each line of the section "
        "\"(Races|Skills|Classes)\" opened at line [0-9]+ is a (race|skill|class) line up to "
        "its \"//End\"; remove the blank line$"));
    if (first == end && blankLine.match(live.problem).hasMatch()) {
        live.problem = frozen.problem;
        live.column = frozen.column;
        live.length = frozen.length;
        return;
    }
    const QString missingEnd =
        QStringLiteral(", which has no \"//End\"; write \"//End\" on the line before this one");
    if (end - first == line.size() || !frozen.problem.endsWith(missingEnd))
        return;
    const QString withBlank =
        frozen.problem.chopped(missingEnd.size()) +
        QStringLiteral(", which has no \"//End\", and is no header because of the blank at its ") +
        (first > 0 ? QStringLiteral("start") : QStringLiteral("end")) +
        QStringLiteral("; write \"//End\" on the line before this one and remove the blank");
    if (live.problem == withBlank)
        live.problem = frozen.problem;
}

// The warning of a blank at the edge of a name or a key ability is new; the hint for a known key
// with a blank at its edge says where it is; a web address that does not parse is told apart
// by other reasons, and a host part outside ASCII with "-" at its edge is refused.
void undoChanges(plain::Review& live, const plain::Review& frozen)
{
    if (live.failure && frozen.failure)
        undoChanges(*live.failure, *frozen.failure);
    static const QRegularExpression blankInKey(
        QStringLiteral("\\? The header has a blank at its (start|end|start and one at its end)$"));
    const QString malformed = QStringLiteral(" will not open: it is not a valid web address: ");
    const auto frozenRefusal = [&](int line) -> const plain::Warning* {
        for (const plain::Warning& warning : frozen.warnings)
            if (warning.line == line && warning.code == u"link-refused")
                return &warning;
        return nullptr;
    };
    // The Saves section and the level's warnings are new: the frozen review reads "//Saves" as
    // an unknown section (see undoFrozenChanges), names no key of it in a hint, and has no
    // warning of a Saves line, a hit die or a moderate save.
    static const QSet<QString> levelCodes = {
        QStringLiteral("hit-die-unreadable"), QStringLiteral("moderate-save-undefined"),
        QStringLiteral("saves-line-skipped"), QStringLiteral("saves-repeated")};
    const auto frozenUnknown = [&](int line) -> const plain::Warning* {
        for (const plain::Warning& warning : frozen.warnings)
            if (warning.line == line && warning.code == u"unknown-section")
                return &warning;
        return nullptr;
    };
    QList<plain::Warning> kept;
    for (plain::Warning warning : std::as_const(live.warnings)) {
        if (warning.code == u"blank-at-edge" || levelCodes.contains(warning.code))
            continue;
        // A "//Saves" that a Names or Traits section without its end line swallows: to the
        // frozen review a line of that section that does not fit.
        if (warning.code == u"missing-end" &&
            warning.message.startsWith(QStringLiteral("'//Saves' "))) {
            for (const plain::Warning& before : frozen.warnings)
                if (before.line == warning.line &&
                    (before.code == u"names-line-skipped" || before.code == u"traits-line-skipped"))
                    kept.append(before);
            continue;
        }
        if (warning.code == u"unknown-section" &&
            warning.message.endsWith(QStringLiteral("did you mean 'Saves'?"))) {
            if (const plain::Warning* before = frozenUnknown(warning.line))
                warning.message = before->message;
        }
        if (warning.code == u"unknown-section")
            warning.message.replace(blankInKey, QStringLiteral("?"));
        if (warning.code == u"link-refused" && warning.message.contains(malformed)) {
            const plain::Warning* before = frozenRefusal(warning.line);
            if (!before && warning.message.endsWith(
                               QStringLiteral(" has a part that begins or ends with '-'")))
                continue;
            if (before && before->message.contains(malformed))
                warning.message = before->message;
        }
        kept.append(warning);
    }
    live.warnings = kept;
}

void undoChanges(plain::Load& live, const plain::Load& frozen)
{
    if (live.failure && frozen.failure)
        undoChanges(*live.failure, *frozen.failure);
}

void undoChanges(plain::ReviewedLoad& live, const plain::ReviewedLoad& frozen)
{
    undoChanges(live.load, frozen.load);
    undoChanges(live.review, frozen.review);
}

// What the frozen review says of a section it did not know and the live one knows: "//Saves"
// is an unknown section to it, whose header it warns about.
void undoFrozenChanges(plain::Review& frozen)
{
    frozen.warnings.removeIf([](const plain::Warning& warning) {
        return warning.code == u"unknown-section" &&
               checkedLines.value(warning.line - 1) == QStringLiteral("//Saves");
    });
}

void undoFrozenChanges(plain::Load&) {}

void undoFrozenChanges(plain::ReviewedLoad& frozen)
{
    undoFrozenChanges(frozen.review);
}

// The live outcome of `call` is the frozen one, but for the changes made on purpose since.
template <class Outcome>
void sameAsFrozen(Outcome frozenOutcome, Outcome liveOutcome, const char* call)
{
    undoFrozenChanges(frozenOutcome);
    undoChanges(liveOutcome, frozenOutcome);
    if (const char* difference = differenceOf(frozenOutcome, liveOutcome)) {
        std::fprintf(stderr, "%s differs from the frozen one: %s\n", call, difference);
        std::abort();
    }
}

void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "the warnings pass disagrees with the load: %s\n", what);
        std::abort();
    }
}

// What the loader keeps of the Names and Traits sections: lists with entries, none empty, at
// most 32,767 of them, and one line for each race and each label.
void checkPersonLists(const plain::System& system)
{
    const auto fits = [](const QStringList& list) {
        return list.size() <= 32767 && !list.contains(QString());
    };
    QSet<QString> races;
    for (const plain::NameList& names : system.names) {
        require(!names.race.isEmpty() && !races.contains(names.race), "a names line's race");
        races.insert(names.race);
        require(!names.given.isEmpty() && fits(names.given) && fits(names.family),
                "a names line's lists");
    }
    QSet<QString> labels;
    for (const plain::TraitTable& table : system.traits) {
        require(!table.label.isEmpty() && !labels.contains(table.label), "a traits line's label");
        labels.insert(table.label);
        require(!table.options.isEmpty() && fits(table.options), "a traits line's options");
    }
}

// The review finds the load's own outcome, and its warnings stop where the load fails.
void checkReviewOfLoad(const plain::Review& review, const plain::Load& load)
{
    checkPersonLists(load.system);
    require(bool(review.failure) == bool(load.failure), "whether the load fails");
    if (load.failure) {
        require(review.failure->kind == load.failure->kind, "the kind of failure");
        require(review.failure->line == load.failure->line, "the failing line");
    }
    for (const plain::Warning& warning : review.warnings) {
        require(!warning.code.isEmpty() && !warning.message.isEmpty(), "an empty warning");
        require(warning.line >= 0 && (!load.failure || warning.line <= load.failure->line),
                "a warning's line");
    }
}

// The load and review of one read (kinsmith check's) give what the two reads give. A load that
// keeps no records (`kept` None) has empty tables and lists of their first names alone.
void checkOneRead(const plain::ReviewedLoad& oneRead, const plain::Review& review,
                  const plain::Load& loaded, RecordsKept kept)
{
    plain::ReviewedLoad expected{loaded, review};
    if (kept == RecordsKept::None) {
        plain::System& system = expected.load.system;
        system.raceNames =
            system.raceNames.first(std::min(system.raceNames.size(), namesKeptWithoutRecords));
        system.classNames =
            system.classNames.first(std::min(system.classNames.size(), namesKeptWithoutRecords));
        system.namesOfRaces.resize(size_t(system.raceNames.size()));
        system.races.clear();
        system.skills.clear();
        system.classes.clear();
    }
    const auto fail = [](const char* difference) {
        std::fprintf(stderr, "the load and review of one read differ: %s\n", difference);
        std::abort();
    };
    if (loaded.racesListed != loaded.system.raceNames.size() ||
        loaded.classesListed != loaded.system.classNames.size())
        fail("the lists' lengths");
    if (const char* difference = differenceOf(oneRead, expected))
        fail(difference);
}

void drawn(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "the generator drew %s outside the system's lists\n", what);
        std::abort();
    }
}

// A name and the traits drawn from the system's lists: a given name and, where the race's list
// has them, a family name; one option of every traits line, in file order.
void checkPerson(const GameSystem& system, const Character& character)
{
    const NameList* names =
        character.race.index >= 0 ? system.namesOfRaces()[size_t(character.race.index)] : nullptr;
    const QString& name = character.name;
    bool listed = !names && name.isEmpty();
    if (names && names->family.isEmpty())
        listed = names->given.contains(name);
    else if (names)
        for (const QString& given : names->given)
            listed = listed || (name.startsWith(given + u' ') &&
                                names->family.contains(name.mid(given.size() + 1)));
    drawn(listed, "a name");
    drawn(character.traits.size() == qsizetype(system.traits.size()), "a number of traits");
    for (qsizetype i = 0; i < character.traits.size(); ++i) {
        const TraitTable& table = system.traits[size_t(i)];
        drawn(character.traits[i].label == table.label &&
                  table.options.contains(character.traits[i].option),
              "a trait");
    }
}

// The whole file decoded at once: UTF-8 without its leading byte-order mark when all of it is
// valid UTF-8, else Windows-1252; then split at CR LF, lone CR and lone LF.
QStringList modelLines(QByteArray bytes)
{
    QString text;
    if (isValidUtf8Model(bytes)) {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        text = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)
                   .decode(bytes);
    } else {
        text = fromWindows1252(bytes.constData(), bytes.size());
    }
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

void checkReader(const QByteArray& bytes)
{
    const QStringList expected = modelLines(bytes);
    for (const qsizetype blockSize : {3, 5, 64 * 1024}) {
        SystemFileReader reader(blockSize);
        if (!reader.open(fixturePath()))
            std::abort();
        QStringList lines;
        while (!reader.atEnd())
            lines.append(reader.readLine());
        if (lines != expected || reader.lineNumber() != expected.size())
            std::abort();
    }
}
// A load that leaves the class-skill flags unread, each class line read again, gives the
// classes of the load that reads them.
void compareClassLinesReadAgain(const QString& path, const LoadResult& unread,
                                const LoadResult& loaded)
{
    const auto same = [](const CharacterClass& a, const CharacterClass& b) {
        if (a.name() != b.name() || a.hitDie() != b.hitDie() ||
            a.attackProgressionText() != b.attackProgressionText() ||
            a.fortitude() != b.fortitude() || a.reflex() != b.reflex() || a.will() != b.will() ||
            a.skillPoints() != b.skillPoints() || a.flagsColumn() != b.flagsColumn())
            return false;
        for (qsizetype word = 0; word <= 512; ++word)
            if (a.classSkillWord(word) != b.classSkillWord(word))
                return false;
        return true;
    };
    const std::vector<std::optional<CharacterClass>>& classes = loaded.system.classes;
    const std::vector<ClassLines::Line>& lines = unread.classLines.ofSlots;
    ClassLineReader reader;
    bool holds = reader.open(path, unread.classLines) &&
                 unread.system.classes.size() == classes.size() && lines.size() == classes.size();
    for (size_t slot = 0; holds && slot < classes.size(); ++slot) {
        const std::optional<CharacterClass>& kept = unread.system.classes[slot];
        holds = bool(kept) == bool(classes[slot]) &&
                (!kept ||
                 same(lines[slot].offset < 0 ? *kept : reader.read(lines[slot]), *classes[slot]));
    }
    if (!holds) {
        std::fprintf(stderr, "the classes read again differ from the load's\n");
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!writeFile(fixturePath(), bytes))
        return 0;
    checkReader(QByteArray::fromRawData(bytes.data(), bytes.size()));
    // The input twice, so that its own tables carry over, then what follows its "//EOF".
    QList<std::pair<QString, QByteArray>> files{{fixturePath(), bytes.toByteArray()},
                                                {fixturePath(), bytes.toByteArray()}};
    if (const std::optional<QByteArrayView> tail = tailAfterEnd(bytes)) {
        if (!writeFile(tailPath(), *tail))
            return 0;
        files.append({tailPath(), tail->toByteArray()});
    }
    frozen::GameSystem oldSystem;
    GameSystem system;
    for (const auto& [path, text] : files) {
        checkedLines = modelLines(text);
        const plain::Review oldReview = frozenReview(frozen::reviewSystemFile(path, oldSystem));
        const plain::Review oldTextReview =
            frozenReview(frozen::reviewSystemText(text, path, oldSystem));
        const plain::ReviewedLoad oldOneRead = frozenReviewedLoad(
            frozen::loadAndReviewSystemFile(path, frozen::GameSystem(oldSystem)));
        const plain::ReviewedLoad oldSummary = frozenReviewedLoad(frozen::loadAndReviewSystemFile(
            path, frozen::GameSystem(oldSystem), frozen::RecordsKept::None));
        const plain::ReviewedLoad oldUnread = frozenReviewedLoad(frozen::loadAndReviewSystemFile(
            path, frozen::GameSystem(oldSystem), frozen::RecordsKept::AllButClassSkills));
        frozen::LoadResult oldLoadResult = frozen::loadSystemFile(path, std::move(oldSystem));
        const plain::Load oldLoaded = frozenLoad(oldLoadResult);
        oldSystem = std::move(oldLoadResult.system);

        const plain::Review review = liveReview(reviewSystemFile(path, system));
        const plain::Review textReview = liveReview(reviewSystemText(text, path, system));
        const plain::ReviewedLoad oneRead =
            liveReviewedLoad(loadAndReviewSystemFile(path, GameSystem(system)));
        const plain::ReviewedLoad summary =
            liveReviewedLoad(loadAndReviewSystemFile(path, GameSystem(system), RecordsKept::None));
        const ReviewedLoad unreadResult =
            loadAndReviewSystemFile(path, GameSystem(system), RecordsKept::AllButClassSkills);
        const plain::ReviewedLoad unread = liveReviewedLoad(unreadResult);
        LoadResult loadResult = loadSystemFile(path, std::move(system));
        const plain::Load loaded = liveLoad(loadResult);
        compareClassLinesReadAgain(path, unreadResult.load, loadResult);
        system = std::move(loadResult.system);

        sameAsFrozen(oldReview, review, "the review");
        sameAsFrozen(oldTextReview, textReview, "the review of the text in memory");
        sameAsFrozen(oldOneRead, oneRead, "the load and review of one read");
        sameAsFrozen(oldSummary, summary, "the load and review of one read without records");
        sameAsFrozen(oldUnread, unread, "the load and review of one read without class skills");
        sameAsFrozen(oldLoaded, loaded, "the load");

        checkReviewOfLoad(review, loaded);
        checkOneRead(oneRead, review, loaded, RecordsKept::All);
        checkOneRead(summary, review, loaded, RecordsKept::None);
        if (const char* difference = differenceOf(textReview, review)) {
            std::fprintf(stderr, "the review of the text differs from the file's: %s\n",
                         difference);
            std::abort();
        }
    }
    // Characters from what was loaded last, as the window makes them: Generate, Reroll Scores
    // and picks of the first entries of each list, with every text a character shows.
    SystemRandom random{std::uint64_t(size)};
    CharacterGenerator generator(std::make_shared<const GameSystem>(system), random);
    const auto method = Method(size % 3);
    const bool elite = size % 2 == 1;
    const auto texts = [](const Character& character) {
        const QStringList shown = {racialAbilitiesText(character), hitDieText(character),
                                   attackTableText(character),     goodSavesText(character),
                                   moderateSavesText(character),   skillPointsText(character),
                                   classSkillsText(character),     scoreText(character.scores)};
        if (shown.size() != 8)
            std::abort();
    };
    Character character;
    for (int i = 0; i < 3; ++i) {
        character = generator.generate(method, elite);
        if (character.race.index >= system.raceNames.size() ||
            character.characterClass.index >= system.classNames.size()) {
            std::fprintf(stderr, "the generator drew an entry outside its list\n");
            std::abort();
        }
        texts(character);
        checkPerson(system, character);
    }
    character = generator.withScoresRolled(character, method, elite);
    for (int i = 0; i < std::min<int>(int(system.raceNames.size()), 4); ++i) {
        character = generator.withNameDrawn(generator.withRace(character, i));
        texts(character);
        checkPerson(system, character);
    }
    for (int i = 0; i < std::min<int>(int(system.classNames.size()), 4); ++i) {
        character = generator.withClass(character, i);
        texts(character);
    }
    return 0;
}
