#pragma once

#include "window/FileNameIconProvider.h"
#include "window/WindowServices.h"

#include <QString>

// The real platform services of the program.

// A modal QMessageBox with the critical icon and one OK button. The text is shown as plain
// text, because it quotes lines and paths from a system file. The warnings are a modal dialog
// of a read-only text box, a line each, and a Close button; Escape closes it too.
class ErrorMessageBox final : public MessageService {
public:
    void showMessageBox(QWidget* owner, const QString& text, const QString& title) override;
    void showWarningList(QWidget* owner, const QStringList& lines, const QString& title) override;
};

// The two file dialogs are Qt's own, unless a platform theme brings a native one (GTK, KDE,
// a portal); each lists files with a FileNameIconProvider, which never reads them. The
// provider is the chooser's, so it outlives every dialog that uses it.

// Qt's open-file dialog for system files. It starts in the directory that was current when
// prepare ran and, after a choice, opens in the folder of the last chosen path with that file
// selected, its name in the name box.
class SystemFileDialog final : public SystemFileChooser {
public:
    void prepare() override;
    QString chooseSystemFile(QWidget* owner) override;

private:
    FileNameIconProvider m_icons;
    QString m_initialDirectory;
    QString m_lastChosenPath;
};

// Qt's save dialog for a character, with one filter per format. It starts in the directory that
// is current at the first save, then in the folder of the last save, under its filter, and
// offers the character's suggestedFileName with that filter's extension.
class CharacterSaveDialog final : public CharacterFileChooser {
public:
    std::optional<Choice> chooseCharacterFile(QWidget* owner, const Character& character) override;

private:
    FileNameIconProvider m_icons;
    QString m_lastFolder;
    CharacterFormat m_lastFormat = CharacterFormat::PlainText;
};

// QDesktopServices::openUrl, never a shell or a command line.
class DesktopLinkOpener final : public LinkOpener {
public:
    void openLink(const QUrl& url) override;
};
