/*
 * Generates a batch of characters from one system file and writes them in the chosen format. The
 * arguments are first read into an NpcOptions, then the system is loaded, then the race and class
 * names are turned into indexes into that system's lists; a problem in any of these steps ends the
 * command before a character is drawn. The loop then generates each character, applies the picked
 * race and class, and appends the result to a byte buffer that goes to the output in large blocks.
 */
#include "app/Commands.h"
#include "data/DefaultSystem.h"
#include "data/LoadSystem.h"
#include "generation/CharacterGenerator.h"
#include "generation/CharacterReport.h"
#include "generation/PrintableText.h"

#include <memory>
#include <variant>

namespace {
const QString command = QStringLiteral("kinsmith npc");
const char* const help =
    "Usage: kinsmith npc [OPTION]... [FILE]\n"
    "Generates characters from the system FILE as Generate does in the window. Without FILE it\n"
    "uses the default system, found as the window finds it: default.stm beside the program,\n"
    "then in the installed share/simple-kinsmith folder.\n"
    "\n"
    "Options:\n"
    "      --format FORMAT  text (a stat block, the default), json (one object per line,\n"
    "                       as the installed kinsmith-npc.schema.json describes it),\n"
    "                       markdown (a stat block for a notes program) or csv (a header\n"
    "                       row, then one row per character)\n"
    "      --json           the same as --format json\n"
    "      --method METHOD  average (the default), organic or high-power\n"
    "      --elite          roll by the Elite rule\n"
    "      --count N        generate N characters (default 1; 0 prints nothing)\n"
    "      --seed S         seed the dice with the whole number S, so that a run repeats\n"
    "      --race NAME      after Generate, pick the race NAME (letter case does not matter)\n"
    "      --class NAME     after Generate, pick the class NAME (letter case does not matter)\n"
    "      --level N        show the characters at level N, from 1 to 20 (default 1): their\n"
    "                       hit points, attacks, saves and skill points at that level; the\n"
    "                       level changes nothing that is drawn\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  the system file failed to load, or a write error\n"
    "  2  a usage error, such as a race or class that the system does not have\n"
    "\n"
    "Example:\n"
    "  kinsmith npc --count 6 --method organic --format markdown campaign.stm > party.md\n"
    "                    six characters of the Organic method, as Markdown for a notes program\n";

// The order is that of the names in readOptions' `formats`, because an index into that list is
// cast to this type.
enum class Format { Text, Json, Markdown, Csv };

// The defaults here are what a run without options uses. An empty optional means that the option
// was not given, which for `file` leads to the default system and for `race` and `characterClass`
// leaves the generated ones as they are.
struct NpcOptions {
    Format format = Format::Text;
    Method method = Method::Average;
    bool elite = false;
    qint64 count = 1;
    int level = 1;
    std::optional<std::uint64_t> seed;
    std::optional<QString> race;
    std::optional<QString> characterClass;
    std::optional<QString> file;
};

// The index of `name` among `names`, or -1 when it is none of them.
int indexIn(const QStringList& names, const QString& name)
{
    // The comparison is exact, so `--format JSON` is refused, unlike a race or class name, which
    // pickEntry also matches without regard to case.
    return int(names.indexOf(name));
}

// Reads the options; returns the problem found, or an empty text.
QString readOptions(const QStringList& arguments, NpcOptions& options)
{
    // The position of a name is its value in Format: "markdown" is at index 2, which is
    // Format::Markdown. A new format has to go to the same place in both.
    static const QStringList formats{QStringLiteral("text"), QStringLiteral("json"),
                                     QStringLiteral("markdown"), QStringLiteral("csv")};
    // The same holds here: the index is cast to Method, so the names have to stay in the order of
    // its enumerators.
    static const QStringList methods{QStringLiteral("average"), QStringLiteral("organic"),
                                     QStringLiteral("high-power")};
    QStringList files;
    bool optionsEnded = false;
    for (qsizetype at = 0; at < arguments.size(); ++at) {
        const QString& argument = arguments[at];
        QString value;
        // Takes the next argument as the value and moves `at` past it, so that the loop does not
        // read it again as an option. It is taken whatever it looks like: `--race --elite` asks
        // for a race named "--elite". Returns false when the option is the last argument.
        const auto valueOf = [&] {
            if (at + 1 >= arguments.size())
                return false;
            value = arguments[++at];
            return true;
        };
        // Builds the text from the value taken last, so it is called only after valueOf. `--format
        // xml` gives "unknown format 'xml'; the formats are text, json, markdown, csv".
        const auto unknown = [&](const char* what, const QStringList& names) -> QString {
            return QStringLiteral("unknown ") + QLatin1String(what) + QStringLiteral(" '") + value +
                   QStringLiteral("'; the ") + QLatin1String(what) + QStringLiteral("s are ") +
                   names.join(QStringLiteral(", "));
        };
        bool ok = true;
        // Tested before the options, so that after "--" even "--json" or a second "--" is a file
        // name. A lone "-" is a file name as well.
        if (optionsEnded || argument == u"-" || !argument.startsWith(u'-')) {
            files.append(argument);
        } else if (argument == u"--") {
            optionsEnded = true;
        } else if (argument == u"--json") {
            // Sets the same field as --format, so the later of the two counts.
            options.format = Format::Json;
        } else if (argument == u"--format") {
            if (!valueOf())
                return QStringLiteral("--format needs a value");
            if (indexIn(formats, value) < 0)
                return unknown("format", formats);
            options.format = Format(indexIn(formats, value));
        } else if (argument == u"--elite") {
            options.elite = true;
        } else if (argument == u"--method") {
            if (!valueOf())
                return QStringLiteral("--method needs a value");
            const int method = indexIn(methods, value);
            if (method < 0)
                return unknown("method", methods);
            options.method = Method(method);
        } else if (argument == u"--count") {
            if (!valueOf())
                return QStringLiteral("--count needs a value");
            // A text that is no number, or one too large for 64 bits, clears `ok`; a negative
            // number converts well and is caught by the second test.
            options.count = value.toLongLong(&ok);
            if (!ok || options.count < 0)
                return QStringLiteral("--count needs a whole number of 0 or more");
        } else if (argument == u"--seed") {
            if (!valueOf())
                return QStringLiteral("--seed needs a value");
            // The seed is unsigned and may use all 64 bits, up to 18446744073709551615.
            options.seed = value.toULongLong(&ok);
            if (!ok)
                return QStringLiteral("--seed needs a whole number of 0 or more");
        } else if (argument == u"--level") {
            if (!valueOf())
                return QStringLiteral("--level needs a value");
            // The range is checked here, once, so the code that writes the characters gets a level
            // from 1 to 20.
            options.level = value.toInt(&ok);
            if (!ok || options.level < 1 || options.level > 20)
                return QStringLiteral("--level needs a whole number from 1 to 20");
        } else if (argument == u"--race") {
            if (!valueOf())
                return QStringLiteral("--race needs a name");
            options.race = value;
        } else if (argument == u"--class") {
            if (!valueOf())
                return QStringLiteral("--class needs a name");
            options.characterClass = value;
        } else {
            return QStringLiteral("unknown option '") + argument + u'\'';
        }
    }
    // Checked after the loop, so a problem with an option is told before one with the number of
    // files.
    if (files.size() > 1)
        return QStringLiteral("give at most one system file");
    if (!files.isEmpty())
        options.file = files.first();
    // The empty text stands for success, so each problem returned above has to have some text.
    return {};
}

// The entry that a name picks: the one spelled exactly so, else the one that differs only in
// letter case. Returns the index, or the problem when no entry or more than one matches.
std::variant<int, QString> pickEntry(const QStringList& entries, const QString& name,
                                     const char* entry, const char* plural)
{
    QList<int> matches;
    // The second pass runs only when the first found nothing, so an exact spelling wins. With the
    // entries "Elf" and "elf", the name "elf" picks index 1, while "ELF" matches both in the
    // second pass and is refused as ambiguous. Two entries spelled the same are ambiguous in the
    // first pass already.
    for (Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].compare(name, sensitivity) == 0)
                matches.append(i);
        if (!matches.isEmpty())
            break;
    }
    if (matches.size() == 1)
        return matches.first();
    // Listing the entries lets the user correct the name from the message alone; a system without
    // any gets its own wording, as the list would be empty.
    const QString names = entries.isEmpty()
                              ? QStringLiteral("the system has none")
                              : QStringLiteral("the system's ") + QLatin1String(plural) +
                                    QStringLiteral(" are ") + entries.join(QStringLiteral(", "));
    // For example "no race is named 'Orc'; the system's races are Human, Elf".
    return (matches.isEmpty()
                ? QStringLiteral("no ") + QLatin1String(entry) + QStringLiteral(" is named '")
                : QStringLiteral("more than one ") + QLatin1String(entry) +
                      QStringLiteral(" is named '")) +
           name + QStringLiteral("'; ") + names;
}

// Appends one character in the format to the bytes that are not written yet; the JSON is
// written by `json`, whose room is used again for each character, and the parts that follow
// from a class or a race alone are made once for the batch in `parts`.
void appendCharacter(QByteArray& bytes, JsonWriter& json, WrittenParts& parts, Format format,
                     const Character& character, int level, bool first)
{
    switch (format) {
    case Format::Text:
        // The separator goes before each character but the first, so none trails after the last
        // one. `first` refers to the whole run, not to a block of output.
        if (!first)
            bytes += '\n';
        appendStatBlock(bytes, character, parts, level);
        break;
    case Format::Markdown:
        bytes += ((first ? QString() : QStringLiteral("\n")) + characterMarkdown(character, level))
                     .toUtf8();
        break;
    case Format::Json:
        // The writer is shared by the whole batch, so it is emptied before the next object.
        json.clear();
        writeCharacterJson(json, character, parts, level);
        bytes += json.bytes();
        bytes += '\n';
        break;
    case Format::Csv:
        // The header comes with the first character only, so the rows of later blocks follow on
        // without another; a run of 0 characters has no header either.
        bytes +=
            ((first ? characterCsvHeader() : QString()) + characterCsvRow(character, parts, level))
                .toUtf8();
        break;
    }
}
} // namespace

int runNpc(const QStringList& arguments, const QString& programDirectory, Output& out, Output& err)
{
    if (writesHelpOrVersion(arguments, help, out))
        return 0;
    NpcOptions options;
    if (const QString problem = readOptions(arguments, options); !problem.isEmpty())
        return usageError(err, command, problem);

    SystemRandom random(options.seed);
    // The default is looked up even when a FILE is given, as the argument of value_or is evaluated
    // before the call.
    const QString file = options.file.value_or(defaultSystemFile(programDirectory));
    LoadResult load = loadSystemFile(file, GameSystem());
    // One line, as a command line tool's errors are; the window's request for another file is
    // of no use here.
    if (const std::optional<LoadFailure>& failure = load.failure) {
        // A failure with a line number concerns the contents of the file, so the file name and the
        // description are enough; without one the message says that the file could not be opened.
        const QString text = failure->line > 0
                                 ? QString(file + QStringLiteral(": ") + failure->description)
                                 : QString(QStringLiteral("cannot open '") + file +
                                           QStringLiteral("': ") + failure->description);
        writeText(err, command + QStringLiteral(": ") + printable(text) + u'\n');
        return 1;
    }
    // The system is moved, not copied, so `load.system` is not to be used from here on. As a const
    // object it stays the same for the whole batch.
    const auto system = std::make_shared<const GameSystem>(std::move(load.system));
    CharacterGenerator generator(system, random);

    int picks[2] = {-1, -1}; // the race and the class picked by name
    // The entries refer to `options` and `*system` without copying them; both outlive this array.
    const struct {
        const std::optional<QString>& name;
        const QStringList& entries;
        const char* entry;
        const char* plural;
    } wanted[2] = {{options.race, system->raceNames, "race", "races"},
                   {options.characterClass, system->classNames, "class", "classes"}};
    // Names are resolved before the first character, so a wrong one leaves the standard output
    // empty, and is an error even with `--count 0`. The race comes first: when both names are
    // wrong, only the race is told.
    for (int i = 0; i < 2; ++i) {
        if (!wanted[i].name)
            continue;
        const auto pick =
            pickEntry(wanted[i].entries, *wanted[i].name, wanted[i].entry, wanted[i].plural);
        // pickEntry returns either an index or a problem; the std::get below relies on the problem
        // having been dealt with here.
        if (const QString* problem = std::get_if<QString>(&pick))
            return usageError(err, command, *problem);
        picks[i] = std::get<int>(pick);
    }

    // The characters go out a block of many at a time.
    constexpr qsizetype blockSize = 64 * 1024;
    QByteArray bytes;
    // The buffer is written out only after it has reached the block size, so it runs over by part
    // of a character; the second half is room for that.
    bytes.reserve(2 * blockSize);
    JsonWriter json;
    WrittenParts parts;
    Character character; // one, generated into again for each
    // A failed write is noticed here, before the next character is generated, so a large count
    // does not run on with nowhere to go.
    for (qint64 n = 0; n < options.count && !out.failed(); ++n) {
        generator.generate(character, options.method, options.elite);
        // Another race picked by name draws a name of its own, as a pick in the window does.
        if (picks[0] >= 0 && picks[0] != character.race.index)
            character = generator.withNameDrawn(generator.withRace(std::move(character), picks[0]));
        else if (picks[0] >= 0)
            character = generator.withRace(std::move(character), picks[0]);
        // The class is applied after the race, to the character that the race pick has left.
        if (picks[1] >= 0)
            character = generator.withClass(std::move(character), picks[1]);
        appendCharacter(bytes, json, parts, options.format, character, options.level, n == 0);
        // Writes once 65536 bytes have gathered, and after the last character whatever is left.
        // With the default count of 1 the second condition holds at once.
        if (bytes.size() >= blockSize || n + 1 == options.count) {
            out.write(bytes);
            bytes.resize(0); // keeps its room
        }
    }
    // Also returned when a write has failed; `out` remembers the failure for the caller.
    return 0;
}
