#pragma once

#include "support/FeedRandom.h"
#include "window/WindowServices.h"

#include <QList>
#include <QQueue>
#include <QUrl>
#include <QWidget>
#include <functional>

// Stand-ins for the window's platform services: they record every call and answer at once.

class FakeMessages final : public MessageService {
public:
    struct Shown {
        QString text;
        QString title;
        bool ownerVisible = false;
    };
    void showMessageBox(QWidget* owner, const QString& text, const QString& title) override
    {
        shown.append({text, title, owner && owner->isVisible()});
        if (whileShown)
            whileShown();
    }
    void showWarningList(QWidget* owner, const QStringList& lines, const QString& title) override
    {
        warningLists.append({lines, title, owner && owner->isVisible()});
    }
    struct ShownList {
        QStringList lines;
        QString title;
        bool ownerVisible = false;
    };
    QList<Shown> shown;
    QList<ShownList> warningLists;
    // Runs while a box is up, to see what the window shows behind it.
    std::function<void()> whileShown;
};

// Answers the choosers from a queue, "" (a cancel) once it is empty.
class FakeChooser final : public SystemFileChooser {
public:
    void prepare() override { ++prepared; }
    QString chooseSystemFile(QWidget* owner) override
    {
        calls.append({prepared, owner && owner->isVisible()});
        if (whileChoosing)
            whileChoosing();
        return answers.isEmpty() ? QString() : answers.dequeue();
    }
    struct Call {
        int preparedBefore = 0;
        bool ownerVisible = false;
    };
    QQueue<QString> answers;
    QList<Call> calls;
    int prepared = 0;
    // Runs while the chooser is up.
    std::function<void()> whileChoosing;
};

// Answers the save dialogs from a queue, a cancel once it is empty.
class FakeCharacterFiles final : public CharacterFileChooser {
public:
    std::optional<Choice> chooseCharacterFile(QWidget*, const Character& character) override
    {
        ++calls;
        offered.append(character);
        if (answers.isEmpty())
            return std::nullopt;
        return answers.dequeue();
    }
    QQueue<Choice> answers;
    int calls = 0;
    QList<Character> offered; // the character of each call, which names the file
};

class FakeLinks final : public LinkOpener {
public:
    void openLink(const QUrl& url) override { opened.append(url); }
    QList<QUrl> opened;
};

struct FakeServices {
    FakeMessages messages;
    FakeChooser chooser;
    FakeCharacterFiles characterFiles;
    FakeLinks links;
    FeedRandom random = FeedRandom::always(0.4); // a 3 on every die, the first of two entries

    WindowServices forProgramIn(const QString& programDirectory)
    {
        return WindowServices{messages, chooser, characterFiles, links, random, programDirectory};
    }
};
