#include "window/WindowLook.h"

#include "window/AccessKeyLabel.h"
#include "window/DiceIcons.h"
#include "window/ReadableColours.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <vector>

namespace {
// Whether the font database holds a family of exactly this name. One look-up by name: it
// neither resolves aliases nor lists every family, and asking Qt for a missing family would
// send fontconfig through a search for substitutes.
bool isInstalled(const QString& family)
{
    return !QFontDatabase::styles(family).isEmpty();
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
} // namespace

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
namespace {
QPixmap iconPixmap(const std::uint32_t* pixels, int size)
{
    const QImage image(reinterpret_cast<const uchar*>(pixels), size, size, size * 4,
                       QImage::Format_ARGB32);
    return QPixmap::fromImage(image);
}
} // namespace

QPixmap oneDieIcon()
{
    return iconPixmap(oneDieIcon16, 16);
}

QIcon threeDiceIcon()
{
    QIcon icon(iconPixmap(threeDiceIcon32, 32));
    icon.addPixmap(iconPixmap(threeDiceIcon48, 48));
    icon.addPixmap(iconPixmap(threeDiceIcon64, 64));
    return icon;
}

QIcon programIcon()
{
    QIcon icon = threeDiceIcon();
    icon.addPixmap(oneDieIcon());
    return icon;
}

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

// The window's own captions: the labels whose text is not the system's.
QList<QLabel*> fixedCaptions(const QWidget* window)
{
    QList<QLabel*> captions;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (!qobject_cast<AccessKeyLabel*>(label) && !label->text().isEmpty())
            captions.append(label);
    return captions;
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
