#pragma once

#include "window/WindowServices.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

// Watches the system file the window shows, and its folder, so that a save that writes a new
// file and renames it over the old one is seen too; the file's watch is set again after such a
// save. It tells of a change once the file has been quiet for a moment, as editors truncate
// the file and then write it, and a large file is written in many steps. A change to another
// file of the folder, or a file that is gone, tells nothing.
class SystemFileWatch final : public QObject {
    Q_OBJECT
public:
    explicit SystemFileWatch(std::chrono::milliseconds quietTime = std::chrono::milliseconds(250),
                             QObject* parent = nullptr);

    // Watches path ("" for none) as it is now: only a later change is told of.
    void watch(const QString& path);
    const QString& path() const { return m_path; }
    void setQuietTime(std::chrono::milliseconds quietTime);

Q_SIGNALS:
    // The watched file changed and has been quiet since for the quiet time.
    void changed();

private:
    // What tells one version of the file from another without reading it.
    struct Version {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        QDateTime born;
        bool operator==(const Version&) const = default;
    };
    static Version versionOf(const QString& path);
    void fileChanged();
    void folderChanged();
    void quietAfterChange();
    void watchFileAgain();

    QFileSystemWatcher m_watcher;
    QTimer m_quiet;
    QString m_path;
    Version m_seen;         // the version last told of, or the one watched first
    bool m_changed = false; // a change of the file was seen since
};

// The window's dialogs, counted while one is open, so that a reload waits until they are all
// closed: the message box and the choosers of the given services, passed through.
class CountedDialogs final : public MessageService,
                             public SystemFileChooser,
                             public CharacterFileChooser {
public:
    CountedDialogs(const WindowServices& services, std::function<void()> allClosed);

    // The services the window uses: the given ones, the dialogs through this.
    WindowServices services();
    bool anyOpen() const { return m_open > 0; }

    void showMessageBox(QWidget* owner, const QString& text, const QString& title) override;
    void showWarningList(QWidget* owner, const QStringList& lines, const QString& title) override;
    void prepare() override;
    QString chooseSystemFile(QWidget* owner) override;
    std::optional<Choice> chooseCharacterFile(QWidget* owner, const Character& character) override;

private:
    template <typename Call> auto whileOpen(Call call);

    WindowServices m_services;
    std::function<void()> m_allClosed;
    int m_open = 0;
};
