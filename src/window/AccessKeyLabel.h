#pragma once

#include <QLabel>

// The rich text that shows a caption as a label does: a single "&" is hidden and underlines
// the character after it, "&&" shows one "&", and line breaks and blanks are kept. Everything
// else is escaped, so a caption is never read as markup.
QString accessKeyMarkup(const QString& caption);

// A text from the system file as the window shows it: every control by isControlCharacter
// (control characters, bidirectional embeddings, overrides and isolates) but the carriage
// return of a line end as U+FFFD, as the written forms show them, so that a name cannot turn
// the text after it around. The marks U+200E, U+200F and U+061C are no controls and stay.
QString withoutControls(QString text);
// The caption of an AccessKeyLabel that shows such a text literally, withoutControls: a "&" is
// no access key there.
QString literalCaption(const QString& text);

// A fixed-size label that wraps at blanks, shows as many whole lines as its height holds and
// keeps its caption exactly as set. A click on it (left button pressed and released over it)
// emits clicked.
class AccessKeyLabel final : public QLabel {
    Q_OBJECT
public:
    explicit AccessKeyLabel(QWidget* parent = nullptr);

    QString caption() const { return m_rawCaption; }
    void setCaption(const QString& caption);

Q_SIGNALS:
    void clicked();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showWholeLinesOnly();

    QString m_rawCaption;
    bool m_pressed = false;
};
