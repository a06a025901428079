#include "frozen/LoadSystem.h"

#include "data/CountLine.h"
#include "data/LineReading.h"
#include "data/SystemFileReader.h"
#include "frozen/SystemFileFormat.h"

namespace frozen {

namespace {
const QString errorTitle = QStringLiteral("Error");

// The titles of the kinds that the loader's messages began with; kept here since the core
// words its failures for authors now (the fuzz target compares the kind and line only).
QString failureKindTitle(FailureKind kind)
{
    switch (kind) {
    case FailureKind::FileNotFound:
        return QStringLiteral("File not found");
    case FailureKind::ReadPastEnd:
        return QStringLiteral("Input past end of file");
    case FailureKind::InvalidArgument:
        return QStringLiteral("Invalid argument");
    case FailureKind::TypeMismatch:
        return QStringLiteral("Type mismatch");
    case FailureKind::Overflow:
        return QStringLiteral("Overflow");
    case FailureKind::OutOfRange:
        return QStringLiteral("Index out of range");
    }
    return {};
}

QString shortenedLink(const QString& link)
{
    return link.size() <= 30 ? link : link.left(20) + QStringLiteral("...") + link.right(10);
}

// What one load shows in the lists and labels, kept here and handed to the controls in one go
// at the end of the load or before its message, so that large files do not fill the widgets
// entry by entry.
struct PendingDisplay {
    QStringList raceNames;
    QStringList classNames;
    QString notes; // the load starts with the notes emptied
    std::optional<QString> systemName;
    std::optional<QString> link;

    void showOn(Controls& controls)
    {
        if (!raceNames.isEmpty())
            controls.appendEntries(ListControl::cmbRace, raceNames);
        if (!classNames.isEmpty())
            controls.appendEntries(ListControl::cmbClass, classNames);
        if (systemName)
            controls.setCaption(LabelControl::lblSystem, *systemName);
        if (!notes.isEmpty())
            controls.setCaption(LabelControl::lblNotes, notes);
        if (link) {
            controls.setLinkVisible(true);
            controls.setLinkTooltip(*link);
            controls.setCaption(LabelControl::lblLink,
                                QStringLiteral("Visit Link (") + shortenedLink(*link) + u')');
        }
    }
};

void emptyDisplay(Controls& controls)
{
    controls.clearList(ListControl::cmbRace);
    controls.clearList(ListControl::cmbClass);
    controls.setCaption(LabelControl::lblSystem, QString());
    controls.setCaption(LabelControl::lblHD, QString());
    controls.setText(TextControl::txtBAB, QString());
    controls.setCaption(LabelControl::lblSkillPoints, QString());
    controls.setCaption(LabelControl::lblSaves, QString());
    controls.setCaption(LabelControl::lblMSaves, QString());
    controls.setText(TextControl::txtRaceAbilities, QString());
    controls.setText(TextControl::txtClassSkills, QString());
    controls.setCaption(LabelControl::lblNotes, QString());
    controls.setButtonEnabled(ButtonControl::cmdReroll, false);
    for (int i = 0; i < 6; ++i) {
        controls.setStatText(i, QString());
        controls.setModText(i, QString());
    }
    controls.setLinkVisible(false);
}

// A count line: the count takes the number even when it is below 1, but the table is replaced
// only by a count of at least 1.
template <typename Table> void readCountLine(const QString& line, qint16& count, Table& table)
{
    const qint16 n = readCount(line);
    count = n;
    if (n == -32768)
        throw LoadError{FailureKind::Overflow,
                        QStringLiteral("the count -32768 leaves no room for its last slot")};
    if (n < 1)
        throw LoadError{FailureKind::OutOfRange,
                        quoted(line) + QStringLiteral(" is not a count of at least 1")};
    table.assign(size_t(n), {});
}

template <typename Table>
void checkSlot(const Table& table, qint16 slot, const QString& what, const QString& countKey)
{
    if (table.empty())
        throw LoadError{FailureKind::OutOfRange, QStringLiteral("a ") + what +
                                                     QStringLiteral(" line comes before any \"") +
                                                     countKey + QStringLiteral("\" section")};
    if (size_t(slot) >= table.size())
        throw LoadError{FailureKind::OutOfRange,
                        QStringLiteral("one ") + what +
                            QStringLiteral(" line more than the %1 that \"").arg(table.size()) +
                            countKey + QStringLiteral("\" declares")};
}

class Load {
public:
    Load(GameSystem& system, Controls& controls) : system(system), controls(controls) {}

    void run()
    {
        Section section = Section::None;
        qint16 counter = 0;
        QString line; // reused from line to line where no record keeps it
        while (!reader.atEnd()) {
            reader.readLine(line);
            if (isEndLine(line)) {
                section = Section::None;
                if (reader.atEnd())
                    throw LoadError{FailureKind::ReadPastEnd,
                                    quoted(line) + QStringLiteral(" is the last line; \"//EOF\" "
                                                                  "or another section must "
                                                                  "follow it")};
                reader.readLine(line);
            }
            if (line == QStringLiteral("//EOF"))
                break;
            if (section == Section::None) {
                if (line.size() < 2)
                    throw LoadError{FailureKind::InvalidArgument,
                                    quoted(line) + QStringLiteral(" where a section header such "
                                                                  "as \"//Races\" should be")};
                section = sectionOf(QStringView(line).mid(2));
                counter = 0;
                continue;
            }
            handleContent(section, std::move(line), counter);
        }
    }

    SystemFileReader reader;
    PendingDisplay pending;

private:
    // The line is moved into the record or table that keeps it, so that a long line is not
    // held twice.
    void handleContent(Section section, QString&& line, qint16& counter)
    {
        switch (section) {
        case Section::System:
            pending.systemName = std::move(line);
            break;
        case Section::RaceCount:
            readCountLine(line, system.raceCount, system.races);
            break;
        case Section::Races: {
            checkSlot(system.races, counter, QStringLiteral("race"), QStringLiteral("RaceCount"));
            Race& race = system.raceAt(counter);
            race.parseLine(line);
            pending.raceNames.append(race.name());
            ++counter;
            break;
        }
        case Section::SkillCount:
            readCountLine(line, system.skillCount, system.skills);
            break;
        case Section::Skills: {
            const qsizetype separator =
                findSeparator(line, 0, QStringLiteral("the skill's name"), QString());
            checkSlot(system.skills, counter, QStringLiteral("skill"),
                      QStringLiteral("SkillCount"));
            QString name = line.left(separator);
            line.remove(0, separator + 1);
            system.skills[size_t(counter)] = {std::move(name), std::move(line)};
            ++counter;
            break;
        }
        case Section::ClassCount:
            readCountLine(line, system.classCount, system.classes);
            break;
        case Section::Classes: {
            checkSlot(system.classes, counter, QStringLiteral("class"),
                      QStringLiteral("ClassCount"));
            CharacterClass& record = system.classAt(counter);
            record.parseLine(line, system.skillCount);
            pending.classNames.append(record.name());
            ++counter;
            break;
        }
        case Section::Notes:
            pending.notes += line + QStringLiteral("\r\n");
            break;
        case Section::NotesLink:
            pending.link = std::move(line);
            break;
        case Section::None:
        case Section::Unknown:
            break;
        }
    }

    GameSystem& system;
    Controls& controls;
};
// A failure with what the window shows of it: the description, the path and the request for
// another file.
LoadFailure describedFailure(FailureKind kind, int line, const QString& description,
                             const QString& path)
{
    return {kind, line, description,
            description + QStringLiteral(": \"") + path +
                QStringLiteral("\"\r\n\r\nPlease open a valid system file.")};
}

// One load of the file named by System, without the message box and the chooser of a
// failure. Generate ends enabled on success and disabled on a failure.
std::optional<LoadFailure> loadSystemFile(GameSystem& system, Controls& controls)
{
    emptyDisplay(controls);
    Load load(system, controls);
    if (!load.reader.open(system.systemFile)) {
        controls.setButtonEnabled(ButtonControl::cmdGenerate, false);
        return describedFailure(FailureKind::FileNotFound, 0,
                                QStringLiteral("File not found or cannot be opened"),
                                system.systemFile);
    }
    try {
        load.run();
    } catch (const LoadError& error) {
        const int line = load.reader.lineNumber();
        load.reader.close();
        load.pending.showOn(controls);
        controls.setButtonEnabled(ButtonControl::cmdGenerate, false);
        // A file that opened and then fails as not found failed to be read.
        const QString title = error.kind == FailureKind::FileNotFound
                                  ? QStringLiteral("The file cannot be read")
                                  : failureKindTitle(error.kind);
        const QString description =
            title + QStringLiteral(" in line %1: ").arg(line) + error.detail;
        return describedFailure(error.kind, line, description, system.systemFile);
    }
    load.reader.close();
    load.pending.showOn(controls);
    controls.setButtonEnabled(ButtonControl::cmdGenerate, true);
    return std::nullopt;
}

} // namespace

std::optional<LoadFailure> loadSystem(GameSystem& system, Controls& controls)
{
    // A failure asks for another file at once; that load runs here, in turn, rather than
    // nested inside the failed one, so a long run of bad files cannot exhaust the stack.
    std::optional<LoadFailure> first;
    for (;;) {
        std::optional<LoadFailure> failure = loadSystemFile(system, controls);
        if (!failure)
            return first;
        if (!first)
            first = failure;
        controls.showMessageBox(failure->message, errorTitle);
        system.systemFile = controls.chooseSystemFile();
        if (system.systemFile.isEmpty())
            return first;
    }
}

} // namespace frozen
