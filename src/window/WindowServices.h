#pragma once

#include "generation/CharacterFile.h"

#include <QString>
#include <QStringList>
#include <optional>

class QUrl;
class QWidget;
class RandomSource;

// The platform services that the window's handlers use. The program hands the window the real
// ones (DesktopServices.h); tests hand it fakes, so that no handler waits on a modal window.

// The modal message box: error icon, one OK button, over the owner window; and the modal list
// of a system file's warnings, one a line, read-only and selectable, with a Close button.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual void showMessageBox(QWidget* owner, const QString& text, const QString& title) = 0;
    virtual void showWarningList(QWidget* owner, const QStringList& lines,
                                 const QString& title) = 0;
};

// The system file chooser. prepare runs once, at window start, before the first
// chooseSystemFile; chooseSystemFile gives the chosen path, or "" when the user cancelled.
class SystemFileChooser {
public:
    virtual ~SystemFileChooser() = default;
    virtual void prepare() = 0;
    virtual QString chooseSystemFile(QWidget* owner) = 0;
};

// The save dialog for a character, which offers a name made from the character: the chosen
// path and the format of the chosen filter, or none when the user cancelled.
class CharacterFileChooser {
public:
    struct Choice {
        QString path;
        CharacterFormat format = CharacterFormat::PlainText;
    };
    virtual ~CharacterFileChooser() = default;
    virtual std::optional<Choice> chooseCharacterFile(QWidget* owner,
                                                      const Character& character) = 0;
};

// Opens a document or an address with the desktop's default handler; failures are ignored.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    virtual void openLink(const QUrl& url) = 0;
};

struct WindowServices {
    MessageService& messages;
    SystemFileChooser& chooser;
    CharacterFileChooser& characterFiles;
    LinkOpener& links;
    RandomSource& random;
    // The folder that holds the program, where default.stm is looked for.
    QString programDirectory;
};
