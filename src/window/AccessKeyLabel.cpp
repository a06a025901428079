#include "window/AccessKeyLabel.h"

#include "generation/ControlCharacters.h"

#include <QMouseEvent>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

namespace {
bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Appends the character at position i (a line end of one or two characters becomes one
// break) and returns the position after it.
qsizetype appendShown(QString& markup, const QString& caption, qsizetype i, bool underlined)
{
    const QChar c = caption.at(i);
    if (isLineEnd(c)) {
        markup += QStringLiteral("<br>");
        return (c == u'\r' && i + 1 < caption.size() && caption.at(i + 1) == u'\n') ? i + 2 : i + 1;
    }
    // A character outside the Basic Multilingual Plane is one surrogate pair: keep it whole.
    const qsizetype length =
        (c.isHighSurrogate() && i + 1 < caption.size() && caption.at(i + 1).isLowSurrogate()) ? 2
                                                                                              : 1;
    const QString escaped = caption.mid(i, length).toHtmlEscaped();
    markup += underlined ? QStringLiteral("<u>") + escaped + QStringLiteral("</u>") : escaped;
    return i + length;
}
// The end of the line that starts at `from`: the first CR or LF, or the caption's end. Both
// are searched with QStringView::indexOf, which is quick on a line of many megabytes.
qsizetype lineEnd(QStringView caption, qsizetype from)
{
    const qsizetype lineFeed = caption.indexOf(u'\n', from);
    const qsizetype end = lineFeed < 0 ? caption.size() : lineFeed;
    const qsizetype carriageReturn = caption.left(end).indexOf(u'\r', from);
    return carriageReturn < 0 ? end : carriageReturn;
}

// A label shows a few lines at most, so it is handed only the head of a long caption: laying
// out a system file's thousands of note lines on every paint would stall the window.
QString shownPart(const QString& caption)
{
    constexpr int mostLines = 64;
    constexpr qsizetype longestLine = 1024;
    QString shown;
    qsizetype start = 0;
    for (int line = 0; line < mostLines && start <= caption.size(); ++line) {
        const qsizetype end = lineEnd(caption, start);
        if (line > 0)
            shown += u'\n';
        shown += QStringView(caption).mid(start, std::min(end - start, longestLine));
        if (end >= caption.size())
            break;
        start = end + ((caption.at(end) == u'\r' && end + 1 < caption.size() &&
                        caption.at(end + 1) == u'\n')
                           ? 2
                           : 1);
        if (start == caption.size()) {
            shown += u'\n';
            break;
        }
    }
    return shown;
}
} // namespace

QString withoutControls(QString text)
{
    const auto isShownAsReplacement = [](QChar c) {
        return c != u'\r' && isControlCharacter(c.unicode());
    };
    if (std::none_of(text.cbegin(), text.cend(), isShownAsReplacement))
        return text;
    std::replace_if(text.begin(), text.end(), isShownAsReplacement,
                    QChar(QChar::ReplacementCharacter));
    return text;
}

QString literalCaption(const QString& text)
{
    return withoutControls(text).replace(u'&', QStringLiteral("&&"));
}

QString accessKeyMarkup(const QString& caption)
{
    QString markup = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    qsizetype i = 0;
    while (i < caption.size()) {
        if (caption.at(i) != u'&') {
            i = appendShown(markup, caption, i, false);
        } else if (i + 1 >= caption.size()) {
            ++i; // a lone "&" at the end marks nothing and is not shown
        } else if (caption.at(i + 1) == u'&') {
            markup += QStringLiteral("&amp;");
            i += 2;
        } else {
            i = appendShown(markup, caption, i + 1, !isLineEnd(caption.at(i + 1)));
        }
    }
    return markup + QStringLiteral("</span>");
}

AccessKeyLabel::AccessKeyLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setOpenExternalLinks(false);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void AccessKeyLabel::setCaption(const QString& caption)
{
    m_rawCaption = caption;
    const QString shown = shownPart(caption);
    // Plain text is drawn without a text document; only a caption with an access key needs
    // the markup that underlines it.
    if (shown.contains(u'&')) {
        setTextFormat(Qt::RichText);
        setText(accessKeyMarkup(shown));
    } else {
        setTextFormat(Qt::PlainText);
        setText(shown);
    }
}

void AccessKeyLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        showWholeLinesOnly();
}

void AccessKeyLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    showWholeLinesOnly();
}

// The label draws its text clipped to its contents, so a bottom margin of what is left below
// the last whole line keeps a wrapped line from showing only its top. A line is as high as the
// text layout makes it, in some faces a pixel more than the font's line spacing.
void AccessKeyLabel::showWholeLinesOnly()
{
    QTextLayout probe(QStringLiteral("X"), font());
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setLineWidth(width());
    probe.endLayout();
    const int lineSpacing = std::max(1, qCeil(line.height()));
    const int lines = std::max(1, height() / lineSpacing);
    setContentsMargins(0, 0, 0, std::max(0, height() - lines * lineSpacing));
}

void AccessKeyLabel::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void AccessKeyLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        Q_EMIT clicked();
}
