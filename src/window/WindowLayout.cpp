#include "window/WindowLayout.h"

#include "generation/LevelFigures.h"
#include "window/AccessKeyLabel.h"
#include "window/LabelAccessibility.h"
#include "window/WindowLook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <tuple>

namespace {
// A list searches its entries by the letters typed, but not by a key pressed with Alt: that goes
// on to the window's access keys, as from any other control, and one that none has does
// nothing. Alt with an arrow key, which types no letter, still works the list.
class AltKeysToTheWindow final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->modifiers().testFlag(Qt::AltModifier) || key->text().isEmpty())
            return false;
        key->ignore(); // to the list's parent, as an ignored key goes
        return true;
    }
};

// A label whose text the user selected copies that selection with Ctrl+C, as a text box does,
// rather than leaving the key to the window's Copy Character.
class SelectionCopiedByItsKey final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) && static_cast<QLabel*>(watched)->hasSelectedText())
            key->accept();
        return false;
    }
};

// A flat button that shows its frame while it has the focus: the style draws no focus of a flat
// button, which the keyboard would then reach unseen.
class FramedWhileFocused final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            static_cast<QPushButton*>(watched)->setFlat(event->type() == QEvent::FocusOut);
        return false;
    }
};

// The band starts a little below the design's lowest control; each row is as high as a
// caption's, the traits row a line higher for each trait after the first. The level's rows come
// first: the level, then its figures on three lines.
constexpr int bandTop = 7920, rowStep = 360, lineStep = 225, margin = 120;
constexpr int levelFiguresLines = 3;
constexpr int levelFiguresTop = bandTop + rowStep;
constexpr int levelFiguresBottom = levelFiguresTop + 255 + (levelFiguresLines - 1) * lineStep;
constexpr int personRowsTop = levelFiguresTop + rowStep + (levelFiguresLines - 1) * lineStep;

// The layout is given in twips; 15 twips are one pixel at 96 dots per inch.
QRect twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

template <typename Widget> Widget* place(Widget* widget, const char* name, const QRect& geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

QLabel* fixedLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                   Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* label = place(new QLabel(text, parent), name, geometry);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

AccessKeyLabel* systemLabel(QWidget* parent, const char* name, const QRect& geometry,
                            Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* label = place(new AccessKeyLabel(parent), name, geometry);
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

QPlainTextEdit* readOnlyBox(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* box = place(new QPlainTextEdit(parent), name, geometry);
    box->setReadOnly(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setFrameShape(QFrame::NoFrame);
    box->setTabChangesFocus(true);
    drawOnButtonFace(box, parent->palette());
    return box;
}

QLineEdit* scoreBox(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* box = new QLineEdit(parent);
    // Before anything that a screen reader hears of, which makes the box's interface.
    markAsReadOnlyValue(box);
    place(box, name, geometry);
    box->setReadOnly(true);
    box->setFont(fixedPitchFont());
    return box;
}

QPushButton* commandButton(QWidget* parent, const char* name, const QString& caption,
                           const QRect& geometry)
{
    auto* button = place(new QPushButton(caption, parent), name, geometry);
    // Enter works a focused button, as Space does.
    button->setAutoDefault(true);
    return button;
}

void buildUpperPart(QWidget& window, WindowLayout& layout)
{
    QWidget* w = &window;
    fixedLabel(w, "Label7", QStringLiteral("System Used:"), twips(120, 120, 1215, 255));
    layout.systemNameCaption =
        systemLabel(w, "lblSystem", twips(1440, 120, 2535, 255), Qt::AlignRight);
    layout.changeButton =
        commandButton(w, "cmdChange", QStringLiteral("&Change"), twips(4080, 120, 1215, 375));
    layout.generateButton =
        commandButton(w, "cmdGenerate", QStringLiteral("&Generate"), twips(6000, 120, 1215, 375));
    layout.methodFrame =
        place(new QGroupBox(QStringLiteral("Method"), w), "fraMethod", twips(120, 480, 3855, 1455));
    drawFrameDirectly(layout.methodFrame);
    fixedLabel(w, "Label8", QStringLiteral("Race:"), twips(4080, 600, 975, 255));
    layout.raceList = place(new QComboBox(w), "cmbRace", twips(5160, 600, 2055, 315));
    fixedLabel(w, "Label13", QStringLiteral("Class:"), twips(4080, 960, 975, 255));
    layout.classList = place(new QComboBox(w), "cmbClass", twips(5160, 960, 2055, 315));
    auto* altKeys = new AltKeysToTheWindow(w);
    layout.raceList->installEventFilter(altKeys);
    layout.classList->installEventFilter(altKeys);
    fixedLabel(w, "Label14", QStringLiteral("Hit Die:"), twips(4080, 1440, 975, 255));
    layout.hitDieCaption = systemLabel(w, "lblHD", twips(5160, 1440, 2055, 255), Qt::AlignRight);
    fixedLabel(w, "Label15", QStringLiteral("Base Attack Bonus"), twips(4080, 1800, 2775, 255));
    QPlainTextEdit* attackTable = readOnlyBox(w, "txtBAB", twips(4080, 2160, 3135, 1215));
    attackTable->setFont(fixedPitchFont());
    // A row of the attack table is the level, a TAB and the bonuses: a tab stop of four
    // characters sets the bonuses in one column after levels of one or two digits, and keeps
    // the widest row, "20" and "+20/+15/+10/+5", on one line.
    attackTable->setTabStopDistance(4 * QFontMetricsF(attackTable->font()).horizontalAdvance(u'0'));
    layout.attackTableBox = attackTable;
}

void buildMethodFrame(WindowLayout& layout)
{
    QGroupBox* frame = layout.methodFrame;
    const std::array<QString, 3> captions = {
        QStringLiteral("&Average:"), QStringLiteral("&Organic:"), QStringLiteral("&High Power:")};
    const std::array<QString, 3> descriptions = {QStringLiteral("3d6 six times, in order"),
                                                 QStringLiteral("4d6 six times, in order"),
                                                 QStringLiteral("5d6 six times, in order")};
    const std::array<const char*, 3> descriptionNames = {"Label10", "Label9", "Label11"};
    const QPoint down(0, rowsBelowFrameLine(frame, twips(120, 240, 1335, 255).top()));
    for (int i = 0; i < 3; ++i) {
        const QByteArray name = "optMethod" + QByteArray::number(i);
        layout.methodOptions[size_t(i)] =
            place(new QRadioButton(captions[size_t(i)], frame), name.constData(),
                  twips(120, 240 + 240 * i, 1335, 255).translated(down));
        fixedLabel(frame, descriptionNames[size_t(i)], descriptions[size_t(i)],
                   twips(1440, 240 + 240 * i, 2295, 255).translated(down), Qt::AlignRight);
    }
    layout.eliteBox = place(new QCheckBox(QStringLiteral("&Elite"), frame), "chkElite",
                            twips(120, 1080, 1335, 255).translated(down));
    fixedLabel(frame, "Label12", QStringLiteral("Roll twice per score"),
               twips(1440, 1080, 2295, 255).translated(down), Qt::AlignRight);
}

void buildScorePanel(QWidget& window, WindowLayout& layout)
{
    QWidget* w = &window;
    layout.scorePanel = place(new QWidget(w), "picContain", twips(120, 2040, 3855, 2535));
    QGroupBox* frame = place(new QGroupBox(QStringLiteral("Score"), layout.scorePanel),
                             "fraContainer", twips(0, 0, 3855, 2535));
    layout.scoreFrame = frame;
    drawFrameDirectly(frame);
    const std::array<QString, 6> scoreNames = {
        QStringLiteral("Strength"),     QStringLiteral("Dexterity"), QStringLiteral("Constitution"),
        QStringLiteral("Intelligence"), QStringLiteral("Wisdom"),    QStringLiteral("Charisma")};
    for (int i = 0; i < 6; ++i) {
        const QByteArray label = "Label" + QByteArray::number(i + 1);
        fixedLabel(frame, label.constData(), scoreNames[size_t(i)],
                   twips(120, 360 + 360 * i, 975, 255));
        const QByteArray stat = "txtStat" + QByteArray::number(i);
        layout.scoreBoxes[size_t(i)] =
            scoreBox(frame, stat.constData(), twips(1320, 330 + 360 * i, 375, 285));
        const QByteArray mod = "txtMod" + QByteArray::number(i);
        layout.modifierBoxes[size_t(i)] =
            scoreBox(frame, mod.constData(), twips(1800, 330 + 360 * i, 375, 285));
    }
    drawDisabledAsEnabled(layout.scorePanel);
    layout.scorePanel->setEnabled(false);

    fixedLabel(w, "Label19", QStringLiteral("Good Saves:"), twips(4080, 3480, 1455, 255));
    fixedLabel(w, "Label21", QStringLiteral("(+2 at Level 1)"), twips(6120, 3480, 1095, 255),
               Qt::AlignRight);
    layout.goodSavesCaption =
        systemLabel(w, "lblSaves", twips(4080, 3720, 3135, 255), Qt::AlignRight);
    fixedLabel(w, "Label22", QStringLiteral("Moderate Saves:"), twips(4080, 3960, 1455, 255));
    fixedLabel(w, "Label23", QStringLiteral("(+1 at Level 1)"), twips(6120, 3960, 1095, 255),
               Qt::AlignRight);
    // Made after the panel, so it lies above the panel's lower right corner.
    layout.rerollButton = commandButton(w, "cmdReroll", QStringLiteral("Reroll Scores"),
                                        twips(2400, 4080, 1455, 375));
    layout.rerollButton->setEnabled(false);
    layout.rerollButton->raise();
    layout.moderateSavesCaption =
        systemLabel(w, "lblMSaves", twips(4080, 4200, 3135, 255), Qt::AlignRight);
    fixedLabel(w, "Label17", QStringLiteral("Skill Points per Level:"),
               twips(4080, 4560, 1575, 255));
    layout.skillPointsCaption =
        systemLabel(w, "lblSkillPoints", twips(5640, 4560, 1575, 255), Qt::AlignRight);
}

void buildLowerPart(QWidget& window, WindowLayout& layout)
{
    QWidget* w = &window;
    fixedLabel(w, "Label16", QStringLiteral("Racial Abilities:"), twips(120, 4920, 3855, 255));
    fixedLabel(w, "Label18", QStringLiteral("Class Skills:"), twips(4080, 4920, 855, 255));
    layout.racialAbilitiesBox = readOnlyBox(w, "txtRaceAbilities", twips(120, 5280, 3855, 1215));
    layout.classSkillsBox = readOnlyBox(w, "txtClassSkills", twips(4080, 5280, 3135, 1215));
    fixedLabel(w, "Label20", QStringLiteral("System Notes:"), twips(120, 6600, 1575, 255));
    layout.notesCaption = systemLabel(w, "lblNotes", twips(120, 6840, 7095, 615));

    AccessKeyLabel* link =
        systemLabel(w, "lblLink", twips(3600, 7560, 3615, 255), Qt::AlignHCenter);
    link->setCaption(QStringLiteral("Visit Link (...)"));
    colourAsLink(link, window.palette());
    markAsLink(link);
    QFont underlined = sansSerifFont();
    underlined.setUnderline(true);
    link->setFont(underlined);
    link->setCursor(Qt::PointingHandCursor);
    layout.linkLabel = link;

    QPushButton* warnings = commandButton(w, "cmdWarnings", QString(), twips(120, 7530, 3375, 315));
    warnings->setFlat(true);
    warnings->installEventFilter(new FramedWhileFocused(warnings));
    warnings->setIconSize(QSize(16, 16));
    warnings->setAccessibleDescription(QStringLiteral("Lists the warnings of the system file"));
    warnings->hide();
    layout.warningsButton = warnings;

    layout.iconPicture = place(new QLabel(w), "Image1", twips(0, 0, 240, 240));
    layout.iconPicture->setPixmap(oneDieIcon());
    layout.iconPicture->hide();
}

// The band's rows: the level, what follows at it, and a caption and the character's text,
// which a user can select and copy with the mouse or, from the Tab key's stop after the
// design's controls, with the keyboard. The name and traits rows are hidden until a system
// with names or traits is shown.
void buildPersonBand(QWidget& window, WindowLayout& layout)
{
    QWidget* w = &window;
    auto* copiesSelection = new SelectionCopiedByItsKey(w);
    layout.levelHeading =
        fixedLabel(w, "Label26", QStringLiteral("&Level:"), twips(120, bandTop, 975, 255));
    auto* level = place(new QSpinBox(w), "spnLevel", twips(1200, bandTop - 30, 735, 315));
    level->setRange(lowestLevel, highestLevel);
    level->setValue(lowestLevel);
    layout.levelBox = level;
    AccessKeyLabel* figures = systemLabel(
        w, "lblLevel", twips(120, levelFiguresTop, 7095, levelFiguresBottom - levelFiguresTop));
    figures->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    figures->setFocusPolicy(Qt::StrongFocus);
    figures->installEventFilter(copiesSelection);
    // The window breaks the text into the lines that it shows.
    figures->setWordWrap(false);
    layout.levelFiguresCaption = figures;
    const auto row = [w, copiesSelection](const char* headingName, const QString& heading,
                                          const char* textName) {
        QLabel* caption = fixedLabel(w, headingName, heading, twips(120, personRowsTop, 975, 255));
        AccessKeyLabel* text = systemLabel(w, textName, twips(1200, personRowsTop, 6015, 255));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setFocusPolicy(Qt::StrongFocus);
        text->installEventFilter(copiesSelection);
        // The window breaks the text into the lines that it shows.
        text->setWordWrap(false);
        caption->hide();
        text->hide();
        return std::pair(caption, text);
    };
    std::tie(layout.nameHeading, layout.nameCaption) =
        row("Label24", QStringLiteral("Name:"), "lblName");
    std::tie(layout.traitsHeading, layout.traitsCaption) =
        row("Label25", QStringLiteral("Traits:"), "lblTraits");
}

void setFocusOrder(const WindowLayout& layout)
{
    const std::array<QWidget*, 16> order = {layout.generateButton,     layout.methodOptions[0],
                                            layout.methodOptions[1],   layout.methodOptions[2],
                                            layout.eliteBox,           layout.changeButton,
                                            layout.racialAbilitiesBox, layout.classSkillsBox,
                                            layout.attackTableBox,     layout.raceList,
                                            layout.classList,          layout.rerollButton,
                                            layout.levelBox,           layout.levelFiguresCaption,
                                            layout.nameCaption,        layout.traitsCaption};
    for (size_t i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

// The option group is one stop of the Tab key: the selected option. Arrow keys move between
// the options.
void keepOneTabStopInMethodGroup(const WindowLayout& layout)
{
    const std::array<QRadioButton*, 3> options = layout.methodOptions;
    for (QRadioButton* option : options) {
        QObject::connect(option, &QAbstractButton::toggled, option, [options](bool checked) {
            if (!checked)
                return;
            for (QRadioButton* each : options)
                each->setFocusPolicy(each->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
        });
    }
}

// Each control is named as the caption beside it reads, without its colon or access key; the
// caption label points at the control (its buddy), so a screen reader reads it as the
// control's label, not as a text of its own. A label that describes a control to its left
// becomes that control's description.
void nameControlsForScreenReaders(const QWidget& window, const WindowLayout& layout)
{
    const auto caption = [&window](const char* label) {
        const QString text = window.findChild<QLabel*>(QLatin1String(label))->text();
        return text.endsWith(u':') ? text.chopped(1) : text;
    };
    const auto nameBy = [&](const char* label, QWidget* control) {
        window.findChild<QLabel*>(QLatin1String(label))->setBuddy(control);
        control->setAccessibleName(caption(label));
    };
    nameBy("Label7", layout.systemNameCaption);
    nameBy("Label8", layout.raceList);
    nameBy("Label13", layout.classList);
    nameBy("Label14", layout.hitDieCaption);
    nameBy("Label15", layout.attackTableBox);
    nameBy("Label19", layout.goodSavesCaption);
    nameBy("Label22", layout.moderateSavesCaption);
    nameBy("Label17", layout.skillPointsCaption);
    nameBy("Label16", layout.racialAbilitiesBox);
    nameBy("Label18", layout.classSkillsBox);
    nameBy("Label20", layout.notesCaption);
    nameBy("Label24", layout.nameCaption);
    nameBy("Label25", layout.traitsCaption);
    // The level's caption has an access key (Alt+L), which takes the focus to the spin box.
    layout.levelHeading->setBuddy(layout.levelBox);
    layout.levelBox->setAccessibleName(QStringLiteral("Level"));
    layout.levelFiguresCaption->setAccessibleName(QStringLiteral("At this level"));
    for (int i = 0; i < 6; ++i) {
        const QByteArray label = "Label" + QByteArray::number(i + 1);
        nameBy(label.constData(), layout.scoreBoxes.at(size_t(i)));
        layout.modifierBoxes.at(size_t(i))->setAccessibleName(caption(label.constData()) +
                                                              QStringLiteral(" modifier"));
    }

    const std::array<std::pair<QAbstractButton*, const char*>, 4> described = {
        {{layout.methodOptions[0], "Label10"},
         {layout.methodOptions[1], "Label9"},
         {layout.methodOptions[2], "Label11"},
         {layout.eliteBox, "Label12"}}};
    for (const auto& [button, label] : described) {
        QString name = button->text().remove(u'&');
        if (name.endsWith(u':'))
            name.chop(1);
        button->setAccessibleName(name);
        button->setAccessibleDescription(caption(label));
    }
    layout.goodSavesCaption->setAccessibleDescription(caption("Label21"));
    layout.moderateSavesCaption->setAccessibleDescription(caption("Label23"));
}
} // namespace

WindowLayout buildWindowLayout(QWidget& window)
{
    WindowLayout layout;
    buildUpperPart(window, layout);
    buildMethodFrame(layout);
    buildScorePanel(window, layout);
    buildLowerPart(window, layout);
    buildPersonBand(window, layout);
    fitCaptions(fixedCaptions(&window));
    setFocusOrder(layout);
    // The warnings' line follows the design's controls.
    QWidget::setTabOrder(layout.rerollButton, layout.warningsButton);
    keepOneTabStopInMethodGroup(layout);
    nameControlsForScreenReaders(window, layout);
    return layout;
}

namespace {
// The rows wanted, each with its lines, top to bottom: the level's figures, the name row, then
// the traits row; a row of no lines is not shown. Each row's text is textWidth pixels wide.
template <typename RowPlaced>
void forEachBandRow(const BandLines& lines, int textWidth, RowPlaced placed)
{
    const auto height = [](int lineCount) { return 17 + (lineCount - 1) * lineStep / 15; };
    const int figuresTop = levelFiguresTop / 15;
    placed(true, QPoint(), QRect(8, figuresTop, textWidth + 72, height(lines.levelFigures)));
    int top = figuresTop + (rowStep + (lines.levelFigures - 1) * lineStep) / 15;
    for (const int rowLines : {lines.name, lines.traits}) {
        const bool shown = rowLines > 0;
        placed(shown, QPoint(8, top),
               shown ? QRect(80, top, textWidth, height(rowLines)) : QRect());
        if (shown)
            top += (rowStep + (rowLines - 1) * lineStep) / 15;
    }
}
} // namespace

int placePersonBand(const WindowLayout& layout, bool nameRow, int traitLines)
{
    return placeBand(layout, BandLines{levelFiguresLines, nameRow ? 1 : 0, traitLines},
                     bandTextWidth(designWidth));
}

int bandTextWidth(int windowWidth)
{
    return std::max(designWidth, windowWidth) - 85;
}

int placeBand(const WindowLayout& layout, const BandLines& lines, int textWidth)
{
    const std::array<std::pair<QLabel*, AccessKeyLabel*>, 3> rows = {
        {{nullptr, layout.levelFiguresCaption},
         {layout.nameHeading, layout.nameCaption},
         {layout.traitsHeading, layout.traitsCaption}}};
    size_t row = 0;
    int bottom = 0;
    forEachBandRow(lines, textWidth, [&](bool shown, QPoint headingAt, const QRect& text) {
        const auto [heading, caption] = rows.at(row++);
        if (heading) {
            heading->setVisible(shown);
            caption->setVisible(shown);
        }
        if (!shown)
            return;
        // The heading keeps the width its caption was fitted to.
        if (heading)
            heading->move(headingAt);
        caption->setGeometry(text);
        bottom = text.bottom() + 1;
    });
    return bottom + margin / 15;
}

int personBandHeight(bool nameRow, int traitLines)
{
    int bottom = 0;
    forEachBandRow(BandLines{levelFiguresLines, nameRow ? 1 : 0, traitLines},
                   bandTextWidth(designWidth), [&bottom](bool shown, QPoint, const QRect& text) {
                       if (shown)
                           bottom = text.bottom() + 1;
                   });
    return bottom + margin / 15;
}
