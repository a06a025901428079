/*
 * Stores what the program sets on its controls and answers its questions from the same members,
 * with no window involved. The calling code plays the user: it queues chooser answers and sets the
 * elite value before the step that reads them, then looks at entries, texts and messages
 * afterwards. Indexed state sits in fixed arrays reached through at(), so an index beyond an array
 * throws.
 */
#pragma once

#include "data/Controls.h"
#include "data/GameSystem.h"
#include "data/LoadSystem.h"

#include <QQueue>
#include <array>
#include <optional>

// Controls kept in memory: every control's state is recorded and can be read back. The message
// boxes shown are collected, and the chooser answers from a queue ("" once it is empty, as a
// cancel would).
class MemoryControls : public Controls {
public:
    struct List {
        QStringList entries;
        // -1 while nothing is selected.
        int selected = -1;
    };

    void clearList(ListControl list) override;
    void appendEntries(ListControl list, const QStringList& entries) override;
    int entryCount(ListControl list) const override;
    QString entry(ListControl list, int index) const override;
    int selectedIndex(ListControl list) const override;
    void setSelectedIndex(ListControl list, int index) override;

    QString caption(LabelControl label) const override;
    void setCaption(LabelControl label, const QString& caption) override;
    bool linkVisible() const override { return linkShown; }
    void setLinkVisible(bool visible) override { linkShown = visible; }
    QString linkTooltip() const override { return tooltip; }
    void setLinkTooltip(const QString& text) override { tooltip = text; }

    QString text(TextControl box) const override;
    void setText(TextControl box, const QString& text) override;
    // Valid indexes are 0 to 5, here and for the modifiers; a negative one throws as well.
    QString statText(int index) const override { return stats.at(index); }
    void setStatText(int index, const QString& text) override { stats.at(index) = text; }
    QString modText(int index) const override { return modifiers.at(index); }
    void setModText(int index, const QString& text) override { modifiers.at(index) = text; }

    bool buttonEnabled(ButtonControl button) const override;
    void setButtonEnabled(ButtonControl button, bool enabled) override;

    // A single number is held, so selecting one method deselects the one before.
    bool methodSelected(int index) const override { return method == index; }
    void selectMethod(int index) override { method = index; }
    int eliteValue() const override { return elite; }
    // Sets what eliteValue returns; none of the overrides here changes it.
    void setElite(int value) { elite = value; }

    void showMessageBox(const QString& text, const QString& title) override;
    QString chooseSystemFile() override;

    // Every entry of a list, in order.
    const QStringList& entries(ListControl list) const { return listOf(list).entries; }

    // What the user will answer to the coming choosers, in order.
    void queueChooserAnswer(const QString& path) { chooserAnswers.enqueue(path); }

    struct MessageBox {
        QString text;
        QString title;
    };
    // Oldest first; showing a box only appends, so earlier ones stay until the owner clears them.
    QList<MessageBox> messages;
    // Counts calls answered with "" too, which tells a cancelled chooser from one that was not
    // opened.
    int chooserCalls = 0;

private:
    const List& listOf(ListControl list) const;
    List& listOf(ListControl list);

    // This size and those below must cover the enum values used as indexes: a control added to an
    // enum needs its array enlarged.
    std::array<List, 2> lists;
    std::array<QString, 7> captions;
    std::array<QString, 3> texts;
    std::array<QString, 6> stats;
    std::array<QString, 6> modifiers;
    // The braces start both buttons disabled; without them the values could be indeterminate.
    std::array<bool, 2> enabled{};
    bool linkShown = false;
    QString tooltip;
    int method = -1;
    int elite = 0;
    QQueue<QString> chooserAnswers;
};

