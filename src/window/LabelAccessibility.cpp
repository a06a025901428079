/*
 * Supplies Qt's accessibility layer with interfaces for the window's labels, marked line edits and
 * top-level window. A factory registered once with Qt picks the interface from an object's class
 * name, and for a line edit also from a dynamic property. Those properties are the only link
 * between the marking functions and the interfaces, which otherwise read the live widget at each
 * query and so hold no copy of its text. Both text interfaces share one read-only base and differ
 * in how they obtain the text.
 */
#include "window/LabelAccessibility.h"

#include "window/AccessKeyLabel.h"

#include <QAccessibleWidget>
#include <QLineEdit>
#include <QTextDocument>

namespace {
const char linkProperty[] = "accessibleAsLink";
const char readOnlyValueProperty[] = "accessibleAsReadOnlyValue";

// The text interface of a widget that shows a text read only, without a caret or a selection:
// what `shown()` gives.
class ReadOnlyText : public QAccessibleTextInterface {
public:
    // The end offset is exclusive: on "Dwarf", offsets 1 and 4 give mid(1, 3), "war". An end
    // beyond the text is cut to its length.
    QString text(int startOffset, int endOffset) const override
    {
        return shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

protected:
    // The text and the character count both come from here, so offsets stay consistent with what
    // is read out.
    virtual QString shown() const = 0;
};

class AccessibleLabel final : public QAccessibleWidget, public ReadOnlyText {
public:
    explicit AccessibleLabel(AccessKeyLabel* label) : QAccessibleWidget(label) {}

    QAccessible::Role role() const override
    {
        return widget()->property(linkProperty).toBool() ? QAccessible::Link
                                                         : QAccessible::StaticText;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters because the pointer leaves as void*: it must address the text
        // interface's base subobject, which with two bases is not where the object itself starts.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        // An accessible name set on the label wins; the content then remains reachable through the
        // text interface.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return shown();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (role() == QAccessible::Link)
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        // The role is checked again, so a press asked of a label that is no link goes to the base
        // class. For a link it emits the signal that a mouse click also ends in.
        if (action == pressAction() && role() == QAccessible::Link)
            Q_EMIT static_cast<AccessKeyLabel*>(widget())->clicked();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    // The label's text as it is shown: access-key markup read as the characters it shows.
    QString shown() const override
    {
        const auto* label = static_cast<const QLabel*>(widget());
        if (label->textFormat() != Qt::RichText)
            return label->text();
        // Parsing the markup drops tags and resolves entities: "&lt;b&gt;" is read as "<b>".
        QTextDocument document;
        document.setHtml(label->text());
        return document.toPlainText();
    }
};

// A box of the score panel: what it shows, read only, enabled whatever its panel is.
class AccessibleReadOnlyValue final : public QAccessibleWidget, public ReadOnlyText {
public:
    explicit AccessibleReadOnlyValue(QLineEdit* box)
        : QAccessibleWidget(box, QAccessible::EditableText)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Qt's state counts a box as disabled when only its parent panel is.
        state.disabled = false;
        // A box of a disabled panel takes no focus.
        state.focusable = state.focusable && widget()->isEnabled();
        state.readOnly = true;
        state.editable = false;
        state.selectableText = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        // Only the value is replaced; the name still comes from Qt's own lookup.
        if (kind == QAccessible::Value)
            return shown();
        return QAccessibleWidget::text(kind);
    }

private:
    QString shown() const override { return static_cast<const QLineEdit*>(widget())->text(); }
};

QAccessibleInterface* accessibleLabel(const QString& className, QObject* object)
{
    if (className == u"AccessKeyLabel")
        if (auto* label = qobject_cast<AccessKeyLabel*>(object))
            return new AccessibleLabel(label);
    // The property is read only here, and Qt keeps the interface it gets, so a box must be marked
    // before its interface is first asked for. The class name already vouches for the cast.
    if (className == u"QLineEdit" && object->property(readOnlyValueProperty).toBool())
        return new AccessibleReadOnlyValue(static_cast<QLineEdit*>(object));
    if (className == u"MainWindow")
        if (auto* window = qobject_cast<QWidget*>(object); window && window->isWindow())
            return new QAccessibleWidget(window, QAccessible::Window);
    // Null makes Qt go on looking, so unmarked line edits and other widgets keep their usual
    // interfaces.
    return nullptr;
}
} // namespace

void installLabelAccessibility()
{
    // The window calls this both when constructed and when its widgets are made; the static's
    // initialiser registers the factory on the first call alone.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleLabel);
        return true;
    }();
    Q_UNUSED(installed);
}

void markAsLink(AccessKeyLabel* label)
{
    // The role is worked out from this at each query, so marking also takes effect on an interface
    // already made.
    label->setProperty(linkProperty, true);
}

void markAsReadOnlyValue(QLineEdit* box)
{
    box->setProperty(readOnlyValueProperty, true);
}
