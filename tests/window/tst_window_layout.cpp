#include "support/FakeServices.h"
#include "support/TestFiles.h"
#include "window/AccessKeyLabel.h"
#include "window/FontWarmUp.h"
#include "window/MainWindow.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

// How the window lays out what it shows: the attack table's rows, the captions in their
// boxes, and the contents of the frames below their lines. The checks go by the face the window
// was given, so they hold in whichever face the machine has.
class TestWindowLayout final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void attackTableRowsAreOneLineEach_data();
    void attackTableRowsAreOneLineEach();
    void captionsFitTheirBoxes_data();
    void captionsFitTheirBoxes();
    void fixedCaptionsShareOneFace();
    void freeFacesServeWhereTheDesignsAreMissing_data();
    void freeFacesServeWhereTheDesignsAreMissing();
    void systemTextsShowTheirLastLineWhole_data();
    void systemTextsShowTheirLastLineWhole();
    void frameContentsClearTheLine_data();
    void frameContentsClearTheLine();

private:
    template <typename Widget = QWidget> Widget* find(const QString& name) const
    {
        auto* widget = window->findChild<Widget*>(name);
        if (!widget)
            qFatal("no widget %s", qPrintable(name));
        return widget;
    }

    QTemporaryDir folder;
    FakeServices fakes;
    std::unique_ptr<MainWindow> window;
};

namespace {
// One class for each progression of the attack table.
const QByteArray layoutSystem = "//System\nLayout Rules\n//End\n"
                                "//RaceCount\n1\n//End\n"
                                "//Races\nFolk;+0;+0;+0;+0;+0;+0;Sees well\n//End\n"
                                "//SkillCount\n1\n//End\n"
                                "//Skills\nClimb;Str\n//End\n"
                                "//ClassCount\n3\n//End\n"
                                "//Classes\n"
                                "Fighter;d10;1:1;OMM;2;O\n"
                                "Rogue;d6;3:4;MOM;8;O\n"
                                "Wizard;d4;1:2;MMO;2;O\n"
                                "//End\n//EOF\n";

// The shown text of a caption: without the "&" of its access key.
QString withoutAccessKey(QString caption)
{
    return caption.remove(u'&');
}

// The rows of an image in which some pixel differs from its bottom right one.
QList<bool> inkedRows(const QImage& image)
{
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    QList<bool> rows(image.height(), false);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() && !rows[y]; ++x)
            rows[y] = image.pixel(x, y) != background;
    return rows;
}

// The rows of a widget's image, top to bottom, where a column in its middle is darker than
// the widget's background: the frame's top and bottom lines.
std::pair<int, int> frameLines(const QImage& image)
{
    const int x = image.width() / 2;
    const int background = qGray(image.pixel(x, 0));
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (qGray(image.pixel(x, y)) < background - 24) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    return {top, bottom};
}
} // namespace

void TestWindowLayout::init()
{
    writeFile(folder.filePath(QStringLiteral("default.stm")), layoutSystem);
    window = std::make_unique<MainWindow>(fakes.forProgramIn(folder.path()));
    window->start();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestWindowLayout::cleanup()
{
    window.reset();
}

void TestWindowLayout::attackTableRowsAreOneLineEach_data()
{
    QTest::addColumn<int>("classIndex");
    QTest::addColumn<QString>("lastRow");

    QTest::newRow("full, 1:1") << 0 << "20\t+20/+15/+10/+5";
    QTest::newRow("three-quarter, 3:4") << 1 << "20\t+15/+10/+5";
    QTest::newRow("half, any other text") << 2 << "20\t+10/+5";
}

void TestWindowLayout::attackTableRowsAreOneLineEach()
{
    QFETCH(int, classIndex);
    QFETCH(QString, lastRow);

    // Picked by hand: the first entry, then down the list.
    auto* classes = find<QComboBox>(QStringLiteral("cmbClass"));
    QTest::keyClick(classes, Qt::Key_Home);
    for (int i = 0; i < classIndex; ++i)
        QTest::keyClick(classes, Qt::Key_Down);
    QCOMPARE(classes->currentIndex(), classIndex);
    auto* box = find<QPlainTextEdit>(QStringLiteral("txtBAB"));
    QTextDocument* document = box->document();
    QCOMPARE(document->blockCount(), 20);
    QCOMPARE(document->lastBlock().text(), lastRow);

    qreal bonusColumn = -1;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        document->documentLayout()->blockBoundingRect(block); // lays the block out
        QTextLayout* layout = block.layout();
        QVERIFY2(layout->lineCount() == 1, qPrintable(block.text()));
        const qreal x = layout->lineAt(0).cursorToX(block.text().indexOf(u'\t') + 1);
        if (bonusColumn < 0)
            bonusColumn = x;
        QVERIFY2(x == bonusColumn, qPrintable(block.text())); // the bonuses line up
    }
    // The bonuses stand apart from the widest level.
    QVERIFY(bonusColumn > box->fontMetrics().horizontalAdvance(QStringLiteral("20 ")));
}

void TestWindowLayout::captionsFitTheirBoxes_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");

    const std::pair<const char*, const char*> captions[] = {
        {"Label7", "System Used:"},
        {"Label8", "Race:"},
        {"Label13", "Class:"},
        {"Label14", "Hit Die:"},
        {"Label15", "Base Attack Bonus"},
        {"Label10", "3d6 six times, in order"},
        {"Label9", "4d6 six times, in order"},
        {"Label11", "5d6 six times, in order"},
        {"Label12", "Roll twice per score"},
        {"Label1", "Strength"},
        {"Label2", "Dexterity"},
        {"Label3", "Constitution"},
        {"Label4", "Intelligence"},
        {"Label5", "Wisdom"},
        {"Label6", "Charisma"},
        {"Label19", "Good Saves:"},
        {"Label21", "(+2 at Level 1)"},
        {"Label22", "Moderate Saves:"},
        {"Label23", "(+1 at Level 1)"},
        {"Label17", "Skill Points per Level:"},
        {"Label16", "Racial Abilities:"},
        {"Label18", "Class Skills:"},
        {"Label20", "System Notes:"},
        {"Label24", "Name:"},
        {"Label25", "Traits:"},
        {"Label26", "&Level:"},
        {"cmdChange", "&Change"},
        {"cmdGenerate", "&Generate"},
        {"cmdReroll", "Reroll Scores"},
        {"optMethod0", "&Average:"},
        {"optMethod1", "&Organic:"},
        {"optMethod2", "&High Power:"},
        {"chkElite", "&Elite"},
    };
    for (const auto& [control, caption] : captions)
        QTest::newRow(caption) << control << caption;
}

void TestWindowLayout::captionsFitTheirBoxes()
{
    QFETCH(QString, control);
    QFETCH(QString, caption);

    auto* widget = find(control);
    const QFontMetrics metrics = widget->fontMetrics();
    QVERIFY(metrics.height() <= widget->height());
    const int advance = metrics.horizontalAdvance(withoutAccessKey(caption));
    const auto needs = [advance](int width) {
        return QStringLiteral("needs %1 of %2 pixels").arg(advance).arg(width).toUtf8();
    };
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QCOMPARE(button->text(), caption);
        // The part of the button that the style gives its caption, beside the indicator and
        // inside the bevel.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QStyle::SubElement captionArea =
            qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
            : qobject_cast<QCheckBox*>(button)  ? QStyle::SE_CheckBoxContents
                                                : QStyle::SE_PushButtonContents;
        const int width = button->style()->subElementRect(captionArea, &option, button).width();
        QVERIFY2(advance <= width, needs(width).constData());
        return;
    }
    auto* label = qobject_cast<QLabel*>(widget);
    QCOMPARE(label->text(), caption); // an access key's "&" is the label's own
    QVERIFY2(advance <= label->width(), needs(label->width()).constData());
    // A caption that draws past its design box does so where nothing stands beside it: it
    // meets a neighbour at most at the one-pixel edge the design gives them.
    for (QWidget* sibling :
         label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect overlap = sibling->geometry().intersected(label->geometry());
        QVERIFY2(sibling == label || sibling->isHidden() || overlap.isEmpty() ||
                     overlap.width() == 1 || overlap.height() == 1,
                 qPrintable(sibling->objectName()));
    }
}

void TestWindowLayout::fixedCaptionsShareOneFace()
{
    const QFont face = find(QStringLiteral("Label7"))->font();
    for (const QLabel* label :
         window->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^Label[0-9]+$"))))
        QVERIFY2(label->font() == face, qPrintable(label->objectName()));
    QCOMPARE(face.pointSizeF(), 8.25);
    QCOMPARE(QFontInfo(face).family(), QFontInfo(window->font()).family());
}

void TestWindowLayout::freeFacesServeWhereTheDesignsAreMissing_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("design");
    QTest::addColumn<QString>("free");

    QTest::newRow("captions") << "Label7"
                              << "MS Sans Serif"
                              << "Liberation Sans";
    QTest::newRow("attack table") << "txtBAB"
                                  << "Courier New"
                                  << "Liberation Mono";
    QTest::newRow("scores") << "txtStat0"
                            << "Courier New"
                            << "Liberation Mono";
}

void TestWindowLayout::freeFacesServeWhereTheDesignsAreMissing()
{
    QFETCH(QString, control);
    QFETCH(QString, design);
    QFETCH(QString, free);

    if (!QFontDatabase::styles(design).isEmpty() || QFontDatabase::styles(free).isEmpty())
        QSKIP("the design's face is installed, or the free one is not");
    const QFont face = find(control)->font();
    QCOMPARE(QFontInfo(face).family(), free);
    QCOMPARE(face.stretch(), int(QFont::AnyStretch)); // as it is, not narrowed
}

void TestWindowLayout::systemTextsShowTheirLastLineWhole_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");

    // Words without ascenders, so that the lines' ink stands apart, and with descenders.
    const QString words = QStringLiteral("gypsy query ").repeated(20);
    QTest::newRow("system name, one line") << "lblSystem" << words;
    QTest::newRow("notes, three lines") << "lblNotes" << words;
    QTest::newRow("notes with an access key, drawn as rich text")
        << "lblNotes" << QStringLiteral("&") + words;
}

void TestWindowLayout::systemTextsShowTheirLastLineWhole()
{
    QFETCH(QString, label);
    QFETCH(QString, caption);

    auto* shown = find<AccessKeyLabel>(label);
    shown->setCaption(caption);
    const QImage image = shown->grab().toImage();
    // The same text in the same face with room for every line.
    QLabel whole(shown->text());
    whole.setTextFormat(shown->textFormat());
    whole.setFont(shown->font());
    whole.setWordWrap(true);
    whole.setAlignment(shown->alignment());
    whole.resize(shown->width(), 10 * shown->height());
    const QImage wholeImage = whole.grab().toImage();

    const QList<bool> rows = inkedRows(image);
    const QList<bool> wholeRows = inkedRows(wholeImage);
    const qsizetype lowest = rows.lastIndexOf(true);
    QVERIFY(lowest > 0);
    QCOMPARE(rows.first(lowest + 1), wholeRows.first(lowest + 1));
    QVERIFY2(!wholeRows[lowest + 1], "the last line shown is cut at the bottom");
}

void TestWindowLayout::frameContentsClearTheLine_data()
{
    QTest::addColumn<QString>("frame");

    QTest::newRow("Method") << "fraMethod";
    QTest::newRow("Score") << "fraContainer";
}

void TestWindowLayout::frameContentsClearTheLine()
{
    QFETCH(QString, frame);

    auto* box = find<QGroupBox>(frame);
    QImage image(box->size(), QImage::Format_RGB32);
    box->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const auto [topLine, bottomLine] = frameLines(image);
    QVERIFY(topLine > box->fontMetrics().height() / 2); // below the title
    QVERIFY(bottomLine > topLine);

    const QList<QWidget*> contents = box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QVERIFY(!contents.isEmpty());
    for (const QWidget* child : contents) {
        // At least one pixel of the frame's inside shows between a control and a line.
        QVERIFY2(child->geometry().top() >= topLine + 2, qPrintable(child->objectName()));
        QVERIFY2(child->geometry().bottom() <= bottomLine - 2, qPrintable(child->objectName()));
        // A description stands on the row of the control to its left.
        if (!qobject_cast<const QLabel*>(child))
            continue;
        for (const QWidget* other : contents)
            if (qobject_cast<const QAbstractButton*>(other) &&
                other->geometry().right() <= child->geometry().left() + 1 &&
                other->geometry().bottom() > child->geometry().top() &&
                other->geometry().top() < child->geometry().bottom())
                QCOMPARE(child->geometry().top(), other->geometry().top());
    }
}

// The window's faces are found as the program finds them: fontconfig's configuration read on
// the warm-up's thread while the application is made.
int main(int argc, char* argv[])
{
    FontWarmUp fonts;
    QApplication application(argc, argv);
    fonts.finish();
    TestWindowLayout test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_window_layout.moc"
