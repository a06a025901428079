#include "generation/CharacterReport.h"
#include "support/FakeServices.h"
#include "support/FixtureFolder.h"
#include "window/AccessKeyLabel.h"
#include "window/MainWindow.h"
#include "window/PersonBand.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The draws of one Average roll whose dice all show face.
QList<double> rollOf(int face)
{
    return QList<double>(18, FeedRandom::face(face));
}

const QByteArray sample =
    "//RaceCount\r\n2\r\n//End\r\n//Races\r\n"
    "Plain;+0,+0,+0,+0,+0,+0,\r\n"
    "Strong;+2,-2,+0,+0,+0,+1,Big\\Loud\r\n//End\r\n"
    "//SkillCount\r\n2\r\n//End\r\n//Skills\r\nClimb;Str\r\nLore;Int\r\n//End\r\n"
    "//ClassCount\r\n2\r\n//End\r\n//Classes\r\n"
    "Soldier;d10;1:1;OMM;2;O-\r\nScholar;d4;1:2;MMO;4;-O\r\n//End\r\n"
    "//NotesLink\r\nhttps://example.org/rules\r\n//End\r\n//EOF\r\n";

// The real window, offscreen, on a program folder whose default.stm is the sample, with the
// draws fed to it; Average is selected at the start.
struct Program {
    explicit Program(const QList<double>& draws = {})
    {
        folder.write(sample, u"default.stm"_s);
        fakes.random.values = draws;
        window = std::make_unique<MainWindow>(fakes.forProgramIn(folder.path()));
        window->start();
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the window did not become active");
    }

    template <typename Widget = QWidget> Widget* find(const QString& name) const
    {
        auto* widget = window->findChild<Widget*>(name);
        if (!widget)
            qFatal("no widget %s", qPrintable(name));
        return widget;
    }
    QComboBox* races() const { return find<QComboBox>(u"cmbRace"_s); }
    QComboBox* classes() const { return find<QComboBox>(u"cmbClass"_s); }
    QString caption(const QString& name) const { return find<AccessKeyLabel>(name)->caption(); }
    // A box's text, its lines joined with CR LF as the texts of a character are.
    QString box(const QString& name) const
    {
        return find<QPlainTextEdit>(name)->toPlainText().replace(u'\n', u"\r\n"_s);
    }
    QString stat(int i) const { return find<QLineEdit>(u"txtStat%1"_s.arg(i))->text(); }
    QString mod(int i) const { return find<QLineEdit>(u"txtMod%1"_s.arg(i))->text(); }
    QPushButton* button(const QString& name) const { return find<QPushButton>(name); }

    void click(const QString& name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    // An entry picked by hand from the open list, also the one already selected.
    static void pick(QComboBox* list, int index)
    {
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
    }
    // A key with Alt as the user presses it, to the widget with the focus.
    void press(Qt::Key key) const
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window.get(), key, Qt::AltModifier);
    }
    QByteArray shown() const { return characterJson(window->character()); }
    QSpinBox* level() const { return find<QSpinBox>(u"spnLevel"_s); }
    // An entry of the window's context menu.
    QAction* menuEntry(const QString& text) const
    {
        for (QAction* action : find<QMenu>(u"mnuCharacter"_s)->actions())
            if (action->text() == text)
                return action;
        qFatal("no menu entry %s", qPrintable(text));
    }
    // A key with its modifiers as the user presses it, to the widget with the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers) const
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window.get(), key, modifiers);
    }
    // Everything the window shows, a line for each control: its texts, entries, selection and
    // whether it is enabled and visible.
    QStringList screen() const
    {
        QStringList lines;
        const auto add = [&lines](const QWidget* widget, const QString& what) {
            lines.append(widget->objectName() + u' ' + what + u" enabled "_s +
                         QString::number(widget->isEnabled()) + u" visible "_s +
                         QString::number(widget->isVisible()));
        };
        for (const AccessKeyLabel* label : window->findChildren<AccessKeyLabel*>())
            add(label, label->caption() + u" tip "_s + label->toolTip() + u" description "_s +
                           label->accessibleDescription());
        for (const QComboBox* list : window->findChildren<QComboBox*>()) {
            QStringList entries;
            for (int i = 0; i < list->count(); ++i)
                entries.append(list->itemText(i));
            add(list, entries.join(u'|') + u" selected "_s + QString::number(list->currentIndex()));
        }
        for (const QPlainTextEdit* box : window->findChildren<QPlainTextEdit*>())
            add(box, box->toPlainText());
        for (const QLineEdit* box : window->findChildren<QLineEdit*>())
            add(box, box->text());
        for (const QPushButton* button : window->findChildren<QPushButton*>())
            add(button, button->text());
        return lines;
    }

    FixtureFolder folder;
    FakeServices fakes;
    std::unique_ptr<MainWindow> window;
};
} // namespace

// The window's commands as the user works them: what Generate, Reroll Scores and the picks of
// a race or a class show, what a load empties and keeps, and what the history records and
// brings back.
class TestWindowCommands final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void generateShowsTheCharacter();
    void rerollLeavesTheRaceOutUntilItIsPickedAgain();
    void pickingTheRaceAgainDoesNotPileUp();
    void raceBeforeAnyRoll();
    void generateWithoutLists();
    void entriesBeyondTheTables();
    void loadKeepsTheScoresForTheNextRace();
    void loadEmptiesTheCharacterButNotTheMethod();
    void classShownFromTheSystemLoadedLast_data();
    void classShownFromTheSystemLoadedLast();
    void failureShownBehindItsMessage_data();
    void failureShownBehindItsMessage();
    void cancelAfterAFailedLoadShowsTheWindowAsBefore_data();
    void cancelAfterAFailedLoadShowsTheWindowAsBefore();
    void hiddenLinkKeepsItsCaptionAndTooltip();
    void commandsThatRecord_data();
    void commandsThatRecord();
    void steppingShowsWithoutRolling();
    void rerolledCharacterComesBackWithItsRace();
    void listsLeaveAltKeysToTheWindow_data();
    void listsLeaveAltKeysToTheWindow();
    void keptRaceAndClassStayThroughGenerate_data();
    void keptRaceAndClassStayThroughGenerate();
    void levelIsASettingOfTheWindow();
    void savesLineGivesTheModerateSavesInTheBand();
};

void TestWindowCommands::generateShowsTheCharacter()
{
    Program program(FeedRandom::roll({4, 5, 3, 6, 2, 4}) +
                    QList<double>{FeedRandom::draw(1, 2), FeedRandom::draw(0, 2)});
    program.click(u"cmdGenerate"_s);

    QVERIFY(program.button(u"cmdReroll"_s)->isEnabled());
    QCOMPARE(program.races()->currentIndex(), 1);
    QCOMPARE(program.classes()->currentIndex(), 0);
    const QStringList shown{u"14"_s, u"13"_s, u"9"_s, u"18"_s, u"6"_s, u"13"_s};
    const QStringList modifiers{u"+2"_s, u"+1"_s, u"-1"_s, u"+4"_s, u"-2"_s, u"+1"_s};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(program.stat(i), shown[i]);
        QCOMPARE(program.mod(i), modifiers[i]);
    }
    QCOMPARE(program.box(u"txtRaceAbilities"_s), u"\u00B7 Big\r\n\u00B7 Loud"_s);
    QCOMPARE(program.caption(u"lblHD"_s), u"d10"_s);
    QCOMPARE(program.caption(u"lblSaves"_s), u"Fortitude"_s);
    QCOMPARE(program.caption(u"lblMSaves"_s), u"Reflex, Will"_s);
    QCOMPARE(program.caption(u"lblSkillPoints"_s), u"2 + Int modifier"_s);
    QCOMPARE(program.box(u"txtClassSkills"_s), u"Climb (Str)"_s);
    QVERIFY(program.box(u"txtBAB"_s).startsWith(u"1\t+1\r\n2\t+2"_s));
    QCOMPARE(program.window->character().baseScores.score(0), qint16(12)); // without the race
    QCOMPARE(program.fakes.random.draws, 18 + 2 + 19);
}

void TestWindowCommands::rerollLeavesTheRaceOutUntilItIsPickedAgain()
{
    Program program(FeedRandom::roll({4, 4, 4, 4, 4, 4}) +
                    QList<double>{FeedRandom::draw(1, 2), FeedRandom::draw(1, 2)} +
                    FeedRandom::hitPointRolls() + FeedRandom::roll({5, 5, 5, 5, 5, 5}));
    program.click(u"cmdGenerate"_s);
    const QString classSkills = program.box(u"txtClassSkills"_s);
    program.click(u"cmdReroll"_s);
    QCOMPARE(program.stat(0), u"15"_s);
    QCOMPARE(program.stat(5), u"15"_s);
    QCOMPARE(program.races()->currentIndex(), 1);
    QCOMPARE(program.box(u"txtClassSkills"_s), classSkills);
    Program::pick(program.races(), 1); // picking the race again applies it
    QCOMPARE(program.stat(0), u"17"_s);
}

void TestWindowCommands::pickingTheRaceAgainDoesNotPileUp()
{
    Program program(FeedRandom::roll({4, 4, 4, 4, 4, 4}) +
                    QList<double>{FeedRandom::draw(1, 2), FeedRandom::draw(0, 2)});
    program.click(u"cmdGenerate"_s);
    for (int pick : {1, 1, 0, 1}) {
        Program::pick(program.races(), pick);
        QCOMPARE(program.stat(0), pick == 1 ? u"14"_s : u"12"_s);
        QCOMPARE(program.stat(1), pick == 1 ? u"10"_s : u"12"_s);
    }
}

// Before the first Generate the character has the scores of none, all 0.
void TestWindowCommands::raceBeforeAnyRoll()
{
    Program program;
    Program::pick(program.races(), 1);
    QCOMPARE(program.stat(0), u"2"_s);
    QCOMPARE(program.mod(0), u"-4"_s);
    QCOMPARE(program.stat(1), u"-2"_s);
    QCOMPARE(program.mod(1), u"-6"_s);
    QCOMPARE(program.stat(2), u"0"_s);
    QCOMPARE(program.mod(2), u"-5"_s);
    QVERIFY(!program.window->hasCharacter());
}

void TestWindowCommands::generateWithoutLists()
{
    Program program;
    program.fakes.random.afterwards = FeedRandom::face(1);
    QVERIFY(!program.window->loadSystem(program.folder.write("//EOF\r\n"_ba)));
    program.click(u"cmdGenerate"_s);
    QCOMPARE(program.races()->currentIndex(), -1);
    QCOMPARE(program.classes()->currentIndex(), -1);
    QCOMPARE(program.stat(0), u"3"_s);
    QVERIFY(program.button(u"cmdReroll"_s)->isEnabled());
    QVERIFY(program.window->hasCharacter());
}

// A section read again lists more names than the table has slots, its lines going to the first
// slots again.
void TestWindowCommands::entriesBeyondTheTables()
{
    Program program;
    QVERIFY(!program.window->loadSystem(program.folder.write(
        "//RaceCount\r\n1\r\n//End\r\n//Races\r\nA;+1,+0,+0,+0,+0,+0,x\r\n//End\r\n"
        "//Races\r\nB;+2,+0,+0,+0,+0,+0,y\r\n//End\r\n//SkillCount\r\n1\r\n//End\r\n"
        "//ClassCount\r\n2\r\n//End\r\n"
        "//Classes\r\nGhost;d6;1:1;OOO;5;-\r\n//End\r\n//Classes\r\nShade;d8;1:1;OOO;6;-\r\n"
        "//End\r\n//Classes\r\nBeyond;d10;1:1;OOO;7;-\r\n//End\r\n//EOF\r\n"_ba)));
    QCOMPARE(program.races()->count(), 2);
    Program::pick(program.races(), 1);
    QCOMPARE(program.stat(0), u"0"_s);
    QCOMPARE(program.box(u"txtRaceAbilities"_s), QString());
    Program::pick(program.races(), 0); // slot 0 holds the record read last
    QCOMPARE(program.stat(0), u"2"_s);
    QCOMPARE(program.box(u"txtRaceAbilities"_s), u"\u00B7 y"_s);
    QCOMPARE(program.classes()->count(), 3);
    Program::pick(program.classes(), 2); // no slot: an empty record's texts
    QCOMPARE(program.caption(u"lblSkillPoints"_s), u"0 + Int modifier"_s);
    QCOMPARE(program.caption(u"lblHD"_s), QString());
    Program::pick(program.classes(), 1); // a slot with no record
    QCOMPARE(program.caption(u"lblSkillPoints"_s), u"0 + Int modifier"_s);
    QVERIFY(!program.window->system().classes[1].has_value()); // a pick never fills the table
    Program::pick(program.classes(), 0);
    QCOMPARE(program.caption(u"lblSkillPoints"_s), u"7 + Int modifier"_s);
    QCOMPARE(program.caption(u"lblHD"_s), u"d10"_s);
    QCOMPARE(program.window->character().characterClass.name, u"Ghost"_s); // the list's entry
}

void TestWindowCommands::loadKeepsTheScoresForTheNextRace()
{
    Program program(FeedRandom::roll({4, 4, 4, 4, 4, 4}) +
                    QList<double>{FeedRandom::draw(0, 2), FeedRandom::draw(0, 2)});
    program.click(u"cmdGenerate"_s);
    program.fakes.chooser.answers.enqueue(program.folder.write(sample));
    program.click(u"cmdChange"_s);
    QCOMPARE(program.stat(0), QString());
    // The character on screen has the emptied lists' race and class: none.
    QCOMPARE(program.window->character().race.index, -1);
    QCOMPARE(program.window->character().characterClass.index, -1);
    Program::pick(program.races(), 1);
    QCOMPARE(program.stat(0), u"14"_s);
}

void TestWindowCommands::loadEmptiesTheCharacterButNotTheMethod()
{
    Program program;
    program.click(u"cmdGenerate"_s);
    QTest::mouseClick(program.find<QRadioButton>(u"optMethod2"_s), Qt::LeftButton);
    QVERIFY(!program.window->loadSystem(program.folder.write("//EOF\r\n"_ba)));
    for (const QString& label : {u"lblHD"_s, u"lblSkillPoints"_s, u"lblSaves"_s, u"lblMSaves"_s})
        QCOMPARE(program.caption(label), QString());
    for (const QString& box : {u"txtBAB"_s, u"txtRaceAbilities"_s, u"txtClassSkills"_s})
        QCOMPARE(program.box(box), QString());
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(program.stat(i), QString());
        QCOMPARE(program.mod(i), QString());
    }
    QVERIFY(!program.button(u"cmdReroll"_s)->isEnabled());
    QVERIFY(program.find<QRadioButton>(u"optMethod2"_s)->isChecked());
    QVERIFY(!program.window->hasCharacter());
}

void TestWindowCommands::classShownFromTheSystemLoadedLast_data()
{
    QTest::addColumn<QByteArray>("next");
    QTest::addColumn<bool>("change");
    QTest::addColumn<QString>("hitDie");
    QTest::addColumn<QString>("skills");

    const QByteArray monk = "//ClassCount\r\n1\r\n//End\r\n//Classes\r\n"
                            "Monk;d8;3:4;OOO;4;OO\r\n"_ba;
    const QString monkSkills = u"Climb (Str)\r\nLore (Int)"_s;
    QTest::newRow("a load") << monk + "//End\r\n//EOF\r\n" << false << u"d8"_s << monkSkills;
    QTest::newRow("Change") << monk + "//End\r\n//EOF\r\n" << true << u"d8"_s << monkSkills;
    // Its chooser cancelled, the class table is the one shown before again.
    QTest::newRow("a failed load after the class line") << monk + "Broken\r\n"
                                                        << false << u"d10"_s << u"Climb (Str)"_s;
}

// A class shown once and shown again after another load shows what that load read.
void TestWindowCommands::classShownFromTheSystemLoadedLast()
{
    QFETCH(QByteArray, next);
    QFETCH(bool, change);
    QFETCH(QString, hitDie);
    QFETCH(QString, skills);
    Program program;
    Program::pick(program.classes(), 0);
    QCOMPARE(program.caption(u"lblHD"_s), u"d10"_s);

    const QString path = program.folder.write(next);
    if (change) {
        program.fakes.chooser.answers.enqueue(path);
        program.click(u"cmdChange"_s);
    } else {
        program.window->loadSystem(path);
    }
    Program::pick(program.classes(), 0);
    QCOMPARE(program.caption(u"lblHD"_s), hitDie);
    QCOMPARE(program.box(u"txtClassSkills"_s), skills);
}

void TestWindowCommands::failureShownBehindItsMessage_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<QStringList>("races");
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("link");

    QTest::newRow("not found") << QByteArray() << QStringList{} << QString() << false;
    QTest::newRow("end line last")
        << "//System\r\nX\r\n//End\r\n"_ba << QStringList{} << u"X"_s << false;
    QTest::newRow("broken race line after a good one")
        << "//System\r\nBroken\r\n//End\r\n//NotesLink\r\nhttp://x\r\n//End\r\n//RaceCount\r\n2\r\n"
           "//End\r\n//Races\r\nA;+1,+0,+0,+0,+0,+0,\r\nB;+1,+2,+3\r\n"_ba
        << QStringList{u"A"_s} << u"Broken"_s << true;
}

// While the message box is up, the window shows what was read before the failure, with
// Generate disabled; then the chooser is asked once, and its cancel leaves no file.
void TestWindowCommands::failureShownBehindItsMessage()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, races);
    QFETCH(QString, system);
    QFETCH(bool, link);
    Program program;
    const QString path =
        file.isEmpty() ? program.folder.filePath(u"none.stm"_s) : program.folder.write(file);
    QStringList racesShown;
    QString systemShown;
    bool linkShown = false;
    bool generateEnabled = true;
    program.fakes.messages.whileShown = [&] {
        racesShown.clear();
        for (int i = 0; i < program.races()->count(); ++i)
            racesShown.append(program.races()->itemText(i));
        systemShown = program.caption(u"lblSystem"_s);
        linkShown = program.find(u"lblLink"_s)->isVisible();
        generateEnabled = program.button(u"cmdGenerate"_s)->isEnabled();
    };
    const std::optional<LoadFailure> failure = program.window->loadSystem(path);
    QVERIFY(failure);
    QCOMPARE(program.fakes.messages.shown.size(), 1);
    QCOMPARE(program.fakes.messages.shown[0].title, u"Error"_s);
    QCOMPARE(program.fakes.messages.shown[0].text,
             failure->description + u": \""_s + path +
                 u"\"\r\n\r\nPlease open a valid system file."_s);
    QCOMPARE(program.fakes.chooser.calls.size(), 1);
    QCOMPARE(racesShown, races);
    QCOMPARE(systemShown, system);
    QCOMPARE(linkShown, link);
    QVERIFY(!generateEnabled);
    // The cancel shows the system loaded before again.
    QVERIFY(program.button(u"cmdGenerate"_s)->isEnabled());
    QCOMPARE(program.classes()->count(), 2);
    QCOMPARE(program.window->systemFile(), QString());
}

void TestWindowCommands::cancelAfterAFailedLoadShowsTheWindowAsBefore_data()
{
    // What the window shows before: "characters" (two Generates, a class picked by hand and
    // Reroll Scores), "nothing" (the load at the start alone), "race" (a race picked by hand
    // before any Generate, which shows scores) or "no link" (a system without lists or link
    // loaded after the start's). Then the files chosen in turn, the first by
    // Change or dropped (loaded without the chooser); the chooser is cancelled after the last
    // unless it loads.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("change");
    QTest::newRow("Change, a bad file, cancel") << u"characters"_s << QStringList{u"bad"_s} << true;
    QTest::newRow("Change, a missing file, cancel")
        << u"characters"_s << QStringList{u"missing"_s} << true;
    QTest::newRow("Change, two bad files, cancel")
        << u"characters"_s << QStringList{u"bad"_s, u"worse"_s} << true;
    QTest::newRow("a dropped bad file, cancel")
        << u"characters"_s << QStringList{u"bad"_s} << false;
    QTest::newRow("before any Generate, a bad file, cancel")
        << u"nothing"_s << QStringList{u"bad"_s} << true;
    QTest::newRow("a race picked before any Generate, a bad file, cancel")
        << u"race"_s << QStringList{u"bad"_s} << true;
    QTest::newRow("no link shown, a bad file with one, cancel")
        << u"no link"_s << QStringList{u"worse"_s} << true;
    QTest::newRow("Change, a bad file, then a good one")
        << u"characters"_s << QStringList{u"bad"_s, u"good"_s} << true;
}

// A failed load whose chooser is cancelled costs nothing: the window shows the system, the
// character and the history that it showed before, and the next load carries over that
// system's tables. A file of the chain that loads is shown, over what the failures read.
void TestWindowCommands::cancelAfterAFailedLoadShowsTheWindowAsBefore()
{
    QFETCH(QString, shown);
    QFETCH(QStringList, files);
    QFETCH(bool, change);
    Program program(rollOf(3) + QList<double>{FeedRandom::draw(0, 2), FeedRandom::draw(0, 2)} +
                    rollOf(4) + QList<double>{FeedRandom::draw(1, 2), FeedRandom::draw(0, 2)} +
                    rollOf(5));
    if (shown == u"characters") {
        program.click(u"cmdGenerate"_s);
        program.click(u"cmdGenerate"_s);
        Program::pick(program.classes(), 1);
        program.click(u"cmdReroll"_s); // the race's adjustments left out until it is picked again
    } else if (shown == u"race") {
        Program::pick(program.races(), 1);
    } else if (shown == u"no link") {
        QVERIFY(!program.window->loadSystem(
            program.folder.write("//System\r\nPlain\r\n//End\r\n//EOF\r\n"_ba)));
    }
    const QStringList before = program.screen();
    const QByteArray character = program.shown();
    const qsizetype recorded = program.window->history().entries().size();

    // Each bad file reads a table of one slot before its bad line.
    const QMap<QString, QByteArray> content{
        {u"bad"_s, "//System\r\nBad\r\n//End\r\n//RaceCount\r\n1\r\n//End\r\n"
                   "//Races\r\nBroken\r\n"_ba},
        {u"worse"_s, "//NotesLink\r\nhttp://worse\r\n//End\r\n//ClassCount\r\n1\r\n//End\r\n"
                     "//Classes\r\nWrong\r\n"_ba},
        {u"good"_s, "//System\r\nGood\r\n//End\r\n//EOF\r\n"_ba}};
    QStringList paths;
    for (const QString& file : files)
        paths.append(content.contains(file) ? program.folder.write(content[file])
                                            : program.folder.filePath(u"none.stm"_s));
    for (qsizetype i = change ? 0 : 1; i < paths.size(); ++i)
        program.fakes.chooser.answers.enqueue(paths[i]);
    if (change)
        program.click(u"cmdChange"_s);
    else
        program.window->loadSystem(paths[0]);

    const bool loaded = files.last() == u"good";
    QCOMPARE(program.fakes.messages.shown.size(), loaded ? files.size() - 1 : files.size());
    if (loaded) {
        QCOMPARE(program.caption(u"lblSystem"_s), u"Good"_s);
        QVERIFY(program.button(u"cmdGenerate"_s)->isEnabled());
        QVERIFY(!program.button(u"cmdReroll"_s)->isEnabled());
        QVERIFY(!program.window->hasCharacter());
        QCOMPARE(program.window->system().raceCount, qint16(1)); // read by the failed file
        return;
    }
    QCOMPARE(program.screen(), before);
    QCOMPARE(program.shown(), character);
    QCOMPARE(program.window->history().entries().size(), recorded);
    QCOMPARE(program.window->system().raceCount, qint16(2));
    QCOMPARE(program.window->system().classCount, qint16(2));
    if (recorded > 1) {
        program.press(Qt::Key_Left);
        QCOMPARE(program.window->history().current(), recorded - 2);
        QCOMPARE(program.shown(),
                 characterJson(program.window->history().entries().at(recorded - 2)));
    }

    // The next load reads its races into the two slots of the table shown.
    QVERIFY(!program.window->loadSystem(program.folder.write(
        "//Races\r\nC;+0,+0,+0,+0,+0,+0,\r\nD;+0,+0,+0,+0,+0,+0,\r\n//End\r\n//EOF\r\n"_ba)));
    QCOMPARE(program.races()->count(), 2);
    QCOMPARE(program.window->system().raceCount, qint16(2));
}

void TestWindowCommands::hiddenLinkKeepsItsCaptionAndTooltip()
{
    Program program;
    auto* link = program.find<AccessKeyLabel>(u"lblLink"_s);
    const QString tooltip = link->toolTip();
    QVERIFY(!program.window->loadSystem(
        program.folder.write("//System\r\nOther\r\n//End\r\n//EOF\r\n"_ba)));
    QCOMPARE(program.caption(u"lblSystem"_s), u"Other"_s);
    QCOMPARE(program.caption(u"lblNotes"_s), QString());
    QVERIFY(!link->isVisible());
    QCOMPARE(link->toolTip(), tooltip);
    QCOMPARE(link->caption(), u"Visit Link (https://example.org/rules)"_s);
}

void TestWindowCommands::commandsThatRecord_data()
{
    // "generate", "reroll", "race N" and "class N" (picked by hand), "load", "cancel" (a
    // Change whose chooser is cancelled), "<" and ">" (Alt+Left and Alt+Right).
    QTest::addColumn<QString>("commands");
    QTest::addColumn<int>("recorded");
    QTest::addColumn<int>("current");
    QTest::newRow("each Generate") << u"generate generate generate"_s << 3 << 2;
    QTest::newRow("race, class and Reroll after Generate")
        << u"generate race 1 class 1 reroll"_s << 4 << 3;
    QTest::newRow("the same pick again once") << u"generate race 1 race 1"_s << 2 << 1;
    QTest::newRow("the entry drawn, picked again") << u"generate race 0 class 0"_s << 1 << 0;
    QTest::newRow("no pick before the first Generate") << u"race 1 class 1 generate"_s << 1 << 0;
    QTest::newRow("stepping records nothing") << u"generate generate < > <"_s << 2 << 0;
    QTest::newRow("Generate after stepping back drops the later ones")
        << u"generate generate generate < < generate"_s << 2 << 1;
    QTest::newRow("a pick after stepping back drops the later ones")
        << u"generate race 1 class 1 < < class 1"_s << 2 << 1;
    QTest::newRow("a load clears it") << u"generate generate load"_s << 0 << -1;
    QTest::newRow("no pick after a load before Generate")
        << u"generate load race 1 reroll"_s << 0 << -1;
    QTest::newRow("a cancelled Change keeps it") << u"generate generate cancel"_s << 2 << 1;
}

void TestWindowCommands::commandsThatRecord()
{
    QFETCH(QString, commands);
    QFETCH(int, recorded);
    QFETCH(int, current);

    // Each roll shows the next face on every die; Generate draws the first race and class.
    const QStringList words = commands.split(u' ');
    QList<double> draws;
    int face = 0;
    for (const QString& command : words) {
        if (command == u"generate" || command == u"reroll")
            draws += rollOf(++face);
        if (command == u"generate")
            draws += {FeedRandom::draw(0, 2), FeedRandom::draw(0, 2)};
    }
    Program program(draws);
    for (qsizetype at = 0; at < words.size(); ++at) {
        const QString& command = words[at];
        if (command == u"generate")
            program.click(u"cmdGenerate"_s);
        else if (command == u"reroll")
            program.click(u"cmdReroll"_s);
        else if (command == u"race")
            Program::pick(program.races(), words[++at].toInt());
        else if (command == u"class")
            Program::pick(program.classes(), words[++at].toInt());
        else if (command == u"load")
            program.window->loadSystem(program.window->systemFile());
        else if (command == u"cancel")
            program.click(u"cmdChange"_s);
        else if (command == u"<")
            program.press(Qt::Key_Left);
        else if (command == u">")
            program.press(Qt::Key_Right);
    }
    QCOMPARE(program.window->history().entries().size(), recorded);
    QCOMPARE(program.window->history().current(), current);
    QCOMPARE(program.window->hasCharacter(), recorded > 0);
}

void TestWindowCommands::steppingShowsWithoutRolling()
{
    Program program(rollOf(2) + QList<double>{FeedRandom::draw(0, 2), FeedRandom::draw(1, 2)} +
                    FeedRandom::hitPointRolls() + rollOf(4) +
                    QList<double>{FeedRandom::draw(0, 2), FeedRandom::draw(0, 2)} +
                    FeedRandom::hitPointRolls() + rollOf(6) +
                    QList<double>{FeedRandom::draw(1, 2), FeedRandom::draw(1, 2)});
    QList<QByteArray> characters;
    QList<QStringList> shown; // the score boxes
    const auto scores = [&] {
        QStringList texts;
        for (int i = 0; i < 6; ++i)
            texts << program.stat(i) << program.mod(i);
        return texts;
    };
    for (int i = 0; i < 3; ++i) {
        program.click(u"cmdGenerate"_s);
        characters.append(program.shown());
        shown.append(scores());
    }
    Program::pick(program.races(), 0); // a fourth, picked by hand
    characters.append(program.shown());
    shown.append(scores());
    QCOMPARE(QSet<QByteArray>(characters.begin(), characters.end()).size(), 4);
    const qsizetype draws = program.fakes.random.draws;

    for (int i = 2; i >= 0; --i) {
        QVERIFY(program.window->showPreviousCharacter());
        QCOMPARE(program.shown(), characters[i]);
        QCOMPARE(scores(), shown[i]);
    }
    QVERIFY(!program.window->showPreviousCharacter());
    QCOMPARE(program.shown(), characters[0]);
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(program.window->showNextCharacter());
        QCOMPARE(program.shown(), characters[i]);
        QCOMPARE(scores(), shown[i]);
    }
    QVERIFY(!program.window->showNextCharacter());
    QCOMPARE(program.fakes.random.draws, draws);
}

void TestWindowCommands::rerolledCharacterComesBackWithItsRace()
{
    Program program(rollOf(3) + QList<double>{FeedRandom::draw(0, 2), FeedRandom::draw(0, 2)} +
                    rollOf(5));
    program.click(u"cmdGenerate"_s);
    Program::pick(program.races(), 1); // Strong: Str +2
    program.click(u"cmdReroll"_s);
    const AbilityScores rerolled = program.window->character().baseScores;
    program.press(Qt::Key_Left);
    program.press(Qt::Key_Right);
    QCOMPARE(program.window->character().baseScores, rerolled);
    QCOMPARE(program.races()->currentIndex(), 1);
    QCOMPARE(program.stat(0), QString::number(rerolled.score(0) + 2));
    QCOMPARE(program.box(u"txtRaceAbilities"_s), u"\u00B7 Big\r\n\u00B7 Loud"_s);
}

void TestWindowCommands::listsLeaveAltKeysToTheWindow_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("the race list") << u"cmbRace"_s;
    QTest::newRow("the class list") << u"cmbClass"_s;
}

// A list's search by typing takes the letters typed alone: a key pressed with Alt goes on to
// the window's access keys, as from any other control, and one that none has does nothing.
void TestWindowCommands::listsLeaveAltKeysToTheWindow()
{
    QFETCH(QString, list);
    Program program(rollOf(3) + QList<double>{FeedRandom::draw(0, 2), FeedRandom::draw(0, 2)});
    QVERIFY(!program.window->loadSystem(program.folder.write(
        "//RaceCount\r\n2\r\n//End\r\n//Races\r\nDwarf;+0,+0,+2,+0,+0,-2,\r\n"
        "Reptile Folk;+0,+0,+0,+0,+0,+0,\r\n//End\r\n//ClassCount\r\n2\r\n//End\r\n"
        "//Classes\r\nFighter;d10;1:1;OMM;2;O-\r\nRanger;d8;1:1;OOM;6;OO\r\n//End\r\n//EOF\r\n"_ba)));
    auto* shown = program.find<QComboBox>(list);
    Program::pick(shown, 0);
    const QStringList before = program.screen();
    shown->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), shown);

    QTest::keyClick(shown, Qt::Key_R, Qt::AltModifier);
    QCOMPARE(shown->currentIndex(), 0);
    QCOMPARE(program.screen(), before);

    QTest::keyClick(shown, Qt::Key_G, Qt::AltModifier);
    QTRY_VERIFY(program.window->hasCharacter()); // the button's click comes after its press
    QCOMPARE(shown->currentIndex(), 0);

    shown->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), shown);
    QTest::keyClick(shown, Qt::Key_R);
    QCOMPARE(shown->currentIndex(), 1);
    QCOMPARE(list == u"cmbRace" ? program.window->character().race.name
                                : program.window->character().characterClass.name,
             shown->itemText(1)); // picked by hand

    QTest::keyClick(shown, Qt::Key_Down, Qt::AltModifier); // opens the list
    QTRY_VERIFY(shown->view()->isVisible());
    shown->hidePopup();
}

QTEST_MAIN(TestWindowCommands)
// Keep Race and Keep Class, by their keys from wherever the focus is: a Generate then takes
// the same draws and leaves the race or class shown as it is, whether drawn or picked by hand;
// each entry shows whether it keeps.
void TestWindowCommands::keptRaceAndClassStayThroughGenerate_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("from Generate") << u"cmdGenerate"_s;
    QTest::newRow("from the level's spin box") << u"spnLevel"_s;
    QTest::newRow("from the attack table") << u"txtBAB"_s;
    QTest::newRow("from the race list") << u"cmbRace"_s;
    QTest::newRow("from the level's figures") << u"lblLevel"_s;
}

void TestWindowCommands::keptRaceAndClassStayThroughGenerate()
{
    QFETCH(QString, focus);
    const auto generated = [](int face, int race, int characterClass) {
        return rollOf(face) +
               QList<double>{FeedRandom::draw(race, 2), FeedRandom::draw(characterClass, 2)} +
               FeedRandom::hitPointRolls();
    };
    Program program(generated(3, 0, 0) + generated(4, 0, 1) + generated(5, 0, 0) +
                    generated(6, 0, 0));
    QAction* keepRace = program.menuEntry(u"Keep Race"_s);
    QAction* keepClass = program.menuEntry(u"Keep Class"_s);
    program.click(u"cmdGenerate"_s);
    Program::pick(program.races(), 1); // Strong, by hand
    program.find(focus)->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), program.find(focus));

    program.press(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(keepRace->isChecked());
    QVERIFY(!keepClass->isChecked());
    QVERIFY(program.window->keepsRace());
    program.click(u"cmdGenerate"_s); // draws Plain and Scholar
    QCOMPARE(program.window->character().race.name, u"Strong"_s);
    QCOMPARE(program.window->character().characterClass.name, u"Scholar"_s);
    QCOMPARE(program.window->character().baseScores.score(0), qint16(12));
    QCOMPARE(program.stat(0), u"14"_s); // Strong's Str +2 applied
    QCOMPARE(program.races()->currentIndex(), 1);
    QCOMPARE(program.fakes.random.draws, 2 * (18 + 2 + 19));

    program.find(focus)->setFocus();
    program.press(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(keepClass->isChecked());
    QVERIFY(program.window->keepsClass());
    program.click(u"cmdGenerate"_s); // draws Plain and Soldier
    QCOMPARE(program.window->character().race.name, u"Strong"_s);
    QCOMPARE(program.window->character().characterClass.name, u"Scholar"_s);
    QCOMPARE(program.window->character().baseScores.score(0), qint16(15));
    QCOMPARE(program.fakes.random.draws, 3 * (18 + 2 + 19));

    program.find(focus)->setFocus();
    program.press(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier); // the race drawn again
    QVERIFY(!keepRace->isChecked());
    QVERIFY(!program.window->keepsRace());
    program.click(u"cmdGenerate"_s); // draws Plain and Soldier
    QCOMPARE(program.window->character().race.name, u"Plain"_s);
    QCOMPARE(program.window->character().characterClass.name, u"Scholar"_s);
    QCOMPARE(program.fakes.random.draws, 4 * (18 + 2 + 19));
    QCOMPARE(program.window->history().entries().size(), 5);
}

// The level is the window's, as the method is: Generate, the history's steps and a load leave
// it; changing it draws nothing and changes nothing of the character but its figures.
void TestWindowCommands::levelIsASettingOfTheWindow()
{
    Program program(rollOf(3) + QList<double>{FeedRandom::draw(1, 2), FeedRandom::draw(0, 2)} +
                    FeedRandom::hitPointRolls(0.5) + rollOf(5) +
                    QList<double>{FeedRandom::draw(0, 2), FeedRandom::draw(1, 2)} +
                    FeedRandom::hitPointRolls(0.5));
    QSpinBox* level = program.level();
    QCOMPARE(level->value(), 1);
    QCOMPARE(level->minimum(), 1);
    QCOMPARE(level->maximum(), 20);
    QVERIFY(program.caption(u"lblLevel"_s).isEmpty()); // no character yet

    // Alt+L takes the focus to the spin box, whose arrow keys set the level.
    program.press(Qt::Key_L, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), level);
    QTest::keyClick(level, Qt::Key_Up);
    QTest::keyClick(level, Qt::Key_Up);
    QCOMPARE(program.window->level(), 3);

    program.click(u"cmdGenerate"_s);
    QCOMPARE(program.window->level(), 3);
    const QByteArray first = program.shown();
    const QStringList firstScreen = program.screen();
    const QString atThree = program.caption(u"lblLevel"_s);
    QCOMPARE(atThree, levelFiguresCaption(program.window->character(), 3));
    QVERIFY(atThree.startsWith(u"HD 3d10"_s));
    const qsizetype draws = program.fakes.random.draws;

    program.window->setLevel(7);
    const QString atSeven = program.caption(u"lblLevel"_s);
    QVERIFY(atSeven != atThree);
    QCOMPARE(program.shown(), first);
    QCOMPARE(program.fakes.random.draws, draws);
    program.window->setLevel(3);
    QCOMPARE(program.caption(u"lblLevel"_s), atThree);
    QCOMPARE(program.screen(), firstScreen);

    program.window->setLevel(7);
    program.click(u"cmdGenerate"_s);
    QCOMPARE(program.window->level(), 7);
    QVERIFY(program.window->showPreviousCharacter());
    QCOMPARE(program.window->level(), 7);
    QCOMPARE(program.shown(), first);
    QCOMPARE(program.caption(u"lblLevel"_s), atSeven); // the earlier character at the level shown

    program.window->setLevel(0);
    QCOMPARE(program.window->level(), 1);
    program.window->setLevel(21);
    QCOMPARE(program.window->level(), 20);
    program.window->loadSystem(program.window->systemFile());
    QCOMPARE(program.window->level(), 20);
    QVERIFY(program.caption(u"lblLevel"_s).isEmpty());
}

// A moderate save has a number above level 1 only where the system's Saves section gives it:
// the band writes the grade without it, the number with it.
void TestWindowCommands::savesLineGivesTheModerateSavesInTheBand()
{
    Program program;
    program.fakes.random.afterwards = 0.0; // every die a 1: every score 3, its modifier -4
    const QString withLine = program.folder.write(
        QByteArray(sample).replace("//NotesLink", "//Saves\r\nModerate;+1\\+2\\+2\\+3\\+3\\+4\\"
                                                  "+4\\+5\\+5\\+6\\+6\\+7\\+7\\+8\\+8\\+9\\+9\\+10"
                                                  "\\+10\\+11\r\n//End\r\n//NotesLink"),
        u"saves.stm"_s);
    program.window->setLevel(2);
    program.click(u"cmdGenerate"_s); // Plain Soldier: Fort good, Ref and Will moderate
    QVERIFY(program.caption(u"lblLevel"_s)
                .contains(u"Init -4 \u00B7 Fort -1, Ref moderate, Will moderate\n"_s));
    QVERIFY(!program.window->loadSystem(withLine));
    program.click(u"cmdGenerate"_s);
    QVERIFY(
        program.caption(u"lblLevel"_s).contains(u"Init -4 \u00B7 Fort -1, Ref -2, Will -2\n"_s));
    program.window->setLevel(20);
    QVERIFY(program.caption(u"lblLevel"_s).contains(u"Fort +8, Ref +7, Will +7\n"_s));
}

#include "tst_window_commands.moc"
