/*
 * Drives the real main window through its widgets while fakes stand in for the file chooser, the
 * message box and the opening of links. A test builds a Program, which makes a temporary program
 * folder with a default.stm, queues chooser answers if it needs them, and calls start() before it
 * looks up any widget. After clicks and keys it compares the widgets with what the fakes recorded.
 * SystemText writes small system files for cases the sample does not cover. The fakes' dice and
 * draws are fixed, and several tests count on the six rolled scores being equal.
 */
#include "data/SystemLink.h"
#include "generation/CharacterTexts.h"
#include "support/FakeServices.h"
#include "support/TestFiles.h"
#include "window/AccessKeyLabel.h"
#include "window/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <memory>
#include <optional>

// The real window with fake services: every command is worked through its widgets, as a user
// would, and no dialog or message box ever opens.
class TestMainWindow final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startLoadsTheDefaultSystem();
    void startWithoutUsableDefaultAsksForAnother_data();
    void startWithoutUsableDefaultAsksForAnother();
    void generateRollsAndDrawsRaceAndClass_data();
    void generateRollsAndDrawsRaceAndClass();
    void generateAppliesTheRaceAlsoWhenItIsDrawnAgain();
    void pickingRaceAndClassByHand();
    void rerollKeepsRaceAndClassButDropsTheAdjustments();
    void changeCancelledKeepsEverything();
    void changeToAnotherGoodFile();
    void changeToABadFileAsksAgain_data();
    void changeToABadFileAsksAgain();
    void linkShowsAndOpens_data();
    void linkShowsAndOpens();
    void relativeLinkStaysWithItsSystemAfterACancelledChange_data();
    void relativeLinkStaysWithItsSystemAfterACancelledChange();
    void linkThatCannotOpenSaysSo_data();
    void linkThatCannotOpenSaysSo();
    void linkHiddenWithoutOne();
    void systemTextsAreNeverMarkup();
    void ampersandsInSystemTexts();
    void bidirectionalControlsShowAsReplacements();
    void longTextsShowWholeLinesOnly_data();
    void longTextsShowWholeLinesOnly();
    void longTextsLayOutOnlyTheirHead();
    void listsHoldTheEntriesOfTheLoad();
    void accessKeysWorkTheirControls_data();
    void accessKeysWorkTheirControls();
    void tabFollowsTheFocusOrder_data();
    void tabFollowsTheFocusOrder();
    void readOnlyBoxesRefuseTyping();
    void scorePanelTakesNoInputYetLooksNormal();
    void controlsKeepTheirPlaces_data();
    void controlsKeepTheirPlaces();
    void fontsAndColours();
};

using namespace Qt::StringLiterals;

namespace {
const QString sampleSystem = sampleSystemPath();

// A system file with one skill, written with CR LF line ends.
struct SystemText {
    QString name = QStringLiteral("Test Rules");
    // The name, a semicolon, six score adjustments and then the abilities. The adjustments stand
    // in the order of the score boxes: the first goes to txtStat0, the second to txtStat1.
    QStringList races = {QStringLiteral("Folk;+0,+0,+0,+0,+0,+0,Sees well")};
    QString skill = QStringLiteral("Climb;Str");
    // The last field marks the class skills by position: an O in the first place makes the first
    // skill of the file a class skill.
    QStringList classes = {QStringLiteral("Fighter;d10;1:1;OMM;2;O")};
    QStringList notes;
    // Without a value the section is left out altogether, which differs from a section with an
    // empty link.
    std::optional<QString> link;

    // The counts of races and classes follow their lists, so a test can change these freely. The
    // skill count is fixed at 1, and a test with more skills must replace it in the result. The
    // text ends in "//EOF" with no line end after it, which a test that appends further sections
    // relies on.
    QByteArray toFile() const
    {
        QStringList lines = {QStringLiteral("//System"), name, QStringLiteral("//End")};
        // Writes one section: its key after "//", the content lines, and "//End".
        auto section = [&lines](const QString& key, const QStringList& content) {
            lines << QStringLiteral("//") + key << content << QStringLiteral("//End");
        };
        section(QStringLiteral("RaceCount"), {QString::number(races.size())});
        section(QStringLiteral("Races"), races);
        section(QStringLiteral("SkillCount"), {QStringLiteral("1")});
        section(QStringLiteral("Skills"), {skill});
        section(QStringLiteral("ClassCount"), {QString::number(classes.size())});
        section(QStringLiteral("Classes"), classes);
        if (!notes.isEmpty())
            section(QStringLiteral("Notes"), notes);
        if (link)
            section(QStringLiteral("NotesLink"), {*link});
        lines << QStringLiteral("//EOF");
        return lines.join(QStringLiteral("\r\n")).toUtf8();
    }
};

// Fails because the race count is not a number; the sections before it are well formed.
const QByteArray brokenSystem =
    "//System\r\nBroken\r\n//End\r\n//RaceCount\r\nmany\r\n//End\r\n//EOF";

// What a label shows of its text, plain or rich.
QString shownText(const QLabel* label)
{
    // A plain label shows its text as it is. Other text goes through a document, which resolves
    // tags and entities as the label does when it paints, so both kinds can be compared with the
    // same expected string.
    if (label->textFormat() == Qt::PlainText)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// Collects the underlined runs in a label's markup, such as the mark of an access key. It does not
// see an underline set by the label's font: lblLink has such a font and still gives an empty
// string.
QString underlinedText(const QLabel* label)
{
    if (label->textFormat() == Qt::PlainText)
        return QString();
    QTextDocument document;
    document.setHtml(label->text());
    QString underlined;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().charFormat().fontUnderline())
                underlined += fragment.fragment().text();
    return underlined;
}

// A program folder whose default.stm holds the given text (none when it is empty), the fake
// services and the window, started.
struct Program {
    // Writes only the file. The window comes with start(), so a test can still add files, replace
    // default.stm or queue chooser answers in between.
    explicit Program(const QByteArray& defaultSystem = sampleSystemContent())
    {
        if (!defaultSystem.isEmpty())
            writeFile(folder.filePath(QStringLiteral("default.stm")), defaultSystem);
    }

    // The window gets its services and folder here. A chooser or message that the start itself
    // calls for is answered by the fakes before this returns.
    MainWindow& start()
    {
        window = std::make_unique<MainWindow>(fakes.forProgramIn(folder.path()));
        window->start();
        return *window;
    }

    // Another system file in the program folder.
    QString systemFile(const QString& name, const QByteArray& content)
    {
        return writeFile(folder.filePath(name), content);
    }

    // Needs start() to have run, as there is no window before. An unknown name ends the whole test
    // program through qFatal, so callers use the result without a null check, and a renamed widget
    // is noticed at once.
    template <typename Widget> Widget* find(const QString& name) const
    {
        auto* widget = window->findChild<Widget*>(name);
        if (!widget)
            qFatal("no widget %s", qPrintable(name));
        return widget;
    }

    QPushButton* button(const char* name) const { return find<QPushButton>(QLatin1String(name)); }
    QComboBox* list(const char* name) const { return find<QComboBox>(QLatin1String(name)); }
    QLabel* label(const char* name) const { return find<QLabel>(QLatin1String(name)); }
    QPlainTextEdit* box(const char* name) const
    {
        return find<QPlainTextEdit>(QLatin1String(name));
    }
    // Score boxes and their modifier boxes are numbered 0 to 5, the score methods below 0 to 2.
    QLineEdit* stat(int i) const { return find<QLineEdit>(QStringLiteral("txtStat%1").arg(i)); }
    QLineEdit* mod(int i) const { return find<QLineEdit>(QStringLiteral("txtMod%1").arg(i)); }
    QRadioButton* method(int i) const
    {
        return find<QRadioButton>(QStringLiteral("optMethod%1").arg(i));
    }

    // An empty or unreadable box counts as 0, so this alone cannot tell an empty score from a
    // zero; tests for cleared boxes look at the text.
    QList<int> stats() const
    {
        QList<int> values;
        for (int i = 0; i < 6; ++i)
            values.append(stat(i)->text().toInt());
        return values;
    }

    void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }

    // Members are destroyed in reverse order, so the window goes first, while its services and its
    // folder still exist.
    QTemporaryDir folder;
    FakeServices fakes;
    std::unique_ptr<MainWindow> window;
};

QStringList entries(const QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->itemText(i));
    return texts;
}
} // namespace

// The state after a good start: system texts and lists filled, nothing picked or rolled, no dialog
// and no message.
void TestMainWindow::startLoadsTheDefaultSystem()
{
    Program program;
    MainWindow& window = program.start();

    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("Simple Kinsmith v2.00"));
    // Image1's one die at 16 pixels, the three dice at the sizes of a task bar or switcher.
    const QIcon icon = window.windowIcon();
    for (int size : {16, 32, 48, 64})
        QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    // The smallest icon must match the hidden label's picture pixel for pixel, which is why images
    // and not pixmaps are compared.
    QCOMPARE(icon.pixmap(QSize(16, 16)).toImage(), program.label("Image1")->pixmap().toImage());
    QVERIFY(program.label("Image1")->isHidden());
    // The chooser is prepared once during the start, even though this start never opens it.
    QCOMPARE(program.fakes.chooser.prepared, 1);
    QVERIFY(program.fakes.chooser.calls.isEmpty());
    QVERIFY(program.fakes.messages.shown.isEmpty());

    QCOMPARE(shownText(program.label("lblSystem")), QStringLiteral("Sample Heroic Rules"));
    QCOMPARE(entries(program.list("cmbRace")), (QStringList{u"Lowlander"_s, u"River Folk"_s}));
    QCOMPARE(entries(program.list("cmbClass")), (QStringList{u"Soldier"_s, u"Scholar"_s}));
    // Both lists are filled, yet nothing is selected before the first Generate.
    QCOMPARE(program.list("cmbRace")->currentIndex(), -1);
    QCOMPARE(program.list("cmbClass")->currentIndex(), -1);
    QCOMPARE(shownText(program.label("lblNotes")),
             QStringLiteral("Roll the scores first, then pick a race and a class.\n"
                            "Skill points are per level.\n"));
    QVERIFY(program.label("lblLink")->isVisible());

    QVERIFY(program.method(0)->isChecked());
    QVERIFY(!program.method(1)->isChecked() && !program.method(2)->isChecked());
    QVERIFY(!program.find<QCheckBox>(QStringLiteral("chkElite"))->isChecked());
    QVERIFY(program.button("cmdGenerate")->isEnabled());
    QVERIFY(!program.button("cmdReroll")->isEnabled());
    for (int i = 0; i < 6; ++i)
        QVERIFY(program.stat(i)->text().isEmpty() && program.mod(i)->text().isEmpty());
    for (const char* empty : {"lblHD", "lblSaves", "lblMSaves", "lblSkillPoints"})
        QCOMPARE(shownText(program.label(empty)), QString());
    for (const char* empty : {"txtBAB", "txtRaceAbilities", "txtClassSkills"})
        QCOMPARE(program.box(empty)->toPlainText(), QString());

    // A window that is not active has no focus widget, so the focus can be checked only after this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), program.button("cmdGenerate"));
}

// An empty default makes Program write no file at all, so "missing" and "broken" take the two
// different ways to an unusable start.
void TestMainWindow::startWithoutUsableDefaultAsksForAnother_data()
{
    QTest::addColumn<QByteArray>("defaultSystem"); // empty: no default.stm at all
    QTest::addColumn<bool>("chooseSample");

    QTest::newRow("missing, chooser cancelled") << QByteArray() << false;
    QTest::newRow("missing, another file chosen") << QByteArray() << true;
    QTest::newRow("broken, chooser cancelled") << brokenSystem << false;
}

// Either way the user gets one message that names default.stm and then the chooser, and a cancel
// there leaves an empty but working window.
void TestMainWindow::startWithoutUsableDefaultAsksForAnother()
{
    QFETCH(QByteArray, defaultSystem);
    QFETCH(bool, chooseSample);

    Program program(defaultSystem);
    // Queued before start(), because the chooser is called during it. With nothing queued the fake
    // chooser acts as if cancelled.
    if (chooseSample)
        program.fakes.chooser.answers.enqueue(sampleSystem);
    program.start();

    QCOMPARE(program.fakes.messages.shown.size(), 1);
    const FakeMessages::Shown& message = program.fakes.messages.shown.first();
    QCOMPARE(message.title, QStringLiteral("Error"));
    QVERIFY(message.ownerVisible);
    QVERIFY2(message.text.contains(program.folder.filePath(QStringLiteral("default.stm"))),
             qPrintable(message.text));
    QCOMPARE(program.fakes.chooser.calls.size(), 1);
    // The chooser had been prepared before its first call, so the folder it opens in was settled
    // by then.
    QCOMPARE(program.fakes.chooser.calls.first().preparedBefore, 1);
    QVERIFY(program.method(0)->isChecked());
    QVERIFY(!program.button("cmdReroll")->isEnabled());

    if (chooseSample) {
        QCOMPARE(shownText(program.label("lblSystem")), QStringLiteral("Sample Heroic Rules"));
        QVERIFY(program.button("cmdGenerate")->isEnabled());
        return;
    }
    // No earlier system exists to return to, so the lists stay empty and Generate stays off until
    // a file loads.
    QCOMPARE(program.list("cmbRace")->count(), 0);
    QCOMPARE(program.list("cmbClass")->count(), 0);
    QVERIFY(!program.button("cmdGenerate")->isEnabled());

    // The window stays usable: Change loads another file.
    program.fakes.chooser.answers.enqueue(sampleSystem);
    program.click("cmdChange");
    QCOMPARE(program.list("cmbRace")->count(), 2);
    QVERIFY(program.button("cmdGenerate")->isEnabled());
}

void TestMainWindow::generateRollsAndDrawsRaceAndClass_data()
{
    QTest::addColumn<int>("key"); // 0: a mouse click

    QTest::newRow("mouse click") << 0;
    QTest::newRow("Enter on the focused button") << int(Qt::Key_Return);
    QTest::newRow("Space on the focused button") << int(Qt::Key_Space);
}

// The focus lies on cmdGenerate after the start, so the keys are sent to the focus widget without
// moving it first. All three ways must lead to the same filled window.
void TestMainWindow::generateRollsAndDrawsRaceAndClass()
{
    QFETCH(int, key);

    Program program;
    MainWindow& window = program.start();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (key == 0)
        program.click("cmdGenerate");
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));

    QVERIFY(program.button("cmdReroll")->isEnabled());
    QVERIFY(program.list("cmbRace")->currentIndex() >= 0);
    QVERIFY(program.list("cmbClass")->currentIndex() >= 0);
    QVERIFY(!program.box("txtRaceAbilities")->toPlainText().isEmpty());
    QVERIFY(!program.box("txtBAB")->toPlainText().isEmpty());
    QVERIFY(!program.box("txtClassSkills")->toPlainText().isEmpty());
    QVERIFY(!shownText(program.label("lblHD")).isEmpty());
    QVERIFY(!shownText(program.label("lblSkillPoints")).isEmpty());
    for (int i = 0; i < 6; ++i)
        QVERIFY(!program.stat(i)->text().isEmpty() && !program.mod(i)->text().isEmpty());
}

// With a single race the second Generate draws the same entry, and the list's index does not
// change. The race must be applied all the same and must not hang on a signal for a changed index.
void TestMainWindow::generateAppliesTheRaceAlsoWhenItIsDrawnAgain()
{
    SystemText system;
    system.races = {QStringLiteral("Giant;+2,+0,+0,+0,+0,+0,Tall")};
    Program program(system.toFile());
    program.start();

    for (int round = 0; round < 2; ++round) {
        program.click("cmdGenerate");
        QCOMPARE(program.list("cmbRace")->currentIndex(), 0);
        const QList<int> stats = program.stats();
        // The fixed dice give all six scores the same roll, so with Giant the first is 2 above the
        // second: a roll of r shows as r+2 and r. Without the race applied in the second round
        // they would be equal.
        QCOMPARE(stats[0], stats[1] + 2);
    }
}

// Picks with the arrow keys, one step down from the first entry, as a user would from the
// keyboard.
void TestMainWindow::pickingRaceAndClassByHand()
{
    Program program;
    program.start();
    program.click("cmdGenerate"); // the fixed draws pick Lowlander and Soldier
    QCOMPARE(program.list("cmbRace")->currentText(), QStringLiteral("Lowlander"));
    QCOMPARE(program.list("cmbClass")->currentText(), QStringLiteral("Soldier"));
    // Read with Lowlander already applied. The comparison below adds River Folk's adjustments
    // straight to these numbers, so it holds only while Lowlander has none of its own.
    const QList<int> base = program.stats();

    QTest::keyClick(program.list("cmbRace"), Qt::Key_Down);
    QCOMPARE(program.list("cmbRace")->currentText(), QStringLiteral("River Folk"));
    // Picking another race exchanges the adjustments on the same rolls, so only the second score
    // rises by 2 and the fifth falls by 2.
    QCOMPARE(program.stats(),
             (QList<int>{base[0], base[1] + 2, base[2], base[3], base[4] - 2, base[5]}));
    QVERIFY(program.box("txtRaceAbilities")->toPlainText().contains(u"Swims well"));

    QTest::keyClick(program.list("cmbClass"), Qt::Key_Down);
    QCOMPARE(program.list("cmbClass")->currentText(), QStringLiteral("Scholar"));
    QCOMPARE(shownText(program.label("lblHD")), QStringLiteral("d4"));
}

void TestMainWindow::rerollKeepsRaceAndClassButDropsTheAdjustments()
{
    Program program;
    program.start();
    program.click("cmdGenerate");
    QTest::keyClick(program.list("cmbRace"), Qt::Key_Down); // River Folk: Dex +2, Wis -2
    const QString attackTable = program.box("txtBAB")->toPlainText();
    const QString hitDie = shownText(program.label("lblHD"));
    // Makes sure that the adjustments are in the scores before Reroll, or the equal scores
    // afterwards would prove nothing.
    QVERIFY(program.stats()[1] != program.stats()[0]);

    program.click("cmdReroll");

    const QList<int> stats = program.stats();
    // The fixed dice make all raw scores equal, so six equal numbers mean that no adjustment is
    // left in them, although River Folk stays selected.
    QCOMPARE(stats, QList<int>(6, stats[0]));
    QCOMPARE(program.list("cmbRace")->currentText(), QStringLiteral("River Folk"));
    QCOMPARE(program.box("txtBAB")->toPlainText(), attackTable);
    QCOMPARE(shownText(program.label("lblHD")), hitDie);
}

// Nothing is queued, so the chooser reports a cancel. Scores, lists, selection and buttons must be
// as they were, and no message may appear.
void TestMainWindow::changeCancelledKeepsEverything()
{
    Program program;
    program.start();
    program.click("cmdGenerate");
    const QList<int> stats = program.stats();
    const QString skills = program.box("txtClassSkills")->toPlainText();

    program.click("cmdChange");

    QCOMPARE(program.fakes.chooser.calls.size(), 1);
    QVERIFY(program.fakes.chooser.calls.first().ownerVisible);
    QVERIFY(program.fakes.messages.shown.isEmpty());
    QCOMPARE(program.list("cmbRace")->count(), 2);
    QCOMPARE(program.list("cmbRace")->currentIndex(), 0);
    QCOMPARE(program.stats(), stats);
    QCOMPARE(program.box("txtClassSkills")->toPlainText(), skills);
    QVERIFY(program.button("cmdReroll")->isEnabled());
    QVERIFY(program.button("cmdGenerate")->isEnabled());
}

// A good file replaces everything: lists and system name are the new file's, and the scores rolled
// under the old one are cleared.
void TestMainWindow::changeToAnotherGoodFile()
{
    Program program;
    program.start();
    program.click("cmdGenerate");
    program.fakes.chooser.answers.enqueue(
        program.systemFile(QStringLiteral("other.stm"), SystemText().toFile()));

    program.click("cmdChange");

    QCOMPARE(shownText(program.label("lblSystem")), QStringLiteral("Test Rules"));
    QCOMPARE(entries(program.list("cmbRace")), QStringList{u"Folk"_s});
    QCOMPARE(entries(program.list("cmbClass")), QStringList{u"Fighter"_s});
    for (int i = 0; i < 6; ++i)
        QVERIFY(program.stat(i)->text().isEmpty());
    // Reroll needs a generated character, and the load has just dropped the old one.
    QVERIFY(!program.button("cmdReroll")->isEnabled());
    QVERIFY(program.button("cmdGenerate")->isEnabled());
    // The new file has no link, so the one of the sample system must not stay on screen.
    QVERIFY(!program.label("lblLink")->isVisible());
}

void TestMainWindow::changeToABadFileAsksAgain_data()
{
    QTest::addColumn<bool>("thenGood");
    QTest::addColumn<int>("badPicks");

    QTest::newRow("then cancelled") << false << 1;
    QTest::newRow("then a good file") << true << 1;
    // Every bad file asks for the next one; a long run of them must not use up the stack.
    QTest::newRow("a thousand bad files, then a good one") << true << 1000;
}

// Change goes on asking until a file loads or the chooser is cancelled, with a message after each
// bad file.
void TestMainWindow::changeToABadFileAsksAgain()
{
    QFETCH(bool, thenGood);
    QFETCH(int, badPicks);

    Program program;
    program.start();
    const QString bad = program.systemFile(QStringLiteral("bad.stm"), brokenSystem);
    // The same bad file can be queued over and over, as each pick is read again.
    for (int i = 0; i < badPicks; ++i)
        program.fakes.chooser.answers.enqueue(bad);
    if (thenGood)
        program.fakes.chooser.answers.enqueue(
            program.systemFile(QStringLiteral("good.stm"), SystemText().toFile()));

    program.click("cmdChange");

    // One call for each bad file and one more, which gets the good file or, with the queue empty,
    // the cancel: 1000 bad picks make 1001 calls and 1000 messages.
    QCOMPARE(program.fakes.chooser.calls.size(), badPicks + 1);
    QCOMPARE(program.fakes.messages.shown.size(), badPicks);
    QCOMPARE(program.fakes.messages.shown.first().title, QStringLiteral("Error"));
    QVERIFY(program.fakes.messages.shown.first().text.contains(bad));
    // A cancel shows the system loaded before again.
    QVERIFY(program.button("cmdGenerate")->isEnabled());
    QCOMPARE(shownText(program.label("lblSystem")),
             thenGood ? QStringLiteral("Test Rules") : QStringLiteral("Sample Heroic Rules"));
}

namespace {
// A document beside the system file, as a test writes it; an executable one as a FAT, NTFS or
// SMB mount marks every file.
void writeDocument(const QString& path, bool executable = false)
{
    // The document may lie in a subfolder, as in "notes/rules.html", which has to exist before the
    // file can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFile(path, "%PDF-1.4\n");
    // Adds the execute bits to the permissions the file already has, so it stays readable.
    if (executable)
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup |
                                        QFile::ExeOther);
}
} // namespace

// shownCaption is the text on screen, which may be shortened or encoded; underlined is the part
// marked as an access key, empty in every row, since an "&" in an address must not become one.
void TestMainWindow::linkShowsAndOpens_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("shownCaption");
    QTest::addColumn<QString>("underlined");
    QTest::addColumn<QString>("relativeFile"); // empty: the link opens as the URL it is
    QTest::addColumn<bool>("executable");

    QTest::newRow("relative path") << "notes/rules.html"
                                   << "Visit Link (notes/rules.html)"
                                   << ""
                                   << "notes/rules.html" << false;
    // The execute bit alone must not keep a document from opening.
    QTest::newRow("document marked executable") << "notes/rules.pdf"
                                                << "Visit Link (notes/rules.pdf)"
                                                << ""
                                                << "notes/rules.pdf" << true;
    // The "&" has to show as it is and neither vanish nor underline the "b" after it.
    QTest::newRow("web address with &") << "https://example.org/?a=1&b=2"
                                        << "Visit Link (https://example.org/?a=1&b=2)"
                                        << ""
                                        << "" << false;
    // The caption shows what opens: the host after the "@", the punycode of a host outside
    // ASCII, a pair of surrogates whole, and no bidirectional override.
    QTest::newRow("backslash before an @") << "https://good.com\\@evil.com/"
                                           << "Visit Link (https://good.com%5C@evil.com/)"
                                           << ""
                                           << "" << false;
    // The first letter is a Cyrillic one that looks like a Latin "a", so only the encoded form
    // shows that this is another host.
    QTest::newRow("host outside ASCII") << "https://\u0430pple.com/"
                                        << "Visit Link (https://xn--pple-43d.com/)"
                                        << ""
                                        << "" << false;
    QTest::newRow("emoji at the head's end")
        << "https://exampl.org/\U0001F600/library/rules.html"
        << "Visit Link (https://exampl.org/\U0001F600...rules.html)"
        << ""
        << "" << false;
    // Caption and tooltip show the replacement character, but the file that opens keeps its real
    // name.
    QTest::newRow("bidirectional override") << "notes/\u202Elmth.pdf"
                                            << "Visit Link (notes/\uFFFDlmth.pdf)"
                                            << ""
                                            << "notes/\u202Elmth.pdf" << false;
    QTest::newRow("long web address, shortened on screen")
        << "https://example.org/library/rules/chapter-one.html"
        << "Visit Link (https://example.org/...r-one.html)"
        << ""
        << "" << false;
}

// Loads a system file from a subfolder through Change, then compares the caption, the tooltip and,
// after a click, what was handed over for opening.
void TestMainWindow::linkShowsAndOpens()
{
    QFETCH(QString, link);
    QFETCH(QString, shownCaption);
    QFETCH(QString, underlined);
    QFETCH(QString, relativeFile);
    QFETCH(bool, executable);

    Program program;
    program.start();
    // The system file lies in a folder of its own, apart from the program's.
    QVERIFY(QDir(program.folder.path()).mkdir(QStringLiteral("campaign")));
    // With an empty relativeFile this is only the subfolder's path, and it is not used then.
    const QString document = program.folder.filePath(QStringLiteral("campaign/") + relativeFile);
    if (!relativeFile.isEmpty())
        writeDocument(document, executable);
    SystemText system;
    system.link = link;
    program.fakes.chooser.answers.enqueue(
        program.systemFile(QStringLiteral("campaign/linked.stm"), system.toFile()));
    program.click("cmdChange");

    QLabel* lblLink = program.label("lblLink");
    QVERIFY(lblLink->isVisible());
    QCOMPARE(shownText(lblLink), shownCaption);
    QCOMPARE(underlinedText(lblLink), underlined);
    // The tooltip is markup as well, so it is read through a document. It gives the whole link as
    // the file has it, neither shortened nor encoded, apart from the replaced override.
    QTextDocument tooltip;
    tooltip.setHtml(lblLink->toolTip());
    QCOMPARE(tooltip.toPlainText(),
             QString(link).replace(QChar(0x202E), QChar::ReplacementCharacter));

    QTest::mouseClick(lblLink, Qt::LeftButton);

    // A relative link is resolved against the folder of the system file, "campaign", and not
    // against the program's folder. Any other link goes out as the URL that QUrl makes of it.
    const QUrl expected = relativeFile.isEmpty() ? QUrl(link) : QUrl::fromLocalFile(document);
    QCOMPARE(program.fakes.links.opened, QList<QUrl>{expected});
    QVERIFY(program.fakes.messages.shown.isEmpty());
}

void TestMainWindow::relativeLinkStaysWithItsSystemAfterACancelledChange_data()
{
    QTest::addColumn<bool>("failed"); // a bad file chosen first, in a folder of its own
    QTest::newRow("Change cancelled") << false;
    QTest::newRow("a failed Change cancelled") << true;
}

// After a cancelled Change the sample system is shown again, and its relative link must still lead
// to the folder that default.stm lies in, not to that of the last file tried.
void TestMainWindow::relativeLinkStaysWithItsSystemAfterACancelledChange()
{
    QFETCH(bool, failed);
    Program program;
    // Lies in the program folder, at the path below default.stm that the sample system's link is
    // expected to name.
    const QString document =
        program.folder.filePath(QStringLiteral("rules/sample-heroic-rules-reference.html"));
    writeDocument(document);
    program.start();
    if (failed) {
        // The broken file lies in its own folder and carries the same relative link. If its folder
        // stuck, the click would look below "elsewhere", where there is no such document.
        QVERIFY(QDir(program.folder.path()).mkdir(QStringLiteral("elsewhere")));
        SystemText system;
        system.link = QStringLiteral("rules/sample-heroic-rules-reference.html");
        QByteArray broken = system.toFile();
        // Takes the end mark off, so that the bad class section can follow the good ones. The text
        // then ends in a line break, and the error stands after the link in the file.
        broken.chop(QByteArrayLiteral("//EOF").size());
        program.fakes.chooser.answers.enqueue(program.systemFile(
            QStringLiteral("elsewhere/broken.stm"), broken + "//Classes\r\nbroken\r\n"));
    }
    program.click("cmdChange"); // cancelled: System becomes ""
    // The failed file gives one message, and the chooser that opens again after it finds an empty
    // queue and cancels.
    QCOMPARE(program.fakes.messages.shown.size(), failed ? 1 : 0);

    QTest::mouseClick(program.label("lblLink"), Qt::LeftButton);

    QCOMPARE(program.fakes.links.opened, QList<QUrl>{QUrl::fromLocalFile(document)});
}

// Each row: the link, and a file written beside the system file (none when empty), marked
// executable.
void TestMainWindow::linkThatCannotOpenSaysSo_data()
{
    // "%1" in a link stands for the program folder, which is known only when the test runs.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("beside");

    const QString none;
    // Up to the FTP row, the links fail by their form or scheme, so no file is written for them.
    QTest::newRow("https: without a host") << "https:example.org" << none;
    QTest::newRow("host name with a blank") << "https://exa mple.org/rules" << none;
    QTest::newRow("share") << "smb://host/share" << none;
    QTest::newRow("remote shell") << "ssh://host" << none;
    QTest::newRow("editor") << "vscode://file/etc/passwd" << none;
    QTest::newRow("script") << "javascript:alert(1)" << none;
    QTest::newRow("data") << "data:text/html,<b>x</b>" << none;
    QTest::newRow("mail with an attachment") << "mailto:x@y?attach=/etc/passwd" << none;
    QTest::newRow("handler scheme") << "x-scheme-handler:foo" << none;
    QTest::newRow("ftp") << "ftp://example.org/rules.pdf" << none;
    // A path of a permitted kind that leads to no file.
    QTest::newRow("missing document") << "rules/none.pdf" << none;
    // From here on the file exists, so the refusal comes from what the file is and not from its
    // absence.
    QTest::newRow("shell script beside") << "run.sh" << u"run.sh"_s;
    QTest::newRow("launcher beside") << "tools.desktop" << u"tools.desktop"_s;
    QTest::newRow("file URL of a script beside") << "file://%1/run.sh" << u"run.sh"_s;
    // The ".pdf" in the middle must not let a launcher pass as a document.
    QTest::newRow("last suffix counts") << "rules.pdf.desktop" << u"rules.pdf.desktop"_s;
}

// A refused link must open nothing and must say why, in one message that quotes the link as the
// file has it.
void TestMainWindow::linkThatCannotOpenSaysSo()
{
    QFETCH(QString, link);
    QFETCH(QString, beside);

    SystemText system;
    Program program;
    system.link = QString(link).replace(QStringLiteral("%1"), program.folder.path());
    // Replaces the sample that Program wrote in its constructor, because the link may contain the
    // folder's path, which exists only once Program does. It has to happen before start() reads
    // the file.
    writeFile(program.folder.filePath(QStringLiteral("default.stm")), system.toFile());
    if (!beside.isEmpty())
        writeDocument(program.folder.filePath(beside), true);
    program.start();

    QTest::mouseClick(program.label("lblLink"), Qt::LeftButton);

    QVERIFY(program.fakes.links.opened.isEmpty());
    QCOMPARE(program.fakes.messages.shown.size(), 1);
    const FakeMessages::Shown& message = program.fakes.messages.shown.first();
    QCOMPARE(message.title, QStringLiteral("Error"));
    QVERIFY(message.ownerVisible);
    // The reason is the one kinsmith check gives in its warning.
    QString reason = linkTarget(*system.link, program.folder.path()).reason;
    // Guards the next line, which changes the first character and needs one to be there.
    QVERIFY(!reason.isEmpty());
    // linkTarget gives the reason for use within a sentence; the message sets it as a sentence of
    // its own, with a capital at the start and a full stop at the end.
    reason[0] = reason[0].toUpper();
    QCOMPARE(message.text,
             u"This link cannot be opened: \""_s + *system.link + u"\"\r\n\r\n"_s + reason + u'.');
}

void TestMainWindow::linkHiddenWithoutOne()
{
    Program program(SystemText().toFile());
    program.start();

    QVERIFY(!program.label("lblLink")->isVisible());
}

// Puts tags into every kind of text a system file can bring to the screen. Each must show them
// letter by letter, whether its widget takes plain text or markup.
void TestMainWindow::systemTextsAreNeverMarkup()
{
    SystemText system;
    system.name = QStringLiteral("<b>Bold</b> Rules");
    system.races = {QStringLiteral("<i>Elf</i>;+0,+0,+0,+0,+0,+0,<u>Sees</u> well")};
    system.skill = QStringLiteral("<s>Climb</s>;Str");
    system.notes = {QStringLiteral("<font color=red>red</font>")};
    system.link = QStringLiteral("<a href=\"https://example.org\">here</a>");
    Program program(system.toFile());
    program.start();
    program.click("cmdGenerate");

    QCOMPARE(shownText(program.label("lblSystem")), system.name);
    QCOMPARE(program.list("cmbRace")->currentText(), QStringLiteral("<i>Elf</i>"));
    QVERIFY(program.box("txtRaceAbilities")->toPlainText().contains(u"<u>Sees</u> well"));
    QVERIFY(program.box("txtClassSkills")->toPlainText().contains(u"<s>Climb</s>"));
    QCOMPARE(shownText(program.label("lblNotes")), QStringLiteral("<font color=red>red</font>\n"));
    QTextDocument tooltip;
    // The tooltip is read as markup and must still give back the link with its tags, which works
    // only if they were escaped when it was set.
    tooltip.setHtml(program.label("lblLink")->toolTip());
    QCOMPARE(tooltip.toPlainText(), *system.link);
}

// A label may take "&D" for an access key and "&&" for a single "&". Texts from the file must keep
// each "&" and get no underlined letter.
void TestMainWindow::ampersandsInSystemTexts()
{
    SystemText system;
    system.name = QStringLiteral("R&D Rules");
    system.notes = {QStringLiteral("Salt && Steel")};
    Program program(system.toFile());
    program.start();

    QCOMPARE(shownText(program.label("lblSystem")), QStringLiteral("R&D Rules"));
    QCOMPARE(underlinedText(program.label("lblSystem")), QString());
    QCOMPARE(shownText(program.label("lblNotes")), QStringLiteral("Salt && Steel\n"));
    QCOMPARE(underlinedText(program.label("lblNotes")), QString());
}

// An override, an embedding or an isolate from the file would turn the window's text around
// ("gpj.exe" shown as "exe.jpg"); each shows as U+FFFD, as in the written forms. The marks that
// right-to-left names need stay.
void TestMainWindow::bidirectionalControlsShowAsReplacements()
{
    // Spreads four controls over three kinds of text: U+202E in the name, U+2067 in the race,
    // U+202B in the abilities and U+202D in the notes. U+200F, U+061C and U+200E, the plain
    // direction marks, must come through unchanged.
    SystemText system;
    system.name = u"Rules \u202Egpj.exe"_s;
    system.races = {u"Elf\u2067;+0,+0,+0,+0,+0,+0,Sees\u202B well"_s};
    system.notes = {u"\u200F\u061C\u200E mark \u202Dgpj.exe"_s};
    Program program(system.toFile());
    program.start();
    program.click("cmdGenerate");

    QCOMPARE(shownText(program.label("lblSystem")), u"Rules \uFFFDgpj.exe"_s);
    QCOMPARE(program.list("cmbRace")->currentText(), u"Elf\uFFFD"_s);
    QVERIFY(program.box("txtRaceAbilities")->toPlainText().contains(u"Sees\uFFFD well"_s));
    QCOMPARE(shownText(program.label("lblNotes")), u"\u200F\u061C\u200E mark \uFFFDgpj.exe\n"_s);
}

void TestMainWindow::longTextsShowWholeLinesOnly_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("lines");

    QTest::newRow("system name, one line") << "lblSystem" << 1;
    QTest::newRow("notes, three lines") << "lblNotes" << 3;
}

// Renders the label and looks at its pixels, since the label's text does not tell whether half a
// line shows at the lower edge.
void TestMainWindow::longTextsShowWholeLinesOnly()
{
    QFETCH(QString, label);
    QFETCH(int, lines);

    SystemText system;
    // Too long for one line of its label, while the six notes below are twice what their label
    // shows.
    system.name = QStringLiteral("The Very Long Name Of A Homebrew Game System Edition Two");
    system.notes = QStringList(6, QStringLiteral("A note that fills its line."));
    Program program(system.toFile());
    program.start();
    auto* shown = program.find<QLabel>(label);

    const QImage image = shown->grab().toImage();
    const int textHeight = lines * shown->fontMetrics().lineSpacing();
    // The label must be taller than its whole lines, or there would be no strip left in which part
    // of a line could show.
    QVERIFY(textHeight < image.height());
    // The lower left corner is taken as free of text, and any pixel that differs from it counts as
    // ink.
    const QRgb background = image.pixel(0, image.height() - 1);
    // Rows from fromRow up to, but not including, toRow.
    auto inked = [&](int fromRow, int toRow) {
        for (int y = fromRow; y < toRow; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background)
                    return true;
        return false;
    };
    // Makes sure that text is drawn at all, as an empty label would pass the check that follows.
    QVERIFY(inked(0, textHeight));
    QVERIFY2(!inked(textHeight, image.height()), "part of a line shows below the whole ones");
}

void TestMainWindow::longTextsLayOutOnlyTheirHead()
{
    // A race whose abilities hold a run of 100000 characters without a blank, a class with
    // 20000 class skills and one with two.
    SystemText system;
    // With the bullet and blank that the box puts in front, the text starts with four short
    // characters and goes on as one word with no place to wrap.
    const QString run = u"a "_s + QString(100000, u'x') + u" b"_s;
    system.races = {u"Folk;+0,+0,+0,+0,+0,+0,"_s + run};
    QStringList skills;
    for (int i = 0; i < 20000; ++i)
        skills.append(u"Skill%1;Str"_s.arg(i));
    // One string with line breaks in it, which toFile() writes as the only entry of its section,
    // so the file gets 20000 skill lines.
    system.skill = skills.join(u"\r\n"_s);
    // One O for each of the 20000 skills makes them all class skills of Sage. Guard's "OOM" marks
    // only the first two.
    system.classes = {u"Sage;d4;1:2;MMO;2;"_s + QString(20000, u'O'), u"Guard;d8;1:1;OMM;2;OOM"_s};
    QByteArray file = system.toFile();
    // toFile() writes a skill count of 1, which has to match the lines before the file is loaded.
    file.replace("//SkillCount\r\n1\r\n", "//SkillCount\r\n20000\r\n");
    Program program(file);
    program.start();
    program.click("cmdGenerate"); // the fixed draws pick Folk and Sage

    // A box lays out only the head of a hostile text, up to its first line of more than 4096
    // characters, its first 2048 lines or 64 Ki characters, with "\u2026" where it is cut, and a
    // run without a blank gets invisible break opportunities, so the box can wrap it.
    const QString shown = program.box("txtRaceAbilities")->toPlainText();
    // A break at least every 256 characters gives 4096 / 256 = 16 stretches in the head, with 15
    // breaks between them.
    QVERIFY(shown.count(QChar(0x200B)) >= 4096 / 256 - 1);
    // With the breaks taken out, the box holds exactly the first 4096 characters, bullet included,
    // and the ellipsis, so nothing is lost or doubled at a break.
    QCOMPARE(QString(shown).remove(QChar(0x200B)),
             QString(u"\u00B7 "_s + run).left(4096) + QChar(0x2026));
    const QTextDocument* listed = program.box("txtClassSkills")->document();
    // 2048 lines and one more block for the ellipsis. Blocks count from 0, so number 2047 is the
    // last real line and holds Skill2047.
    QCOMPARE(listed->blockCount(), 2048 + 1);
    QVERIFY(listed->findBlockByNumber(2047).text().startsWith(u"Skill2047"));
    QCOMPARE(listed->lastBlock().text(), QString(QChar(0x2026)));
    // Lines as short as these can wrap or fit by themselves and get no break characters.
    QVERIFY(!listed->toPlainText().contains(QChar(0x200B)));
    // The character on screen keeps the whole texts.
    QCOMPARE(racialAbilitiesText(program.window->character()), u"\u00B7 "_s + run);
    // The last skill is still there, so the cut concerns only the boxes and not the character that
    // they show.
    QVERIFY(classSkillsText(program.window->character()).endsWith(u"\r\nSkill19999 (Str)"_s));

    QCOMPARE(program.list("cmbClass")->currentText(), u"Sage"_s);
    QTest::keyClick(program.list("cmbClass"), Qt::Key_Down); // Guard, by hand
    QCOMPARE(program.list("cmbClass")->currentText(), u"Guard"_s);
    // The box is filled anew for the new class and keeps neither lines nor ellipsis from the long
    // list.
    QCOMPARE(program.box("txtClassSkills")->document()->blockCount(), 2);
}

// Loads three systems into the same window and checks that each load replaces the entries of the
// one before and clears the selection.
void TestMainWindow::listsHoldTheEntriesOfTheLoad()
{
    SystemText system;
    system.races = {u"A;+0,+0,+0,+0,+0,+0,"_s, u"B;+0,+0,+0,+0,+0,+0,"_s,
                    u"C;+0,+0,+0,+0,+0,+0,"_s};
    Program program(system.toFile());
    program.start();
    // The pointer stays valid over the loads below, which refill this same list.
    QComboBox* races = program.list("cmbRace");
    // In order, none selected, as Qt would select the first one added to an empty list.
    QCOMPARE(entries(races), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    QCOMPARE(races->currentIndex(), -1);
    program.click("cmdGenerate");
    QVERIFY(races->currentIndex() >= 0);

    SystemText other;
    other.races = {u"D;+0,+0,+0,+0,+0,+0,"_s};
    program.fakes.chooser.answers.enqueue(program.systemFile(u"other.stm"_s, other.toFile()));
    program.click("cmdChange");
    QCOMPARE(entries(races), QStringList{u"D"_s});
    QCOMPARE(races->currentIndex(), -1);

    // A file with only the end mark loads as a system without races. Had it been refused, the
    // chooser would have asked again, been cancelled, and left "D" in the list.
    program.fakes.chooser.answers.enqueue(program.systemFile(u"none.stm"_s, "//EOF\r\n"));
    program.click("cmdChange");
    QCOMPARE(races->count(), 0);
    QCOMPARE(races->currentIndex(), -1);
}

void TestMainWindow::accessKeysWorkTheirControls_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("control");

    QTest::newRow("Alt+G Generate") << int(Qt::Key_G) << "cmdGenerate";
    QTest::newRow("Alt+C Change") << int(Qt::Key_C) << "cmdChange";
    QTest::newRow("Alt+A Average") << int(Qt::Key_A) << "optMethod0";
    QTest::newRow("Alt+O Organic") << int(Qt::Key_O) << "optMethod1";
    QTest::newRow("Alt+H High Power") << int(Qt::Key_H) << "optMethod2";
    QTest::newRow("Alt+E Elite") << int(Qt::Key_E) << "chkElite";
}

// Presses the key on the window and not on the control, since an access key has to work wherever
// the focus lies.
void TestMainWindow::accessKeysWorkTheirControls()
{
    QFETCH(int, key);
    QFETCH(QString, control);

    Program program;
    MainWindow& window = program.start();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* button = program.find<QAbstractButton>(control);
    // Average is selected at the start, so Alt+A would change nothing. High Power is selected
    // first, and the check at the end then shows that the key did its work.
    if (auto* option = qobject_cast<QRadioButton*>(button); option && option->isChecked())
        program.method(2)->setChecked(true);
    // Connected before the key is sent, so that the click cannot be missed.
    QSignalSpy clicks(button, &QAbstractButton::clicked);

    QTest::keyClick(&window, Qt::Key(key), Qt::AltModifier);

    // A button's shortcut presses it visibly and lets go a moment later, so clicked arrives only
    // after the event loop has run for a while. Alt+C also calls the fake chooser, which cancels.
    QTRY_COMPARE(clicks.count(), 1);
    if (button->isCheckable())
        QVERIFY(button->isChecked());
}

// Of the three methods Tab stops only at the selected one, and it passes over a disabled button.
// So the two states differ in the first entry and in cmdReroll.
void TestMainWindow::tabFollowsTheFocusOrder_data()
{
    QTest::addColumn<bool>("generated");
    QTest::addColumn<QStringList>("order"); // from cmdGenerate on

    const QStringList middle = {u"chkElite"_s,       u"cmdChange"_s, u"txtRaceAbilities"_s,
                                u"txtClassSkills"_s, u"txtBAB"_s,    u"cmbRace"_s,
                                u"cmbClass"_s};
    QTest::newRow("at start: Reroll disabled, Average selected")
        << false
        << QStringList{u"optMethod0"_s} + middle +
               QStringList{u"cmdWarnings"_s, u"spnLevel"_s, u"lblLevel"_s, u"cmdGenerate"_s};
    QTest::newRow("after Generate with Organic: Reroll enabled")
        << true
        << QStringList{u"optMethod1"_s} + middle +
               QStringList{u"cmdReroll"_s, u"cmdWarnings"_s, u"spnLevel"_s, u"lblLevel"_s,
                           u"cmdGenerate"_s};
}

// Walks the whole ring once forwards and once backwards, starting from cmdGenerate both times.
void TestMainWindow::tabFollowsTheFocusOrder()
{
    QFETCH(bool, generated);
    QFETCH(QStringList, order);

    Program program;
    MainWindow& window = program.start();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (generated) {
        QTest::mouseClick(program.method(1), Qt::LeftButton);
        program.click("cmdGenerate");
        // The clicks may have moved the focus, and both walks have to begin here.
        program.button("cmdGenerate")->setFocus();
    }

    QStringList forward;
    // Each order ends with cmdGenerate itself, so as many steps as there are entries lead once
    // around and back to the start. The backward walk can therefore begin without setting the
    // focus again.
    for (qsizetype i = 0; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(forward, order);

    QStringList backward;
    for (qsizetype i = 0; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        // Put in front, so that the list reads in forward direction although the walk goes back.
        backward.prepend(QApplication::focusWidget()->objectName());
    }
    // The backward walk also ends on cmdGenerate, which therefore stands first in its list. For an
    // order A, B, G the steps back are B, A, G, which reads G, A, B when each is put in front, so
    // G is moved to the front here too.
    order.move(order.size() - 1, 0);
    QCOMPARE(backward, order);
}

// The box takes the focus, so its text can be scrolled and copied, but neither letters nor
// Backspace may change it.
void TestMainWindow::readOnlyBoxesRefuseTyping()
{
    Program program;
    MainWindow& window = program.start();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    program.click("cmdGenerate");
    QPlainTextEdit* abilities = program.box("txtRaceAbilities");
    const QString before = abilities->toPlainText();

    abilities->setFocus();
    QTest::keyClicks(abilities, QStringLiteral("typed"));
    QTest::keyClick(abilities, Qt::Key_Backspace);

    QCOMPARE(abilities->toPlainText(), before);
    // The bar shows even though this text is short.
    QVERIFY(abilities->verticalScrollBar()->isVisible());
}

// The panel with the scores is disabled as a whole, which keeps mouse and keyboard out, but it
// must not look greyed.
void TestMainWindow::scorePanelTakesNoInputYetLooksNormal()
{
    Program program;
    MainWindow& window = program.start();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    program.click("cmdGenerate");
    QWidget* panel = program.find<QWidget>(QStringLiteral("picContain"));

    // A click on a score must neither take the focus from Generate nor select anything in the box.
    QTest::mouseClick(program.stat(0), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), program.button("cmdGenerate"));
    QVERIFY(program.stat(0)->selectedText().isEmpty());

    const QImage disabled = panel->grab().toImage();
    // Enabled only for a second picture, and disabled again before the check, which could end the
    // test.
    panel->setEnabled(true);
    const QImage enabled = panel->grab().toImage();
    panel->setEnabled(false);
    QVERIFY2(disabled == enabled, "the disabled score panel is drawn differently");

    // Reroll Scores lies above the panel and takes the click.
    QPushButton* reroll = program.button("cmdReroll");
    // The button's center, (208, 284), lies inside the panel's rectangle, which reaches from (8,
    // 136) to (264, 304). childAt() returns the topmost widget there, so this fails if the panel
    // covers the button.
    QCOMPARE(window.childAt(reroll->geometry().center()), reroll);
}

void TestMainWindow::controlsKeepTheirPlaces_data()
{
    QTest::addColumn<QString>("control");
    // Positions count from the container's corner: optMethod2 at (8, 51) in fraMethod, itself at
    // (8, 32), appears at (16, 83) in the window.
    QTest::addColumn<QRect>("place"); // in pixels, on its container

    QTest::newRow("cmdGenerate") << "cmdGenerate" << QRect(400, 8, 81, 25);
    QTest::newRow("fraMethod") << "fraMethod" << QRect(8, 32, 257, 97);
    QTest::newRow("optMethod2, in the frame below its line")
        << "optMethod2" << QRect(8, 51, 89, 17);
    QTest::newRow("cmbClass") << "cmbClass" << QRect(344, 64, 137, 21);
    QTest::newRow("txtBAB") << "txtBAB" << QRect(272, 144, 209, 81);
    QTest::newRow("picContain") << "picContain" << QRect(8, 136, 257, 169);
    QTest::newRow("txtStat5, in the score frame") << "txtStat5" << QRect(88, 142, 25, 19);
    QTest::newRow("txtMod0, in the score frame") << "txtMod0" << QRect(120, 22, 25, 19);
    QTest::newRow("cmdReroll") << "cmdReroll" << QRect(160, 272, 97, 25);
    QTest::newRow("lblNotes") << "lblNotes" << QRect(8, 456, 473, 41);
    QTest::newRow("lblLink") << "lblLink" << QRect(240, 504, 241, 17);
    // The level's rows, below the design's controls for every system.
    QTest::newRow("Label26") << "Label26" << QRect(8, 528, 65, 17);
    QTest::newRow("spnLevel") << "spnLevel" << QRect(80, 526, 49, 21);
    QTest::newRow("lblLevel") << "lblLevel" << QRect(8, 552, 473, 47);
}

// Each control is checked at the starting size, in a larger window and after an attempt to make
// the window too small.
void TestMainWindow::controlsKeepTheirPlaces()
{
    QFETCH(QString, control);
    QFETCH(QRect, place);

    Program program;
    MainWindow& window = program.start();
    // The lowest control, lblLevel, ends at 552 + 47 = 599 and its right edge is at 8 + 473 = 481,
    // which leaves margins of 8 and 5 pixels.
    QCOMPARE(window.size(), QSize(486, 607)); // the design's and the level's rows
    auto* widget = program.find<QWidget>(control);
    QCOMPARE(widget->geometry(), place);

    // The band's text takes a wider window's width; the design's controls stay.
    window.resize(800, 700);
    // Only lblLevel grows, by the 800 - 486 = 314 pixels gained, from 473 to 787 wide. Its height
    // stays, although the window is taller as well.
    const bool band = control == u"lblLevel";
    QCOMPARE(widget->geometry(), band ? place.adjusted(0, 0, 800 - 486, 0) : place);
    // A smaller window is refused: it would hide Generate, the lists or the band.
    window.resize(300, 200);
    // The request falls back to the minimum, which is the starting size, so the control must also
    // return to its first place.
    QCOMPARE(window.size(), QSize(486, 607));
    QCOMPARE(widget->geometry(), place);
}

// Checks fonts by how they measure and not by family name, as the family found depends on the
// fonts installed.
void TestMainWindow::fontsAndColours()
{
    Program program;
    program.start();

    for (const QWidget* fixed :
         {static_cast<QWidget*>(program.stat(0)), static_cast<QWidget*>(program.box("txtBAB"))}) {
        // In a fixed-width font the narrow "i" and the wide "W" advance alike, which keeps the
        // columns of the boxes aligned. The labels' font, tested the same way below, must differ.
        const QFontMetrics metrics(fixed->font());
        QCOMPARE(metrics.horizontalAdvance(u'i'), metrics.horizontalAdvance(u'W'));
        // 9.75 points are 13 pixels at 96 dots per inch, and the 8.25 points of the labels are 11.
        // The fractions matter, so the size is read as a real number.
        QCOMPARE(fixed->font().pointSizeF(), 9.75);
    }
    QCOMPARE(program.label("lblSystem")->font().pointSizeF(), 8.25);
    const QFontMetrics sans(program.label("lblSystem")->font());
    QVERIFY(sans.horizontalAdvance(u'i') < sans.horizontalAdvance(u'W'));
    const QLabel* link = program.label("lblLink");
    // This underline belongs to the label's font, so underlinedText() does not report it.
    QVERIFY(link->font().underline());
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

// Supplies main() with a QApplication. The moc include below is needed because the test class is
// declared in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
