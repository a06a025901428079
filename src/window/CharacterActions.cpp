#include "window/CharacterActions.h"

#include "generation/CharacterFile.h"
#include "generation/CharacterReport.h"
#include "generation/GeneratorForm.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QShortcut>

CharacterActions::CharacterActions(QWidget& window, GeneratorForm& form,
                                   const WindowServices& services)
    : window(window), form(form), services(services)
{
    mnuCharacter = new QMenu(&window);
    mnuCharacter->setObjectName(QStringLiteral("mnuCharacter"));
    // Ctrl+C copies a text box's selection where there is one, the character otherwise; the
    // menu's entry always copies the character.
    copyEntry = addCommand(
        QStringLiteral("Copy Character"), QKeySequence(Qt::CTRL | Qt::Key_C),
        [this] { copyCharacter(); }, [this] { copyFromKeyboard(); });
    const auto save = [this] { saveCharacter(); };
    saveEntry = addCommand(QStringLiteral("Save Character..."), QKeySequence(Qt::CTRL | Qt::Key_S),
                           save, save);
    mnuCharacter->addSeparator();
    const auto previous = [&form] { form.showPreviousCharacter(); };
    previousEntry = addCommand(QStringLiteral("Previous Character"),
                               QKeySequence(Qt::ALT | Qt::Key_Left), previous, previous);
    const auto next = [&form] { form.showNextCharacter(); };
    nextEntry = addCommand(QStringLiteral("Next Character"), QKeySequence(Qt::ALT | Qt::Key_Right),
                           next, next);
    connect(mnuCharacter, &QMenu::aboutToShow, this, &CharacterActions::enableMenuEntries);

    window.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&window, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        mnuCharacter->popup(this->window.mapToGlobal(position));
    });
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

// The command's entry in the menu, which shows its key, and the key on the window. The entry's
// own key works only while the menu is open.
QAction* CharacterActions::addCommand(const QString& text, const QKeySequence& key,
                                      const std::function<void()>& command,
                                      const std::function<void()>& keyCommand)
{
    QAction* entry = mnuCharacter->addAction(text, this, command);
    entry->setShortcut(key);
    entry->setShortcutVisibleInContextMenu(true);
    auto* shortcut = new QShortcut(key, &window);
    connect(shortcut, &QShortcut::activated, this, keyCommand);
    return entry;
}

void CharacterActions::enableMenuEntries()
{
    copyEntry->setEnabled(form.hasCharacter());
    saveEntry->setEnabled(form.hasCharacter());
    previousEntry->setEnabled(form.history().canStepBack());
    nextEntry->setEnabled(form.history().canStepForward());
}

void CharacterActions::copyFromKeyboard()
{
    // The window's key takes precedence over a read-only box's own.
    auto* box = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
    if (box && box->textCursor().hasSelection())
        box->copy();
    else
        copyCharacter();
}

void CharacterActions::copyCharacter()
{
    if (!form.hasCharacter())
        return;
    const Character character = form.character();
    auto* data = new QMimeData;
    data->setText(statBlock(character));
    data->setData(QStringLiteral("application/vnd.kinsmith.npc+json"), characterJson(character));
    QGuiApplication::clipboard()->setMimeData(data);
}

void CharacterActions::saveCharacter()
{
    if (!form.hasCharacter())
        return;
    const Character character = form.character();
    const std::optional<CharacterFileChooser::Choice> choice =
        services.characterFiles.chooseCharacterFile(&window);
    if (!choice)
        return;
    const std::optional<QString> problem =
        ::saveCharacter(character, choice->path, formatForFile(choice->path, choice->format));
    if (problem)
        services.messages.showMessageBox(&window,
                                         QStringLiteral("The character could not be saved to \"") +
                                             choice->path + QStringLiteral("\":\r\n\r\n") +
                                             *problem,
                                         QStringLiteral("Error"));
}

void CharacterActions::loadSystemFile(const QString& path)
{
    form.setSystemFile(path);
    form.loadSystem();
}

bool CharacterActions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &window)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (droppedSystemFile(drag->mimeData()).isEmpty())
            drag->ignore();
        else
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = droppedSystemFile(drop->mimeData());
        if (path.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // Loaded once the drop has ended, so that a message box or the chooser of a bad file
        // does not hold up the program that the file came from.
        QMetaObject::invokeMethod(
            this, [this, path] { loadSystemFile(path); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

QString droppedSystemFile(const QMimeData* data)
{
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    const QString path = urls.first().toLocalFile();
    return path.endsWith(QStringLiteral(".stm"), Qt::CaseInsensitive) ? path : QString();
}
