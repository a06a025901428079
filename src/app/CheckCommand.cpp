#include "app/Commands.h"
#include "data/LoadSystem.h"
#include "data/SystemFileWarnings.h"
#include "generation/CharacterTexts.h"
#include "generation/JsonWriter.h"
#include "generation/PrintableText.h"

#include <charconv>
#include <memory>
#include <vector>

namespace {
const QString command = QStringLiteral("kinsmith check");
const char* const help =
    "Usage: kinsmith check [OPTION]... FILE...\n"
    "Checks each system FILE as the window would load it, and reports the first error with its\n"
    "line, every warning (what loads but is almost surely a mistake) and a short summary of what\n"
    "the file holds. Errors and warnings take the form FILE:LINE: error: TEXT, as a compiler's.\n"
    "\n"
    "Options:\n"
    "      --json      print one JSON object per file, one per line\n"
    "      --sequence  load the files one after another into one program state, as successive\n"
    "                  Change commands in the window would; by default each file is checked on\n"
    "                  its own, as the first load after the start\n"
    "      --strict    count a file with warnings as failed\n"
    "  -h, --help      show this help and exit\n"
    "      --version   show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  every file loaded (with --strict, also without warnings)\n"
    "  1  a file failed to load (with --strict, or had warnings), or a write error\n"
    "  2  a usage error\n"
    "\n"
    "Example:\n"
    "  kinsmith check --strict campaign.stm\n"
    "                    report on campaign.stm, and fail on a warning as on an error\n";

struct CheckOptions {
    bool json = false;
    bool sequence = false;
    bool strict = false;
    QStringList files;
};

// One file's outcome: the load's failure and the review's warnings.
struct FileCheck {
    const QString& file;
    const std::optional<LoadFailure>& failure;
    const SystemFileReview& review;
};

// The last file's load and review, left for the end of the process to give back: releasing the
// tables and warnings of a file of 32,767 races, skills and classes one block at a time took a
// sixth of its check. The next check in the same process releases it.
ReviewedLoad* lastChecked = nullptr;

void writeRace(JsonWriter& json, const std::optional<Race>& race)
{
    if (!race) {
        json.null();
        return;
    }
    json.beginObject().key("name").value(race->name()).key("adjustments").beginArray();
    for (int i = 0; i < 6; ++i)
        json.value(int(race->adjustment(i)));
    json.endArray().key("abilities").value(formatAbilities(race->abilities())).endObject();
}

void writeClass(JsonWriter& json, const CharacterClass* record, qint16 skillCount)
{
    if (!record) {
        json.null();
        return;
    }
    json.beginObject()
        .key("name")
        .value(record->name())
        .key("hitDie")
        .value(record->hitDie())
        .key("bab")
        .value(record->attackProgressionText())
        .key("fort")
        .value(saveGradeName(record->fortitude()))
        .key("ref")
        .value(saveGradeName(record->reflex()))
        .key("will")
        .value(saveGradeName(record->will()))
        .key("skillPoints")
        .value(int(record->skillPoints()))
        .key("classSkills")
        .beginArray();
    for (qsizetype first = 0; first < skillCount; first += 64)
        json.booleans(record->classSkillWord(first / 64),
                      int(std::min<qsizetype>(64, skillCount - first)));
    json.endArray().endObject();
}

void writeWarnings(JsonWriter& json, const SystemFileReview& review)
{
    json.key("warnings").beginArray();
    for (const SystemFileWarning& warning : review.warnings) {
        json.beginObject().key("line");
        if (warning.line > 0)
            json.value(warning.line);
        else
            json.null();
        json.key("code").value(warning.code).key("message").value(warning.message).endObject();
    }
    json.endArray().key("encoding");
    if (review.opened)
        json.value(review.readsUtf8 ? QStringLiteral("utf-8") : QStringLiteral("windows-1252"));
    else
        json.null();
}

// Writes the check's JSON; its class records without flags are read again whole by
// `classLines` where it is given. False when the file turned out to have changed since the
// check read it (the JSON is then cut short, or its classes may not be the file's).
bool writeJson(Output& out, const FileCheck& check, const LoadResult& load,
               ClassLineReader* classLines)
{
    const GameSystem& system = load.system;
    const std::optional<LoadFailure>& failure = check.failure;
    // Written a block at a time: the classes of a large system make gigabytes of flags.
    JsonWriter json([&out](QByteArrayView bytes) { out.write(bytes); });
    json.beginObject().key("file").value(check.file).key("ok").value(!failure).key("error");
    if (failure) {
        json.beginObject().key("kind").value(failureKindName(failure->kind)).key("line");
        if (failure->line > 0)
            json.value(failure->line);
        else
            json.null();
        json.key("message").value(failure->description).endObject();
    } else {
        json.null();
    }
    json.key("system").value(system.name);
    json.key("notes").value(system.notes);
    json.key("link");
    if (system.link)
        json.beginObject()
            .key("caption")
            .value(linkCaption(*system.link))
            .key("target")
            .value(*system.link)
            .endObject();
    else
        json.null();
    json.key("raceList").strings(system.raceNames);
    json.key("classList").strings(system.classNames);
    json.key("raceCount").value(int(system.raceCount));
    json.key("skillCount").value(int(system.skillCount));
    json.key("classCount").value(int(system.classCount));
    json.key("races").beginArray();
    for (const auto& race : system.races)
        writeRace(json, race);
    json.endArray().key("skills").beginArray();
    for (const auto& skill : system.skills)
        json.strings({skill.name, skill.keyAbility});
    json.endArray().key("classes").beginArray();
    const std::vector<ClassLines::Line>& lines = load.classLines.ofSlots;
    for (size_t slot = 0; slot < system.classes.size(); ++slot) {
        if (out.failed())
            return true;
        const std::optional<CharacterClass>& record = system.classes[slot];
        if (classLines && record && slot < lines.size() && lines[slot].offset >= 0) {
            try {
                writeClass(json, &classLines->read(lines[slot]), system.skillCount);
            } catch (const LoadError&) {
                json.flush();
                out.write("\n"); // the next file's JSON on a line of its own
                return false;
            }
        } else {
            writeClass(json, record ? &*record : nullptr, system.skillCount);
        }
    }
    json.endArray();
    // What the window's Generate button would be: enabled after a load that succeeded.
    json.key("generateEnabled").value(!failure);
    writeWarnings(json, check.review);
    json.endObject();
    json.flush();
    out.write("\n");
    return !classLines || classLines->unchanged();
}

// "FILE:LINE: " or, for the file as a whole, "FILE: ".
QString place(const QString& file, int line)
{
    return line > 0 ? QString(file + u':' + QString::number(line) + QStringLiteral(": "))
                    : QString(file + QStringLiteral(": "));
}

// The first names of a list of `listed` entries, and how many more there are; the JSON has
// them all. Twenty keep the line short and show the lists of a usual system whole; a load that
// keeps no records keeps that many.
QString firstNames(const QStringList& names, qsizetype listed)
{
    constexpr qsizetype shown = namesKeptWithoutRecords;
    if (listed <= shown)
        return names.join(QStringLiteral(", "));
    return names.first(shown).join(QStringLiteral(", ")) + QStringLiteral(", \u2026 and ") +
           QString::number(listed - shown) + QStringLiteral(" more");
}

void writeReport(Output& out, const FileCheck& check, const LoadResult& load)
{
    const QString& file = check.file;
    // The warnings a block at a time, as a file may have one for each of 32,767 classes, each
    // written straight in UTF-8 into room made for it: the file, a line of up to 11 digits, two
    // colons, the label, the message and the line end.
    constexpr qsizetype block = 64 * 1024;
    QByteArray fileAndColon;
    appendPrintableUtf8(fileAndColon, file);
    fileAndColon += ':';
    constexpr char label[] = " warning: ";
    std::vector<char> bytes(size_t(block) + 4096);
    qsizetype used = 0;
    const SystemFileWarnings& warnings = check.review.warnings;
    SystemFileWarnings::Utf8Writer messages(writePrintableUtf8, writeLatin1PrintableUtf8);
    for (auto warning = warnings.begin(); warning != warnings.end(); ++warning) {
        const qsizetype room = fileAndColon.size() + 12 + qsizetype(std::size(label)) +
                               SystemFileWarnings::Utf8Writer::mostBytes(warning) + 1;
        if (used + room > qsizetype(bytes.size())) {
            out.write(QByteArrayView(bytes.data(), used));
            used = 0;
            if (out.failed())
                return;
            if (room > qsizetype(bytes.size()))
                bytes.resize(size_t(room));
        }
        char* at = std::copy_n(fileAndColon.constData(), fileAndColon.size(), bytes.data() + used);
        if (const int line = warning.line(); line > 0) {
            at = std::to_chars(at, at + 11, line).ptr;
            *at++ = ':';
        }
        at = std::copy_n(label, std::size(label) - 1, at);
        at = messages.write(warning, at);
        *at++ = '\n';
        used = at - bytes.data();
        if (used >= block) {
            out.write(QByteArrayView(bytes.data(), used));
            used = 0;
            if (out.failed())
                return;
        }
    }
    out.write(QByteArrayView(bytes.data(), used));
    QString report;
    // The place gives the line, so the problem follows without it.
    if (check.failure)
        report += place(file, check.failure->line) + QStringLiteral("error: ") +
                  check.failure->problem + u'\n';

    report += file + QStringLiteral(": ") +
              (check.failure ? QStringLiteral("FAILED") : QStringLiteral("OK"));
    if (!warnings.isEmpty())
        report +=
            QStringLiteral(" (") + QString::number(warnings.size()) +
            (warnings.size() == 1 ? QStringLiteral(" warning)") : QStringLiteral(" warnings)"));
    report += u'\n';
    const GameSystem& system = load.system;
    report += QStringLiteral("  System: ") + system.name + u'\n';
    report += QStringLiteral("  Races: %1 declared, %2 listed: ")
                  .arg(system.raceCount)
                  .arg(load.racesListed) +
              firstNames(system.raceNames, load.racesListed) + u'\n';
    report += QStringLiteral("  Skills: %1 declared\n").arg(system.skillCount);
    report += QStringLiteral("  Classes: %1 declared, %2 listed: ")
                  .arg(system.classCount)
                  .arg(load.classesListed) +
              firstNames(system.classNames, load.classesListed) + u'\n';
    writeText(out, printable(report));
}

// Reads the options into `options`; returns the problem found, or an empty text.
QString readOptions(const QStringList& arguments, CheckOptions& options)
{
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        if (optionsEnded || argument == u"-" || !argument.startsWith(u'-'))
            options.files.append(argument);
        else if (argument == u"--")
            optionsEnded = true;
        else if (argument == u"--json")
            options.json = true;
        else if (argument == u"--sequence")
            options.sequence = true;
        else if (argument == u"--strict")
            options.strict = true;
        else
            return QStringLiteral("unknown option '") + argument + u'\'';
    }
    if (options.files.isEmpty())
        return QStringLiteral("no system file given");
    return {};
}
} // namespace

int runCheck(const QStringList& arguments, Output& out, Output& err)
{
    if (writesHelpOrVersion(arguments, help, out))
        return 0;
    CheckOptions options;
    if (const QString problem = readOptions(arguments, options); !problem.isEmpty())
        return usageError(err, command, problem);

    // With --sequence each file loads on top of the system the file before left, failed or
    // not, as successive loads in the window would; otherwise each file loads into a fresh one.
    GameSystem carriedOver;
    int status = 0;
    delete std::exchange(lastChecked, nullptr);
    const QStringList& files = options.files;
    for (const QString& file : files) {
        GameSystem before = options.sequence ? std::move(carriedOver) : GameSystem();
        // The report needs the tables' counts and the lists' first names only; the next file of
        // a sequence needs the records, and the JSON too, but it reads the class lines again
        // one at a time for their flags, which would not fit in memory for large tables.
        const RecordsKept kept = options.sequence ? RecordsKept::All
                                 : options.json   ? RecordsKept::AllButClassSkills
                                                  : RecordsKept::None;
        auto reviewed =
            std::make_unique<ReviewedLoad>(loadAndReviewSystemFile(file, std::move(before), kept));
        std::optional<ClassLineReader> classLines;
        if (kept == RecordsKept::AllButClassSkills && reviewed->review.opened) {
            classLines.emplace();
            if (!classLines->open(file, reviewed->load.classLines)) {
                // Changed since it was read, or another file now: it is read again, whole.
                classLines.reset();
                reviewed.reset();
                reviewed = std::make_unique<ReviewedLoad>(
                    loadAndReviewSystemFile(file, GameSystem(), RecordsKept::All));
            }
        }
        LoadResult& load = reviewed->load;
        const FileCheck check{file, load.failure, reviewed->review};
        if (check.failure || (options.strict && !check.review.warnings.isEmpty()))
            status = 1;
        if (!options.json) {
            writeReport(out, check, load);
        } else if (!writeJson(out, check, load, classLines ? &*classLines : nullptr)) {
            writeText(err, command + QStringLiteral(": ") + printable(file) +
                               QStringLiteral(": the file changed while it was checked; check "
                                              "it again\n"));
            status = 1;
        }
        if (&file == &files.last() || out.failed()) {
            lastChecked = reviewed.release();
            break;
        }
        if (options.sequence)
            carriedOver = std::move(load.system);
    }
    return status;
}
