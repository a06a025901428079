#include "Commands.h"
#include "JsonWriter.h"
#include "MainForm.h"
#include "MemoryControls.h"

#include <QStringView>

namespace {
const char* const npcUsage =
    "usage: kinsmith npc [--json] [--method average|organic|high-power] [--elite] [--count N]\n"
    "                    [--seed S] [--race NAME] [--class NAME] FILE\n"
    "Generates N characters (default 1) from the system file, as Generate does in the window.\n"
    "--race and --class then pick that entry by name. A seed makes the run repeatable.\n";

const char* const scoreNames[] = {"Str", "Dex", "Con", "Int", "Wis", "Cha"};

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

std::optional<QString> selectedEntry(const Controls& controls, ListControl list)
{
    const int selected = controls.selectedIndex(list);
    if (selected < 0)
        return std::nullopt;
    return controls.entry(list, selected);
}

void writeJson(JsonWriter& json, const MainForm& form, const Controls& controls)
{
    json.beginObject().key("scoreText").value(form.Scores).key("baseScores").beginArray();
    for (qint16 i = 0; i < 6; ++i)
        json.value(int(form.NPC ? form.NPC->returnScore(i) : 0));
    json.endArray().key("scores").beginArray();
    for (int i = 0; i < 6; ++i)
        json.value(controls.statText(i).toInt());
    json.endArray().key("modifiers").beginArray();
    for (int i = 0; i < 6; ++i)
        json.value(controls.modText(i));
    json.endArray();
    json.key("race").value(selectedEntry(controls, ListControl::cmbRace));
    json.key("racialAbilities").value(controls.text(TextControl::txtRaceAbilities));
    json.key("class").value(selectedEntry(controls, ListControl::cmbClass));
    json.key("hitDie").value(controls.caption(LabelControl::lblHD));
    json.key("baseAttack").value(controls.text(TextControl::txtBAB));
    json.key("goodSaves").value(controls.caption(LabelControl::lblSaves));
    json.key("moderateSaves").value(controls.caption(LabelControl::lblMSaves));
    json.key("skillPoints").value(controls.caption(LabelControl::lblSkillPoints));
    json.key("classSkills").value(controls.text(TextControl::txtClassSkills));
    json.endObject();
}

QString orNone(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("none") : text;
}

QString statBlock(const Controls& controls)
{
    const QString newline = QStringLiteral("\r\n");
    QString block =
        selectedEntry(controls, ListControl::cmbRace).value_or(QStringLiteral("(no race)")) + u' ' +
        selectedEntry(controls, ListControl::cmbClass).value_or(QStringLiteral("(no class)")) +
        u'\n';
    for (int i = 0; i < 6; ++i)
        block += QStringLiteral("  %1 %2 (%3)")
                     .arg(QLatin1String(scoreNames[i]))
                     .arg(controls.statText(i), 2)
                     .arg(controls.modText(i));
    block += QStringLiteral("\nHit die: ") + orNone(controls.caption(LabelControl::lblHD));
    block += QStringLiteral("\nBase attack bonus by level:\n");
    const QStringList rows = controls.text(TextControl::txtBAB).split(newline, Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const qsizetype tab = rows[i].indexOf(u'\t');
        const QString cell =
            QStringLiteral("%1: %2").arg(rows[i].left(tab), 2).arg(rows[i].mid(tab + 1));
        const bool rowEnds = i % 5 == 4 || i + 1 == rows.size();
        block += (i % 5 == 0 ? QStringLiteral("  ") : QString()) +
                 (rowEnds ? cell + u'\n' : cell.leftJustified(16));
    }
    block += QStringLiteral("Good saves: ") + orNone(controls.caption(LabelControl::lblSaves));
    block +=
        QStringLiteral("\nModerate saves: ") + orNone(controls.caption(LabelControl::lblMSaves));
    block += QStringLiteral("\nSkill points per level: ") +
             orNone(controls.caption(LabelControl::lblSkillPoints));
    block +=
        QStringLiteral("\nClass skills: ") +
        orNone(
            controls.text(TextControl::txtClassSkills).split(newline).join(QStringLiteral(", ")));
    block += QStringLiteral("\nRacial abilities:");
    const QString abilities = controls.text(TextControl::txtRaceAbilities);
    if (abilities.isEmpty())
        block += QStringLiteral(" none");
    for (const QString& line : abilities.split(newline, Qt::SkipEmptyParts))
        block += QStringLiteral("\n  ") + line;
    return block + u'\n';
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
    MainForm form(controls, random);
    form.system.System = options.file;
    if (const std::optional<LoadFailure> failure = form.LoadSystem()) {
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
        form.Generate();
        if (raceIndex >= 0)
            controls.setSelectedIndex(ListControl::cmbRace, raceIndex);
        if (classIndex >= 0)
            controls.setSelectedIndex(ListControl::cmbClass, classIndex);
        if (options.json) {
            JsonWriter json;
            writeJson(json, form, controls);
            std::fwrite(json.text().constData(), 1, size_t(json.text().size()), out);
            std::fputc('\n', out);
        } else {
            if (n > 0)
                std::fputc('\n', out);
            writeText(out, statBlock(controls));
        }
    }
    return 0;
}
