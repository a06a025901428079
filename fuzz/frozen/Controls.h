#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace frozen {

// The few operations through which the logic reaches the window's controls. The Qt window
// implements them on real widgets; MemoryControls keeps them in memory for tests and the
// command-line tool.

enum class ListControl { cmbRace, cmbClass };

enum class LabelControl {
    lblSystem,
    lblHD,
    lblSkillPoints,
    lblSaves,
    lblMSaves,
    lblNotes,
    lblLink
};

enum class TextControl { txtBAB, txtRaceAbilities, txtClassSkills };

enum class ButtonControl { cmdGenerate, cmdReroll };

class Controls {
public:
    virtual ~Controls() = default;

    // Drop-down lists. Setting the selected index runs the list's Click handler before it
    // returns, also when the index does not change.
    virtual void clearList(ListControl list) = 0;
    virtual void appendEntries(ListControl list, const QStringList& entries) = 0;
    virtual int entryCount(ListControl list) const = 0;
    virtual QString entry(ListControl list, int index) const = 0;
    virtual int selectedIndex(ListControl list) const = 0; // -1 when no entry is selected
    virtual void setSelectedIndex(ListControl list, int index) = 0;

    // Labels. The caption is stored unchanged; a read gives back exactly what was set.
    virtual QString caption(LabelControl label) const = 0;
    virtual void setCaption(LabelControl label, const QString& caption) = 0;
    virtual bool linkVisible() const = 0;
    virtual void setLinkVisible(bool visible) = 0;
    virtual QString linkTooltip() const = 0;
    virtual void setLinkTooltip(const QString& tooltip) = 0;

    // Read-only text boxes, and the score and modifier boxes txtStat(0..5), txtMod(0..5).
    virtual QString text(TextControl box) const = 0;
    virtual void setText(TextControl box, const QString& text) = 0;
    virtual QString statText(int index) const = 0;
    virtual void setStatText(int index, const QString& text) = 0;
    virtual QString modText(int index) const = 0;
    virtual void setModText(int index, const QString& text) = 0;

    virtual bool buttonEnabled(ButtonControl button) const = 0;
    virtual void setButtonEnabled(ButtonControl button, bool enabled) = 0;

    // The option group optMethod(0..2) and the check box chkElite (0 clear, 1 ticked).
    virtual bool methodSelected(int index) const = 0;
    virtual void selectMethod(int index) = 0;
    virtual int eliteValue() const = 0;

    // The modal message box (error icon, one OK button) and the system file chooser, which
    // gives the chosen path or "" when the user cancelled.
    virtual void showMessageBox(const QString& text, const QString& title) = 0;
    virtual QString chooseSystemFile() = 0;

    // The handler that a list's selection runs: cmbRace's Click or cmbClass's Click.
    void setSelectionHandler(std::function<void(ListControl)> handler)
    {
        selectionHandler = std::move(handler);
    }

protected:
    void runSelectionHandler(ListControl list)
    {
        if (selectionHandler)
            selectionHandler(list);
    }

private:
    std::function<void(ListControl)> selectionHandler;
};

} // namespace frozen
