/*
 * Keeps each control's state in arrays indexed by the enum values, so a setter writes a slot and
 * its getter reads the same one. Work on lists goes through listOf. Setting a valid selection also
 * runs the list's selection handler, so a call can lead on to further changes.
 */
#include "data/MemoryControls.h"

const MemoryControls::List& MemoryControls::listOf(ListControl list) const
{
    return lists.at(static_cast<size_t>(list));
}

MemoryControls::List& MemoryControls::listOf(ListControl list)
{
    return lists.at(static_cast<size_t>(list));
}

void MemoryControls::clearList(ListControl list)
{
    // Entries and selection go together, so no index is left pointing into an emptied list; the
    // handler does not run.
    listOf(list) = List{};
}

void MemoryControls::appendEntries(ListControl list, const QStringList& entries)
{
    listOf(list).entries.append(entries);
}

int MemoryControls::entryCount(ListControl list) const
{
    return int(listOf(list).entries.size());
}

QString MemoryControls::entry(ListControl list, int index) const
{
    // value() gives an empty string for an index outside the list, -1 included.
    return listOf(list).entries.value(index);
}

int MemoryControls::selectedIndex(ListControl list) const
{
    return listOf(list).selected;
}

void MemoryControls::setSelectedIndex(ListControl list, int index)
{
    List& target = listOf(list);
    // With 3 entries, index 2 is kept and 3 becomes -1.
    target.selected = (index >= 0 && index < target.entries.size()) ? index : -1;
    // Runs after the index is stored, so the handler can read the new selection, and runs again
    // when the same index is set twice.
    if (target.selected >= 0)
        runSelectionHandler(list);
}

QString MemoryControls::caption(LabelControl label) const
{
    return captions.at(static_cast<size_t>(label));
}

void MemoryControls::setCaption(LabelControl label, const QString& text)
{
    captions.at(static_cast<size_t>(label)) = text;
}

QString MemoryControls::text(TextControl box) const
{
    return texts.at(static_cast<size_t>(box));
}

void MemoryControls::setText(TextControl box, const QString& text)
{
    texts.at(static_cast<size_t>(box)) = text;
}

bool MemoryControls::buttonEnabled(ButtonControl button) const
{
    return enabled.at(static_cast<size_t>(button));
}

void MemoryControls::setButtonEnabled(ButtonControl button, bool state)
{
    enabled.at(static_cast<size_t>(button)) = state;
}

void MemoryControls::showMessageBox(const QString& text, const QString& title)
{
    messages.append({text, title});
}

QString MemoryControls::chooseSystemFile()
{
    ++chooserCalls;
    return chooserAnswers.isEmpty() ? QString() : chooserAnswers.dequeue();
}
