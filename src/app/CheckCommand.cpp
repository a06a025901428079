#include "Commands.h"
#include "JsonWriter.h"
#include "LoadSystem.h"
#include "MemoryControls.h"

namespace {
const char* const checkUsage = "usage: kinsmith check [--json] FILE...\n"
                               "Loads each system file in turn and reports what it holds or the "
                               "first problem in it.\n";

QString gradeName(SaveGrade grade)
{
    switch (grade) {
    case SaveGrade::Good:
        return QStringLiteral("good");
    case SaveGrade::Moderate:
        return QStringLiteral("moderate");
    case SaveGrade::Poor:
        break;
    }
    return QStringLiteral("poor");
}

void writeRace(JsonWriter& json, const std::optional<Race>& race)
{
    if (!race) {
        json.null();
        return;
    }
    json.beginObject().key("name").value(race->name()).key("adjustments").beginArray();
    for (int i = 0; i < 6; ++i)
        json.value(int(race->adjustment(i)));
    json.endArray().key("abilities").value(race->abilities()).endObject();
}

void writeClass(JsonWriter& json, const std::optional<CharacterClass>& record, qint16 skillCount)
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
        .value(record->attackProgression())
        .key("fort")
        .value(gradeName(record->fortitude()))
        .key("ref")
        .value(gradeName(record->reflex()))
        .key("will")
        .value(gradeName(record->will()))
        .key("skillPoints")
        .value(int(record->skillPoints()))
        .key("classSkills")
        .beginArray();
    for (qint16 i = 0; i < skillCount; ++i)
        json.value(record->isClassSkill(i));
    json.endArray().endObject();
}

void writeJson(std::FILE* out, const QString& file, const std::optional<LoadFailure>& failure,
               const GameSystem& system, const MemoryControls& controls)
{
    JsonWriter json;
    json.beginObject().key("file").value(file).key("ok").value(!failure).key("error");
    if (failure) {
        json.beginObject().key("kind").value(failureKindName(failure->kind)).key("line");
        if (failure->line > 0)
            json.value(failure->line);
        else
            json.null();
        json.key("message").value(failure->message).endObject();
    } else {
        json.null();
    }
    json.key("system").value(controls.caption(LabelControl::lblSystem));
    json.key("notes").value(controls.caption(LabelControl::lblNotes));
    json.key("link");
    if (controls.linkVisible())
        json.beginObject()
            .key("caption")
            .value(controls.caption(LabelControl::lblLink))
            .key("target")
            .value(controls.linkTooltip())
            .endObject();
    else
        json.null();
    json.key("raceList").strings(controls.entries(ListControl::cmbRace));
    json.key("classList").strings(controls.entries(ListControl::cmbClass));
    json.key("raceCount").value(int(system.raceCount));
    json.key("skillCount").value(int(system.skillCount));
    json.key("classCount").value(int(system.classCount));
    json.key("races").beginArray();
    for (const auto& race : system.races)
        writeRace(json, race);
    json.endArray().key("skills").beginArray();
    for (const auto& skill : system.skills)
        json.strings({skill[0], skill[1]});
    json.endArray().key("classes").beginArray();
    for (const auto& record : system.classes)
        writeClass(json, record, system.skillCount);
    json.endArray();
    json.key("generateEnabled").value(controls.buttonEnabled(ButtonControl::cmdGenerate));
    json.endObject();
    std::fwrite(json.text().constData(), 1, size_t(json.text().size()), out);
    std::fputc('\n', out);
}

void writeSummary(std::FILE* out, const QString& file, const std::optional<LoadFailure>& failure,
                  const GameSystem& system, const MemoryControls& controls)
{
    QString report = file + QStringLiteral(": ");
    if (failure) {
        QString message = failure->message;
        report += QStringLiteral("FAILED\n  ") +
                  message.replace(QStringLiteral("\r\n"), QStringLiteral("\n  "));
        report += u'\n';
    } else {
        report += QStringLiteral("OK\n");
    }
    const QStringList races = controls.entries(ListControl::cmbRace);
    const QStringList classes = controls.entries(ListControl::cmbClass);
    report += QStringLiteral("  System: %1\n").arg(controls.caption(LabelControl::lblSystem));
    report += QStringLiteral("  Races: %1 declared, %2 listed: %3\n")
                  .arg(system.raceCount)
                  .arg(races.size())
                  .arg(races.join(QStringLiteral(", ")));
    report += QStringLiteral("  Skills: %1 declared\n").arg(system.skillCount);
    report += QStringLiteral("  Classes: %1 declared, %2 listed: %3\n")
                  .arg(system.classCount)
                  .arg(classes.size())
                  .arg(classes.join(QStringLiteral(", ")));
    writeText(out, report);
}
} // namespace

void writeText(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

int runCheck(const QStringList& arguments, std::FILE* out, std::FILE* err)
{
    bool json = false;
    QStringList files;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        if (!optionsEnded && argument == u"--json") {
            json = true;
        } else if (!optionsEnded && argument == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument.startsWith(u'-') && argument.size() > 1) {
            std::fprintf(err, "kinsmith check: unknown option %s\n%s",
                         argument.toLocal8Bit().constData(), checkUsage);
            return 2;
        } else {
            files.append(argument);
        }
    }
    if (files.isEmpty()) {
        std::fputs(checkUsage, err);
        return 2;
    }

    // One program state for all files, as successive loads in the window would share it; the
    // chooser of a failed load answers as if cancelled.
    GameSystem system;
    MemoryControls controls;
    int status = 0;
    for (const QString& file : files) {
        system.systemFile = file;
        const std::optional<LoadFailure> failure = loadSystem(system, controls);
        if (failure)
            status = 1;
        if (json)
            writeJson(out, file, failure, system, controls);
        else
            writeSummary(out, file, failure, system, controls);
    }
    return status;
}
