/*
 * Loads system files through a GeneratorForm that sits on in-memory controls, and checks what
 * those controls hold afterwards. Each test builds its own Window, whose load sets the path and
 * runs the form's load; an empty result means success. The watched controls take a snapshot as a
 * message box opens, so a test can tell the state at that moment from the state once the load has
 * returned. Chooser answers have to be queued before the load, because a failing load asks for the
 * next file before it returns.
 */
#include "data/MemoryControls.h"
#include "generation/GeneratorForm.h"
#include "support/FeedRandom.h"
#include "support/FixtureFolder.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// What the controls show when a message box opens.
struct Shown {
    QStringList races;
    QString system;
    bool linkVisible = false;
    bool generateEnabled = true;
};

class WatchedControls final : public MemoryControls {
public:
    void showMessageBox(const QString& text, const QString& title) override
    {
        // The snapshot comes before the base call, so it holds what the user would see behind the
        // box. The values follow the field order of Shown; the last two are both bool, so swapping
        // them would still compile.
        shownAtMessage.append({entries(ListControl::cmbRace), caption(LabelControl::lblSystem),
                               linkVisible(), buttonEnabled(ButtonControl::cmdGenerate)});
        MemoryControls::showMessageBox(text, title);
    }

    QList<Shown> shownAtMessage;
};

// A generator on in-memory controls, with system files in a folder of its own.
struct Window {
    // Members are constructed in declaration order, so form has to stay below controls and random,
    // which its constructor receives.
    Window() : form(controls, random) {}

    std::optional<LoadFailure> load(const QString& path)
    {
        form.setSystemFile(path);
        return form.loadSystem();
    }

    FixtureFolder folder;
    WatchedControls controls;
    FeedRandom random;
    GeneratorForm form;
};
} // namespace

// The window's load, through the generator, until the window renders the system itself: the
// controls show what the load read, and a failure shows its message and asks for another file.
class TestGeneratorFormLoad final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsLoadedSystem();
    void failureShownBeforeItsMessage_data();
    void failureShownBeforeItsMessage();
    void emptiesDisplayButNotMethod();
    void hiddenLinkKeepsCaptionAndTooltip();
    void failurePathLoadsChosenFile();
    void longRunOfBadFiles();
};

void TestGeneratorFormLoad::showsLoadedSystem()
{
    Window window;
    QVERIFY(!window.load(sampleSystemPath()));
    const WatchedControls& controls = window.controls;
    QCOMPARE(controls.caption(LabelControl::lblSystem), u"Sample Heroic Rules"_s);
    QCOMPARE(controls.entries(ListControl::cmbRace),
             (QStringList{u"Lowlander"_s, u"River Folk"_s}));
    QCOMPARE(controls.entries(ListControl::cmbClass), (QStringList{u"Soldier"_s, u"Scholar"_s}));
    // Each line of the notes ends in \r\n, the last one too.
    QCOMPARE(
        controls.caption(LabelControl::lblNotes),
        u"Roll the scores first, then pick a race and a class.\r\nSkill points are per level.\r\n"_s);
    QVERIFY(controls.linkVisible());
    QCOMPARE(controls.linkTooltip(), u"rules/sample-heroic-rules-reference.html"_s);
    // The tooltip keeps the whole 40-character link, while the caption shows its first 20
    // characters, three dots and its last 10.
    QCOMPARE(controls.caption(LabelControl::lblLink),
             u"Visit Link (rules/sample-heroic-...rence.html)"_s);
    QVERIFY(controls.buttonEnabled(ButtonControl::cmdGenerate));
    QVERIFY(!controls.buttonEnabled(ButtonControl::cmdReroll));
    // An index of -1 means that the list is filled but no race is chosen yet.
    QCOMPARE(controls.selectedIndex(ListControl::cmbRace), -1);
    QVERIFY(controls.messages.isEmpty());
    QCOMPARE(window.form.systemFile(), sampleSystemPath());
}

void TestGeneratorFormLoad::failureShownBeforeItsMessage_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<QStringList>("races");
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("link");

    QTest::newRow("not found") << QByteArray() << QStringList{} << QString() << false;
    // The name is read before the file runs out without an //EOF line, so the load fails with "X"
    // already on show.
    QTest::newRow("end line last")
        << "//System\r\nX\r\n//End\r\n"_ba << QStringList{} << u"X"_s << false;
    // Two races are announced. A has all six modifiers and reaches the list; B stops after three
    // and fails the load. The link section stands earlier in the file, so the link is already
    // visible.
    QTest::newRow("broken race line after a good one")
        << "//System\r\nBroken\r\n//End\r\n//NotesLink\r\nhttp://x\r\n//End\r\n//RaceCount\r\n2\r\n"
           "//End\r\n//Races\r\nA;+1,+0,+0,+0,+0,+0,\r\nB;+1,+2,+3\r\n"_ba
        << QStringList{u"A"_s} << u"Broken"_s << true;
}

// The controls show what was read before the failure, with Generate disabled, when the message
// box opens; then the chooser is asked once, and its cancel leaves no file.
void TestGeneratorFormLoad::failureShownBeforeItsMessage()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, races);
    QFETCH(QString, system);
    QFETCH(bool, link);
    Window window;
    // A good load first fills the controls, so anything the failing load left behind would show:
    // the class list, for one, would still hold Soldier and Scholar.
    QVERIFY(!window.load(sampleSystemPath()));
    const QString path =
        file.isEmpty() ? window.folder.filePath(u"none.stm"_s) : window.folder.write(file);
    const std::optional<LoadFailure> failure = window.load(path);
    // QVERIFY leaves the test when the check fails, so failure is not dereferenced empty below.
    QVERIFY(failure);
    const WatchedControls& controls = window.controls;
    QCOMPARE(controls.messages.size(), 1);
    QCOMPARE(controls.messages[0].title, u"Error"_s);
    QCOMPARE(controls.messages[0].text, failure->message);
    // No answer was queued, so the single chooser call counts as a cancel.
    QCOMPARE(controls.chooserCalls, 1);
    const Shown& shown = controls.shownAtMessage[0];
    QCOMPARE(shown.races, races);
    QCOMPARE(shown.system, system);
    QCOMPARE(shown.linkVisible, link);
    QVERIFY(!shown.generateEnabled);
    QVERIFY(!controls.buttonEnabled(ButtonControl::cmdGenerate));
    QVERIFY(controls.entries(ListControl::cmbClass).isEmpty());
    QCOMPARE(window.form.systemFile(), QString());
}

void TestGeneratorFormLoad::emptiesDisplayButNotMethod()
{
    Window window;
    WatchedControls& controls = window.controls;
    // Every field checked below gets a value first; on fresh controls the checks for empty text
    // would prove nothing.
    controls.setCaption(LabelControl::lblHD, u"d8"_s);
    controls.setCaption(LabelControl::lblSkillPoints, u"4"_s);
    controls.setCaption(LabelControl::lblSaves, u"Fort"_s);
    controls.setCaption(LabelControl::lblMSaves, u"Will"_s);
    controls.setText(TextControl::txtBAB, u"table"_s);
    controls.setText(TextControl::txtRaceAbilities, u"abilities"_s);
    controls.setText(TextControl::txtClassSkills, u"skills"_s);
    controls.setStatText(5, u"12"_s);
    controls.setModText(0, u"+1"_s);
    controls.setButtonEnabled(ButtonControl::cmdReroll, true);
    controls.selectMethod(2);
    // A file of just //EOF loads without failure and brings no content, so the emptied fields are
    // the work of the load itself.
    QVERIFY(!window.load(window.folder.write("//EOF\r\n"_ba)));
    for (const LabelControl label : {LabelControl::lblHD, LabelControl::lblSkillPoints,
                                     LabelControl::lblSaves, LabelControl::lblMSaves})
        QCOMPARE(controls.caption(label), QString());
    for (const TextControl box :
         {TextControl::txtBAB, TextControl::txtRaceAbilities, TextControl::txtClassSkills})
        QCOMPARE(controls.text(box), QString());
    QCOMPARE(controls.statText(5), QString());
    QCOMPARE(controls.modText(0), QString());
    QVERIFY(!controls.buttonEnabled(ButtonControl::cmdReroll));
    QVERIFY(controls.methodSelected(2));
}

void TestGeneratorFormLoad::hiddenLinkKeepsCaptionAndTooltip()
{
    Window window;
    QVERIFY(!window.load(sampleSystemPath()));
    // The second file has a name but no classes, notes or link. The first two are emptied, while
    // the link is only hidden and keeps the texts of the first file.
    QVERIFY(!window.load(window.folder.write("//System\r\nOther\r\n//End\r\n//EOF\r\n"_ba)));
    const WatchedControls& controls = window.controls;
    QCOMPARE(controls.caption(LabelControl::lblSystem), u"Other"_s);
    QVERIFY(controls.entries(ListControl::cmbClass).isEmpty());
    QCOMPARE(controls.caption(LabelControl::lblNotes), QString());
    QVERIFY(!controls.linkVisible());
    QCOMPARE(controls.linkTooltip(), u"rules/sample-heroic-rules-reference.html"_s);
    QCOMPARE(controls.caption(LabelControl::lblLink),
             u"Visit Link (rules/sample-heroic-...rence.html)"_s);
}

void TestGeneratorFormLoad::failurePathLoadsChosenFile()
{
    Window window;
    window.controls.queueChooserAnswer(sampleSystemPath());
    // A lone //End line fails the load, which then takes the queued sample. The result still
    // describes the first file, although the form ends up with the second.
    const auto failure = window.load(window.folder.write("//End\r\n"_ba));
    QCOMPARE(int(failure->kind), int(FailureKind::ReadPastEnd));
    QCOMPARE(window.controls.messages.size(), 1);
    QCOMPARE(window.form.systemFile(), sampleSystemPath());
    QCOMPARE(window.controls.entries(ListControl::cmbRace).size(), 2);
    QCOMPARE(window.form.system().raceNames.size(), 2);
    QVERIFY(window.controls.buttonEnabled(ButtonControl::cmdGenerate));
}

// Each bad file is loaded in turn, not inside the load before, so thousands do not exhaust the
// stack; the failure returned is the first one's.
void TestGeneratorFormLoad::longRunOfBadFiles()
{
    Window window;
    // The counts "y" and "x" differ so that the message tells which file the returned failure came
    // from.
    const QString first = window.folder.write("//RaceCount\r\ny\r\n"_ba);
    const QString bad = window.folder.write("//RaceCount\r\nx\r\n"_ba);
    for (int i = 0; i < 5000; ++i)
        window.controls.queueChooserAnswer(bad);
    // Queued last, so the good file ends the run: the first file and 5000 bad answers give 5001
    // messages, and the sample adds none.
    window.controls.queueChooserAnswer(sampleSystemPath());
    const std::optional<LoadFailure> failure = window.load(first);
    QVERIFY(failure);
    QVERIFY(failure->message.contains(u"\"y\""_s));
    QCOMPARE(window.controls.messages.size(), 5001);
    QVERIFY(window.controls.buttonEnabled(ButtonControl::cmdGenerate));
}

// This main creates no application object; the controls live in memory, so no window system is
// needed.
QTEST_APPLESS_MAIN(TestGeneratorFormLoad)
#include "tst_generator_form_load.moc"
