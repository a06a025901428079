#include "window/CharacterActions.h"

#include "generation/CharacterFile.h"
#include "generation/CharacterReport.h"
#include "window/MainWindow.h"
#include "window/PersonBand.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QShortcut>

CharacterActions::CharacterActions(MainWindow& window, const WindowServices& services)
    : m_window(window), m_services(services)
{
    m_menu = new QMenu(&window);
    m_menu->setObjectName(QStringLiteral("mnuCharacter"));
    // Ctrl+C copies a text box's selection where there is one, the character otherwise; the
    // menu's entry always copies the character.
    m_copyEntry = addCommand(
        QStringLiteral("Copy Character"), QKeySequence(Qt::CTRL | Qt::Key_C),
        [this] { copyCharacter(); }, [this] { copyFromKeyboard(); });
    const auto save = [this] { saveCharacter(); };
    m_saveEntry = addCommand(QStringLiteral("Save Character..."),
                             QKeySequence(Qt::CTRL | Qt::Key_S), save, save);
    m_menu->addSeparator();
    const auto previous = [&window] { window.showPreviousCharacter(); };
    m_previousEntry = addCommand(QStringLiteral("Previous Character"),
                                 QKeySequence(Qt::ALT | Qt::Key_Left), previous, previous);
    const auto next = [&window] { window.showNextCharacter(); };
    m_nextEntry = addCommand(QStringLiteral("Next Character"),
                             QKeySequence(Qt::ALT | Qt::Key_Right), next, next);
    m_menu->addSeparator();
    const auto reload = [&window] { window.reloadSystem(); };
    m_reloadEntry =
        addCommand(QStringLiteral("Reload System"), QKeySequence(Qt::Key_F5), reload, reload);
    const auto visitLink = [&window] { window.openLink(); };
    m_visitLinkEntry = addCommand(QStringLiteral("Visit Link"), QKeySequence(Qt::CTRL | Qt::Key_L),
                                  visitLink, visitLink);
    m_menu->addSeparator();
    // A key toggles its entry, which tells the window; the entry shows whether it keeps.
    m_keepRaceEntry =
        addCommand(QStringLiteral("Keep Race"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), {},
                   [this] { m_keepRaceEntry->toggle(); });
    m_keepRaceEntry->setCheckable(true);
    connect(m_keepRaceEntry, &QAction::toggled, this,
            [&window](bool keep) { window.setKeepRace(keep); });
    m_keepClassEntry =
        addCommand(QStringLiteral("Keep Class"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), {},
                   [this] { m_keepClassEntry->toggle(); });
    m_keepClassEntry->setCheckable(true);
    connect(m_keepClassEntry, &QAction::toggled, this,
            [&window](bool keep) { window.setKeepClass(keep); });
    const auto newName = [&window] { window.drawNewName(); };
    m_newNameEntry = addCommand(QStringLiteral("New Name"), QKeySequence(Qt::CTRL | Qt::Key_N),
                                newName, newName);
    const auto newTraits = [&window] { window.drawNewTraits(); };
    m_newTraitsEntry = addCommand(QStringLiteral("New Traits"), QKeySequence(Qt::CTRL | Qt::Key_T),
                                  newTraits, newTraits);
    connect(m_menu, &QMenu::aboutToShow, this, &CharacterActions::enableMenuEntries);

    window.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&window, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { m_menu->popup(m_window.mapToGlobal(position)); });
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

// The command's entry in the menu, which shows its key, and the key on the window. The entry's
// own key works only while the menu is open.
QAction* CharacterActions::addCommand(const QString& text, const QKeySequence& key,
                                      const std::function<void()>& command,
                                      const std::function<void()>& keyCommand)
{
    QAction* entry = command ? m_menu->addAction(text, this, command) : m_menu->addAction(text);
    entry->setShortcut(key);
    entry->setShortcutVisibleInContextMenu(true);
    auto* shortcut = new QShortcut(key, &m_window);
    connect(shortcut, &QShortcut::activated, this, keyCommand);
    return entry;
}

void CharacterActions::enableMenuEntries()
{
    m_copyEntry->setEnabled(m_window.hasCharacter());
    m_saveEntry->setEnabled(m_window.hasCharacter());
    m_previousEntry->setEnabled(m_window.history().canStepBack());
    m_nextEntry->setEnabled(m_window.history().canStepForward());
    m_reloadEntry->setEnabled(!m_window.shownSystemFile().isEmpty());
    m_visitLinkEntry->setEnabled(m_window.hasLink());
    // Something to draw from: names for some race, options of some trait line.
    const PersonBandRows drawn = personBandRows(m_window.system());
    m_newNameEntry->setEnabled(m_window.hasCharacter() && drawn.name);
    m_newTraitsEntry->setEnabled(m_window.hasCharacter() && drawn.traitLines > 0);
}

void CharacterActions::copyFromKeyboard()
{
    // The window's key takes precedence over a read-only box's own.
    auto* box = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
    // box is null when the focus is on another kind of widget or on none; then, as with a box
    // without a selection, the character is copied.
    if (box && box->textCursor().hasSelection())
        box->copy();
    else
        copyCharacter();
}

void CharacterActions::copyCharacter()
{
    if (!m_window.hasCharacter())
        return;
    const Character character = m_window.character();
    const int level = m_window.level();
    auto* data = new QMimeData;
    data->setText(statBlock(character, level));
    data->setHtml(characterHtml(character, level));
    // The same JSON under the program's own type and the general one, which a program that
    // knows nothing of this one takes.
    const QByteArray json = characterJson(character, level);
    data->setData(QStringLiteral("application/vnd.kinsmith.npc+json"), json);
    data->setData(QStringLiteral("application/json"), json);
    QGuiApplication::clipboard()->setMimeData(data);
}

void CharacterActions::saveCharacter()
{
    if (!m_window.hasCharacter())
        return;
    const Character character = m_window.character();
    // The level of the moment the command was given, whatever the dialog's time brings.
    const int level = m_window.level();
    const std::optional<CharacterFileChooser::Choice> choice =
        m_services.characterFiles.chooseCharacterFile(&m_window, character);
    if (!choice)
        return;
    const std::optional<QString> problem = ::saveCharacter(
        character, choice->path, formatForFile(choice->path, choice->format), level);
    if (problem)
        m_services.messages.showMessageBox(
            &m_window,
            QStringLiteral("The character could not be saved to \"") + choice->path +
                QStringLiteral("\":\r\n\r\n") + *problem,
            QStringLiteral("Error"));
}

bool CharacterActions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_window)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (droppedSystemFile(drag->mimeData()).isEmpty())
            drag->ignore();
        else
            drag->acceptProposedAction();
        // Returned for a refused drag too, which keeps the event from the window's own handlers.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = droppedSystemFile(drop->mimeData());
        if (path.isEmpty()) {
            drop->ignore();
            return true;
        }
        // The queued call captures the path by value, because the event and its data are gone when
        // it runs.
        drop->acceptProposedAction();
        // Loaded once the drop has ended, so that a message box or the chooser of a bad file
        // does not hold up the program that the file came from.
        QMetaObject::invokeMethod(
            this, [this, path] { m_window.loadSystem(path); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

QString droppedSystemFile(const QMimeData* data)
{
    // Null data counts as no links. The size is tested before first(), which needs a list that is
    // not empty. One local "Fantasy.STM" gives its path; two files, a web link or "notes.txt" give
    // an empty string.
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    const QString path = urls.first().toLocalFile();
    return path.endsWith(QStringLiteral(".stm"), Qt::CaseInsensitive) ? path : QString();
}
