// Feeds arbitrary bytes to the loader as a system file, twice in a row so that the tables of the
// first load carry over into the second, then what follows the input's first "//EOF" line as a
// third file on those tables; then generates characters from what was loaded, with names and
// traits from the system's lists. Before each load the warnings pass reads the same file; it
// must find the load's own outcome, and the load and review of one read must give what the two
// reads give. Each load and each review must give what the frozen copies of the earlier loader
// and review (in frozen/) give:
// the same failure (by kind and line: its wording has changed since), system, lists, tables and
// warnings (but for the changes named at compareReviews). The reader's lines are checked against
// a plain model of the line rules, read in blocks of several sizes so that lines, line ends and
// UTF-8 sequences are cut at every place.

#include "data/LoadSystem.h"
#include "data/SystemFileReader.h"
#include "data/SystemFileWarnings.h"
#include "frozen/LoadSystem.h"
#include "frozen/MemoryControls.h"
#include "frozen/SystemFileWarnings.h"
#include "generation/CharacterGenerator.h"
#include "generation/CharacterTexts.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringDecoder>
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

void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "the warnings pass disagrees with the load: %s\n", what);
        std::abort();
    }
}

void same(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "the load or review differs from the frozen one: %s\n", what);
        std::abort();
    }
}

const QString requestForAnother = QStringLiteral("\"\r\n\r\nPlease open a valid system file.");

// The wording of the failures was rewritten for authors after the frozen copy was taken, so
// only the kind and the line are compared with it; the description and the message are checked
// for their form: the line, the problem, the path and the window's request for another file.
void compareFailures(const std::optional<frozen::LoadFailure>& old,
                     const std::optional<LoadFailure>& failure)
{
    same(bool(old) == bool(failure), "whether the load fails");
    if (!old)
        return;
    same(old->kind == failure->kind, "the kind of failure");
    same(old->line == failure->line, "the failing line");
    same(!failure->problem.isEmpty(), "the failure's problem");
    same(failure->description ==
             (failure->line > 0 ? QStringLiteral("line %1: ").arg(failure->line) + failure->problem
                                : failure->problem),
         "the failure's description");
    same(failure->message.startsWith(failure->description + QStringLiteral(": \"")) &&
             failure->message.endsWith(requestForAnother),
         "the failure's message");
}

// What the frozen loader showed on its controls, against the loaded system.
void compareShown(const frozen::MemoryControls& shown, const GameSystem& system)
{
    same(shown.caption(frozen::LabelControl::lblSystem) == system.name, "the system's name");
    same(shown.entries(frozen::ListControl::cmbRace) == system.raceNames, "the race list");
    same(shown.entries(frozen::ListControl::cmbClass) == system.classNames, "the class list");
    same(shown.caption(frozen::LabelControl::lblNotes) == system.notes, "the notes");
    same(shown.linkVisible() == bool(system.link), "whether there is a link");
    if (system.link) {
        same(shown.linkTooltip() == *system.link, "the link");
        same(shown.caption(frozen::LabelControl::lblLink) == linkCaption(*system.link),
             "the link's caption");
    }
}

void compareTables(const frozen::GameSystem& old, const GameSystem& system)
{
    same(old.raceCount == system.raceCount, "the race count");
    same(old.skillCount == system.skillCount, "the skill count");
    same(old.classCount == system.classCount, "the class count");
    same(old.races.size() == system.races.size(), "the race table's size");
    for (size_t i = 0; i < old.races.size(); ++i) {
        const std::optional<Race>& a = old.races[i];
        const std::optional<Race>& b = system.races[i];
        same(bool(a) == bool(b), "whether a race slot holds a record");
        if (!a)
            continue;
        same(a->name() == b->name(), "a race's name");
        for (int k = 0; k < 6; ++k)
            same(a->adjustment(k) == b->adjustment(k), "a race's adjustment");
        same(a->abilities() == b->abilities(), "a race's abilities");
    }
    same(old.skills.size() == system.skills.size(), "the skill table's size");
    for (size_t i = 0; i < old.skills.size(); ++i) {
        same(old.skills[i].name == system.skills[i].name, "a skill's name");
        same(old.skills[i].keyAbility == system.skills[i].keyAbility, "a skill's key ability");
    }
    same(old.classes.size() == system.classes.size(), "the class table's size");
    // Past the skill count too, so that a record read with another skill count shows.
    const int lastSkill = std::max<int>(system.skillCount, 0) + 64;
    for (size_t i = 0; i < old.classes.size(); ++i) {
        const std::optional<CharacterClass>& a = old.classes[i];
        const std::optional<CharacterClass>& b = system.classes[i];
        same(bool(a) == bool(b), "whether a class slot holds a record");
        if (!a)
            continue;
        same(a->name() == b->name(), "a class's name");
        same(a->hitDie() == b->hitDie(), "a class's hit die");
        same(a->attackProgressionText() == b->attackProgressionText(),
             "a class's attack progression");
        same(a->fortitude() == b->fortitude() && a->reflex() == b->reflex() &&
                 a->will() == b->will(),
             "a class's saves");
        same(a->skillPoints() == b->skillPoints(), "a class's skill points");
        for (int skill = -1; skill <= lastSkill && skill <= 32767; ++skill)
            same(a->isClassSkill(qint16(skill)) == b->isClassSkill(qint16(skill)), "a class skill");
    }
}

// The warnings of the Names and Traits sections, which the frozen review read as unknown ones.
const QSet<QString> personCodes = {
    QStringLiteral("names-line-skipped"), QStringLiteral("traits-line-skipped"),
    QStringLiteral("empty-list"),         QStringLiteral("names-race-unknown"),
    QStringLiteral("names-repeated"),     QStringLiteral("traits-repeated"),
};

bool startsWithAny(const QString& text, std::initializer_list<const char*> starts)
{
    for (const char* start : starts)
        if (text.startsWith(QLatin1String(start)))
            return true;
    return false;
}

// The warnings as the frozen review gives them, by line, code and message, but for those
// changed on purpose since: a class line with two-digit skill points (or a character between
// the digit and its ";") has skill-points-digit in place of a flags warning, and a "//Comment"
// header swallowed by the section before it has missing-end, and empty-system says what Generate
// does (its line and code still compared). The Names and Traits sections are known now: their
// headers are no unknown sections, and are missing-end where the section before swallows them,
// their lines have warnings of their own (personCodes), and a key that differs from theirs
// only by letter case or blanks is an unknown section whose warning names the one meant (its
// line and code still compared). (The frozen review judges links with the link rule of today,
// so the links' warnings are compared whole.)
void compareReviews(const frozen::SystemFileReview& old, const SystemFileReview& review)
{
    QList<SystemFileWarning> warnings;
    QSet<int> pointsLines;
    for (const SystemFileWarning& warning : review.warnings) {
        if (warning.code == u"skill-points-digit")
            pointsLines.insert(warning.line);
        else if (!(warning.code == u"missing-end" &&
                   startsWithAny(warning.message(),
                                 {"'//Comment' ", "'//Names' ", "'//Traits' "})) &&
                 !personCodes.contains(warning.code))
            warnings.append(warning);
    }
    QList<frozen::SystemFileWarning> oldWarnings;
    for (const frozen::SystemFileWarning& warning : old.warnings)
        if (!(warning.code.startsWith(QStringLiteral("flags-")) &&
              pointsLines.contains(warning.line)) &&
            !(warning.code == u"unknown-section" &&
              startsWithAny(warning.message,
                            {"section 'Names' is not known", "section 'Traits' is not known"})))
            oldWarnings.append(warning);
    same(oldWarnings.size() == warnings.size(), "the number of warnings");
    for (qsizetype i = 0; i < oldWarnings.size(); ++i) {
        same(oldWarnings[i].line == warnings[i].line, "a warning's line");
        same(oldWarnings[i].code == warnings[i].code, "a warning's code");
        const bool namesTheNewKey =
            warnings[i].code == u"unknown-section" &&
            (warnings[i].message().endsWith(QStringLiteral("did you mean 'Names'?")) ||
             warnings[i].message().endsWith(QStringLiteral("did you mean 'Traits'?")));
        same(warnings[i].code == u"empty-system" || namesTheNewKey ||
                 oldWarnings[i].message == warnings[i].message(),
             "a warning's message");
    }
    same(old.opened == review.opened, "whether the review opened the file");
    same(old.readsUtf8 == review.readsUtf8, "the review's encoding");
    same(old.failure == review.failure, "the review's failure");
    same(old.failureLine == review.failureLine, "the review's failing line");
}

// What the loader keeps of the Names and Traits sections: lists with entries, none empty, at
// most 32,767 of them, and one line for each race and each label.
void checkPersonLists(const GameSystem& system)
{
    const auto fits = [](const QStringList& list) {
        return list.size() <= 32767 && !list.contains(QString());
    };
    QSet<QString> races;
    for (const NameList& names : system.names) {
        require(!names.race.isEmpty() && !races.contains(names.race), "a names line's race");
        races.insert(names.race);
        require(!names.given.isEmpty() && fits(names.given) && fits(names.family),
                "a names line's lists");
    }
    QSet<QString> labels;
    for (const TraitTable& table : system.traits) {
        require(!table.label.isEmpty() && !labels.contains(table.label), "a traits line's label");
        labels.insert(table.label);
        require(!table.options.isEmpty() && fits(table.options), "a traits line's options");
    }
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

void compare(const SystemFileReview& review, const std::optional<LoadFailure>& failure,
             const GameSystem& system)
{
    checkPersonLists(system);
    require(bool(review.failure) == bool(failure), "whether the load fails");
    if (failure) {
        require(*review.failure == failure->kind, "the kind of failure");
        require(review.failureLine == failure->line, "the failing line");
    }
    for (const SystemFileWarning& warning : review.warnings) {
        require(!warning.code.isEmpty() && !warning.message().isEmpty(), "an empty warning");
        require(warning.line >= 0 && (!failure || warning.line <= failure->line),
                "a warning's line");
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
// The load and review of one read (kinsmith check's) give what the two reads give.
// A load that keeps no records (`kept` None) has empty tables and the rest the same.
void compareOneRead(const ReviewedLoad& oneRead, const SystemFileReview& review,
                    const LoadResult& loaded, RecordsKept kept)
{
    const auto check = [](bool holds, const char* what) {
        if (!holds) {
            std::fprintf(stderr, "the load and review of one read differ: %s\n", what);
            std::abort();
        }
    };
    const SystemFileReview& other = oneRead.review;
    check(other.warnings.size() == review.warnings.size(), "warnings");
    for (qsizetype i = 0; i < review.warnings.size(); ++i)
        check(other.warnings[i].line == review.warnings[i].line &&
                  other.warnings[i].code == review.warnings[i].code &&
                  other.warnings[i].message() == review.warnings[i].message() &&
                  other.warnings[i].column == review.warnings[i].column &&
                  other.warnings[i].length == review.warnings[i].length,
              "a warning");
    check(other.opened == review.opened && other.readsUtf8 == review.readsUtf8 &&
              other.failure == review.failure && other.failureLine == review.failureLine &&
              other.failureProblem == review.failureProblem &&
              other.failureColumn == review.failureColumn &&
              other.failureLength == review.failureLength,
          "the review's outcome");
    const std::optional<LoadFailure>& failure = oneRead.load.failure;
    check(bool(failure) == bool(loaded.failure) &&
              (!failure ||
               (failure->kind == loaded.failure->kind && failure->line == loaded.failure->line &&
                failure->message == loaded.failure->message)),
          "the failure");
    const GameSystem& one = oneRead.load.system;
    const GameSystem& system = loaded.system;
    // Without records the lists keep only their first names, and give their lengths.
    const qsizetype shown =
        kept == RecordsKept::All ? std::numeric_limits<qsizetype>::max() : namesKeptWithoutRecords;
    const auto first = [shown](const QStringList& names) {
        return names.first(std::min(names.size(), shown));
    };
    check(oneRead.load.racesListed == system.raceNames.size() &&
              oneRead.load.classesListed == system.classNames.size(),
          "the lists' lengths");
    check(one.name == system.name && one.raceNames == first(system.raceNames) &&
              one.classNames == first(system.classNames) && one.notes == system.notes &&
              one.link == system.link && one.raceCount == system.raceCount &&
              one.skillCount == system.skillCount && one.classCount == system.classCount &&
              one.races.size() == (kept == RecordsKept::All ? system.races.size() : 0) &&
              one.skills.size() == (kept == RecordsKept::All ? system.skills.size() : 0) &&
              one.classes.size() == (kept == RecordsKept::All ? system.classes.size() : 0),
          "the system");
    check(std::equal(one.names.cbegin(), one.names.cend(), system.names.cbegin(),
                     system.names.cend(),
                     [](const NameList& a, const NameList& b) {
                         return a.race == b.race && a.given == b.given && a.family == b.family;
                     }) &&
              std::equal(one.traits.cbegin(), one.traits.cend(), system.traits.cbegin(),
                         system.traits.cend(),
                         [](const TraitTable& a, const TraitTable& b) {
                             return a.label == b.label && a.options == b.options;
                         }),
          "the names and traits");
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
    QStringList paths{fixturePath(), fixturePath()};
    if (const std::optional<QByteArrayView> tail = tailAfterEnd(bytes)) {
        if (!writeFile(tailPath(), *tail))
            return 0;
        paths.append(tailPath());
    }
    frozen::GameSystem oldSystem;
    frozen::MemoryControls oldControls;
    GameSystem system;
    for (const QString& path : paths) {
        const frozen::SystemFileReview oldReview = frozen::reviewSystemFile(path, oldSystem);
        oldSystem.systemFile = path;
        const std::optional<frozen::LoadFailure> oldFailure =
            frozen::loadSystem(oldSystem, oldControls);

        const SystemFileReview review = reviewSystemFile(path, system);
        const ReviewedLoad oneRead = loadAndReviewSystemFile(path, GameSystem(system));
        const ReviewedLoad summary =
            loadAndReviewSystemFile(path, GameSystem(system), RecordsKept::None);
        const ReviewedLoad unread =
            loadAndReviewSystemFile(path, GameSystem(system), RecordsKept::AllButClassSkills);
        LoadResult loaded = loadSystemFile(path, std::move(system));
        compareClassLinesReadAgain(path, unread.load, loaded);
        compareOneRead(oneRead, review, loaded, RecordsKept::All);
        compareOneRead(summary, review, loaded, RecordsKept::None);
        system = std::move(loaded.system);
        compare(review, loaded.failure, system);
        compareReviews(oldReview, review);
        compareFailures(oldFailure, loaded.failure);
        compareShown(oldControls, system);
        compareTables(oldSystem, system);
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
