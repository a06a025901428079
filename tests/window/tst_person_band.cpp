#include "support/FakeServices.h"
#include "support/FixtureFolder.h"
#include "window/AccessKeyLabel.h"
#include "window/MainWindow.h"
#include "window/PersonBand.h"
#include "window/WindowLayout.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextDocument>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

// The band of the name and traits below the design's controls: which rows a system needs, the
// texts they show, and where they stand.
class TestPersonBand final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsFollowTheSystem_data();
    void rowsFollowTheSystem();
    void textsShowAsTheyAre_data();
    void textsShowAsTheyAre();
    void levelFiguresShowOnThreeLines_data();
    void levelFiguresShowOnThreeLines();
    void widestFiguresFitTheBand();
    void rowsStandBelowTheDesignsControls_data();
    void rowsStandBelowTheDesignsControls();
    void generateShowsTheNameAndTraits_data();
    void generateShowsTheNameAndTraits();
    void picksAfterGenerate_data();
    void picksAfterGenerate();
    void historyKeepsNamesAndTraits();
    void newNameAndNewTraitsDrawOnlyThemselves_data();
    void newNameAndNewTraitsDrawOnlyThemselves();
    void windowTakesTheBandsRoomBeforeItIsShown_data();
    void windowTakesTheBandsRoomBeforeItIsShown();
    void changeFitsTheWindowToTheBand();
    void failedChangeKeepsTheBand();
    void changeForgetsTheCharactersNameAndTraits();
    void reloadShowsTheKeptNameInTheBand();
    void bandIsReadSelectedAndColouredAsTheWindow();
    void longTextsWrapToThreeLines_data();
    void longTextsWrapToThreeLines();
    void longNameAndTraitShowInTheWindow();
};

namespace {
NameList names(const QString& race, const QStringList& given, const QStringList& family = {})
{
    return NameList{race, given, family};
}

std::vector<TraitTable> traitLines(int count, const QStringList& options = {u"some"_s})
{
    std::vector<TraitTable> tables;
    for (int i = 0; i < count; ++i)
        tables.push_back({u"Trait %1"_s.arg(i + 1), options});
    return tables;
}

// What a label shows, plain or rich.
QString shown(const QLabel& label)
{
    if (label.textFormat() == Qt::PlainText)
        return label.text();
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
}

// What an AccessKeyLabel shows of a caption.
// A text of the band as the window shows it, literally.
QString shown(const QString& text)
{
    AccessKeyLabel label;
    label.setCaption(literalCaption(text));
    return shown(label);
}

// A system of two races and two classes, with the Names and Traits lines given (none when
// empty).
QByteArray systemFile(const QByteArray& names, const QByteArray& traits)
{
    QByteArray text = "//System\r\nBand Rules\r\n//End\r\n//RaceCount\r\n2\r\n//End\r\n"
                      "//Races\r\nElf;+0;+2;+0;+0;+0;+0;Keen eyes\r\n"
                      "Dwarf;+0;+0;+2;+0;+0;-2;Stout\r\n//End\r\n"
                      "//SkillCount\r\n1\r\n//End\r\n//Skills\r\nClimb;Str\r\n//End\r\n"
                      "//ClassCount\r\n2\r\n//End\r\n//Classes\r\n"
                      "Fighter;d10;1:1;OMM;2;O\r\nRogue;d6;3:4;MOM;8;O\r\n//End\r\n";
    if (!names.isEmpty())
        text += "//Names\r\n" + names + "//End\r\n";
    if (!traits.isEmpty())
        text += "//Traits\r\n" + traits + "//End\r\n";
    return text + "//EOF\r\n";
}

// The elves have family names, the dwarves none.
const QByteArray elfAndDwarfNames = "Elf;Ana\\Bel\\Cai;Oak\\Ash\r\nDwarf;Dor\\Eli\r\n";
const QByteArray twoTraits = "Demeanour;gruff\\calm\\merry\r\nQuirk;hums\\whistles\r\n";
const QByteArray brokenSystem = "//System\r\nBroken\r\n//End\r\n//RaceCount\r\nmany\r\n//End\r\n";

// The draw that picks entry `entry` of a list of `entries` names or options.
double pick(int entry, int entries)
{
    return (entry + 0.5) / entries;
}

// The draws of Generate with Average: the dice, all showing 4, then the race and the class.
QList<double> generateDraws(int race, int characterClass)
{
    return FeedRandom::roll({4, 4, 4, 4, 4, 4}) +
           QList{FeedRandom::draw(race, 2), FeedRandom::draw(characterClass, 2)};
}

// The real window on a program folder whose default.stm is the system given, with the draws fed
// to it; started by start().
struct Program {
    explicit Program(const QByteArray& system) { folder.write(system, u"default.stm"_s); }

    MainWindow& start()
    {
        window = std::make_unique<MainWindow>(fakes.forProgramIn(folder.path()));
        window->start();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the window was not shown");
        return *window;
    }
    // Draws fed from here on, after those the window has taken.
    void feed(const QList<double>& draws)
    {
        // Draws past the values fed gave the source's value afterwards: they count too.
        QList<double>& values = fakes.random.values;
        values.resize(fakes.random.draws, fakes.random.afterwards);
        values += draws;
    }

    template <typename Widget = QWidget> Widget* find(const QString& name) const
    {
        auto* widget = window->findChild<Widget*>(name);
        if (!widget)
            qFatal("no widget %s", qPrintable(name));
        return widget;
    }
    QString shown(const char* label) const { return ::shown(*find<QLabel>(QLatin1String(label))); }
    QString name() const { return shown("lblName"); }
    QString traits() const { return shown("lblTraits"); }
    void click(const char* button) const
    {
        QTest::mouseClick(find<QPushButton>(QLatin1String(button)), Qt::LeftButton);
    }
    // An entry picked by hand from the open list, also the one already selected.
    void pick(const char* list, int index) const
    {
        auto* entries = find<QComboBox>(QLatin1String(list));
        entries->setCurrentIndex(index);
        Q_EMIT entries->activated(index);
    }
    void change(const QString& file)
    {
        fakes.chooser.answers.enqueue(file);
        click("cmdChange");
    }

    FixtureFolder folder;
    FakeServices fakes;
    std::unique_ptr<MainWindow> window;
};

// Counts the window's resizes once it is shown, and keeps its size when it was.
class ShownSize final : public QObject {
public:
    QSize atShow;
    int resizesAfter = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && !atShow.isValid())
            atShow = window->size();
        else if (event->type() == QEvent::Resize && atShow.isValid())
            ++resizesAfter;
        return false;
    }
};

// Every widget of the window but the band's, by name, with its place and whether it shows.
std::map<QString, std::pair<QRect, bool>> designPlaces(const QWidget& window)
{
    std::map<QString, std::pair<QRect, bool>> places;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        if (name.isEmpty() || name == u"Label24" || name == u"lblName" || name == u"Label25" ||
            name == u"lblTraits")
            continue;
        places[name] = {widget->geometry(), widget->isVisible()};
    }
    return places;
}
} // namespace

void TestPersonBand::rowsFollowTheSystem_data()
{
    QTest::addColumn<std::vector<NameList>>("nameLists");
    QTest::addColumn<std::vector<TraitTable>>("traits");
    QTest::addColumn<bool>("nameRow");
    QTest::addColumn<int>("lines");

    const std::vector<NameList> none;
    QTest::newRow("neither: no band") << none << traitLines(0) << false << 0;
    QTest::newRow("names for one race")
        << std::vector{names(u"Elf"_s, {u"Ana"_s})} << traitLines(0) << true << 0;
    QTest::newRow("names for every race")
        << std::vector{names(u"*"_s, {u"Ana"_s}, {u"Oak"_s})} << traitLines(0) << true << 0;
    QTest::newRow("family names alone name nobody")
        << std::vector{names(u"Elf"_s, {}, {u"Oak"_s})} << traitLines(0) << false << 0;
    QTest::newRow("one trait line") << none << traitLines(1) << false << 1;
    QTest::newRow("three trait lines and names")
        << std::vector{names(u"Elf"_s, {u"Ana"_s})} << traitLines(3) << true << 3;
    QTest::newRow("a trait line without options draws nothing")
        << none << traitLines(2, {}) << false << 0;
    QTest::newRow("as many trait lines as the band holds")
        << none << traitLines(PersonBandRows::mostTraitLines) << false
        << PersonBandRows::mostTraitLines;
    QTest::newRow("more: the rest are cut off")
        << none << traitLines(PersonBandRows::mostTraitLines + 1) << false
        << PersonBandRows::mostTraitLines;
}

void TestPersonBand::rowsFollowTheSystem()
{
    QFETCH(std::vector<NameList>, nameLists);
    QFETCH(std::vector<TraitTable>, traits);
    QFETCH(bool, nameRow);
    QFETCH(int, lines);

    GameSystem system;
    system.names = nameLists;
    system.traits = traits;
    const PersonBandRows rows = personBandRows(system);
    QCOMPARE(rows.name, nameRow);
    QCOMPARE(rows.traitLines, lines);
    QCOMPARE(rows.isEmpty(), !nameRow && lines == 0);
}

void TestPersonBand::textsShowAsTheyAre_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("traits"); // label and option, in turn
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<QString>("shownTraits");

    QTest::newRow("none") << "" << QStringList() << ""
                          << "";
    QTest::newRow("in file order, one a line")
        << "Aldric Ashdown" << QStringList{u"Quirk"_s, u"hums"_s, u"Demeanour"_s, u"gruff"_s}
        << "Aldric Ashdown"
        << "Quirk: hums\nDemeanour: gruff";
    QTest::newRow("an ampersand is no access key")
        << "Salt & Steel" << QStringList{u"R&D"_s, u"&&"_s} << "Salt & Steel"
        << "R&D: &&";
    QTest::newRow("markup is text")
        << "<b>Ana</b>" << QStringList{u"<i>Mood</i>"_s, u"&amp;"_s} << "<b>Ana</b>"
        << "<i>Mood</i>: &amp;";
}

void TestPersonBand::textsShowAsTheyAre()
{
    QFETCH(QString, name);
    QFETCH(QStringList, traits);
    QFETCH(QString, shownName);
    QFETCH(QString, shownTraits);

    Character character;
    character.name = name;
    for (qsizetype i = 0; i + 1 < traits.size(); i += 2)
        character.traits.append({traits[i], traits[i + 1]});
    QCOMPARE(shown(personNameCaption(character)), shownName);
    QCOMPARE(shown(personTraitsCaption(character)), shownTraits);
}

namespace {
// A character of the class line given, with the scores given and every hit-point roll showing
// roll.
Character characterOfClass(const QString& line, const QList<qint16>& scores, qint16 roll)
{
    Character character;
    for (int i = 0; i < AbilityScores::count; ++i)
        character.scores.setScore(i, scores.value(i, 10));
    character.baseScores = character.scores;
    CharacterClass record;
    record.parseLine(line, 1);
    character.characterClass.index = 0;
    character.characterClass.name = record.name();
    character.characterClass.record = record;
    character.hitPointRolls.fill(roll);
    return character;
}
} // namespace

// The band's figures, worked out by hand: a good and two poor saves, a moderate save without a
// Saves line (a number at level 1 only), modifiers that would give less than 1 hit point a
// level, a hit die that is not a die, the first and the last level.
void TestPersonBand::levelFiguresShowOnThreeLines_data()
{
    QTest::addColumn<Character>("character");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("shownText");

    // Str 16, Dex 12, Con 14, Int 10, Wis 8; every later level's roll a 6.
    const Character fighter =
        characterOfClass(u"Fighter;d10;1:1;OPP;2;O"_s, {16, 12, 14, 10, 8, 10}, 6);
    QTest::newRow("level 1: the die's maximum")
        << fighter << 1
        << u"HD 1d10+2 (12 hp) \u00B7 Init +1 \u00B7 Fort +4, Ref +1, Will -1\n"
           u"Base Atk +1 \u00B7 Skill points 8 (2 \u00D7 4)\n"
           u"Melee +4 \u00B7 Ranged +2"_s;
    QTest::newRow("level 3")
        << fighter << 3
        << u"HD 3d10+6 (28 hp) \u00B7 Init +1 \u00B7 Fort +5, Ref +2, Will +0\n"
           u"Base Atk +3 \u00B7 Skill points 12 (2 \u00D7 6)\n"
           u"Melee +6 \u00B7 Ranged +4"_s;
    QTest::newRow("level 20: every attack")
        << fighter << 20
        << u"HD 20d10+40 (164 hp) \u00B7 Init +1 \u00B7 Fort +14, Ref +7, Will +5\n"
           u"Base Atk +20/+15/+10/+5 \u00B7 Skill points 46 (2 \u00D7 23)\n"
           u"Melee +23/+18/+13/+8 \u00B7 Ranged +21/+16/+11/+6"_s;
    // Con 3: every level gives 1 hit point; Int 6 leaves 1 skill point a level.
    QTest::newRow("at least 1 hit point and 1 skill point a level")
        << characterOfClass(u"Wizard;d4;1:2;PPO;2;O"_s, {10, 10, 3, 6, 10, 10}, 1) << 2
        << u"HD 2d4-8 (2 hp) \u00B7 Init +0 \u00B7 Fort -4, Ref +0, Will +3\n"
           u"Base Atk +1 \u00B7 Skill points 5 (1 \u00D7 5)\n"
           u"Melee +1 \u00B7 Ranged +1"_s;
    const Character odd = characterOfClass(u"Odd;x&y;3:4;MMM;0;O"_s, {16, 12, 14, 10, 8, 10}, 0);
    QTest::newRow("a moderate save's number at level 1, a hit die that is no die")
        << odd << 1
        << u"HD: hit die 'x&y' is not a die \u00B7 Init +1 \u00B7 Fort +3, Ref +2, Will +0\n"
           u"Base Atk +0 \u00B7 Skill points 4 (1 \u00D7 4)\n"
           u"Melee +3 \u00B7 Ranged +1"_s;
    QTest::newRow("no number above it: the grade")
        << odd << 2
        << u"HD: hit die 'x&y' is not a die \u00B7 Init +1 \u00B7 Fort moderate, Ref moderate, "
           u"Will moderate\n"
           u"Base Atk +1 \u00B7 Skill points 5 (1 \u00D7 5)\n"
           u"Melee +4 \u00B7 Ranged +2"_s;
    QTest::newRow("no class: nothing") << Character() << 5 << QString();
}

void TestPersonBand::levelFiguresShowOnThreeLines()
{
    QFETCH(Character, character);
    QFETCH(int, level);
    QFETCH(QString, shownText);
    QCOMPARE(shown(levelFiguresCaption(character, level)), shownText);
}

// The widest figures a character may have stand whole in the band, each line on its own.
void TestPersonBand::widestFiguresFitTheBand()
{
    QWidget window;
    const WindowLayout layout = buildWindowLayout(window);
    // d12 with Con, Str and Dex 30: 20d12+200; the highest attacks and saves.
    const Character widest =
        characterOfClass(u"Giant;d12;1:1;OOO;12;O"_s, {30, 30, 30, 30, 30, 30}, 12);
    const QString caption = levelFiguresCaption(widest, 20);
    layout.levelFiguresCaption->setCaption(caption);
    const QStringList lines = shown(caption).split(u'\n');
    QCOMPARE(lines.size(), 3);
    const QFontMetrics metrics(layout.levelFiguresCaption->font());
    for (const QString& line : lines)
        QVERIFY2(metrics.horizontalAdvance(line) <=
                     layout.levelFiguresCaption->contentsRect().width(),
                 qPrintable(line));
    QVERIFY(metrics
                .boundingRect(layout.levelFiguresCaption->contentsRect(),
                              Qt::AlignLeft | Qt::AlignTop, shown(caption))
                .height() <= layout.levelFiguresCaption->contentsRect().height());
}

void TestPersonBand::rowsStandBelowTheDesignsControls_data()
{
    QTest::addColumn<bool>("nameRow");
    QTest::addColumn<int>("lines");

    QTest::newRow("no band") << false << 0;
    QTest::newRow("name only") << true << 0;
    QTest::newRow("one trait only") << false << 1;
    QTest::newRow("name and three traits") << true << 3;
    QTest::newRow("name and the most traits") << true << int(PersonBandRows::mostTraitLines);
}

void TestPersonBand::rowsStandBelowTheDesignsControls()
{
    QFETCH(bool, nameRow);
    QFETCH(int, lines);

    QWidget window;
    window.resize(486, designHeight);
    const WindowLayout layout = buildWindowLayout(window);
    QList<QWidget*> design;
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        design.append(child);
    QList<QRect> places;
    for (QWidget* control : design)
        places.append(control->geometry());
    const QList<QWidget*> band = {
        layout.levelHeading, layout.levelBox,      layout.levelFiguresCaption, layout.nameHeading,
        layout.nameCaption,  layout.traitsHeading, layout.traitsCaption};
    // The band is placed once for another system first: placing it again leaves nothing of
    // that.
    placePersonBand(layout, !nameRow, PersonBandRows::mostTraitLines - lines);
    const int height = placePersonBand(layout, nameRow, lines);

    QCOMPARE(!layout.nameHeading->isHidden(), nameRow);
    QCOMPARE(!layout.nameCaption->isHidden(), nameRow);
    QCOMPARE(!layout.traitsHeading->isHidden(), lines > 0);
    QCOMPARE(!layout.traitsCaption->isHidden(), lines > 0);
    for (const QWidget* level : band.first(3))
        QVERIFY(!level->isHidden()); // for every system
    int lowest = 0;
    for (qsizetype i = 0; i < design.size(); ++i) {
        if (band.contains(design[i]))
            continue;
        QCOMPARE(design[i]->geometry(), places[i]); // the design's controls stay where they are
        if (!design[i]->isHidden())
            lowest = std::max(lowest, design[i]->geometry().bottom());
    }
    QCOMPARE(lowest, designHeight - 1);
    // The level's row, then its figures under the spin box, then the name and the traits.
    QVERIFY(layout.levelBox->y() > lowest);
    QCOMPARE(layout.levelHeading->y(), layout.levelBox->y() + 2);
    QVERIFY(layout.levelHeading->geometry().right() < layout.levelBox->x());
    QCOMPARE(layout.levelFiguresCaption->x(), layout.levelHeading->x()); // the band's width
    QVERIFY(layout.levelFiguresCaption->y() > layout.levelBox->geometry().bottom());
    QCOMPARE(layout.levelFiguresCaption->geometry().right(),
             layout.notesCaption->geometry().right());
    QVERIFY(layout.levelFiguresCaption->height() >=
            3 * layout.levelFiguresCaption->fontMetrics().height());
    int top = layout.levelFiguresCaption->geometry().bottom();
    for (const auto& [heading, text] : {std::pair(layout.nameHeading, layout.nameCaption),
                                        std::pair(layout.traitsHeading, layout.traitsCaption)}) {
        if (heading->isHidden())
            continue;
        QVERIFY2(heading->y() > top, qPrintable(heading->objectName())); // one under the other
        QCOMPARE(text->y(), heading->y());                               // on one row
        QVERIFY(heading->geometry().right() < text->x());
        QCOMPARE(text->geometry().right(), layout.notesCaption->geometry().right());
        top = text->geometry().bottom();
    }
    QVERIFY(top < height);
    QVERIFY(height - top <= 10); // a margin below the band, as above the design's first row

    // Each line of the traits row shows whole, however many the system has.
    QStringList traitLines;
    for (int i = 0; i < lines; ++i)
        traitLines.append(u"Quirk %1: hums gypsy songs"_s.arg(i + 1));
    layout.traitsCaption->setCaption(traitLines.join(u'\n'));
    const QRect shownPart = layout.traitsCaption->contentsRect();
    QVERIFY(QFontMetrics(layout.traitsCaption->font())
                .boundingRect(shownPart, Qt::AlignLeft | Qt::AlignTop, layout.traitsCaption->text())
                .height() <= shownPart.height());
}

void TestPersonBand::generateShowsTheNameAndTraits_data()
{
    QTest::addColumn<QList<double>>("draws");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("traits");

    QTest::newRow("an elf: a given and a family name")
        << generateDraws(0, 0) + QList{pick(1, 3), pick(1, 2), pick(2, 3), pick(0, 2)} +
               FeedRandom::hitPointRolls()
        << "Bel Ash"
        << "Demeanour: merry\nQuirk: hums";
    QTest::newRow("a dwarf: a given name alone")
        << generateDraws(1, 1) + QList{pick(1, 2), pick(0, 3), pick(1, 2)} +
               FeedRandom::hitPointRolls()
        << "Eli"
        << "Demeanour: gruff\nQuirk: whistles";
    QTest::newRow("the first entries")
        << generateDraws(0, 1) + QList{0.0, 0.0, 0.0, 0.0} + FeedRandom::hitPointRolls()
        << "Ana Oak"
        << "Demeanour: gruff\nQuirk: hums";
    QTest::newRow("the last entries")
        << generateDraws(0, 0) + QList{0.999999, 0.999999, 0.999999, 0.999999} +
               FeedRandom::hitPointRolls()
        << "Cai Ash"
        << "Demeanour: merry\nQuirk: whistles";
}

// Generate draws the name after the class, then the traits; the selections it makes of the race
// and the class draw nothing more.
void TestPersonBand::generateShowsTheNameAndTraits()
{
    QFETCH(QList<double>, draws);
    QFETCH(QString, name);
    QFETCH(QString, traits);

    Program program(systemFile(elfAndDwarfNames, twoTraits));
    program.start();
    program.feed(draws);
    program.click("cmdGenerate");

    QCOMPARE(program.name(), name);
    QCOMPARE(program.traits(), traits);
    QCOMPARE(program.fakes.random.draws, draws.size());
    QCOMPARE(program.window->character().name, name);
}

void TestPersonBand::picksAfterGenerate_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<double>>("draws"); // fed after the Generate
    QTest::addColumn<QString>("name");
    QTest::addColumn<qsizetype>("drawsTaken");
    QTest::addColumn<qsizetype>("recorded"); // characters in the history

    QTest::newRow("another race by hand: a name for that race")
        << "race 0" << QList{pick(2, 3), pick(0, 2)} << "Cai Oak" << qsizetype(2) << qsizetype(2);
    QTest::newRow("the same race again: the same character")
        << "race 1" << QList<double>() << "Eli" << qsizetype(0) << qsizetype(1);
    QTest::newRow("a class by hand keeps the name")
        << "class 0" << FeedRandom::hitPointRolls() << "Eli" << qsizetype(19) << qsizetype(2);
    QTest::newRow("Reroll Scores keeps the name")
        << "reroll" << FeedRandom::roll({5, 5, 5, 5, 5, 5}) << "Eli" << qsizetype(18)
        << qsizetype(2);
}

// After a Generate of a dwarf named Eli, a race picked by hand draws a new name for that race
// and keeps the traits; the other commands keep both.
void TestPersonBand::picksAfterGenerate()
{
    QFETCH(QString, action);
    QFETCH(QList<double>, draws);
    QFETCH(QString, name);
    QFETCH(qsizetype, drawsTaken);
    QFETCH(qsizetype, recorded);

    Program program(systemFile(elfAndDwarfNames, twoTraits));
    program.start();
    program.feed(generateDraws(1, 1) + QList{pick(1, 2), pick(0, 3), pick(1, 2)} +
                 FeedRandom::hitPointRolls());
    program.click("cmdGenerate");
    const QString traits = program.traits();
    QCOMPARE(program.name(), u"Eli"_s);
    const qsizetype before = program.fakes.random.draws;

    program.feed(draws);
    if (action.startsWith(u"race "))
        program.pick("cmbRace", action.mid(5).toInt());
    else if (action.startsWith(u"class "))
        program.pick("cmbClass", action.mid(6).toInt());
    else
        program.click("cmdReroll");

    QCOMPARE(program.name(), name);
    QCOMPARE(program.traits(), traits);
    QCOMPARE(program.fakes.random.draws - before, drawsTaken);
    const CharacterHistory& history = program.window->history();
    QCOMPARE(history.entries().size(), recorded);
    QCOMPARE(history.entries().last().name, name);
    QCOMPARE(history.entries().last().traits.size(), 2);
}

void TestPersonBand::newNameAndNewTraitsDrawOnlyThemselves_data()
{
    QTest::addColumn<int>("key"); // with Ctrl
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QList<double>>("draws"); // fed after the Generate
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("traits");

    const QString gruffWhistles = u"Demeanour: gruff\nQuirk: whistles"_s;
    QTest::newRow("Ctrl+N: a name for the elf, with a family name")
        << int(Qt::Key_N) << u"cmdGenerate"_s << QList{pick(2, 3), pick(1, 2)} << u"Cai Ash"_s
        << gruffWhistles;
    QTest::newRow("Ctrl+N from the level's spin box")
        << int(Qt::Key_N) << u"spnLevel"_s << QList{pick(0, 3), pick(0, 2)} << u"Ana Oak"_s
        << gruffWhistles;
    QTest::newRow("Ctrl+T: the traits")
        << int(Qt::Key_T) << u"cmdGenerate"_s << QList{pick(2, 3), pick(0, 2)} << u"Bel Ash"_s
        << u"Demeanour: merry\nQuirk: hums"_s;
    QTest::newRow("Ctrl+T from the name")
        << int(Qt::Key_T) << u"lblName"_s << QList{pick(1, 3), pick(1, 2)} << u"Bel Ash"_s
        << u"Demeanour: calm\nQuirk: whistles"_s;
}

// New Name draws a name for the race shown and New Traits the traits, nothing else; each is a
// character of its own in the history, and the one before comes back with its own.
void TestPersonBand::newNameAndNewTraitsDrawOnlyThemselves()
{
    QFETCH(int, key);
    QFETCH(QString, focus);
    QFETCH(QList<double>, draws);
    QFETCH(QString, name);
    QFETCH(QString, traits);

    Program program(systemFile(elfAndDwarfNames, twoTraits));
    MainWindow& window = program.start();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Nothing to draw for before the first Generate.
    QTest::keyClick(&window, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(program.fakes.random.draws, 0);
    QVERIFY(!window.hasCharacter());
    auto* menu = program.find<QMenu>(u"mnuCharacter"_s);
    const auto entry = [menu](const QString& text) {
        Q_EMIT menu->aboutToShow(); // as it opens
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        qFatal("no menu entry %s", qPrintable(text));
    };
    const QString command = key == Qt::Key_N ? u"New Name"_s : u"New Traits"_s;
    QVERIFY(!entry(command)->isEnabled());

    program.feed(generateDraws(0, 1) + QList{pick(1, 3), pick(1, 2), pick(0, 3), pick(1, 2)});
    program.click("cmdGenerate"); // Bel Ash, gruff, whistles
    QVERIFY(entry(command)->isEnabled());
    const Character before = window.character();
    const QString traitsBefore = program.traits();
    const qsizetype drawn = program.fakes.random.draws;
    program.feed(draws);
    program.find(focus)->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), program.find(focus));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::ControlModifier);

    QCOMPARE(program.fakes.random.draws - drawn, draws.size());
    QCOMPARE(program.name(), name);
    QCOMPARE(program.traits(), traits);
    const Character& after = window.character();
    QCOMPARE(after.name, name);
    QCOMPARE(after.baseScores, before.baseScores);
    QCOMPARE(after.scores, before.scores);
    QCOMPARE(after.race, before.race);
    QCOMPARE(after.characterClass, before.characterClass);
    QCOMPARE(window.history().entries().size(), 2);

    QVERIFY(window.showPreviousCharacter());
    QCOMPARE(program.name(), u"Bel Ash"_s);
    QCOMPARE(program.traits(), traitsBefore);
    QVERIFY(window.showNextCharacter());
    QCOMPARE(program.name(), name);
    QCOMPARE(program.traits(), traits);
}

void TestPersonBand::historyKeepsNamesAndTraits()
{
    Program program(systemFile(elfAndDwarfNames, twoTraits));
    program.start();
    program.feed(generateDraws(0, 0) + QList{pick(1, 3), pick(1, 2), pick(2, 3), pick(0, 2)} +
                 FeedRandom::hitPointRolls() + generateDraws(1, 1) +
                 QList{pick(1, 2), pick(0, 3), pick(1, 2)} + FeedRandom::hitPointRolls() +
                 QList{pick(2, 3), pick(0, 2)});
    program.click("cmdGenerate"); // Bel Ash, merry, hums
    program.click("cmdGenerate"); // Eli, gruff, whistles
    program.pick("cmbRace", 0);   // Cai Oak, the traits kept

    const QString merryHums = u"Demeanour: merry\nQuirk: hums"_s;
    const QString gruffWhistles = u"Demeanour: gruff\nQuirk: whistles"_s;
    const std::pair<bool, std::pair<QString, QString>> steps[] = {
        {false, {u"Eli"_s, gruffWhistles}},
        {false, {u"Bel Ash"_s, merryHums}},
        {true, {u"Eli"_s, gruffWhistles}},
        {true, {u"Cai Oak"_s, gruffWhistles}},
    };
    const qsizetype draws = program.fakes.random.draws;
    for (const auto& [forward, shown] : steps) {
        QVERIFY(forward ? program.window->showNextCharacter()
                        : program.window->showPreviousCharacter());
        QCOMPARE(program.name(), shown.first);
        QCOMPARE(program.traits(), shown.second);
    }
    QCOMPARE(program.fakes.random.draws, draws); // stepping draws nothing
}

void TestPersonBand::windowTakesTheBandsRoomBeforeItIsShown_data()
{
    QTest::addColumn<QByteArray>("names");
    QTest::addColumn<QByteArray>("traits");

    QTest::newRow("neither: the level's rows alone") << QByteArray() << QByteArray();
    QTest::newRow("names") << elfAndDwarfNames << QByteArray();
    QTest::newRow("traits") << QByteArray() << twoTraits;
    QTest::newRow("both") << elfAndDwarfNames << twoTraits;
}

// The window appears in its final size, the band's room taken, and every control of the design
// keeps the place and the visibility it has without a band.
void TestPersonBand::windowTakesTheBandsRoomBeforeItIsShown()
{
    QFETCH(QByteArray, names);
    QFETCH(QByteArray, traits);

    Program without(systemFile(QByteArray(), QByteArray()));
    without.start();
    Program program(systemFile(names, traits));
    ShownSize size;
    program.window =
        std::make_unique<MainWindow>(program.fakes.forProgramIn(program.folder.path()));
    program.window->installEventFilter(&size);
    program.window->start();
    QVERIFY(QTest::qWaitForWindowExposed(program.window.get()));
    program.click("cmdGenerate");
    QTest::qWait(10);

    const bool band = !names.isEmpty() || !traits.isEmpty();
    QCOMPARE(size.atShow, program.window->size());
    QCOMPARE(size.resizesAfter, 0);
    QCOMPARE(program.window->width(), 486);
    QCOMPARE(program.window->height() == personBandHeight(false, 0), !band);
    QVERIFY(program.window->height() > designHeight); // the level's rows, for every system
    QVERIFY(program.find(u"spnLevel"_s)->isVisible());
    QVERIFY(program.find(u"lblLevel"_s)->isVisible());
    QCOMPARE(program.find(u"lblName"_s)->isVisible(), !names.isEmpty());
    QCOMPARE(program.find(u"Label24"_s)->isVisible(), !names.isEmpty());
    QCOMPARE(program.find(u"lblTraits"_s)->isVisible(), !traits.isEmpty());
    QCOMPARE(program.find(u"Label25"_s)->isVisible(), !traits.isEmpty());
    without.click("cmdGenerate");
    QCOMPARE(designPlaces(*program.window), designPlaces(*without.window));
}

void TestPersonBand::changeFitsTheWindowToTheBand()
{
    FixtureFolder files;
    const QString none = files.write(systemFile(QByteArray(), QByteArray()));
    const QString both = files.write(systemFile(elfAndDwarfNames, twoTraits));
    const QString names = files.write(systemFile(elfAndDwarfNames, QByteArray()));
    Program program(systemFile(QByteArray(), QByteArray()));
    MainWindow& window = program.start();
    const int levelRows = personBandHeight(false, 0);
    QVERIFY(levelRows > designHeight);
    QCOMPARE(window.height(), levelRows);

    program.change(both);
    const int withBoth = window.height();
    QVERIFY(withBoth > levelRows);
    QVERIFY(program.find(u"lblTraits"_s)->geometry().bottom() < withBoth);
    program.change(names);
    const int withNames = window.height();
    QVERIFY(withNames > levelRows && withNames < withBoth);
    program.change(none);
    QCOMPARE(window.height(), levelRows);

    // A height the user gave the window stays, unless the band needs more.
    window.resize(486, withBoth + 50);
    program.change(names);
    QCOMPARE(window.height(), withBoth + 50);
    program.change(none);
    QCOMPARE(window.height(), withBoth + 50);
    window.resize(486, withNames);
    program.change(both);
    QCOMPARE(window.height(), withBoth);
}

// A failed Change leaves the window's size while its message is up, and a cancel shows the band
// again with the character's name and traits.
void TestPersonBand::failedChangeKeepsTheBand()
{
    Program program(systemFile(elfAndDwarfNames, twoTraits));
    MainWindow& window = program.start();
    program.feed(generateDraws(1, 1) + QList{pick(1, 2), pick(0, 3), pick(1, 2)} +
                 FeedRandom::hitPointRolls());
    program.click("cmdGenerate");
    const QSize size = window.size();
    QSize whileShown;
    program.fakes.messages.whileShown = [&] { whileShown = window.size(); };

    program.change(program.folder.write(brokenSystem));

    QCOMPARE(program.fakes.messages.shown.size(), 1);
    QCOMPARE(whileShown, size);
    QCOMPARE(window.size(), size);
    QCOMPARE(program.name(), u"Eli"_s);
    QCOMPARE(program.traits(), u"Demeanour: gruff\nQuirk: whistles"_s);
    QVERIFY(program.find(u"lblName"_s)->isVisible() && program.find(u"lblTraits"_s)->isVisible());
}

// The name and traits belong to the system they were drawn from: after a Change, a race picked
// before the next Generate is named from the new lists and shows no traits of the old.
void TestPersonBand::changeForgetsTheCharactersNameAndTraits()
{
    Program program(systemFile(elfAndDwarfNames, twoTraits));
    program.start();
    program.click("cmdGenerate");
    QVERIFY(!program.traits().isEmpty());

    program.change(program.folder.write(systemFile("Elf;Zed\r\n", "Mood;sad\r\n")));
    QCOMPARE(program.name(), QString());
    QCOMPARE(program.traits(), QString());
    program.pick("cmbRace", 0);

    QCOMPARE(program.name(), u"Zed"_s);
    QCOMPARE(program.traits(), QString());
    QVERIFY(program.window->character().traits.isEmpty());
}

// A reload keeps the character's name and traits, and the band shows them; a trait line added to
// the file gives the window the room of one more line.
void TestPersonBand::reloadShowsTheKeptNameInTheBand()
{
    Program program(systemFile(elfAndDwarfNames, twoTraits));
    MainWindow& window = program.start();
    program.feed(generateDraws(0, 0) + QList{pick(1, 3), pick(1, 2), pick(2, 3), pick(0, 2)} +
                 FeedRandom::hitPointRolls());
    program.click("cmdGenerate");
    const int height = window.height();

    program.folder.write(systemFile(elfAndDwarfNames, twoTraits + "Motivation;gold\\fame\r\n"),
                         u"default.stm"_s);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F5);

    QCOMPARE(program.fakes.messages.shown.size(), 0);
    QCOMPARE(program.name(), u"Bel Ash"_s);
    QCOMPARE(program.traits(), u"Demeanour: merry\nQuirk: hums"_s);
    QVERIFY(window.height() > height);
}

// The band is read by a screen reader under its captions, its text can be selected from the
// keyboard, in the captions' face, and drawn in the palette's colours, also when they change.
void TestPersonBand::bandIsReadSelectedAndColouredAsTheWindow()
{
    Program program(systemFile(elfAndDwarfNames, twoTraits));
    MainWindow& window = program.start();
    program.feed(generateDraws(0, 0) + QList{pick(1, 3), pick(1, 2), pick(2, 3), pick(0, 2)} +
                 FeedRandom::hitPointRolls());
    program.click("cmdGenerate");

    const std::pair<const char*, std::pair<const char*, QString>> rows[] = {
        {"lblName", {"Label24", u"Bel Ash"_s}},
        {"lblTraits", {"Label25", u"Demeanour: merry\nQuirk: hums"_s}}};
    for (const auto& [text, caption] : rows) {
        auto* label = program.find<QLabel>(QLatin1String(text));
        auto* heading = program.find<QLabel>(QLatin1String(caption.first));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
        QCOMPARE(accessible->role(), QAccessible::StaticText);
        QCOMPARE(accessible->text(QAccessible::Name), heading->text().chopped(1));
        QAccessibleTextInterface* shown = accessible->textInterface();
        QVERIFY(shown);
        QCOMPARE(shown->text(0, shown->characterCount()), caption.second);
        QCOMPARE(heading->buddy(), label);
        QCOMPARE(QFontInfo(label->font()).family(), QFontInfo(heading->font()).family());
        QCOMPARE(label->font().pointSizeF(), heading->font().pointSizeF());
    }

    // The Tab key reaches the band after the design's controls and the line of the file's
    // warnings; the keyboard selects its text.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    program.find(u"cmdReroll"_s)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), program.find(u"cmdWarnings"_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), program.find(u"spnLevel"_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), program.find(u"lblLevel"_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* name = program.find<QLabel>(u"lblName"_s);
    QCOMPARE(QApplication::focusWidget(), name);
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(name->selectedText(), u"Bel Ash"_s);
    QTest::keyClick(name, Qt::Key_C, Qt::ControlModifier); // the selection, not the character
    QCOMPARE(QGuiApplication::clipboard()->text(), u"Bel Ash"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), program.find(u"lblTraits"_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), program.find(u"cmdGenerate"_s));

    QPalette dark = window.palette();
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xec));
    window.setPalette(dark);
    for (const char* text : {"lblName", "lblTraits", "Label24", "Label25"})
        QCOMPARE(program.find(QLatin1String(text))->palette().color(QPalette::WindowText),
                 QColor(0xee, 0xee, 0xec));
}

QTEST_MAIN(TestPersonBand)
#include "tst_person_band.moc"

// Each line of a band's text wraps at blanks, a word longer than the width broken, to at most
// three lines; the last of a longer one ends in an ellipsis. The width holds eight words.
QFont bandTestFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    return font;
}

int bandTestWidth()
{
    return QFontMetrics(bandTestFont()).horizontalAdvance(QStringList(8, u"Saltmere"_s).join(u' '));
}

void TestPersonBand::longTextsWrapToThreeLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("elided");

    const QString word = u"Saltmere"_s;
    const int perLine = bandTestWidth() / QFontMetrics(bandTestFont()).horizontalAdvance(u'm');
    QTest::newRow("empty") << QString() << 0 << false;
    QTest::newRow("one short line") << word << 1 << false;
    QTest::newRow("two short lines") << word + u"\n"_s + word << 2 << false;
    QTest::newRow("words over two lines") << QStringList(12, word).join(u' ') << 2 << false;
    QTest::newRow("words over three lines") << QStringList(20, word).join(u' ') << 3 << false;
    QTest::newRow("words over four lines") << QStringList(28, word).join(u' ') << 3 << true;
    QTest::newRow("a word longer than the width") << QString(perLine * 3 / 2, u'm') << 2 << false;
    QTest::newRow("a name of 32,766 characters") << QString(32766, u'm') << 3 << true;
    QTest::newRow("each line to three") << QString(32766, u'm') + u"\n"_s + word << 4 << true;
    QTest::newRow("emoji across the cut")
        << QString(32765, QChar(0xD83D)) + QChar(0xDE00) << 3 << true;
}

void TestPersonBand::longTextsWrapToThreeLines()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    QFETCH(bool, elided);

    const QFont font = bandTestFont();
    const QFontMetrics metrics(font);
    const int width = bandTestWidth();
    const QStringList shown = bandLines(text, font, width);
    QCOMPARE(shown.size(), lines);
    for (const QString& line : shown)
        QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line.left(80)));
    QCOMPARE(shown.size() >= mostBandLines && shown.at(mostBandLines - 1).endsWith(u'\u2026'),
             elided);
    QCOMPARE(shown.join(u' ').count(u'\u2026'), int(elided));
    // Nothing is lost but at the ellipsis: the lines hold the text's start, in order.
    QString joined = shown.join(QString());
    joined.remove(u' ');
    QString expected = text;
    expected.remove(u' ').remove(u'\n');
    if (text.contains(u'\n') && elided)
        return;
    if (elided)
        joined.chop(1);
    QVERIFY(expected.startsWith(joined));
}

// In the window, a long name and a long trait wrap in the band's width, its rows placed for the
// lines they take, the whole texts in the tooltips; a wider window gives them its width, a
// smaller one is refused.
void TestPersonBand::longNameAndTraitShowInTheWindow()
{
    const QByteArray longName(32766, 'n');
    const QByteArray longTrait = QByteArray("until a mutiny ").repeated(30) + "<b>&amp;</b>";
    Program program(systemFile("Elf;" + longName + "\r\nDwarf;Dor\r\n",
                               "Oath;" + longTrait + "\r\nQuirk;hums\r\n"));
    MainWindow& window = program.start();
    program.feed(generateDraws(0, 0) + QList{pick(0, 1), pick(0, 1), pick(0, 1)} +
                 FeedRandom::hitPointRolls());
    program.click("cmdGenerate");

    auto* name = program.find<QLabel>(u"lblName"_s);
    auto* traits = program.find<QLabel>(u"lblTraits"_s);
    const QStringList nameLines = program.name().split(u'\n');
    QCOMPARE(nameLines.size(), 3);
    QVERIFY(nameLines.constLast().endsWith(u'\u2026'));
    const QStringList traitLines = program.traits().split(u'\n');
    QCOMPARE(traitLines.size(), 4); // the oath on three, ended by "…", the quirk on one
    QVERIFY(traitLines.at(2).endsWith(u'\u2026'));
    QCOMPARE(traitLines.at(3), u"Quirk: hums"_s);
    for (QLabel* label : {name, traits}) {
        for (const QString& line : shown(*label).split(u'\n'))
            QVERIFY(label->fontMetrics().horizontalAdvance(line) <= label->width());
        QCOMPARE(label->height(), 17 + (shown(*label).count(u'\n')) * 15);
    }
    QVERIFY(name->geometry().bottom() < traits->geometry().top());
    QVERIFY(traits->geometry().bottom() < window.height());

    // The tooltip holds the whole text as text, not markup; so does the description.
    QTextDocument tooltip;
    tooltip.setHtml(traits->toolTip());
    const QString wholeTraits = u"Oath: "_s + QString::fromLatin1(longTrait) + u"\nQuirk: hums"_s;
    QCOMPARE(tooltip.toPlainText(), wholeTraits);
    tooltip.setHtml(name->toolTip());
    QCOMPARE(tooltip.toPlainText(), QString::fromLatin1(longName));
    QCOMPARE(name->accessibleDescription(), QString::fromLatin1(longName));
    QCOMPARE(traits->accessibleDescription(), wholeTraits);

    // A wider window: the band's texts use its width, the design's controls keep theirs.
    const auto places = designPlaces(window);
    const int narrowWidth = name->width();
    window.resize(window.width() + 300, window.height() + 100);
    QCOMPARE(name->width(), narrowWidth + 300);
    QVERIFY(program.name().split(u'\n').constFirst().size() > nameLines.constFirst().size());
    auto widerPlaces = designPlaces(window);
    widerPlaces[u"lblLevel"_s] = places.at(u"lblLevel"_s);
    QCOMPARE(widerPlaces, places);
    // A smaller window is refused: nothing of the design or the band is hidden.
    window.resize(300, 200);
    QCOMPARE(window.width(), 486);
    QVERIFY(traits->geometry().bottom() < window.height());
    QCOMPARE(window.minimumHeight(), window.height());
}
