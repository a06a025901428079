#include "window/AccessKeyLabel.h"
#include "window/PersonBand.h"
#include "window/WindowLayout.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QTextDocument>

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
    void rowsStandBelowTheDesignsControls_data();
    void rowsStandBelowTheDesignsControls();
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

// What an AccessKeyLabel shows of its caption.
QString shown(const QString& caption)
{
    AccessKeyLabel label;
    label.setCaption(caption);
    if (label.textFormat() == Qt::PlainText)
        return label.text();
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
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
    const QList<QWidget*> band = {layout.nameHeading, layout.nameCaption, layout.traitsHeading,
                                  layout.traitsCaption};
    // The band is placed once for another system first: placing it again leaves nothing of
    // that.
    placePersonBand(layout, !nameRow, PersonBandRows::mostTraitLines - lines);
    const int height = placePersonBand(layout, nameRow, lines);

    QCOMPARE(!layout.nameHeading->isHidden(), nameRow);
    QCOMPARE(!layout.nameCaption->isHidden(), nameRow);
    QCOMPARE(!layout.traitsHeading->isHidden(), lines > 0);
    QCOMPARE(!layout.traitsCaption->isHidden(), lines > 0);
    if (!nameRow && lines == 0) {
        QCOMPARE(height, designHeight);
        return;
    }
    int lowest = 0;
    for (qsizetype i = 0; i < design.size(); ++i) {
        if (band.contains(design[i]))
            continue;
        QCOMPARE(design[i]->geometry(), places[i]); // the design's controls stay where they are
        if (!design[i]->isHidden())
            lowest = std::max(lowest, design[i]->geometry().bottom());
    }
    QCOMPARE(lowest, designHeight - 1);
    int top = lowest + 1;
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

QTEST_MAIN(TestPersonBand)
#include "tst_person_band.moc"
