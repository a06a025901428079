#pragma once

#include "window/WindowServices.h"

#include <QObject>
#include <functional>

class MainWindow;
class QAction;
class QMenu;
class QMimeData;

// The commands that take the character out of the main window, which gains no control for
// them: Copy Character (Ctrl+C), Save Character... (Ctrl+S), Previous Character (Alt+Left) and
// Next Character (Alt+Right), each also in a context menu on the window's background, which
// also offers Reload System (F5), the window's reload of the system file it shows, Visit Link
// (Ctrl+L), which opens the system's link as a click on it does, and what a Generate keeps and
// redraws: Keep Race (Ctrl+Shift+R) and Keep Class (Ctrl+Shift+L), checked there while they
// keep, New Name (Ctrl+N) and New Traits (Ctrl+T). Copy and Save write the
// character at the level the window shows. A ".stm" file dropped on the window is loaded by
// the window's own load, as a file picked by Change is.
class CharacterActions final : public QObject {
    Q_OBJECT
public:
    CharacterActions(MainWindow& window, const WindowServices& services);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addCommand(const QString& text, const QKeySequence& key,
                        const std::function<void()>& command,
                        const std::function<void()>& keyCommand);
    void copyFromKeyboard();
    void copyCharacter();
    void saveCharacter();
    void enableMenuEntries();

    MainWindow& m_window;
    WindowServices m_services;
    QMenu* m_menu = nullptr;
    QAction* m_copyEntry = nullptr;
    QAction* m_saveEntry = nullptr;
    QAction* m_previousEntry = nullptr;
    QAction* m_nextEntry = nullptr;
    QAction* m_reloadEntry = nullptr;
    QAction* m_visitLinkEntry = nullptr;
    QAction* m_keepRaceEntry = nullptr;
    QAction* m_keepClassEntry = nullptr;
    QAction* m_newNameEntry = nullptr;
    QAction* m_newTraitsEntry = nullptr;
};

// The system file that a drop carries: one local file ending in ".stm", else "".
QString droppedSystemFile(const QMimeData* data);
