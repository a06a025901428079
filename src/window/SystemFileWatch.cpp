#include "window/SystemFileWatch.h"

#include <QFileInfo>

SystemFileWatch::SystemFileWatch(std::chrono::milliseconds quietTime, QObject* parent)
    : QObject(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quietTime);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &SystemFileWatch::fileChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &SystemFileWatch::folderChanged);
    connect(&m_quiet, &QTimer::timeout, this, &SystemFileWatch::quietAfterChange);
}

void SystemFileWatch::setQuietTime(std::chrono::milliseconds quietTime)
{
    m_quiet.setInterval(quietTime);
}

void SystemFileWatch::watch(const QString& path)
{
    m_quiet.stop();
    m_changed = false;
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_path = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    m_seen = versionOf(m_path);
    if (m_path.isEmpty())
        return;
    if (const QString folder = QFileInfo(m_path).absolutePath(); QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
    watchFileAgain();
}

SystemFileWatch::Version SystemFileWatch::versionOf(const QString& path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        return Version();
    return Version{true, file.size(), file.lastModified(), file.birthTime()};
}

// A file replaced by another keeps the watch of the old one while a program holds it open,
// and a file removed leaves the watch: it is set anew on the file now found under the name.
void SystemFileWatch::watchFileAgain()
{
    if (m_watcher.files().contains(m_path))
        m_watcher.removePath(m_path);
    // One that cannot be read cannot be watched; it is tried again on the next change of the
    // folder.
    if (const QFileInfo file(m_path); file.exists() && file.isReadable())
        m_watcher.addPath(m_path);
}

void SystemFileWatch::fileChanged()
{
    m_changed = true;
    if (!m_watcher.files().contains(m_path))
        watchFileAgain();
    m_quiet.start();
}

// Any file of the folder changes it; only a new version of the watched file counts. A file
// whose watch could not be set (it could not be read for a moment: a change of its mode, which
// leaves its version as it was, is a change of the folder too) is watched again.
void SystemFileWatch::folderChanged()
{
    if (!m_changed && versionOf(m_path) == m_seen) {
        if (!m_watcher.files().contains(m_path))
            watchFileAgain();
        return;
    }
    watchFileAgain();
    m_changed = true;
    m_quiet.start();
}

void SystemFileWatch::quietAfterChange()
{
    watchFileAgain();
    const Version now = versionOf(m_path);
    // A file that is gone, for a moment or for good, has nothing to read; its return is a
    // change of the folder.
    if (!now.exists)
        return;
    m_changed = false;
    m_seen = now;
    Q_EMIT changed();
}

CountedDialogs::CountedDialogs(const WindowServices& services, std::function<void()> allClosed)
    : m_services(services), m_allClosed(std::move(allClosed))
{
}

WindowServices CountedDialogs::services()
{
    return WindowServices{
        *this, *this, *this, m_services.links, m_services.random, m_services.programDirectory};
}

template <typename Call> auto CountedDialogs::whileOpen(Call call)
{
    struct Open {
        CountedDialogs& dialogs;
        explicit Open(CountedDialogs& counted) : dialogs(counted) { ++dialogs.m_open; }
        ~Open()
        {
            if (--dialogs.m_open == 0 && dialogs.m_allClosed)
                dialogs.m_allClosed();
        }
    } open(*this);
    return call();
}

void CountedDialogs::showMessageBox(QWidget* owner, const QString& text, const QString& title)
{
    whileOpen([&] { m_services.messages.showMessageBox(owner, text, title); });
}

void CountedDialogs::showWarningList(QWidget* owner, const QStringList& lines, const QString& title)
{
    whileOpen([&] { m_services.messages.showWarningList(owner, lines, title); });
}

void CountedDialogs::prepare()
{
    m_services.chooser.prepare();
}

QString CountedDialogs::chooseSystemFile(QWidget* owner)
{
    return whileOpen([&] { return m_services.chooser.chooseSystemFile(owner); });
}

std::optional<CharacterFileChooser::Choice>
CountedDialogs::chooseCharacterFile(QWidget* owner, const Character& character)
{
    return whileOpen(
        [&] { return m_services.characterFiles.chooseCharacterFile(owner, character); });
}
