#pragma once

#include <QLabel>

// The rich text that shows a caption as a label does: a single "&" is hidden and underlines
// the character after it, "&&" shows one "&", and line breaks and blanks are kept. Everything
// else is escaped, so a caption is never read as markup.
QString accessKeyMarkup(const QString& caption);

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
