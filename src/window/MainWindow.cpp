#include "window/MainWindow.h"

#include "data/LoadError.h"
#include "data/SystemLink.h"
#include "generation/GeneratorForm.h"
#include "window/AccessKeyLabel.h"
#include "window/CharacterActions.h"
#include "window/DiceIcons.h"
#include "window/LabelAccessibility.h"
#include "window/ProgramInfo.h"
#include "window/ReadableColours.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStringListModel>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextDocument>
#include <vector>

namespace {
// The layout is given in twips; 15 twips are one pixel at 96 dots per inch.
QRect twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// Whether the font database holds a family of exactly this name. One look-up by name: it
// neither resolves aliases nor lists every family, and asking Qt for a missing family would
// send fontconfig through a search for substitutes.
bool isInstalled(const QString& family)
{
    return !QFontDatabase::styles(family).isEmpty();
}

// MS Sans Serif where it is installed, else Liberation Sans, a free face with Arial's widths
// in which the design's captions fit their boxes; without it, what fontconfig offers for it.
QFont sansSerifFont()
{
    static const QFont font = [] {
        const QString design = QStringLiteral("MS Sans Serif");
        QFont sansSerif(isInstalled(design) ? design : QStringLiteral("Liberation Sans"));
        sansSerif.setStyleHint(QFont::SansSerif);
        sansSerif.setPointSizeF(8.25);
        return sansSerif;
    }();
    return font;
}

// Courier New where it is installed, else Liberation Mono, a free face with its widths;
// without it, what fontconfig offers for it.
QFont fixedPitchFont()
{
    static const QFont font = [] {
        const QString design = QStringLiteral("Courier New");
        QFont fixedPitch(isInstalled(design) ? design : QStringLiteral("Liberation Mono"));
        fixedPitch.setStyleHint(QFont::TypeWriter);
        fixedPitch.setFixedPitch(true);
        fixedPitch.setPointSizeF(9.75);
        return fixedPitch;
    }();
    return font;
}

// What a box lays out of its text: a box shows a few lines and a system file's text is seldom
// longer, but laying out the megabytes of a hostile file would stall every Generate. A box is
// given its text up to mostLines lines or mostCharacters characters, and up to the first line
// longer than longestLine, which is cut there; "\u2026" marks a cut. The box keeps the whole
// text.
QString shownPartOfBox(const QString& text)
{
    constexpr qsizetype mostLines = 2048, mostCharacters = 64 * 1024, longestLine = 4096;
    const QStringView all(text);
    qsizetype at = 0;
    for (qsizetype line = 0; at < all.size() && line < mostLines && at < mostCharacters; ++line) {
        const QStringView rest = all.mid(at, longestLine + 1);
        const qsizetype lineFeed = rest.indexOf(u'\n');
        if (lineFeed < 0 && rest.size() > longestLine)
            return all.left(at + longestLine) + QChar(0x2026);
        at = lineFeed < 0 ? all.size() : at + lineFeed + 1;
    }
    return at < all.size() ? all.left(at) + QChar(0x2026) : text;
}

// A box wraps its lines at word boundaries, and Qt's search for one is slow beyond measure in
// a run of many thousand characters without a blank. Such a run, which only a broken or
// hostile system file holds, is given an invisible break opportunity (a zero-width space)
// every so often; ordinary text is shown as it is.
QString withBreakOpportunities(const QString& text)
{
    constexpr qsizetype longestRun = 256;
    const auto breaks = [](QChar c) { return c.isSpace() || c == QChar(0x200B); };
    qsizetype run = 0;
    qsizetype firstLongRun = -1;
    for (qsizetype i = 0; i < text.size() && firstLongRun < 0; ++i) {
        run = breaks(text[i]) ? 0 : run + 1;
        if (run > longestRun)
            firstLongRun = i;
    }
    if (firstLongRun < 0)
        return text;
    QString shown = text.left(firstLongRun);
    shown.reserve(text.size() + text.size() / longestRun + 1);
    run = longestRun;
    for (qsizetype i = firstLongRun; i < text.size(); ++i) {
        if (breaks(text[i])) {
            run = 0;
        } else if (++run > longestRun) {
            shown += QChar(0x200B);
            run = 1;
        }
        shown += text[i];
    }
    return shown;
}

// The icons are built in as pixels, so showing the window loads no image decoder.
QPixmap iconPixmap(const std::uint32_t* pixels, int size)
{
    const QImage image(reinterpret_cast<const uchar*>(pixels), size, size, size * 4,
                       QImage::Format_ARGB32);
    return QPixmap::fromImage(image);
}

// The colour a fraction of the way from one colour to another.
QColor mixed(const QColor& from, const QColor& to, double fraction)
{
    const auto channel = [fraction](float a, float b) { return a + float(fraction) * (b - a); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()));
}

// Fusion draws a group box's frame by stretching a picture from Qt's resources, which at the
// first paint loads every image-format plugin and starts a pool of threads to scale it. The
// frame it draws is a rounded outline, drawn here directly in the same colours.
class GroupFrameStyle final : public QProxyStyle {
public:
    GroupFrameStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_FrameGroupBox) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // Below the title, as Fusion places it: a faint fill a little toward the palette's
        // light colour and straight one-pixel lines a little toward its text colour, with the
        // corners left out, the look of its small rounding; drawn without the antialiased path
        // that would start the raster engine's threads. Both follow a dark palette as well.
        const QRect r = option->rect.adjusted(0, lineTop(option, widget), -1, -1);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        const QPalette& palette = option->palette;
        painter->fillRect(r.adjusted(1, 1, 0, 0),
                          mixed(palette.window().color(), palette.light().color(), 0.5));
        painter->setPen(mixed(palette.window().color(), palette.windowText().color(), 0.3));
        const QLine outline[] = {{r.left() + 1, r.top(), r.right() - 1, r.top()},
                                 {r.left() + 1, r.bottom(), r.right() - 1, r.bottom()},
                                 {r.left(), r.top() + 1, r.left(), r.bottom() - 1},
                                 {r.right(), r.top() + 1, r.right(), r.bottom() - 1}};
        painter->drawLines(outline, 4);
        painter->restore();
    }

    // The top line's distance from the top of the frame.
    int lineTop(const QStyleOption* option, const QWidget* widget) const
    {
        const auto* box = qobject_cast<const QGroupBox*>(widget);
        if (box && !box->isCheckable() && box->title().isEmpty())
            return 3;
        return std::max(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget),
                        option->fontMetrics.height()) +
               3;
    }
};

// The group boxes draw their frames themselves only where the program's style is Fusion.
void drawFrameDirectly(QGroupBox* box)
{
    static GroupFrameStyle* const style =
        QApplication::style()->name() == u"fusion" ? new GroupFrameStyle : nullptr;
    if (style)
        box->setStyle(style);
}

// How far a frame's contents move down from the design's places. The frame draws its title
// above its top line, so the line lies lower than the design's, which runs through the title;
// the first row starts two pixels below it instead of touching it.
int rowsBelowFrameLine(const QGroupBox* box, int firstRowTop)
{
    int lineTop = box->contentsRect().top() - 2;
    if (const auto* style = dynamic_cast<const GroupFrameStyle*>(box->style())) {
        QStyleOption option;
        option.initFrom(box);
        lineTop = style->lineTop(&option, box);
    }
    return std::max(0, lineTop + 2 - firstRowTop);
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

// The window's own captions: the labels whose text is not the system's.
QList<QLabel*> fixedCaptions(const QWidget* window)
{
    QList<QLabel*> captions;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (!qobject_cast<AccessKeyLabel*>(label) && !label->text().isEmpty())
            captions.append(label);
    return captions;
}

// How far a label may grow beyond its box, on the side away from its alignment, before it
// comes near a control on its row or the edge of its container. The rows' edges are left out:
// there the design lets neighbours overlap by a pixel.
int roomBeside(const QLabel* label)
{
    constexpr int gap = 2;
    const QRect box = label->geometry();
    const QRect inside = label->parentWidget()->contentsRect();
    const bool growsLeft = label->alignment() & Qt::AlignRight;
    int room = growsLeft ? box.left() - inside.left() : inside.right() - box.right();
    for (const QObject* child : label->parentWidget()->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(child);
        if (!sibling || sibling == label || sibling->isWindow())
            continue;
        const QRect other = sibling->geometry();
        if (other.bottom() <= box.top() || other.top() >= box.bottom())
            continue;
        if (growsLeft && other.left() < box.left())
            room = std::min(room, box.left() - other.right() - 1 - gap);
        else if (!growsLeft && other.right() > box.right())
            room = std::min(room, other.left() - box.right() - 1 - gap);
    }
    return std::max(room, 0);
}

// The design's captions fit their boxes in its own face; in a substitute one a caption may be
// a little wider. Such a caption draws past its box where nothing stands beside it. Where a
// caption has no such room, all captions are drawn in one narrower stretch of the face, the
// least that makes each fit, so that no caption is cut or runs into its neighbour.
void fitCaptions(const QList<QLabel*>& captions)
{
    std::vector<int> widths; // what each caption may take, in its box and the room beside it
    widths.reserve(size_t(captions.size()));
    double widest = 1; // the largest ratio of a caption's advance to what it may take
    for (const QLabel* label : captions) {
        const int advance = label->fontMetrics().horizontalAdvance(label->text());
        widths.push_back(advance > label->width() ? label->width() + roomBeside(label)
                                                  : label->width());
        widest = std::max(widest, double(advance) / widths.back());
    }
    const auto fitsAll = [&] {
        for (qsizetype i = 0; i < captions.size(); ++i)
            if (captions[i]->fontMetrics().horizontalAdvance(captions[i]->text()) >
                widths[size_t(i)])
                return false;
        return true;
    };
    if (widest > 1) {
        QFont narrower = captions.first()->font();
        for (int stretch = int(100 / widest); stretch >= QFont::UltraCondensed; --stretch) {
            narrower.setStretch(stretch);
            for (QLabel* label : captions)
                label->setFont(narrower);
            if (fitsAll())
                break;
        }
    }
    for (QLabel* label : captions) {
        const int advance = label->fontMetrics().horizontalAdvance(label->text());
        if (advance <= label->width())
            continue;
        QRect grown = label->geometry();
        if (label->alignment() & Qt::AlignRight)
            grown.setLeft(grown.right() + 1 - advance);
        else
            grown.setWidth(advance);
        label->setGeometry(grown);
    }
}

AccessKeyLabel* systemLabel(QWidget* parent, const char* name, const QRect& geometry,
                            Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* label = place(new AccessKeyLabel(parent), name, geometry);
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

// A read-only box is drawn on the button face, in the button's text colour: a pair of colours
// that the palette makes to be read together, on a light desktop and on a dark one.
void drawOnButtonFace(QWidget* box, const QPalette& source)
{
    QPalette palette = source;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, source.color(group, QPalette::Button));
        palette.setColor(group, QPalette::Text, source.color(group, QPalette::ButtonText));
    }
    box->setPalette(palette);
}

// The link keeps its pure blue where it reads on the window's background and takes the
// palette's link colour where it does not (a dark desktop).
void colourAsLink(QWidget* link, const QPalette& source)
{
    QPalette palette = source;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(
            group, QPalette::WindowText,
            linkColour(source.color(group, QPalette::Link), source.color(group, QPalette::Window)));
    link->setPalette(palette);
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
    auto* box = place(new QLineEdit(parent), name, geometry);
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

// A disabled widget takes no input; with the disabled colours made the active ones, it and
// its children are still drawn as usual rather than greyed.
void drawDisabledAsEnabled(QWidget* widget)
{
    QPalette palette = widget->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto colorRole = QPalette::ColorRole(role);
        palette.setColor(QPalette::Disabled, colorRole, palette.color(QPalette::Active, colorRole));
    }
    widget->setPalette(palette);
}
} // namespace

MainWindow::MainWindow(const WindowServices& services, QWidget* parent)
    : QWidget(parent), services(services)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Simple Kinsmith"));
    setWindowIcon(QIcon(iconPixmap(threeDiceIcon32, 32)));
    setFont(sansSerifFont());
    resize(486, 521);
    installLabelAccessibility();

    buildUpperPart();
    buildMethodFrame();
    buildScorePanel();
    buildLowerPart();
    fitCaptions(fixedCaptions(this));
    setFocusOrder();
    keepOneTabStopInMethodGroup();
    nameControlsForScreenReaders();

    form = std::make_unique<GeneratorForm>(*this, services.random);
    connectCommands();
    characterActions = std::make_unique<CharacterActions>(*this, *form, services);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildUpperPart()
{
    fixedLabel(this, "Label7", QStringLiteral("System Used:"), twips(120, 120, 1215, 255));
    lblSystem = systemLabel(this, "lblSystem", twips(1440, 120, 2535, 255), Qt::AlignRight);
    cmdChange =
        commandButton(this, "cmdChange", QStringLiteral("&Change"), twips(4080, 120, 1215, 375));
    cmdGenerate = commandButton(this, "cmdGenerate", QStringLiteral("&Generate"),
                                twips(6000, 120, 1215, 375));
    fraMethod = place(new QGroupBox(QStringLiteral("Method"), this), "fraMethod",
                      twips(120, 480, 3855, 1455));
    drawFrameDirectly(fraMethod);
    fixedLabel(this, "Label8", QStringLiteral("Race:"), twips(4080, 600, 975, 255));
    cmbRace = place(new QComboBox(this), "cmbRace", twips(5160, 600, 2055, 315));
    fixedLabel(this, "Label13", QStringLiteral("Class:"), twips(4080, 960, 975, 255));
    cmbClass = place(new QComboBox(this), "cmbClass", twips(5160, 960, 2055, 315));
    fixedLabel(this, "Label14", QStringLiteral("Hit Die:"), twips(4080, 1440, 975, 255));
    lblHD = systemLabel(this, "lblHD", twips(5160, 1440, 2055, 255), Qt::AlignRight);
    fixedLabel(this, "Label15", QStringLiteral("Base Attack Bonus"), twips(4080, 1800, 2775, 255));
    txtBAB = readOnlyBox(this, "txtBAB", twips(4080, 2160, 3135, 1215));
    txtBAB->setFont(fixedPitchFont());
    // A row of the attack table is the level, a TAB and the bonuses: a tab stop of four
    // characters sets the bonuses in one column after levels of one or two digits, and keeps
    // the widest row, "20" and "+20/+15/+10/+5", on one line.
    txtBAB->setTabStopDistance(4 * QFontMetricsF(txtBAB->font()).horizontalAdvance(u'0'));
}

void MainWindow::buildMethodFrame()
{
    const std::array<QString, 3> captions = {
        QStringLiteral("&Average:"), QStringLiteral("&Organic:"), QStringLiteral("&High Power:")};
    const std::array<QString, 3> descriptions = {QStringLiteral("3d6 six times, in order"),
                                                 QStringLiteral("4d6 six times, in order"),
                                                 QStringLiteral("5d6 six times, in order")};
    const std::array<const char*, 3> descriptionNames = {"Label10", "Label9", "Label11"};
    const QPoint down(0, rowsBelowFrameLine(fraMethod, twips(120, 240, 1335, 255).top()));
    for (int i = 0; i < 3; ++i) {
        const QByteArray name = "optMethod" + QByteArray::number(i);
        optMethod[size_t(i)] =
            place(new QRadioButton(captions[size_t(i)], fraMethod), name.constData(),
                  twips(120, 240 + 240 * i, 1335, 255).translated(down));
        fixedLabel(fraMethod, descriptionNames[size_t(i)], descriptions[size_t(i)],
                   twips(1440, 240 + 240 * i, 2295, 255).translated(down), Qt::AlignRight);
    }
    chkElite = place(new QCheckBox(QStringLiteral("&Elite"), fraMethod), "chkElite",
                     twips(120, 1080, 1335, 255).translated(down));
    fixedLabel(fraMethod, "Label12", QStringLiteral("Roll twice per score"),
               twips(1440, 1080, 2295, 255).translated(down), Qt::AlignRight);
}

void MainWindow::buildScorePanel()
{
    picContain = place(new QWidget(this), "picContain", twips(120, 2040, 3855, 2535));
    fraContainer = place(new QGroupBox(QStringLiteral("Score"), picContain), "fraContainer",
                         twips(0, 0, 3855, 2535));
    drawFrameDirectly(fraContainer);
    const std::array<QString, 6> scoreNames = {
        QStringLiteral("Strength"),     QStringLiteral("Dexterity"), QStringLiteral("Constitution"),
        QStringLiteral("Intelligence"), QStringLiteral("Wisdom"),    QStringLiteral("Charisma")};
    for (int i = 0; i < 6; ++i) {
        const QByteArray label = "Label" + QByteArray::number(i + 1);
        fixedLabel(fraContainer, label.constData(), scoreNames[size_t(i)],
                   twips(120, 360 + 360 * i, 975, 255));
        const QByteArray stat = "txtStat" + QByteArray::number(i);
        txtStat[size_t(i)] =
            scoreBox(fraContainer, stat.constData(), twips(1320, 330 + 360 * i, 375, 285));
        const QByteArray mod = "txtMod" + QByteArray::number(i);
        txtMod[size_t(i)] =
            scoreBox(fraContainer, mod.constData(), twips(1800, 330 + 360 * i, 375, 285));
    }
    drawDisabledAsEnabled(picContain);
    picContain->setEnabled(false);

    fixedLabel(this, "Label19", QStringLiteral("Good Saves:"), twips(4080, 3480, 1455, 255));
    fixedLabel(this, "Label21", QStringLiteral("(+2 at Level 1)"), twips(6120, 3480, 1095, 255),
               Qt::AlignRight);
    lblSaves = systemLabel(this, "lblSaves", twips(4080, 3720, 3135, 255), Qt::AlignRight);
    fixedLabel(this, "Label22", QStringLiteral("Moderate Saves:"), twips(4080, 3960, 1455, 255));
    fixedLabel(this, "Label23", QStringLiteral("(+1 at Level 1)"), twips(6120, 3960, 1095, 255),
               Qt::AlignRight);
    // Made after the panel, so it lies above the panel's lower right corner.
    cmdReroll = commandButton(this, "cmdReroll", QStringLiteral("Reroll Scores"),
                              twips(2400, 4080, 1455, 375));
    cmdReroll->setEnabled(false);
    cmdReroll->raise();
    lblMSaves = systemLabel(this, "lblMSaves", twips(4080, 4200, 3135, 255), Qt::AlignRight);
    fixedLabel(this, "Label17", QStringLiteral("Skill Points per Level:"),
               twips(4080, 4560, 1575, 255));
    lblSkillPoints =
        systemLabel(this, "lblSkillPoints", twips(5640, 4560, 1575, 255), Qt::AlignRight);
}

void MainWindow::buildLowerPart()
{
    fixedLabel(this, "Label16", QStringLiteral("Racial Abilities:"), twips(120, 4920, 3855, 255));
    fixedLabel(this, "Label18", QStringLiteral("Class Skills:"), twips(4080, 4920, 855, 255));
    txtRaceAbilities = readOnlyBox(this, "txtRaceAbilities", twips(120, 5280, 3855, 1215));
    txtClassSkills = readOnlyBox(this, "txtClassSkills", twips(4080, 5280, 3135, 1215));
    fixedLabel(this, "Label20", QStringLiteral("System Notes:"), twips(120, 6600, 1575, 255));
    lblNotes = systemLabel(this, "lblNotes", twips(120, 6840, 7095, 615));

    lblLink = systemLabel(this, "lblLink", twips(3600, 7560, 3615, 255), Qt::AlignHCenter);
    lblLink->setCaption(QStringLiteral("Visit Link (...)"));
    colourAsLink(lblLink, palette());
    markAsLink(lblLink);
    QFont underlined = sansSerifFont();
    underlined.setUnderline(true);
    lblLink->setFont(underlined);
    lblLink->setCursor(Qt::PointingHandCursor);

    Image1 = place(new QLabel(this), "Image1", twips(0, 0, 240, 240));
    Image1->setPixmap(iconPixmap(oneDieIcon16, 16));
    Image1->hide();
}

void MainWindow::setFocusOrder()
{
    const std::array<QWidget*, 12> order = {
        cmdGenerate,      optMethod[0],   optMethod[1], optMethod[2], chkElite, cmdChange,
        txtRaceAbilities, txtClassSkills, txtBAB,       cmbRace,      cmbClass, cmdReroll};
    for (size_t i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

// The option group is one stop of the Tab key: the selected option. Arrow keys move between
// the options.
void MainWindow::keepOneTabStopInMethodGroup()
{
    for (QRadioButton* option : optMethod) {
        connect(option, &QAbstractButton::toggled, this, [this](bool checked) {
            if (!checked)
                return;
            for (QRadioButton* each : optMethod)
                each->setFocusPolicy(each->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
        });
    }
}

void MainWindow::connectCommands()
{
    connect(cmdGenerate, &QPushButton::clicked, this, [this] { form->generate(); });
    connect(cmdReroll, &QPushButton::clicked, this, [this] { form->rerollScores(); });
    connect(cmdChange, &QPushButton::clicked, this, [this] { form->changeSystem(); });
    connect(cmbRace, &QComboBox::activated, this,
            [this] { runSelectionHandler(ListControl::cmbRace); });
    connect(cmbClass, &QComboBox::activated, this,
            [this] { runSelectionHandler(ListControl::cmbClass); });
    connect(lblLink, &AccessKeyLabel::clicked, this, &MainWindow::openLink);
}

void MainWindow::start(const QString& systemFile)
{
    setWindowIcon(QIcon(Image1->pixmap()));
    setWindowTitle(
        versionedTitle(KINSMITH_VERSION_MAJOR, KINSMITH_VERSION_MINOR, KINSMITH_VERSION_PATCH));
    form->setSystemFile(systemFile.isEmpty() ? defaultSystemPath(services.programDirectory)
                                             : systemFile);
    clearList(ListControl::cmbRace);
    clearList(ListControl::cmbClass);
    setCaption(LabelControl::lblSystem, QString());
    setCaption(LabelControl::lblHD, QString());
    setText(TextControl::txtBAB, QString());
    setCaption(LabelControl::lblSkillPoints, QString());
    setCaption(LabelControl::lblSaves, QString());
    setCaption(LabelControl::lblMSaves, QString());
    setText(TextControl::txtRaceAbilities, QString());
    setText(TextControl::txtClassSkills, QString());
    setCaption(LabelControl::lblNotes, QString());
    setButtonEnabled(ButtonControl::cmdReroll, false);

    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    cmdGenerate->setFocus();
    services.chooser.prepare();
    form->loadSystem();
    selectMethod(0);
}

void MainWindow::openLink()
{
    const LinkTarget target = linkTarget(fullLink, linkFolder);
    if (target.refused())
        showMessageBox(QStringLiteral("This link cannot be opened: ") + quoted(fullLink),
                       QStringLiteral("Error"));
    else if (!target.url.isEmpty())
        services.links.openLink(target.url);
}

// Each control is named as the caption beside it reads, without its colon or access key; the
// caption label points at the control (its buddy), so a screen reader reads it as the
// control's label, not as a text of its own. A label that describes a control to its left
// becomes that control's description.
void MainWindow::nameControlsForScreenReaders()
{
    const auto caption = [this](const char* label) {
        const QString text = findChild<QLabel*>(QLatin1String(label))->text();
        return text.endsWith(u':') ? text.chopped(1) : text;
    };
    const auto nameBy = [&](const char* label, QWidget* control) {
        findChild<QLabel*>(QLatin1String(label))->setBuddy(control);
        control->setAccessibleName(caption(label));
    };
    nameBy("Label7", lblSystem);
    nameBy("Label8", cmbRace);
    nameBy("Label13", cmbClass);
    nameBy("Label14", lblHD);
    nameBy("Label15", txtBAB);
    nameBy("Label19", lblSaves);
    nameBy("Label22", lblMSaves);
    nameBy("Label17", lblSkillPoints);
    nameBy("Label16", txtRaceAbilities);
    nameBy("Label18", txtClassSkills);
    nameBy("Label20", lblNotes);
    for (int i = 0; i < 6; ++i) {
        const QByteArray label = "Label" + QByteArray::number(i + 1);
        nameBy(label.constData(), txtStat.at(size_t(i)));
        txtMod.at(size_t(i))->setAccessibleName(caption(label.constData()) +
                                                QStringLiteral(" modifier"));
    }

    const std::array<std::pair<QAbstractButton*, const char*>, 4> described = {
        {{optMethod[0], "Label10"},
         {optMethod[1], "Label9"},
         {optMethod[2], "Label11"},
         {chkElite, "Label12"}}};
    for (const auto& [button, label] : described) {
        QString name = button->text().remove(u'&');
        if (name.endsWith(u':'))
            name.chop(1);
        button->setAccessibleName(name);
        button->setAccessibleDescription(caption(label));
    }
    lblSaves->setAccessibleDescription(caption("Label21"));
    lblMSaves->setAccessibleDescription(caption("Label23"));
}

// The colours that are made from the palette follow it when it changes, as when the desktop
// turns dark while the program runs.
void MainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    // The window hears of the change before its children take the new palette, so each is
    // given its colours from the window's.
    for (QWidget* box : {txtBAB, txtRaceAbilities, txtClassSkills})
        drawOnButtonFace(box, palette());
    picContain->setPalette(palette());
    drawDisabledAsEnabled(picContain);
    colourAsLink(lblLink, palette());
}

QComboBox* MainWindow::listWidget(ListControl list) const
{
    return list == ListControl::cmbRace ? cmbRace : cmbClass;
}

AccessKeyLabel* MainWindow::labelWidget(LabelControl label) const
{
    switch (label) {
    case LabelControl::lblSystem:
        return lblSystem;
    case LabelControl::lblHD:
        return lblHD;
    case LabelControl::lblSkillPoints:
        return lblSkillPoints;
    case LabelControl::lblSaves:
        return lblSaves;
    case LabelControl::lblMSaves:
        return lblMSaves;
    case LabelControl::lblNotes:
        return lblNotes;
    case LabelControl::lblLink:
        break;
    }
    return lblLink;
}

QPlainTextEdit* MainWindow::boxWidget(TextControl box) const
{
    switch (box) {
    case TextControl::txtBAB:
        return txtBAB;
    case TextControl::txtRaceAbilities:
        return txtRaceAbilities;
    case TextControl::txtClassSkills:
        break;
    }
    return txtClassSkills;
}

QPushButton* MainWindow::buttonWidget(ButtonControl button) const
{
    return button == ButtonControl::cmdGenerate ? cmdGenerate : cmdReroll;
}

void MainWindow::clearList(ListControl list)
{
    listWidget(list)->clear();
}

void MainWindow::appendEntries(ListControl list, const QStringList& entries)
{
    QComboBox* combo = listWidget(list);
    // Adding to an empty list selects its first entry in Qt; here entries are only added.
    const int selected = combo->currentIndex();
    // The entries go into the list's model in one step: item by item, tens of thousands of
    // entries would take longer than the load that read them.
    auto* model = qobject_cast<QStringListModel*>(combo->model());
    if (!model) {
        model = new QStringListModel(combo);
        combo->setModel(model);
    }
    model->setStringList(model->stringList() + entries);
    // Every entry is one line of text, so an open list of thousands need not measure each one
    // (its view is made only for a long list: making it costs the start-up time).
    constexpr int longList = 1000;
    if (model->rowCount() > longList)
        if (auto* view = qobject_cast<QListView*>(combo->view()))
            view->setUniformItemSizes(true);
    combo->setCurrentIndex(selected);
}

int MainWindow::entryCount(ListControl list) const
{
    return listWidget(list)->count();
}

QString MainWindow::entry(ListControl list, int index) const
{
    return listWidget(list)->itemText(index);
}

int MainWindow::selectedIndex(ListControl list) const
{
    return listWidget(list)->currentIndex();
}

void MainWindow::setSelectedIndex(ListControl list, int index)
{
    QComboBox* combo = listWidget(list);
    combo->setCurrentIndex(index);
    if (combo->currentIndex() >= 0)
        runSelectionHandler(list);
}

QString MainWindow::caption(LabelControl label) const
{
    return labelWidget(label)->caption();
}

void MainWindow::setCaption(LabelControl label, const QString& caption)
{
    labelWidget(label)->setCaption(caption);
}

bool MainWindow::linkVisible() const
{
    return lblLink->isVisibleTo(this);
}

void MainWindow::setLinkVisible(bool visible)
{
    lblLink->setVisible(visible);
}

void MainWindow::setLinkTooltip(const QString& tooltip)
{
    fullLink = tooltip;
    // The loader sets the link while it reads the file named by System, so a relative link is
    // taken from that file's folder, even after a later Change is cancelled and System is "".
    linkFolder = form ? QFileInfo(form->systemFile()).absolutePath() : QString();
    lblLink->setAccessibleDescription(tooltip);
    lblLink->setToolTip(
        tooltip.isEmpty() ? QString() : Qt::convertFromPlainText(tooltip, Qt::WhiteSpaceNoWrap));
}

QString MainWindow::text(TextControl box) const
{
    return boxTexts.at(size_t(box));
}

void MainWindow::setText(TextControl box, const QString& text)
{
    QPlainTextEdit* widget = boxWidget(box);
    QString& shown = boxTexts.at(size_t(box));
    // Filling a box again with the same text, as a Generate that draws the same class does,
    // only brings it back to its start: building thousands of lines anew is what is slow.
    const bool same =
        (text.constData() == shown.constData() && text.size() == shown.size()) || text == shown;
    if (same && widget->document()->characterCount() > 1) {
        widget->moveCursor(QTextCursor::Start);
        return;
    }
    shown = text;
    widget->setPlainText(withBreakOpportunities(shownPartOfBox(text)));
}

void MainWindow::setStatText(int index, const QString& text)
{
    statTexts.at(size_t(index)) = text;
    txtStat.at(size_t(index))->setText(text);
}

void MainWindow::setModText(int index, const QString& text)
{
    modTexts.at(size_t(index)) = text;
    txtMod.at(size_t(index))->setText(text);
}

bool MainWindow::buttonEnabled(ButtonControl button) const
{
    return buttonWidget(button)->isEnabled();
}

void MainWindow::setButtonEnabled(ButtonControl button, bool enabled)
{
    buttonWidget(button)->setEnabled(enabled);
}

bool MainWindow::methodSelected(int index) const
{
    return optMethod.at(size_t(index))->isChecked();
}

void MainWindow::selectMethod(int index)
{
    optMethod.at(size_t(index))->setChecked(true);
}

int MainWindow::eliteValue() const
{
    return chkElite->isChecked() ? 1 : 0;
}

void MainWindow::showMessageBox(const QString& text, const QString& title)
{
    services.messages.showMessageBox(this, text, title);
}

QString MainWindow::chooseSystemFile()
{
    return services.chooser.chooseSystemFile(this);
}
