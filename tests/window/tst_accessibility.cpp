#include "support/FakeServices.h"
#include "support/TestFiles.h"
#include "window/AccessKeyLabel.h"
#include "window/LabelAccessibility.h"
#include "window/MainWindow.h"
#include "window/ReadableColours.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

// The window as a screen reader sees it, and its colours on a dark desktop.
class TestAccessibility final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void controlsAreNamedByTheirCaptions_data();
    void controlsAreNamedByTheirCaptions();
    void everyControlInTheTreeHasAName();
    void scoresAreEnabledReadOnlyValues();
    void windowIsAFrame();
    void labelsGiveWhatTheyShow_data();
    void labelsGiveWhatTheyShow();
    void labelTextGivenByRange_data();
    void labelTextGivenByRange();
    void linkCanBePressed();
    void plainLabelOffersNoPress();
    void savesShowUnderTheirCaptions_data();
    void savesShowUnderTheirCaptions();
    void contrastRatioByTheFormula_data();
    void contrastRatioByTheFormula();
    void linkColourReads_data();
    void linkColourReads();
    void textReadsOnLightAndDarkDesktops_data();
    void textReadsOnLightAndDarkDesktops();

private:
    // Set once by initTestCase and read afterwards, both to restore the application after a test
    // and as the "light" palette of the desktop test.
    QPalette lightPalette;
};

namespace {
// The sample system (or the one given) as default.stm, the fake services and the window, started;
// one Generate fills every control. The fixed draws pick Lowlander and Soldier.
struct StartedWindow {
    explicit StartedWindow(const QByteArray& system = QByteArray())
    {
        const QString path = folder.filePath(QStringLiteral("default.stm"));
        if (!system.isEmpty())
            writeFile(path, system);
        else if (!QFile::copy(sampleSystemPath(), path))
            qFatal("cannot write the default system");
        window.start();
        window.findChild<QPushButton*>(QStringLiteral("cmdGenerate"))->click();
    }

    // Searches all descendants of the window by object name and by type, so a widget of the right
    // name but another type counts as missing too. It never returns null, which lets callers use
    // the result unchecked.
    template <typename Widget = QWidget> Widget* find(const QString& name) const
    {
        auto* widget = window.findChild<Widget*>(name);
        if (!widget)
            qFatal("no widget %s", qPrintable(name));
        return widget;
    }

    // Qt's accessibility cache owns the interface; callers must not delete it, and it is valid no
    // longer than the widget.
    QAccessibleInterface* accessible(const QString& name) const
    {
        return QAccessible::queryAccessibleInterface(find(name));
    }

    // The order of these three members is needed: the window's initializer uses the folder's path
    // and references to the fakes. Destruction runs backwards, so the window goes before the
    // services it refers to.
    QTemporaryDir folder;
    FakeServices fakes;
    MainWindow window{fakes.forProgramIn(folder.path())};
};

// Whether `to` is among the objects that stand in the given relation to `from`. Targets are
// compared by their QObject, and an interface with no such relation gives false.
bool related(QAccessibleInterface* from, QAccessible::Relation relation, QObject* to)
{
    for (const auto& [other, kind] : from->relations(relation))
        if (other->object() == to)
            return true;
    return false;
}

// A dark desktop's palette, as a GTK or KDE dark theme gives it; its link colour alone is too
// dim to read on its window colour.
QPalette darkPalette()
{
    const QColor window(0x35, 0x35, 0x35), text(0xee, 0xee, 0xec), base(0x2d, 0x2d, 0x2d);
    // The constructor takes window text, button, light, dark, mid, text, bright text, base and
    // window, in this order. The text colour is passed twice, for labels and for input fields.
    QPalette palette(text, QColor(0x3c, 0x3c, 0x3c), QColor(0x4a, 0x4a, 0x4a),
                     QColor(0x20, 0x20, 0x20), QColor(0x2a, 0x2a, 0x2a), text, Qt::white, base,
                     window);
    // Against the window colour 0x353535 this link has a contrast of about 3.25 to 1, below the
    // 4.5 that the tests ask for, so the program has to lighten it.
    palette.setColor(QPalette::Link, QColor(0x35, 0x84, 0xe4));
    palette.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
    return palette;
}

// The colour in which a widget draws its text.
QPalette::ColorRole textRole(const QWidget* widget)
{
    // Must name the role the widget is really painted with, or the contrast check would measure a
    // colour nobody sees. Radio buttons and check boxes aren't push buttons, so they fall through
    // to WindowText, like labels and group boxes.
    if (qobject_cast<const QPushButton*>(widget) || qobject_cast<const QComboBox*>(widget))
        return QPalette::ButtonText;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractScrollArea*>(widget))
        return QPalette::Text;
    return QPalette::WindowText;
}

// What lies behind a widget's text: the colour that covers most of its place in a picture of
// the window. Buttons and lists are drawn in a gradient around the palette's button colour.
QColor drawnBackground(const QImage& picture, const QWidget* window, const QWidget* widget,
                       QPalette::ColorGroup group)
{
    // With a gradient, no single pixel colour stands for the background, so the palette's colour
    // is taken in place of a count.
    if (qobject_cast<const QPushButton*>(widget) || qobject_cast<const QComboBox*>(widget))
        return widget->palette().color(group, QPalette::Button);
    // The text of a scroll area is drawn on its viewport; counting the whole widget would take in
    // its frame and scroll bars.
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget))
        widget = area->viewport();
    // Widget coordinates serve directly as pixel positions, so the picture must show the whole
    // window at one pixel per unit, and the widget must lie inside it and not be empty.
    const QRect place(widget->mapTo(window, QPoint(0, 0)), widget->size());
    std::map<QRgb, int> counts;
    // QRect's bottom and right are the last row and column inside it, hence <=. A widget 20 high
    // at y 10 covers rows 10 to 29.
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x)
            ++counts[picture.pixel(x, y)];
    // The most frequent colour is the background, as glyphs cover less of the place than what
    // surrounds them. On a tie the lowest colour value wins, since the map is ordered and
    // max_element keeps the first largest.
    return QColor(std::max_element(counts.begin(), counts.end(), [](auto a, auto b) {
                      return a.second < b.second;
                  })->first);
}
} // namespace

void TestAccessibility::initTestCase()
{
    // Every colour set, so that setting it on the window overrides a dark palette.
    lightPalette = QApplication::palette();
    lightPalette.setResolveMask(~QPalette::ResolveMask(0));
    // On a scale of 0 to 255. Stops the run on a desktop that is dark to begin with, where the
    // rows called "light" would test something else.
    QVERIFY(lightPalette.color(QPalette::Window).lightness() > 200);
}

// Qt Test runs this after each test and each data row, also after a failed one, so a dark palette
// set by one row can't reach the next window.
void TestAccessibility::cleanup()
{
    QApplication::setPalette(lightPalette);
}

void TestAccessibility::controlsAreNamedByTheirCaptions_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("caption"); // the label beside it, if any

    // The column is declared as int, and a row's values must match their column's type exactly, so
    // the roles are turned into int here and by the casts below.
    const int button = QAccessible::PushButton, option = QAccessible::RadioButton;
    const int text = QAccessible::StaticText, box = QAccessible::EditableText;
    QTest::newRow("cmdGenerate") << "cmdGenerate" << button << "Generate"
                                 << ""
                                 << "";
    QTest::newRow("cmdChange") << "cmdChange" << button << "Change"
                               << ""
                               << "";
    QTest::newRow("cmdReroll") << "cmdReroll" << button << "Reroll Scores"
                               << ""
                               << "";
    QTest::newRow("fraMethod") << "fraMethod" << int(QAccessible::Grouping) << "Method"
                               << ""
                               << "";
    QTest::newRow("optMethod0") << "optMethod0" << option << "Average"
                                << "3d6 six times, in order"
                                << "";
    QTest::newRow("optMethod1") << "optMethod1" << option << "Organic"
                                << "4d6 six times, in order"
                                << "";
    QTest::newRow("optMethod2") << "optMethod2" << option << "High Power"
                                << "5d6 six times, in order"
                                << "";
    QTest::newRow("chkElite") << "chkElite" << int(QAccessible::CheckBox) << "Elite"
                              << "Roll twice per score"
                              << "";
    QTest::newRow("lblSystem") << "lblSystem" << text << "System Used"
                               << ""
                               << "Label7";
    QTest::newRow("cmbRace") << "cmbRace" << int(QAccessible::ComboBox) << "Race"
                             << ""
                             << "Label8";
    QTest::newRow("cmbClass") << "cmbClass" << int(QAccessible::ComboBox) << "Class"
                              << ""
                              << "Label13";
    QTest::newRow("lblHD") << "lblHD" << text << "Hit Die"
                           << ""
                           << "Label14";
    QTest::newRow("txtBAB") << "txtBAB" << box << "Base Attack Bonus"
                            << ""
                            << "Label15";
    const QStringList scores = {u"Strength"_s,     u"Dexterity"_s, u"Constitution"_s,
                                u"Intelligence"_s, u"Wisdom"_s,    u"Charisma"_s};
    // For i = 0 this adds txtStat0, "Strength", captioned by Label1, and txtMod0, "Strength
    // modifier", without a caption. The captions count from 1 while the boxes count from 0; i = 5
    // ends with Charisma and Label6.
    for (int i = 0; i < 6; ++i) {
        const QString stat = u"txtStat"_s + QString::number(i);
        const QString mod = u"txtMod"_s + QString::number(i);
        QTest::newRow(qPrintable(stat))
            << stat << box << scores[i] << "" << u"Label"_s + QString::number(i + 1);
        QTest::newRow(qPrintable(mod)) << mod << box << scores[i] + u" modifier"_s << ""
                                       << "";
    }
    QTest::newRow("lblSaves") << "lblSaves" << text << "Good Saves"
                              << "(+2 at Level 1)"
                              << "Label19";
    QTest::newRow("lblMSaves") << "lblMSaves" << text << "Moderate Saves"
                               << "(+1 at Level 1)"
                               << "Label22";
    QTest::newRow("lblSkillPoints") << "lblSkillPoints" << text << "Skill Points per Level"
                                    << ""
                                    << "Label17";
    QTest::newRow("txtRaceAbilities") << "txtRaceAbilities" << box << "Racial Abilities"
                                      << ""
                                      << "Label16";
    QTest::newRow("txtClassSkills") << "txtClassSkills" << box << "Class Skills"
                                    << ""
                                    << "Label18";
    QTest::newRow("lblNotes") << "lblNotes" << text << "System Notes"
                              << ""
                              << "Label20";
    // The name carries the path shortened in the middle, as the label shows it; the description
    // gives it in full.
    QTest::newRow("lblLink") << "lblLink" << int(QAccessible::Link)
                             << "Visit Link (rules/sample-heroic-...rence.html)"
                             << "rules/sample-heroic-rules-reference.html"
                             << "";
}

// A screen reader announces each control by the caption that a sighted user reads beside it.
// The caption itself takes no focus and points at its control, so it is read as that
// control's label rather than as a text of its own.
void TestAccessibility::controlsAreNamedByTheirCaptions()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, caption);

    // A fresh window for each row, so that no row depends on what another did.
    StartedWindow started;
    QAccessibleInterface* accessible = started.accessible(control);
    QCOMPARE(int(accessible->role()), role);
    // Qt on Linux names a drop-down list by its entry, as the desktop's screen readers expect,
    // and leaves the list's own name to the caption that points at it.
    if (role == QAccessible::ComboBox)
        QCOMPARE(started.find(control)->accessibleName(), name);
    else
        QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
    // Controls without a caption beside them have no relation to check; their name comes from
    // elsewhere.
    if (caption.isEmpty())
        return;
    QAccessibleInterface* label = started.accessible(caption);
    QCOMPARE(label->role(), QAccessible::StaticText);
    QVERIFY(!label->state().focusable);
    // The relation is checked from both ends, since a screen reader may start at either: the
    // caption reports the control it labels, and the control reports the caption as its label.
    QVERIFY(related(label, QAccessible::Labelled, started.find(control)));
    QVERIFY(related(accessible, QAccessible::Label, started.find(caption)));
}

// Walks the accessibility tree breadth first from the window, so a control added later is covered
// without a row of its own in a table.
void TestAccessibility::everyControlInTheTreeHasAName()
{
    StartedWindow started;
    QList<QAccessibleInterface*> pending = {QAccessible::queryAccessibleInterface(&started.window)};
    int named = 0;
    while (!pending.isEmpty()) {
        QAccessibleInterface* node = pending.takeFirst();
        // Children are queued before the node itself is judged; otherwise everything inside a
        // skipped container would go unchecked.
        for (int i = 0; i < node->childCount(); ++i)
            pending.append(node->child(i));
        // Hidden nodes, plain containers, scroll bars and nodes that aren't backed by a widget,
        // such as the entries of a list, need no name here.
        if (node->state().invisible || node->role() == QAccessible::Client ||
            node->role() == QAccessible::ScrollBar || !node->object() ||
            !node->object()->isWidgetType())
            continue;
        QVERIFY2(!node->text(QAccessible::Name).isEmpty(),
                 qPrintable(node->object()->objectName()));
        ++named;
    }
    // Guards against an empty pass: if the walk broke off early, no name would be missing and the
    // test would still succeed.
    QVERIFY(named > 40);
}

// The scores and their modifiers are the character itself: a screen reader hears them as
// read-only values that are there to read, not as unavailable controls, while their panel
// still takes no input.
void TestAccessibility::scoresAreEnabledReadOnlyValues()
{
    StartedWindow started;
    QVERIFY(!started.find(u"picContain"_s)->isEnabled());
    for (const QString& kind : {u"txtStat"_s, u"txtMod"_s}) {
        for (int i = 0; i < 6; ++i) {
            const QString name = kind + QString::number(i);
            auto* box = started.find<QLineEdit>(name);
            QVERIFY(!box->isEnabled());
            QVERIFY(!box->text().isEmpty());
            QAccessibleInterface* accessible = started.accessible(name);
            QCOMPARE(accessible->role(), QAccessible::EditableText);
            const QAccessible::State state = accessible->state();
            QVERIFY2(!state.disabled, qPrintable(name));
            QVERIFY2(state.readOnly, qPrintable(name));
            QVERIFY2(!state.editable, qPrintable(name));
            QVERIFY2(!state.focusable, qPrintable(name));
            QCOMPARE(accessible->text(QAccessible::Value), box->text());
            QAccessibleTextInterface* text = accessible->textInterface();
            QVERIFY(text);
            QCOMPARE(text->text(0, text->characterCount()), box->text());
        }
    }
    // Other boxes keep Qt's own account of them.
    QVERIFY(!started.accessible(u"txtBAB"_s)->state().disabled);
}

// The top-level window is announced as a window (a frame), not as a part of one.
void TestAccessibility::windowIsAFrame()
{
    StartedWindow started;
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&started.window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), started.window.windowTitle());
}

void TestAccessibility::labelsGiveWhatTheyShow_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");

    QTest::newRow("system name, its & read as it is") << "lblSystem"
                                                      << "R&D Rules";
    QTest::newRow("notes, line by line") << "lblNotes"
                                         << "One && two\nthree\n";
    QTest::newRow("hit die") << "lblHD"
                             << "d8";
    QTest::newRow("skill points") << "lblSkillPoints"
                                  << "2 + Int modifier";
}

// A label named by its caption still gives a screen reader what it shows, as its text.
void TestAccessibility::labelsGiveWhatTheyShow()
{
    QFETCH(QString, label);
    QFETCH(QString, shown);

    // A complete small system with one race, one skill and one class. A pick from a list of one
    // can only give its single entry, so the Guard's d8 and 2 skill points are what the labels
    // show.
    StartedWindow started("//System\r\nR&D Rules\r\n//End\r\n//RaceCount\r\n1\r\n//End\r\n"
                          "//Races\r\nFolk;+0,+0,+0,+0,+0,+0,\r\n//End\r\n//SkillCount\r\n1\r\n"
                          "//End\r\n//Skills\r\nClimb;Str\r\n//End\r\n//ClassCount\r\n1\r\n"
                          "//End\r\n//Classes\r\nGuard;d8;1:1;OMM;2;O\r\n//End\r\n"
                          "//Notes\r\nOne && two\r\nthree\r\n//End\r\n//EOF");
    // The Name of these labels is their caption, so what they show has to come through the text
    // interface.
    QAccessibleTextInterface* text = started.accessible(label)->textInterface();
    QVERIFY(text);
    QCOMPARE(text->text(0, text->characterCount()), shown);
}

void TestAccessibility::labelTextGivenByRange_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("text");

    // The end is exclusive. In "R&D Rules" the D is at 2 and the second R at 4, so 2 to 5 gives "D
    // R", and 9 to 9 lies just past the last character and gives nothing.
    QTest::newRow("all of it") << 0 << 9 << "R&D Rules";
    QTest::newRow("from the start") << 0 << 3 << "R&D";
    QTest::newRow("in the middle") << 2 << 5 << "D R";
    QTest::newRow("to the end") << 4 << 9 << "Rules";
    QTest::newRow("one character") << 1 << 2 << "&";
    QTest::newRow("nothing, at the end") << 9 << 9 << "";
}

// The text interface of a label gives the range asked for of what it shows (its access key as
// the letter shown), and reports no selection, a caret at the start and the attributes of the
// one character asked for.
void TestAccessibility::labelTextGivenByRange()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, text);

    // Called before the label is first queried, since Qt keeps the interface it has made for an
    // object and goes on returning that one.
    installLabelAccessibility();
    AccessKeyLabel label;
    // Ten characters in the caption but nine on show, as && stands for one &. The count and the
    // ranges below refer to what is shown.
    label.setCaption(u"R&&D Rules"_s);
    QAccessibleTextInterface* shown =
        QAccessible::queryAccessibleInterface(&label)->textInterface();
    QVERIFY(shown);
    QCOMPARE(shown->characterCount(), 9);
    QCOMPARE(shown->text(start, end), text);
    QCOMPARE(shown->selectionCount(), 0);
    QCOMPARE(shown->cursorPosition(), 0);
    // Starting at -1, which no check below expects, proves that the call really writes both
    // results.
    int selectionStart = -1, selectionEnd = -1;
    shown->selection(0, &selectionStart, &selectionEnd);
    QCOMPARE(selectionStart, 0);
    QCOMPARE(selectionEnd, 0);
    int attributesStart = -1, attributesEnd = -1;
    // No attributes are reported, and both ends of their range come back as the position asked
    // for: 2 and 2 in the row "in the middle".
    QCOMPARE(shown->attributes(start, &attributesStart, &attributesEnd), QString());
    QCOMPARE(attributesStart, start);
    QCOMPARE(attributesEnd, start);
}

void TestAccessibility::linkCanBePressed()
{
    StartedWindow started;
    // The sample's link opens only a document that is there.
    QVERIFY(QDir(started.folder.path()).mkdir(u"rules"_s));
    const QString document = started.folder.filePath(u"rules/sample-heroic-rules-reference.html"_s);
    writeFile(document, "<p>Rules</p>");
    QAccessibleActionInterface* actions = started.accessible(u"lblLink"_s)->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));

    actions->doAction(QAccessibleActionInterface::pressAction());

    QCOMPARE(started.fakes.links.opened, QList<QUrl>{QUrl::fromLocalFile(document)});
}

// A label that is not a link is a static text: a screen reader offers no Press on it, and a
// Press asked for anyway does nothing.
void TestAccessibility::plainLabelOffersNoPress()
{
    installLabelAccessibility();
    AccessKeyLabel label;
    label.setCaption(u"d8"_s);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&label);
    QCOMPARE(accessible->role(), QAccessible::StaticText);
    QAccessibleActionInterface* actions = accessible->actionInterface();
    // The action interface is there even for a plain label; what changes is the list of actions it
    // offers, so null is no sign of a missing Press.
    QVERIFY(actions);
    QVERIFY(!actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QSignalSpy clicks(&label, &AccessKeyLabel::clicked);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicks.size(), 0);

    // The same two interface pointers are asked again after the label has become a link. Role and
    // actions must therefore follow the label's present state and not the state it had when the
    // interface was made.
    markAsLink(&label);
    QCOMPARE(accessible->role(), QAccessible::Link);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicks.size(), 1);
}

void TestAccessibility::savesShowUnderTheirCaptions_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("saves");

    // The Soldier: good Fortitude, moderate Reflex and Will.
    QTest::newRow("good saves") << "Label19"
                                << "Fortitude";
    QTest::newRow("moderate saves") << "Label22"
                                    << "Reflex, Will";
}

// The saves a user reads under each caption, and hears by that caption's name, are the ones
// the caption names.
void TestAccessibility::savesShowUnderTheirCaptions()
{
    QFETCH(QString, caption);
    QFETCH(QString, saves);

    StartedWindow started;
    const QWidget* label = started.find(caption);
    const QLabel* under = nullptr;
    // Finds the saves label nearest below the caption by its place, not by its name, so swapped
    // labels would be noticed. With the caption at y 100 and labels at 120 and 160, the gaps are
    // 20 and 60 and the first wins; a gap of zero or less is beside or above it. Both must share a
    // parent, as y() is relative to it.
    for (const char* name : {"lblSaves", "lblMSaves"}) {
        const auto* candidate = started.find<QLabel>(QLatin1String(name));
        const int gap = candidate->y() - label->y();
        if (gap > 0 && (!under || gap < under->y() - label->y()))
            under = candidate;
    }
    QVERIFY(under);
    QCOMPARE(under->text(), saves);
    // The accessible name is the caption without its last character. The const_cast is needed
    // because the query takes a non-const object.
    QCOMPARE(
        QAccessible::queryAccessibleInterface(const_cast<QLabel*>(under))->text(QAccessible::Name),
        started.find<QLabel>(caption)->text().chopped(1));
}

void TestAccessibility::contrastRatioByTheFormula_data()
{
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    QTest::addColumn<double>("ratio");

    // Each luminance gets 0.05 added before the division: (1 + 0.05) / (0 + 0.05) = 21, the
    // largest ratio there is. The next row checks that the lighter colour is put on top in either
    // order.
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("either order") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("the same colour") << QColor(0x35, 0x84, 0xe4) << QColor(0x35, 0x84, 0xe4) << 1.0;
    QTest::newRow("pure blue on white") << QColor(0, 0, 255) << QColor(Qt::white) << 8.59;
    QTest::newRow("the lightest grey that reads on white")
        << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
}

void TestAccessibility::contrastRatioByTheFormula()
{
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    QFETCH(double, ratio);

    // Rounded to two decimals to match the table: blue on white comes to about 8.592, which gives
    // 8.59.
    QCOMPARE(std::round(contrastRatio(first, second) * 100) / 100, ratio);
}

void TestAccessibility::linkColourReads_data()
{
    QTest::addColumn<QColor>("paletteLink");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("expected"); // invalid: a readable shade of the palette's link

    const QColor blue(0, 0, 255);
    // Pure blue has a contrast of about 7.5 on this grey. On the darker grey of the next row it
    // drops to about 3.3, under the limit of 4.5, so a shade of the palette's link has to take
    // over.
    QTest::newRow("light: pure blue")
        << QColor(0x35, 0x84, 0xe4) << QColor(0xef, 0xef, 0xef) << blue;
    QTest::newRow("light, but too dark for blue: the palette's link, darkened")
        << QColor(0x35, 0x84, 0xe4) << QColor(0xa0, 0xa0, 0xa0) << QColor();
    QTest::newRow("dark, a link that reads: as it is")
        << QColor(0x8a, 0xb4, 0xf8) << QColor(0x20, 0x21, 0x24) << QColor(0x8a, 0xb4, 0xf8);
    QTest::newRow("dark, a dim link: lightened")
        << QColor(0x35, 0x84, 0xe4) << QColor(0x35, 0x35, 0x35) << QColor();
}

void TestAccessibility::linkColourReads()
{
    QFETCH(QColor, paletteLink);
    QFETCH(QColor, background);
    QFETCH(QColor, expected);

    const QColor colour = linkColour(paletteLink, background);
    // This must hold for each row, whichever way the colour was chosen; the checks after it ask
    // whether the right colour was chosen.
    QVERIFY2(contrastRatio(colour, background) >= 4.5, qPrintable(colour.name()));
    if (expected.isValid()) {
        QCOMPARE(colour, expected);
        return;
    }
    // A shade made readable keeps the hue of the palette's link and differs in lightness: lighter
    // on a background under 128, darker on others.
    QCOMPARE(colour.hslHue(), paletteLink.hslHue());
    const bool lighter = background.lightness() < 128;
    QCOMPARE(colour.lightness() > paletteLink.lightness(), lighter);
    // No further than it must: a step back toward the palette's link no longer reads.
    QColor stepBack = colour.toHsl();
    // Moves the lightness by 0.02 of its range back toward the palette's link. If that shade still
    // read, the colour would have been moved further than needed.
    stepBack.setHslF(stepBack.hslHueF(), stepBack.hslSaturationF(),
                     stepBack.lightnessF() + (lighter ? -0.02f : 0.02f));
    QVERIFY(contrastRatio(stepBack, background) < 4.5);
}

void TestAccessibility::textReadsOnLightAndDarkDesktops_data()
{
    QTest::addColumn<QString>("atStart");
    QTest::addColumn<QString>("later"); // the desktop's palette while the program runs

    QTest::newRow("light desktop") << "light"
                                   << "light";
    QTest::newRow("dark desktop") << "dark"
                                  << "dark";
    QTest::newRow("turns dark while the program runs") << "light"
                                                       << "dark";
    QTest::newRow("turns light again") << "dark"
                                       << "light";
    QTest::newRow("dark, with light buttons") << "light buttons"
                                              << "light buttons";
}

// No text is drawn in a colour too close to what lies behind it, whatever the desktop's
// palette, also when it changes while the program runs. The link keeps its pure blue where it
// reads, and takes the palette's link colour where it does not.
void TestAccessibility::textReadsOnLightAndDarkDesktops()
{
    QFETCH(QString, atStart);
    QFETCH(QString, later);

    // A dark palette whose buttons alone are light, with dark text on them. It catches a button
    // text measured or drawn against the window colour instead of the button's own.
    QPalette lightButtons = darkPalette();
    lightButtons.setColor(QPalette::Button, QColor(0xd6, 0xd6, 0xd6));
    lightButtons.setColor(QPalette::ButtonText, QColor(0x1a, 0x1a, 0x1a));
    const std::map<QString, QPalette> palettes = {
        {u"light"_s, lightPalette}, {u"dark"_s, darkPalette()}, {u"light buttons"_s, lightButtons}};
    // Set before the window is built, so that the window meets this palette at its start and not
    // as a change.
    QApplication::setPalette(palettes.at(atStart));
    StartedWindow started;
    // The check below reads the Active colours, so the window must be active before its picture is
    // taken.
    QVERIFY(QTest::qWaitForWindowActive(&started.window));
    const QPalette& desktop = palettes.at(later);
    // The change is made on the window alone; the application keeps the palette it started with.
    if (later != atStart)
        started.window.setPalette(desktop);

    // Taken after the change of palette, so the pixels belong to the same colours that the loop
    // reads from the widgets.
    const QImage picture = started.window.grab().toImage();
    int checked = 0;
    for (QWidget* widget : started.window.findChildren<QWidget*>()) {
        const bool showsText =
            qobject_cast<QLabel*>(widget) || qobject_cast<QLineEdit*>(widget) ||
            qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
            qobject_cast<QGroupBox*>(widget) || qobject_cast<QAbstractScrollArea*>(widget);
        // Widgets without an object name are mostly inner parts of Qt's own controls, which are
        // covered by the control they belong to.
        if (!showsText || !widget->isVisible() || widget->objectName().isEmpty())
            continue;
        // A disabled widget is painted in other colours than an enabled one, and its text has to
        // be readable as well.
        const auto group = widget->isEnabled() ? QPalette::Active : QPalette::Disabled;
        const QColor text = widget->palette().color(group, textRole(widget));
        const QColor background = drawnBackground(picture, &started.window, widget, group);
        QVERIFY2(contrastRatio(text, background) >= 4.5,
                 qPrintable(widget->objectName() + u": "_s + text.name() + u" on "_s +
                            background.name()));
        ++checked;
    }
    // Keeps the test from passing because the filter above left out nearly everything.
    QVERIFY(checked > 40);

    const QColor link =
        started.find(u"lblLink"_s)->palette().color(QPalette::Active, QPalette::WindowText);
    // The palette at the end decides, so a window that turned light again must be back at pure
    // blue. The hues tell the cases apart: pure blue has 240, the dark palette's link about 213.
    if (later == u"light")
        QCOMPARE(link, QColor(0, 0, 255));
    else
        QCOMPARE(link.hslHue(), desktop.color(QPalette::Link).hslHue());

    // The score panel takes no input, yet is drawn in the palette's colours as it would be
    // enabled.
    auto* panel = started.find(u"picContain"_s);
    // Both pictures show the same panel with the same content, so enabling it is the one
    // difference between them. The panel is then disabled again, as it was found.
    const QImage disabled = panel->grab().toImage();
    panel->setEnabled(true);
    const QImage enabled = panel->grab().toImage();
    panel->setEnabled(false);
    QVERIFY2(disabled == enabled, "the disabled score panel is drawn differently");
}

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because a class with Q_OBJECT is declared in a source file here, not in a header.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
