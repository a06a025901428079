#pragma once

#include "window/WindowServices.h"

#include <QObject>
#include <functional>

class GeneratorForm;
class QAction;
class QMenu;
class QMimeData;
class QWidget;

// The commands that take the character out of the main window, which gains no control for
// them: Copy Character (Ctrl+C), Save Character... (Ctrl+S), Previous Character (Alt+Left) and
// Next Character (Alt+Right), each also in a context menu on the window's background. A
// ".stm" file dropped on the window is loaded as a file picked by Change is.
class CharacterActions final : public QObject {
    Q_OBJECT
public:
    CharacterActions(QWidget& window, GeneratorForm& form, const WindowServices& services);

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
    void loadSystemFile(const QString& path);

    QWidget& window;
    GeneratorForm& form;
    WindowServices services;
    QMenu* mnuCharacter = nullptr;
    QAction* copyEntry = nullptr;
    QAction* saveEntry = nullptr;
    QAction* previousEntry = nullptr;
    QAction* nextEntry = nullptr;
};

// The system file that a drop carries: one local file ending in ".stm", else "".
QString droppedSystemFile(const QMimeData* data);
