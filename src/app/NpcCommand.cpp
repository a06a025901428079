#include "CharacterReport.h"
#include "Commands.h"
#include "GeneratorForm.h"
#include "MemoryControls.h"

#include <QStringView>

namespace {
const char* const npcUsage =
    "usage: kinsmith npc [--json] [--method average|organic|high-power] [--elite] [--count N]\n"
    "                    [--seed S] [--race NAME] [--class NAME] FILE\n"
    "Generates N characters (default 1) from the system file, as Generate does in the window.\n"
    "--race and --class then pick that entry by name. A seed makes the run repeatable.\n";

struct NpcOptions {
    bool json = false;
    int method = 0;
    bool elite = false;
    qint64 count = 1;
    std::optional<std::uint64_t> seed;
    std::optional<QString> race;
    std::optional<QString> characterClass;
    QString file;
};

// Reads the options; returns the problem found, or an empty text.
QString readOptions(const QStringList& arguments, NpcOptions& options)
{
    QStringList files;
    for (qsizetype at = 0; at < arguments.size(); ++at) {
        const QString& argument = arguments[at];
        const auto valueOf = [&](QString& value) {
            if (at + 1 >= arguments.size())
                return false;
            value = arguments[++at];
            return true;
        };
        QString value;
        bool ok = true;
        if (argument == u"--json") {
            options.json = true;
        } else if (argument == u"--elite") {
            options.elite = true;
        } else if (argument == u"--method") {
            if (!valueOf(value))
                return QStringLiteral("--method needs a value");
            const QStringList methods{QStringLiteral("average"), QStringLiteral("organic"),
                                      QStringLiteral("high-power")};
            options.method = int(methods.indexOf(value));
            if (options.method < 0)
                return QStringLiteral("unknown method ") + value;
        } else if (argument == u"--count") {
            if (!valueOf(value))
                return QStringLiteral("--count needs a value");
            options.count = value.toLongLong(&ok);
            if (!ok || options.count < 0)
                return QStringLiteral("--count needs a whole number of 0 or more");
        } else if (argument == u"--seed") {
            if (!valueOf(value))
                return QStringLiteral("--seed needs a value");
            options.seed = value.toULongLong(&ok);
            if (!ok)
                return QStringLiteral("--seed needs a whole number of 0 or more");
        } else if (argument == u"--race") {
            if (!valueOf(value))
                return QStringLiteral("--race needs a name");
            options.race = value;
        } else if (argument == u"--class") {
            if (!valueOf(value))
                return QStringLiteral("--class needs a name");
            options.characterClass = value;
        } else if (argument.startsWith(u'-') && argument.size() > 1) {
            return QStringLiteral("unknown option ") + argument;
        } else {
            files.append(argument);
        }
    }
    if (files.size() != 1)
        return QStringLiteral("give exactly one system file");
    options.file = files.first();
    return {};
}

int entryNamed(const Controls& controls, ListControl list, const QString& name)
{
    for (int i = 0; i < controls.entryCount(list); ++i)
        if (controls.entry(list, i) == name)
            return i;
    return -1;
}

} // namespace

int runNpc(const QStringList& arguments, std::FILE* out, std::FILE* err)
{
    NpcOptions options;
    const QString problem = readOptions(arguments, options);
    if (!problem.isEmpty()) {
        writeText(err, QStringLiteral("kinsmith npc: ") + problem + u'\n');
        std::fputs(npcUsage, err);
        return 2;
    }

    SystemRandom random(options.seed);
    MemoryControls controls;
    GeneratorForm form(controls, random);
    form.setSystemFile(options.file);
    if (const std::optional<LoadFailure> failure = form.loadSystem()) {
        writeText(err,
                  QString(failure->message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) +
                      u'\n');
        return 1;
    }
    controls.selectMethod(options.method);
    controls.setElite(options.elite ? 1 : 0);

    int raceIndex = -1, classIndex = -1;
    if (options.race &&
        (raceIndex = entryNamed(controls, ListControl::cmbRace, *options.race)) < 0) {
        writeText(err, QStringLiteral("kinsmith npc: the system has no race named ") +
                           *options.race + u'\n');
        return 2;
    }
    if (options.characterClass &&
        (classIndex = entryNamed(controls, ListControl::cmbClass, *options.characterClass)) < 0) {
        writeText(err, QStringLiteral("kinsmith npc: the system has no class named ") +
                           *options.characterClass + u'\n');
        return 2;
    }

    for (qint64 n = 0; n < options.count; ++n) {
        form.generate();
        if (raceIndex >= 0)
            controls.setSelectedIndex(ListControl::cmbRace, raceIndex);
        if (classIndex >= 0)
            controls.setSelectedIndex(ListControl::cmbClass, classIndex);
        const Character character = form.character();
        if (options.json) {
            const QByteArray json = characterJson(character);
            std::fwrite(json.constData(), 1, size_t(json.size()), out);
            std::fputc('\n', out);
        } else {
            if (n > 0)
                std::fputc('\n', out);
            writeText(out, statBlock(character));
        }
    }
    return 0;
}
